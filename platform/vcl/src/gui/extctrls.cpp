// Panels, images, paint boxes, radio groups, bevels and timers.
#include "vcl/extctrls.h"

#include <QGroupBox>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "widgets.h"

// ------------------------------------------------------------ panels

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner)
{
    // Writes the fields directly and calls BoundsChanged() once, so the size is in place before
    // anything acts on it.
    width_ = 185;
    height_ = 41;
    BoundsChanged();
}

// Works inward on one shrinking rectangle: the fill takes the whole client area, a bevel cut other
// than bvNone takes one pixel on each side, and BorderWidth takes its own width. With both bevels
// on and a BorderWidth of 2, the inner bevel is drawn 3 pixels in from the edge.
void TCustomPanel::Paint()
{
    TRect r = ClientRect();
    canvas_->Brush->Color = color_;
    canvas_->Brush->Style = bsSolid;
    canvas_->FillRect(r);
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone) return;
        TColor hi = cut == bvRaised ? clWhite : clGray;
        TColor lo = cut == bvRaised ? clGray : clWhite;
        canvas_->Pen->Style = psSolid;
        canvas_->Pen->Width = 1;
        canvas_->Pen->Color = hi;
        // The four edges are one path. The pen goes up the left side and along the top in the
        // first colour, then changes colour without moving and goes down the right side and back
        // along the bottom. The -1 is there because Right and Bottom lie just outside the
        // rectangle.
        canvas_->MoveTo(r.Left, r.Bottom - 1);
        canvas_->LineTo(r.Left, r.Top);
        canvas_->LineTo(r.Right - 1, r.Top);
        canvas_->Pen->Color = lo;
        canvas_->LineTo(r.Right - 1, r.Bottom - 1);
        canvas_->LineTo(r.Left, r.Bottom - 1);
        InflateRect(r, -1, -1);
    };
    bevel(BevelOuter);
    InflateRect(r, -BorderWidth, -BorderWidth);
    bevel(BevelInner);
    if (ShowCaption && !text_.IsEmpty()) {
        // A clear brush lets the panel's fill show between the letters.
        canvas_->Brush->Style = bsClear;
        canvas_->Font->Assign(font_);
        TSize s = canvas_->TextExtent(text_);
        // For a panel 185 wide and a caption 45 wide, centred text starts at 70, right-justified
        // text at 138 and left-justified text at 2.
        int x = Alignment == taCenter ? (width_ - s.cx) / 2 : Alignment == taRightJustify ? width_ - s.cx - 2 : 2;
        canvas_->TextOut(x, (height_ - s.cy) / 2, text_);
    }
    TCustomControl::Paint();
}

TPanel::TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}

// ------------------------------------------------------------ image

TImage::TImage(TComponent* AOwner)
    : TGraphicControl(AOwner)
{
    picture_ = new TPicture;
    picture_->OnChange = [this](TObject*) { PictureChanged(); };
    width_ = 105;
    height_ = 105;
    BoundsChanged();
}

TImage::~TImage() { delete picture_; }

// Assigns to the image's own picture rather than keeping p, so the OnChange handler set in the
// constructor stays in force and p remains the caller's.
void TImage::SetPicture(TPicture* p) { picture_->Assign(p); }

TCanvas* TImage::Canvas()
{
    // As on the platform, drawing on an image that holds no bitmap makes one
    // of the control's size.
    if (!picture_->Graphic()) {
        TBitmap b(width_, height_);
        b.Canvas()->Brush->Color = clWhite;
        b.Canvas()->FillRect(Rect(0, 0, width_, height_));
        picture_->Bitmap = &b;
    }
    // Read back from the picture, because b above ends with its block. The repaint handler is set
    // on each call, since the picture may hold another bitmap than last time.
    TBitmap* bmp = picture_->Bitmap;
    TCanvas* c = bmp->Canvas();
    c->OnChange = [this](TObject*) { Invalidate(); };
    return c;
}

