// Speed buttons and bitmap buttons.
#pragma once

#include "vcl/controls.h"
#include "vcl/stdctrls.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry,
                   bkIgnore, bkAll };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

// A graphic button. With GroupIndex 0 it springs back after a click. With a
// GroupIndex, clicking puts it Down and releases the other buttons of that
// group on the same parent; clicking a Down button releases it only when
// AllowAllUp. Setting Down from code follows the same group rule and does not
// fire OnClick.
class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;
    String ClassName() const override { return "TSpeedButton"; }
    bool GetDown() const { return down_; }
    void SetDown(bool v);
    VCL_PROP(bool, Down, GetDown, SetDown);
    int GetGroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int g);
    VCL_PROP(int, GroupIndex, GetGroupIndex, SetGroupIndex);
    bool GetAllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v);
    VCL_PROP(bool, AllowAllUp, GetAllowAllUp, SetAllowAllUp);
    bool Flat = false;
    TButtonLayout Layout = blGlyphLeft;
    int NumGlyphs = 1;
    int Spacing = 4;
    int Margin = -1;
    TBitmap* Glyph() const { return glyph_; }
    // A click: the group rule, then OnClick.
    void Click() override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void UpdateExclusive();
    bool down_ = false, allowAllUp_ = false, pressing_ = false;
    int groupIndex_ = 0;
    TBitmap* glyph_;
};

class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* AOwner);
    ~TBitBtn() override;
    String ClassName() const override { return "TBitBtn"; }
    TBitBtnKind GetKind() const { return kind_; }
    void SetKind(TBitBtnKind k);
    VCL_PROP(TBitBtnKind, Kind, GetKind, SetKind);
    TBitmap* Glyph() const { return glyph_; }
    TButtonLayout Layout = blGlyphLeft;
    int NumGlyphs = 1;

private:
    TBitBtnKind kind_ = bkCustom;
    TBitmap* glyph_;
};
