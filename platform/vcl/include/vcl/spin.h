// The spin edit.
#pragma once

#include "vcl/controls.h"

class QSpinBox;

// Text is what the box shows; Value is clamped to MinValue..MaxValue when
// both are not 0, as on the platform (MinValue = MaxValue = 0: no limits).
class TSpinEdit : public TWinControl {
public:
    explicit TSpinEdit(TComponent* AOwner);
    String ClassName() const override { return "TSpinEdit"; }
    int GetValue() const;
    void SetValue(int v);
    VCL_PROP(int, Value, GetValue, SetValue);
    int GetMinValue() const { return min_; }
    void SetMinValue(int v);
    VCL_PROP(int, MinValue, GetMinValue, SetMinValue);
    int GetMaxValue() const { return max_; }
    void SetMaxValue(int v);
    VCL_PROP(int, MaxValue, GetMaxValue, SetMaxValue);
    int Increment = 1;
    String GetText() const override;
    void SetText(const String& s) override;
    bool ReadOnly = false;
    TNotifyEvent OnChange;
    QSpinBox* Spin() const;

private:
    void ApplyRange();
    int min_ = 0, max_ = 0;
    int quiet_ = 0;
};