// Going through PictureChanged() fits the control to the present picture at once. Turning it off
// leaves the control at the size it has.
void TImage::SetAutoSize(bool v)
{
    autoSize_ = v;
    PictureChanged();
}

void TImage::SetStretch(bool v)
{
    stretch_ = v;
    Invalidate();
}

void TImage::SetCenter(bool v)
{
    center_ = v;
    Invalidate();
}

void TImage::SetProportional(bool v)
{
    proportional_ = v;
    Invalidate();
}

void TImage::SetTransparent(bool v)
{
    transparent_ = v;
    if (TGraphic* g = picture_->Graphic()) g->Transparent = v;
    Invalidate();
}

void TImage::PictureChanged()
{
    TGraphic* g = picture_->Graphic();
    // Only switches transparency on: a new graphic that is transparent by itself keeps that when
    // the image's own setting is off. SetTransparent() passes on both values.
    if (g && transparent_) g->Transparent = true;
    // inAutoSize_ stops SetBounds() from leading back into another resize. A graphic of 0 by 0
    // leaves the control's bounds alone.
    if (autoSize_ && g && !inAutoSize_ && (g->Width() > 0 || g->Height() > 0)) {
        inAutoSize_ = true;
        SetBounds(left_, top_, g->Width(), g->Height());
        inAutoSize_ = false;
    }
    Invalidate();
}

void TImage::Paint()
{
    TGraphic* g = picture_->Graphic();
    if (!g || g->Empty()) return;
    int gw = g->Width(), gh = g->Height();
    TRect r;
    if (stretch_) {
        if (proportional_ && gw > 0 && gh > 0) {
            // The smaller ratio lets the whole graphic fit. A 210 by 100 graphic in a 105 by 105
            // control gives 0.5, so it is drawn 105 by 50 and, when centred, starts 27 pixels
            // down. Small graphics are scaled up in the same way.
            double s = std::min(double(width_) / gw, double(height_) / gh);
            int w = int(gw * s), h = int(gh * s);
            r = Bounds(center_ ? (width_ - w) / 2 : 0, center_ ? (height_ - h) / 2 : 0, w, h);
        } else {
            r = Rect(0, 0, width_, height_);
        }
    } else if (center_) {
        // The offsets go negative for a graphic larger than the control, which then shows the
        // graphic's middle.
        r = Bounds((width_ - gw) / 2, (height_ - gh) / 2, gw, gh);
    } else {
        r = Bounds(0, 0, gw, gh);
    }
    if (r.Width() == gw && r.Height() == gh) canvas_->Draw(r.Left, r.Top, g);
    else canvas_->StretchDraw(r, g);
}

// ------------------------------------------------------------ paint box

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner)
{
    // A one-pixel image gives the canvas something to draw on from the start; SizeImage() replaces
    // it once the real size is needed.
    image_ = QImage(1, 1, QImage::Format_RGB32);
    image_.fill(Qt::white);
    canvas_->SetImage(&image_);
    // Drawing outside OnPaint has to ask for a repaint to be seen. Inside OnPaint it must not, or
    // each paint would request the next.
    canvas_->OnChange = [this](TObject*) {
        drawn_ = true;
        if (!inPaint_ && widget_) widget_->update();
    };
    // Drawing through a canvas kept from before a change of size.
    canvas_->OnChanging = [this](TObject*) { SizeImage(); };
    width_ = 105;
    height_ = 105;
    BoundsChanged();
}

// The canvas points at image_, which ends with this object, so it is detached first.
TPaintBox::~TPaintBox() { canvas_->SetImage(nullptr); }

void TPaintBox::BoundsChanged()
{
    TGraphicControl::BoundsChanged();
    // What was drawn is kept at once; an image nothing has drawn on waits
    // until it is needed.
    if (drawn_) SizeImage();
    else needpaint_ = true;
}

