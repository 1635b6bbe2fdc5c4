// TCanvas over QPainter.
#include <QFontMetrics>
#include <QPainterPath>

#include <cmath>
#include <optional>

#include "vcl/graphics.h"

namespace {

// Source is the pen and destination is the pixel already there. With pmXor, drawing twice restores
// the old value: 0xF0 xor 0x3C is 0xCC, and 0xCC xor 0x3C is 0xF0 again.
QPainter::CompositionMode penComposition(TPenMode m) {
    switch (m) {
        case pmBlack: return QPainter::RasterOp_ClearDestination;
        case pmWhite: return QPainter::RasterOp_SetDestination;
        case pmNop: return QPainter::CompositionMode_Destination;
        case pmNot: return QPainter::RasterOp_NotDestination;
        case pmNotCopy: return QPainter::RasterOp_NotSource;
        case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
        case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
        case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
        case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
        case pmMerge: return QPainter::RasterOp_SourceOrDestination;
        case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
        case pmMask: return QPainter::RasterOp_SourceAndDestination;
        case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
        case pmXor: return QPainter::RasterOp_SourceXorDestination;
        case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
        case pmCopy:
        default: return QPainter::CompositionMode_SourceOver;
    }
}

// Here the source is the copied image. The default replaces the destination, alpha included,
// rather than blending over it.
QPainter::CompositionMode copyComposition(TCopyMode m) {
    switch (m) {
        case cmSrcInvert: return QPainter::RasterOp_SourceXorDestination;
        case cmSrcAnd: return QPainter::RasterOp_SourceAndDestination;
        case cmSrcPaint: return QPainter::RasterOp_SourceOrDestination;
        case cmNotSrcCopy: return QPainter::RasterOp_NotSource;
        case cmDstInvert: return QPainter::RasterOp_NotDestination;
        case cmBlackness: return QPainter::RasterOp_ClearDestination;
        case cmWhiteness: return QPainter::RasterOp_SetDestination;
        case cmMergePaint: return QPainter::RasterOp_NotSourceOrDestination;
        case cmSrcErase: return QPainter::RasterOp_SourceAndNotDestination;
        case cmNotSrcErase: return QPainter::RasterOp_NotSourceAndNotDestination;
        default: return QPainter::CompositionMode_Source;
    }
}

// The box [l, r) x [t, b) as the rectangle QPainter outlines on those pixels.
QRectF outlineBox(int x1, int y1, int x2, int y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    // A one-pixel outline covers one pixel more than the rectangle's size, hence the minus one:
    // corners 0 and 10 give a width of 9, which paints columns 0 to 9. An empty box is held at 0
    // instead of going to -1.
    return QRectF(x1, y1, std::max(0, x2 - x1 - 1), std::max(0, y2 - y1 - 1));
}

// Corners may come in either order: left 10, top 5, right 2, bottom 8 gives position (2, 5) and
// size 8 x 3. It is built from a size because a QRect made from two points would include the right
// and bottom edges.
QRect normalized(const TRect& r) {
    return QRect(QPoint(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom)),
                 QSize(std::abs(r.Right - r.Left), std::abs(r.Bottom - r.Top)));
}

// Degrees counter-clockwise from three o'clock, in the range -180 to 180. y is negated because it
// grows downwards on screen: from centre (50, 50) the point (50, 0) gives 90.
double rayAngle(double cx, double cy, int x, int y) {
    return std::atan2(-(y - cy), x - cx) * 180.0 / M_PI;
}

// points[0..lastIndex] as a polygon.
QPolygon polygonOf(const TPoint* points, int lastIndex) {
    QPolygon poly;
    for (int i = 0; i <= lastIndex; ++i) poly << QPoint(points[i].x, points[i].y);
    return poly;
}

}  // namespace

