// The splitter bar: it resizes the control it is aligned against.
#include "vcl/splitter.h"

#include <algorithm>

#include "vcl/graphics.h"

// Draws a thin bar that resizes the aligned control it touches. MouseDown finds that neighbour and
// notes the starting position and size, MouseMove works out the new size from them and realigns
// the parent, and MouseUp ends the drag and runs OnMoved. A null dragged_ means that no drag is
// under way, and moves and releases then change nothing.
TSplitter::TSplitter(TComponent* AOwner) : TCustomControl(AOwner)
{
    width_ = 3;
    height_ = 100;
    align_ = alLeft;
    SetCursor(crHSplit);
    BoundsChanged();
}

TControl* TSplitter::Neighbour() const
{
    if (!parent_) return nullptr;
    for (int i = 0; i < parent_->ControlCount(); ++i) {
        TControl* c = parent_->Controls[i];
        if (c == this || !c->Visible || c->Align != align_) continue;
        // The edges must meet exactly: with alLeft, a control at Left 0 with Width 100 is found
        // only while the splitter's Left is 100.
        const bool touches = align_ == alBottom ? c->Top == top_ + height_
                             : align_ == alTop  ? c->Top + c->Height == top_
                             : align_ == alLeft ? c->Left + c->Width == left_
                             : align_ == alRight ? c->Left == left_ + width_
                                                 : false;
        if (touches) return c;
    }
    return nullptr;
}

void TSplitter::Paint()
{
    TCanvas* c = Canvas();
    c->Brush->Color = clBtnFace;
    c->FillRect(TRect(0, 0, width_, height_));
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    dragged_ = Neighbour();
    if (!dragged_) return;
    // Positions in the parent: the splitter itself moves while it is dragged.
    startPos_ = vertical() ? top_ + Y : left_ + X;
    startSize_ = vertical() ? dragged_->Height : dragged_->Width;
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    if (!dragged_ || !parent_) return;
    const int pos = vertical() ? top_ + Y : left_ + X;
    // Measured from the start of the drag, not from the last move, so a step cut off by the limits
    // below leaves no lasting offset.
    const int delta = pos - startPos_;
    // Dragging towards the neighbour shrinks it.
    const bool grows = align_ == alBottom || align_ == alRight;
    const TRect area = parent_->ClientRect();
    const int room = vertical() ? area.Height() : area.Width();
    // Everything else aligned in this direction keeps its size; the client
    // side keeps at least MinSize.
    int fixed = 0;
    for (int i = 0; i < parent_->ControlCount(); ++i) {
        TControl* c = parent_->Controls[i];
        if (c == dragged_ || !c->Visible) continue;
        if (vertical() && (c->Align == alTop || c->Align == alBottom)) fixed += c->Height;
        if (!vertical() && (c->Align == alLeft || c->Align == alRight)) fixed += c->Width;
    }
    // With a room of 400, 3 taken by this splitter and a MinSize of 30, the neighbour may grow to
    // 367. The outer max keeps the upper limit from falling below MinSize, which std::clamp
    // requires.
    const int most = std::max(MinSize, room - fixed - MinSize);
    const int size = std::clamp(startSize_ + (grows ? -delta : delta), MinSize, most);
    if (vertical()) dragged_->Height = size;
    else dragged_->Width = size;
    parent_->Realign();
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (!dragged_) return;
    dragged_ = nullptr;
    if (OnMoved) OnMoved(this);
}