// Does nothing while the size still matches. The image is kept at least 1 by 1, since a painter
// cannot work on an empty one. Shrinking a drawn-on box cuts its content: from 105 to 50 wide, the
// right 55 columns are lost and come back in the parent's colour if it grows again.
void TPaintBox::SizeImage()
{
    int w = std::max(1, width_), h = std::max(1, height_);
    if (image_.width() != w || image_.height() != h) {
        QImage next(w, h, QImage::Format_RGB32);
        QColor bg = TColorToQColor(parent_ ? parent_->GetColor() : clBtnFace);
        next.fill(bg);
        // What was drawn stays where it was; an image nothing has drawn on
        // yet shows the parent's colour everywhere (it was made before the
        // box had a parent).
        if (drawn_) {
            QPainter p(&next);
            p.drawImage(0, 0, image_);
        }
        image_ = next;
        canvas_->SetImage(&image_);
        needpaint_ = true;
    }
}

QImage& TPaintBox::BackingImage()
{
    SizeImage();
    return image_;
}

TCanvas* TPaintBox::Canvas() const
{
    // Sizing the image changes no state a caller sees: the box is drawn on
    // as though the image had been made with its last change of size.
    const_cast<TPaintBox*>(this)->SizeImage();
    return canvas_;
}

void TPaintBox::Paint()
{
    if (OnPaint) OnPaint(this);
}

void TPaintBox::Invalidate()
{
    // Makes the next paint run OnPaint again. The canvas handler calls widget_->update() directly
    // instead, which by itself only shows the image once more.
    needpaint_ = true;
    TGraphicControl::Invalidate();
}

void TPaintBox::SetParent(TWinControl* p)
{
    if (p != GetParent()) needpaint_ = true;
    TGraphicControl::SetParent(p);
}

void TPaintBox::Repaint()
{
    needpaint_ = true;
    TGraphicControl::Repaint();
}

// Takes one of two paths: an image that was drawn on and is not stale is just copied to the
// widget; otherwise OnPaint runs first. A box nothing has drawn on runs OnPaint at each paint.
void TPaintBox::PaintWidget(QPaintEvent*)
{
    SizeImage();
    if (!needpaint_ && drawn_) {
        QPainter p(widget_);
        p.drawImage(0, 0, image_);
        return;
    }
    // Cleared before the handler runs, so that an Invalidate() made inside OnPaint still counts
    // for the next paint.
    needpaint_ = false;
    // OnPaint draws into the backing image, which is then shown.
    if (!drawn_) image_.fill(TColorToQColor(parent_ ? parent_->GetColor() : clBtnFace));
    inPaint_ = true;
    canvas_->Font->Assign(font_);
    // inPaint_ must be reset even when the handler throws; left set, later drawing would no longer
    // ask for a repaint.
    try {
        Paint();
    } catch (...) {
        inPaint_ = false;
        throw;
    }
    inPaint_ = false;
    QPainter p(widget_);
    p.drawImage(0, 0, image_);
}

// ------------------------------------------------------------ radio group

class RadioGroupStrings : public TStringList {
public:
    // The group has no separate calls for adding or removing buttons: a change the list reports
    // rebuilds them from its content.
    explicit RadioGroupStrings(TCustomRadioGroup* g) : g_(g) { OnChange = [this](TObject*) { g_->Rebuild(); }; }

private:
    TCustomRadioGroup* g_;
};

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner)
    : TCustomGroupBox(AOwner, new vcl::Bridged<QGroupBox>(this))
{
    items_ = new RadioGroupStrings(this);
}

TCustomRadioGroup::~TCustomRadioGroup()
{
    // Rebuild() makes the buttons without an owner, so the group deletes them itself, while it
    // still exists as their parent.
    for (TRadioButton* b : buttons_) delete b;
    buttons_.clear();
    delete items_;
}