// One drawing call: the painter for it (the active paint-event painter, or one
// opened on the image for this call), with the canvas's hooks around it.
class TCanvas::Op {
public:
    explicit Op(TCanvas* c) : c_(c) {
        // Must come before the painter is opened, since a bitmap's canvas may replace its image
        // with a 32-bit one here.
        c_->Changing();
        // The innermost active painter wins over the image. With neither, p_ stays null and
        // callers must test the Op before drawing.
        if (!c_->painters_.empty()) {
            p_ = c_->painters_.back().painter;
        } else if (c_->image_ && !c_->image_->isNull()) {
            own_.emplace(c_->image_);
            p_ = &*own_;
        }
        if (p_) {
            // Paired with restore in the destructor, so that pen, clip, rotation and composition
            // mode set by one call do not leak into a shared painter.
            p_->save();
            p_->setRenderHint(QPainter::Antialiasing, false);
        }
    }
    // The order matters: the painter on the image has to be closed before Changed, where a
    // bitmap's canvas may convert and replace that image. Changed also runs when the call returned
    // early without drawing, which keeps it paired with Changing.
    ~Op() {
        if (p_) p_->restore();
        own_.reset();
        c_->Changed();
    }
    Op(const Op&) = delete;
    Op& operator=(const Op&) = delete;
    QPainter* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Pen, brush and pen mode for lines and shapes.
    void shapeState(bool withBrush) {
        p_->setPen(c_->Pen->qpen());
        p_->setBrush(withBrush ? c_->Brush->qbrush() : QBrush(Qt::NoBrush));
        // The pen mode governs the brush fill as well as the outline.
        p_->setCompositionMode(penComposition(c_->Pen->Mode));
    }

private:
    TCanvas* c_;
    // Either borrowed from the canvas's stack or pointing into own_, so it is never deleted here.
    QPainter* p_ = nullptr;
    std::optional<QPainter> own_;
};

TCanvas::TCanvas()
    : Pen(new TPen),
      Brush(new TBrush),
      Font(new TFont),
      PenPos([this] { return penPos_; }, [this](const TPoint& p) { penPos_ = p; }) {}

// The image is borrowed, not copied, and must outlive its use by the canvas.
TCanvas::TCanvas(QImage* image) : TCanvas() { image_ = image; }

// Painters still open are closed first, which deletes those the canvas created. Pen, brush and
// font belong to the canvas.
TCanvas::~TCanvas() {
    while (!painters_.empty()) EndPaint();
    delete Pen;
    delete Brush;
    delete Font;
}

void TCanvas::SetImage(QImage* image) { image_ = image; }

// Creates a painter that EndPaint will end and delete. The overload below borrows the caller's
// painter, which EndPaint only takes off the stack. Calls may nest, and drawing goes to the latest
// one.
void TCanvas::BeginPaint(QPaintDevice* device) {
    auto* p = new QPainter(device);
    painters_.push_back({p, true});
}

void TCanvas::BeginPaint(QPainter* painter) { painters_.push_back({painter, false}); }

void TCanvas::EndPaint() {
    if (painters_.empty()) return;
    ActivePainter a = painters_.back();
    painters_.pop_back();
    if (a.owned) {
        a.painter->end();
        delete a.painter;
    }
}

