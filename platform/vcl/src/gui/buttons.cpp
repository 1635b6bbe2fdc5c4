// Speed buttons and bitmap buttons.
#include "vcl/buttons.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPushButton>

#include "widgets.h"

namespace vcl {

// The conversion gives every pixel 32 bits with unmultiplied colour, which lets a row be addressed
// as QRgb. An empty image has no rows and comes back empty.
QImage DisabledImage(const QImage& image)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Half way between the pixel's grey and white.
            int g = 128 + qGray(row[x]) / 2;
            // Black becomes 128 and white 128 + 127 = 255, so the sum fits a byte. Alpha is kept,
            // which leaves transparent parts transparent.
            row[x] = qRgba(g, g, g, qAlpha(row[x]));
        }
    }
    return out;
}

}  // namespace vcl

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
    // Group 0 means no group, and without a parent there are no siblings to release.
    if (!down_ || groupIndex_ == 0 || !parent_) return;
    for (int i = 0; i < parent_->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TSpeedButton*>(parent_->GetControl(i));
            b && b != this && b->groupIndex_ == groupIndex_ && b->down_) {
            // Set directly, because SetDown would refuse to raise a button whose group does not
            // allow all to be up.
            b->down_ = false;
            b->Invalidate();
        }
}

void TSpeedButton::SetDown(bool v)
{
    // A button outside a group cannot stay down.
    if (groupIndex_ == 0) v = false;
    if (v == down_) return;
    // Unless the group allows all up, a down button is raised by pressing another one, not by
    // clearing it here.
    if (down_ && !v && !allowAllUp_) return;
    down_ = v;
    UpdateExclusive();
    Invalidate();
}

// A button that is down when it joins a group releases the one that was down there.
void TSpeedButton::SetGroupIndex(int g)
{
    groupIndex_ = g;
    if (g == 0) down_ = false;
    UpdateExclusive();
}

// The setting belongs to the whole group, so it is copied to the siblings that share the number.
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
    // The state changes before the inherited Click runs, so a handler called from there already
    // sees the new Down. A button that is down in a group without all-up stays down but still gets
    // its click.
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

// pressing_ affects the look alone; down_ changes in Click.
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
        // One pen path runs up the left side and along the top, then changes colour for the right
        // side and the bottom. Swapping the two colours is what makes the button look raised or
        // sunk.
        canvas_->MoveTo(0, height_ - 1);
        canvas_->LineTo(0, 0);
        canvas_->LineTo(width_ - 1, 0);
        canvas_->Pen->Color = sunk ? clWhite : clGray;
        canvas_->LineTo(width_ - 1, height_ - 1);
        canvas_->LineTo(0, height_ - 1);
    }
    int off = sunk ? 1 : 0;
    if (!glyph_->Empty()) {
        // A count below 1 is treated as 1, which also avoids a division by zero. A strip 46 wide
        // with two pictures gives 23 for each.
        int n = std::max(1, NumGlyphs);
        int gw = glyph_->Width / n;
        // The glyph strip's second picture is the disabled one; a button with
        // a single picture shows it greyed.
        int from = !enabled_ && n >= 2 ? gw : 0;
        TBitmap part(gw, glyph_->Height);
        part.Canvas()->CopyRect(Rect(0, 0, gw, glyph_->Height), glyph_->Canvas(), Rect(from, 0, from + gw, glyph_->Height));
        part.Transparent = true;
        int x = (width_ - gw) / 2 + off, y = (height_ - glyph_->Height) / 2 + off;
        if (enabled_ || n >= 2) {
            canvas_->Draw(x, y, &part);
        } else {
            // The picture is first drawn onto a transparent image, so that its transparent colour
            // becomes real alpha. Greying the bitmap directly would turn its background into a
            // visible pale box.
            QImage masked(gw, glyph_->Height, QImage::Format_ARGB32);
            masked.fill(Qt::transparent);
            {
                // The inner block ends the painter before masked is read.
                QPainter p(&masked);
                part.DrawTo(p, masked.rect());
            }
            TBitmap grey;
            grey.FromImage(vcl::DisabledImage(masked));
            canvas_->Draw(x, y, &grey);
        }
    } else if (!text_.IsEmpty()) {
        canvas_->Brush->Style = bsClear;
        canvas_->Font->Assign(font_);
        if (!enabled_) canvas_->Font->Color = clGrayText;
        TSize s = canvas_->TextExtent(text_);
        canvas_->TextOut((width_ - s.cx) / 2 + off, (height_ - s.cy) / 2 + off, text_);
    }
}

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), glyph_(new TBitmap)
{
    glyph_->OnChange = [this](TObject*) {
        // The widget is looked up at each change, and nothing happens when it is gone or is not a
        // push button.
        if (auto* b = qobject_cast<QPushButton*>(widget_.data()))
            b->setIcon(QIcon(QPixmap::fromImage(glyph_->ToImage())));
    };
}

TBitBtn::~TBitBtn() { delete glyph_; }

// Sets the result and the caption that go with the kind. Kinds without an assignment, such as
// bkClose, leave ModalResult as it was.
void TBitBtn::SetKind(TBitBtnKind k)
{
    kind_ = k;
    // The standard buttons' texts are Qt's, in the language of its installed catalogue.
    auto standard = [this](const char* text) {
        // A caption that is already there wins. Changing from bkOK to bkCancel therefore keeps the
        // first text, while the result does change.
        if (text_.IsEmpty()) Caption = String(QCoreApplication::translate("QPlatformTheme", text));
    };
    switch (k) {
    case bkOK: ModalResult = mrOk; Default = true; standard("OK"); break;
    case bkCancel: ModalResult = mrCancel; Cancel = true; standard("Cancel"); break;
    case bkYes: ModalResult = mrYes; standard("&Yes"); break;
    case bkNo: ModalResult = mrNo; standard("&No"); break;
    case bkClose: standard("Close"); break;
    case bkAbort: ModalResult = mrAbort; standard("Abort"); break;
    case bkRetry: ModalResult = mrRetry; standard("Retry"); break;
    case bkIgnore: ModalResult = mrIgnore; standard("Ignore"); break;
    case bkAll: ModalResult = mrAll; if (text_.IsEmpty()) Caption = "&All"; break;
    default: break;
    }
}