TRadioButton* TCustomRadioGroup::Buttons(int i) const
{
    if (i < 0 || i >= int(buttons_.size())) return nullptr;
    return buttons_[size_t(i)];
}

// Brings the buttons in line with the list by adding or removing at the end only, so the index
// each OnClick captured stays right. Captions and checks are then set again on all of them.
// updating_ keeps those changes from counting as clicks.
void TCustomRadioGroup::Rebuild()
{
    updating_ = true;
    while (int(buttons_.size()) > items_->Count()) {
        delete buttons_.back();
        buttons_.pop_back();
    }
    while (int(buttons_.size()) < items_->Count()) {
        auto* b = new TRadioButton(nullptr);
        b->Parent = this;
        b->TabStop = false;
        int index = int(buttons_.size());
        b->OnClick = [this, index](TObject*) {
            if (updating_) return;
            if (itemIndex_ != index) {
                itemIndex_ = index;
                Click();
            }
        };
        buttons_.push_back(b);
    }
    for (int i = 0; i < int(buttons_.size()); ++i) {
        buttons_[size_t(i)]->Caption = items_->Get(i);
        buttons_[size_t(i)]->Checked = i == itemIndex_;
    }
    if (itemIndex_ >= int(buttons_.size())) itemIndex_ = -1;
    updating_ = false;
    ArrangeButtons();
}

// An index outside the list clears the selection. updating_ keeps the buttons' handlers quiet, so
// setting the index from code does not call Click().
void TCustomRadioGroup::SetItemIndex(int i)
{
    if (i < -1 || i >= items_->Count()) i = -1;
    itemIndex_ = i;
    updating_ = true;
    for (int k = 0; k < int(buttons_.size()); ++k) buttons_[size_t(k)]->Checked = k == i;
    updating_ = false;
}

void TCustomRadioGroup::SetColumns(int n)
{
    columns_ = std::max(1, n);
    ArrangeButtons();
}

void TCustomRadioGroup::BoundsChanged()
{
    TCustomGroupBox::BoundsChanged();
    ArrangeButtons();
}

// Fills column by column, with the rows rounded up. Five buttons in two columns need (5 + 1) / 2 =
// 3 rows, so button 3 starts the second column. In a group 185 wide, a column is (185 - 16) / 2 =
// 84 wide and the second starts at 92. The early return for no buttons also avoids dividing by
// zero rows.
void TCustomRadioGroup::ArrangeButtons()
{
    int n = int(buttons_.size());
    if (!n) return;
    int top = 16, cols = columns_, rows = (n + cols - 1) / cols;
    int colW = std::max(1, (width_ - 16) / cols), rowH = std::max(1, (height_ - top - 4) / rows);
    for (int i = 0; i < n; ++i)
        buttons_[size_t(i)]->SetBounds(8 + (i / rows) * colW, top + (i % rows) * rowH, colW, std::min(rowH, 20));
}

TRadioGroup::TRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner) {}

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    width_ = 50;
    height_ = 50;
    BoundsChanged();
}

// ------------------------------------------------------------ timer

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), timer_(new QTimer)
{
    // With the timer as context the connection ends when the timer is deleted.
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] { Fire(); });
}

TTimer::~TTimer() { delete timer_; }

void TTimer::SetEnabled(bool v)
{
    enabled_ = v;
    Update();
}

void TTimer::SetInterval(unsigned ms)
{
    interval_ = ms;
    Update();
}

void TTimer::SetOnTimer(TNotifyEvent e)
{
    onTimer_ = std::move(e);
    Update();
}

void TTimer::Fire()
{
    if (onTimer_) vcl::Safely(this, [&] { onTimer_(this); });
}

// The timer runs only while it is enabled, has an interval above 0 and has a handler. It is
// stopped first, so a call to any of the setters starts the waiting time afresh.
void TTimer::Update()
{
    timer_->stop();
    if (enabled_ && interval_ > 0 && onTimer_) timer_->start(int(interval_));
}