void TCanvas::Changing() {
    if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

void TCanvas::MoveTo(int x, int y) { penPos_ = TPoint(x, y); }

void TCanvas::LineTo(int x, int y) {
    // A one-pixel line to its own start paints nothing, as on the platform.
    if (!(x == penPos_.x && y == penPos_.y && Pen->Width <= 1)) {
        Op op(this);
        if (op) {
            op.shapeState(false);
            op->drawLine(QPoint(penPos_.x, penPos_.y), QPoint(x, y));
        }
    }
    // The position moves even when nothing was painted.
    penPos_ = TPoint(x, y);
}

void TCanvas::Polyline(const TPoint* points, int lastIndex) {
    // lastIndex is the last valid index, not a count: three points are passed as 2. Unusable input
    // returns before an Op exists, so no change events are raised.
    if (!points || lastIndex < 0) return;
    Op op(this);
    if (!op) return;
    op.shapeState(false);
    op->drawPolyline(polygonOf(points, lastIndex));
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    if (!points.empty()) Polyline(points.data(), static_cast<int>(points.size()) - 1);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    Op op(this);
    if (!op) return;
    op.shapeState(true);
    op->drawRect(outlineBox(x1, y1, x2, y2));
}

void TCanvas::FillRect(const TRect& r) {
    Op op(this);
    // The Op already exists here, so a clear brush paints nothing but the change events still
    // fire.
    if (!op || Brush->Style == bsClear) return;
    op->fillRect(normalized(r), Brush->qbrush());
}

void TCanvas::FrameRect(const TRect& r) {
    Op op(this);
    if (!op || Brush->Style == bsClear) return;
    QRect q = normalized(r);
    if (q.isEmpty()) return;
    QColor c = TColorToQColor(Brush->Color);
    op->fillRect(QRect(q.left(), q.top(), q.width(), 1), c);
    op->fillRect(QRect(q.left(), q.bottom(), q.width(), 1), c);
    // The side strips skip the corners already painted by the top and bottom ones: a frame 5
    // pixels high has sides of 3. For heights of 1 or 2 they shrink to nothing.
    op->fillRect(QRect(q.left(), q.top() + 1, 1, std::max(0, q.height() - 2)), c);
    op->fillRect(QRect(q.right(), q.top() + 1, 1, std::max(0, q.height() - 2)), c);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    Op op(this);
    if (!op) return;
    op.shapeState(true);
    // Curves are placed on pixel centres, so their outline stays inside the box.
    op->drawEllipse(outlineBox(x1, y1, x2, y2).translated(0.5, 0.5));
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    Op op(this);
    if (!op) return;
    op.shapeState(true);
    QRectF box = outlineBox(x1, y1, x2, y2).translated(0.5, 0.5);
    // x3 and y3 are the full width and height of the corner ellipse, so they are halved to radii
    // and limited to half the box. For a box width of 20, x3 = 8 gives a radius of 4 and x3 = 100
    // gives 10.
    double rx = std::min(std::abs(x3) / 2.0, box.width() / 2.0);
    double ry = std::min(std::abs(y3) / 2.0, box.height() / 2.0);
    op->drawRoundedRect(box, rx, ry);
}

void TCanvas::Polygon(const TPoint* points, int lastIndex) {
    if (!points || lastIndex < 0) return;
    Op op(this);
    if (!op) return;
    op.shapeState(true);
    // With odd-even filling, areas that a self-crossing outline encloses twice stay unfilled.
    op->drawPolygon(polygonOf(points, lastIndex), Qt::OddEvenFill);
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    if (!points.empty()) Polygon(points.data(), static_cast<int>(points.size()) - 1);
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    QRectF box = outlineBox(x1, y1, x2, y2).translated(0.5, 0.5);
    double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
    double a0 = rayAngle(cx, cy, x3, y3);
    double a1 = rayAngle(cx, cy, x4, y4);
    // The arc runs counter-clockwise from the ray through (x3, y3) to the one through (x4, y4), so
    // the span must be positive. From 0 to 90 degrees it is 90; from 90 to 0 it is -90, raised to
    // 270. Equal points give the full ellipse.
    double span = a1 - a0;
    while (span <= 0) span += 360.0;
    if (x3 == x4 && y3 == y4) span = 360.0;
    Op op(this);
    if (!op) return;
    op.shapeState(false);
    // Qt takes angles in sixteenths of a degree, so 90 becomes 1440.
    op->drawArc(box, static_cast<int>(std::lround(a0 * 16)), static_cast<int>(std::lround(span * 16)));
}

void TCanvas::AngleArc(int x, int y, unsigned radius, double startAngle, double sweepAngle) {
    // Held as a double because x minus an unsigned radius would wrap round for centres near the
    // left edge.
    const double r = radius;
    const double s = startAngle * M_PI / 180.0, e = (startAngle + sweepAngle) * M_PI / 180.0;
    // Angles are in degrees, counter-clockwise, so y is subtracted. Centre (100, 100), radius 50,
    // start 0 and sweep 90 give a start of (150, 100) and an end of (100, 50).
    QPointF start(x + r * std::cos(s), y - r * std::sin(s));
    QPointF end(x + r * std::cos(e), y - r * std::sin(e));
    {
        Op op(this);
        if (op) {
            op.shapeState(false);
            QPainterPath path(QPointF(penPos_.x, penPos_.y));
            // A straight line joins the pen position to the start of the arc, and the pen is then
            // left at the arc's end.
            path.lineTo(start);
            path.arcTo(QRectF(x - r, y - r, 2 * r, 2 * r), startAngle, sweepAngle);
            op->drawPath(path);
        }
    }
    penPos_ = TPoint(static_cast<int>(std::lround(end.x())), static_cast<int>(std::lround(end.y())));
}

void TCanvas::TextOut(int x, int y, const String& text) {
    const QFont f = Font->qfont();
    const QFontMetrics fm(f);
    const int w = fm.horizontalAdvance(text.qt());
    {
        Op op(this);
        if (op) {
            op->translate(x, y);
            // Orientation is in tenths of a degree counter-clockwise, while QPainter rotates
            // clockwise, hence the sign. Translating first makes (x, y) the pivot.
            if (Font->Orientation != 0) op->rotate(-Font->Orientation / 10.0);
            if (Brush->Style != bsClear) op->fillRect(QRect(0, 0, w, fm.height()), TColorToQColor(Brush->Color));
            op->setFont(f);
            op->setPen(TColorToQColor(Font->Color));
            // drawText takes the baseline, so the ascent is added to make (x, y) the top-left
            // corner of the text.
            op->drawText(QPoint(0, fm.ascent()), text.qt());
        }
    }
    const double a = Font->Orientation / 10.0 * M_PI / 180.0;
    // The pen moves along the text's direction by its width: 100 pixels of text at orientation 900
    // ends at (x, y - 100). This happens even if there was nothing to draw on.
    penPos_ = TPoint(x + static_cast<int>(std::lround(w * std::cos(a))),
                     y - static_cast<int>(std::lround(w * std::sin(a))));
}

void TCanvas::TextRect(const TRect& r, int x, int y, const String& text) {
    QFont f = Font->qfont();
    Op op(this);
    if (!op) return;
    QRect box = normalized(r);
    if (Brush->Style != bsClear) op->fillRect(box, TColorToQColor(Brush->Color));
    // The clip lasts until the Op restores the painter. Unlike TextOut, this method leaves the pen
    // position alone.
    op->setClipRect(box);
    QFontMetrics fm(f);
    op->setFont(f);
    op->setPen(TColorToQColor(Font->Color));
    op->drawText(QPoint(x, y + fm.ascent()), text.qt());
}

TSize TCanvas::TextExtent(const String& text) {
    QFontMetrics fm(Font->qfont());
    return TSize(fm.horizontalAdvance(text.qt()), fm.height());
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    Op op(this);
    if (!op) return;
    // DrawTo may change the painter's composition mode; the Op's restore undoes that.
    graphic->DrawTo(*op.operator->(), QRect(x, y, graphic->Width, graphic->Height));
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    Op op(this);
    if (!op) return;
    // Without smoothing, enlarged pixels keep hard edges and no mixed colours appear.
    op->setRenderHint(QPainter::SmoothPixmapTransform, false);
    graphic->DrawTo(*op.operator->(), normalized(r));
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& srcRect) {
    // Only a canvas with an image can be a source; one that merely paints through a painter has no
    // pixels to read.
    if (!source || !source->image_ || source->image_->isNull()) return;
    // A copy first, so that a canvas copying onto itself reads the old pixels.
    QImage part = source->image_->copy(normalized(srcRect));
    Op op(this);
    if (!op) return;
    op->setCompositionMode(copyComposition(CopyMode));
    op->drawImage(normalized(dest), part);
}

// Gives the whole surface of the active painter's device, or else of the image, rather than any
// clip set on the painter. With neither, the rectangle is empty.
TRect TCanvas::ClipRect() const {
    if (!painters_.empty()) {
        QPaintDevice* d = painters_.back().painter->device();
        if (d) return TRect(0, 0, d->width(), d->height());
    }
    if (image_) return TRect(0, 0, image_->width(), image_->height());
    return TRect();
}

// lockCount_ is changed only while lock_ is held, which is why Unlock decrements it before
// releasing. The drawing methods above do not take the lock themselves, so threads sharing a
// canvas must do so around their calls.
void TCanvas::Lock() {
    lock_.lock();
    ++lockCount_;
}

void TCanvas::Unlock() {
    --lockCount_;
    lock_.unlock();
}

bool TCanvas::TryLock() {
    if (!lock_.try_lock()) return false;
    ++lockCount_;
    return true;
}

TColor TCanvas::GetPixel(int x, int y) {
    // -1 marks a position outside the image, or a canvas without one.
    if (!image_ || !image_->valid(x, y)) return -1;
    return QColorToTColor(QColor::fromRgb(image_->pixel(x, y)));
}

namespace {
// Compares squared RGB distances, and the first entry wins a tie. For (200, 0, 0) in a black and
// white table, black is at 40000 and white at 133075, so the result is black. An empty table gives
// 0.
int nearestIndex(const QList<QRgb>& table, QRgb c) {
    int best = 0;
    long bestD = -1;
    for (int i = 0; i < table.size(); ++i) {
        long dr = qRed(table[i]) - qRed(c), dg = qGreen(table[i]) - qGreen(c), db = qBlue(table[i]) - qBlue(c);
        long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}
}  // namespace

void TCanvas::SetPixel(int x, int y, TColor color) {
    QColor c = TColorToQColor(color);
    // Direct access is used only while no painter is active; otherwise the point is drawn through
    // an Op like any other shape.
    if (image_ && painters_.empty()) {
        if (!image_->valid(x, y)) return;
        // The event is raised directly, not through Changing, which in a bitmap's canvas would
        // turn a palette image into RGB32. The code below needs the palette and its indexes.
        if (OnChanging) OnChanging(this);
        if (image_->format() == QImage::Format_Mono || image_->format() == QImage::Format_MonoLSB ||
            image_->format() == QImage::Format_Indexed8) {
            QList<QRgb> table = image_->colorTable();
            QRgb want = c.rgb();
            int idx = table.indexOf(want);
            // An 8-bit table with room gains the exact colour. A full one, such as the 256-entry
            // standard palette, and any 1-bit table fall back to the nearest entry.
            if (idx < 0 && image_->format() == QImage::Format_Indexed8 && table.size() < 256) {
                table.append(want);
                image_->setColorTable(table);
                idx = table.size() - 1;
            }
            if (idx < 0) idx = nearestIndex(table, want);
            // For palette formats setPixel takes an index; in the other branch it takes the colour
            // itself.
            image_->setPixel(x, y, static_cast<uint>(idx));
        } else {
            image_->setPixel(x, y, c.rgb());
        }
        if (OnChange) OnChange(this);
        return;
    }
    Op op(this);
    if (!op) return;
    op->setPen(c);
    op->drawPoint(x, y);
}

// The reference holds no colour of its own: each read asks the canvas again, and each assignment
// of a colour goes through SetPixel with its events.
TCanvasPixels::Ref::operator TColor() const { return c_->GetPixel(x_, y_); }

TCanvasPixels::Ref& TCanvasPixels::Ref::operator=(TColor color) {
    c_->SetPixel(x_, y_, color);
    return *this;
}
