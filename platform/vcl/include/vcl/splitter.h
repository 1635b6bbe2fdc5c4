// A splitter bar between aligned controls.
#pragma once

#include "vcl/controls.h"

// A bar between two aligned controls: dragging it resizes the control on its
// far side (the one it is aligned against), the rest of the parent following
// through the parent's alignment. Neither side becomes smaller than MinSize.
// It is windowed, so that it aligns after the windowed controls made before
// it, as the bar between them.
class TSplitter : public TCustomControl {
public:
    explicit TSplitter(TComponent* AOwner);
    String ClassName() const override { return "TSplitter"; }
    int MinSize = 30;
    TNotifyEvent OnMoved;
    // The control the splitter resizes; null when nothing lies against it.
    TControl* Neighbour() const;
    void Paint() override;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    bool vertical() const { return align_ == alTop || align_ == alBottom; }
    TControl* dragged_ = nullptr;
    int startPos_ = 0, startSize_ = 0;
};
