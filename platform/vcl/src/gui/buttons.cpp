// Speed buttons and bitmap buttons.
#include "vcl/buttons.h"

#include <QPushButton>

#include "widgets.h"

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), glyph_(new TBitmap)
{
    glyph_->OnChange = [this](TObject*) { Invalidate(); };
    width_ = 23;
    height_ = 22;
    BoundsChanged();
}

TSpeedButton::~TSpeedButton() { delete glyph_; }

// Releases the other buttons of the group when this one goes down.
void TSpeedButton::UpdateExclusive()
{
    if (!down_ || groupIndex_ == 0 || !parent_) return;
    for (int i = 0; i < parent_->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TSpeedButton*>(parent_->GetControl(i));
            b && b != this && b->groupIndex_ == groupIndex_ && b->down_) {
            b->down_ = false;
            b->Invalidate();
        }
}

void TSpeedButton::SetDown(bool v)
{
    if (groupIndex_ == 0) v = false;
    if (v == down_) return;
    if (down_ && !v && !allowAllUp_) return;
    down_ = v;
    UpdateExclusive();
    Invalidate();
}

void TSpeedButton::SetGroupIndex(int g)
{
    groupIndex_ = g;
    if (g == 0) down_ = false;
    UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool v)
{
    allowAllUp_ = v;
    if (parent_ && groupIndex_)
        for (int i = 0; i < parent_->ControlCount(); ++i)
            if (auto* b = dynamic_cast<TSpeedButton*>(parent_->GetControl(i)); b && b->groupIndex_ == groupIndex_)
                b->allowAllUp_ = v;
}

void TSpeedButton::Click()
{
    if (groupIndex_ != 0) {
        if (!down_) {
            down_ = true;
            UpdateExclusive();
        } else if (allowAllUp_) {
            down_ = false;
        }
        Invalidate();
    }
    TGraphicControl::Click();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && enabled_) {
        pressing_ = true;
        Invalidate();
    }
    TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    pressing_ = false;
    Invalidate();
    TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TSpeedButton::Paint()
{
    bool sunk = down_ || pressing_;
    canvas_->Brush->Style = bsSolid;
    canvas_->Brush->Color = sunk ? clSilver : clBtnFace;
    canvas_->FillRect(ClientRect());
    if (!Flat || sunk) {
        canvas_->Pen->Style = psSolid;
        canvas_->Pen->Color = sunk ? clGray : clWhite;
        canvas_->MoveTo(0, height_ - 1);
        canvas_->LineTo(0, 0);
        canvas_->LineTo(width_ - 1, 0);
        canvas_->Pen->Color = sunk ? clWhite : clGray;
        canvas_->LineTo(width_ - 1, height_ - 1);
        canvas_->LineTo(0, height_ - 1);
    }
    int off = sunk ? 1 : 0;
    if (!glyph_->Empty()) {
        int gw = glyph_->Width / std::max(1, NumGlyphs);
        TBitmap part(gw, glyph_->Height);
        part.Canvas()->CopyRect(Rect(0, 0, gw, glyph_->Height), glyph_->Canvas(), Rect(0, 0, gw, glyph_->Height));
        part.Transparent = true;
        canvas_->Draw((width_ - gw) / 2 + off, (height_ - glyph_->Height) / 2 + off, &part);
    } else if (!text_.IsEmpty()) {
        canvas_->Brush->Style = bsClear;
        canvas_->Font->Assign(font_);
        TSize s = canvas_->TextExtent(text_);
        canvas_->TextOut((width_ - s.cx) / 2 + off, (height_ - s.cy) / 2 + off, text_);
    }
}

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), glyph_(new TBitmap)
{
    glyph_->OnChange = [this](TObject*) {
        if (auto* b = qobject_cast<QPushButton*>(widget_.data()))
            b->setIcon(QIcon(QPixmap::fromImage(glyph_->ToImage())));
    };
}

TBitBtn::~TBitBtn() { delete glyph_; }

void TBitBtn::SetKind(TBitBtnKind k)
{
    kind_ = k;
    switch (k) {
    case bkOK: ModalResult = mrOk; Default = true; if (text_.IsEmpty()) Caption = "OK"; break;
    case bkCancel: ModalResult = mrCancel; Cancel = true; if (text_.IsEmpty()) Caption = "Cancel"; break;
    case bkYes: ModalResult = mrYes; if (text_.IsEmpty()) Caption = "&Yes"; break;
    case bkNo: ModalResult = mrNo; if (text_.IsEmpty()) Caption = "&No"; break;
    case bkClose: if (text_.IsEmpty()) Caption = "&Close"; break;
    case bkAbort: ModalResult = mrAbort; if (text_.IsEmpty()) Caption = "Abort"; break;
    case bkRetry: ModalResult = mrRetry; if (text_.IsEmpty()) Caption = "&Retry"; break;
    case bkIgnore: ModalResult = mrIgnore; if (text_.IsEmpty()) Caption = "&Ignore"; break;
    case bkAll: ModalResult = mrAll; if (text_.IsEmpty()) Caption = "&All"; break;
    default: break;
    }
}
