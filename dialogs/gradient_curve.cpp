// The curve of the gradient dialog, as the QR gradient samples it.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <algorithm>
#include <cmath>

#include "dialogs/dialog_forms.h"
#include "model/qrcode.h"
#include "vcl/forms.h"

// Adds (count - 1) * 51 points without clearing `out`, so eleven points give 510. Each inner point
// appears twice, as the end of one segment and the start of the next.
void TGradientCurve::createCurve(const CvPoint* pts, int count, std::vector<CvPoint>& out)
{
    if (!pts || count <= 0) return;
    if (count == 1) {
        out.push_back(CvPoint(pts[0].x, pts[0].y));
        return;
    }
    struct P {
        double x, y;
    };
    auto at = [&](int i) { return P{pts[i].x, pts[i].y}; };
    std::vector<P> cl(static_cast<size_t>(count)), cr(static_cast<size_t>(count));
    // The two ends have a neighbour on one side only, so their control point is the end point
    // itself. With two points both controls sit on the ends and the curve is a straight line.
    cr[0] = at(0);
    cl[size_t(count - 1)] = at(count - 1);
    for (int i = 1; i + 1 < count; ++i) {
        const P p = at(i), a{(pts[i - 1].x + p.x) / 2, (pts[i - 1].y + p.y) / 2},
                b{(p.x + pts[i + 1].x) / 2, (p.y + pts[i + 1].y) / 2};
        const double l1 = std::hypot(p.x - pts[i - 1].x, p.y - pts[i - 1].y);
        const double l2 = std::hypot(pts[i + 1].x - p.x, pts[i + 1].y - p.y);
        // q splits the line between the midpoints a and b in the ratio of the two segment lengths.
        // Moving that line so that q lands on p puts both controls on one line through p, which
        // avoids a kink there. For (0,0), (25,50), (50,0), q is (25,25) and the controls are
        // (17.5,50) and (32.5,50).
        P q = a;
        // When all three points coincide both lengths are 0; q then stays at a, which equals p,
        // and nothing is divided by zero.
        if (l1 + l2 > 0) q = P{a.x + (b.x - a.x) * l1 / (l1 + l2), a.y + (b.y - a.y) * l1 / (l1 + l2)};
        cl[size_t(i)] = P{p.x + (a.x - q.x) * 0.6, p.y + (a.y - q.y) * 0.6};
        cr[size_t(i)] = P{p.x + (b.x - q.x) * 0.6, p.y + (b.y - q.y) * 0.6};
    }
    for (int i = 0; i + 1 < count; ++i) {
        const P b0 = at(i), b1 = cr[size_t(i)], b2 = cl[size_t(i + 1)], b3 = at(i + 1);
        for (int s = 0; s <= 50; ++s) {
            // t runs down from 1 to 0, so it weighs the start point b0 and u weighs the end point
            // b3.
            const double t = 1 - s / 50.0, u = 1 - t;
            const double x = b0.x * t * t * t + 3 * b1.x * t * t * u + 3 * b2.x * t * u * u + b3.x * u * u * u;
            const double y = b0.y * t * t * t + 3 * b1.y * t * t * u + 3 * b2.y * t * u * u + b3.y * u * u * u;
            out.push_back(CvPoint(float(x), float(y)));
        }
    }
}

// The editor window: the user drags the heights of the eleven points.

namespace {

constexpr int Margin = 20;
// One curve unit is one pixel. The span plus a margin on both sides makes the 290 pixels of the
// paint box, so these values and its size must change together.
constexpr double Span = 250;

// Searches the ownership tree depth first for the element whose `p` is this very pointer; equal
// point values do not count.
TQrCode* findowner(TComponent* c, const CvPoint* p)
{
    if (!c) return nullptr;
    if (auto* q = dynamic_cast<TQrCode*>(c); q && q->p == p) return q;
    for (int i = 0; i < c->ComponentCount(); ++i)
        if (TQrCode* q = findowner(c->Components[i], p)) return q;
    return nullptr;
}

}  // namespace

TGradientCurve::TGradientCurve(TComponent* AOwner) : TForm(AOwner)
{
    Name = "GradientCurve";
    Caption = "渐变曲线";
    BorderStyle = fbsToolWindow;
    SetClientWidth(300);
    SetClientHeight(330);
    PaintBox1 = MakeControl<TPaintBox>(this, this, "PaintBox1", 5, 5, 290, 290);
    PaintBox1->OnPaint = [this](TObject* s) { PaintBox1Paint(s); };
    PaintBox1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState st, int x, int y) {
        PaintBox1MouseDown(s, b, st, x, y);
    };
    PaintBox1->OnMouseMove = [this](TObject* s, TShiftState st, int x, int y) { PaintBox1MouseMove(s, st, x, y); };
    PaintBox1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState st, int x, int y) {
        PaintBox1MouseUp(s, b, st, x, y);
    };
    ResetBtn = MakeControl<TButton>(this, this, "ResetBtn", 120, 300, 80, 26);
    ResetBtn->Caption = "直线";
    ResetBtn->OnClick = [this](TObject* s) { ResetBtnClick(s); };
    CloseBtn = MakeControl<TButton>(this, this, "CloseBtn", 210, 300, 80, 26);
    CloseBtn->Caption = "关闭";
    // The window is shown without being modal, so it is closed directly and not through
    // ModalResult.
    CloseBtn->OnClick = [this](TObject*) { Close(); };
    OnShow = [this](TObject* s) { FormShow(s); };
}

// Withdraws the free notification, so that the element does not later call a window that is gone.
TGradientCurve::~TGradientCurve() { follow(nullptr); }

void TGradientCurve::follow(TQrCode* q)
{
    // Set before the early return, since callers may have changed the public `owner` while the
    // watched element stayed the same.
    owner = q;
    if (watched_ == q) return;
    if (watched_) watched_->RemoveFreeNotification(this);
    watched_ = q;
    if (watched_) watched_->FreeNotification(this);
}

void TGradientCurve::Notification(TComponent* c, TOperation op)
{
    TForm::Notification(c, op);
    if (op == opRemove && c && c == watched_) {
        // Its points go with it: nothing may be written there any more.
        watched_ = nullptr;
        owner = nullptr;
        p = nullptr;
        dragged_ = -1;
        Hide();
    }
}

void TGradientCurve::FormShow(TObject*)
{
    dragged_ = -1;
    // A preset owner is kept only if it still holds these points; otherwise the whole application
    // is searched. Without points nothing is watched.
    follow(!p ? nullptr : owner && owner->p == p ? owner : findowner(Application, p));
    PaintBox1->Invalidate();
}

TPoint TGradientCurve::toscreen(double x, double y)
{
    // Screen y grows downward, so the height is flipped: (0,0) maps to pixel (20,270) and
    // (250,250) to (270,20).
    return TPoint(Margin + int(std::lround(x)), Margin + int(std::lround(Span - y)));
}

void TGradientCurve::PaintBox1Paint(TObject*)
{
    TCanvas* cv = PaintBox1->Canvas();
    cv->Brush->Color = clWhite;
    cv->FillRect(TRect(0, 0, PaintBox1->Width, PaintBox1->Height));
    cv->Pen->Color = clGray;
    const TPoint o = toscreen(0, 0), xe = toscreen(Span, 0), ye = toscreen(0, Span);
    cv->MoveTo(o.x, o.y);
    cv->LineTo(xe.x, xe.y);
    cv->MoveTo(o.x, o.y);
    cv->LineTo(ye.x, ye.y);
    // Without points only the axes are drawn.
    if (!p) return;
    std::vector<CvPoint> curve;
    createCurve(p, 11, curve);
    std::vector<TPoint> line;
    line.reserve(curve.size());
    for (const CvPoint& c : curve) line.push_back(toscreen(c.x, c.y));
    cv->Pen->Color = clBlue;
    cv->Polyline(line);
    cv->Brush->Color = clRed;
    for (int i = 0; i < 11; ++i) {
        const TPoint s = toscreen(p[i].x, p[i].y);
        // The right and bottom edges are exclusive, so this is a 5 x 5 marker centred on the
        // point.
        cv->FillRect(TRect(s.x - 2, s.y - 2, s.x + 3, s.y + 3));
    }
}

void TGradientCurve::PaintBox1MouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y)
{
    dragged_ = -1;
    if (Button != mbLeft || !p) return;
    // Squared distance: a point up to 6 pixels away (36) is caught. The nearest one wins, and at
    // equal distance the later one does, because the test is <=.
    double best = 6.0 * 6.0 + 0.5;
    for (int i = 0; i < 11; ++i) {
        const TPoint s = toscreen(p[i].x, p[i].y);
        const double d = double(s.x - X) * (s.x - X) + double(s.y - Y) * (s.y - Y);
        if (d <= best) best = d, dragged_ = i;
    }
}

void TGradientCurve::PaintBox1MouseMove(TObject*, TShiftState, int, int Y)
{
    if (dragged_ < 0 || !p) return;
    // Only the height counts: the renderer reads the samples in order.
    p[dragged_].y = float(std::clamp(Span - double(Y - Margin), 0.0, Span));
    PaintBox1->Invalidate();
}

void TGradientCurve::PaintBox1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { dragged_ = -1; }

void TGradientCurve::ResetBtnClick(TObject*)
{
    if (!p) return;
    // Puts x back too, giving the diagonal (0,0), (25,25) up to (250,250), written straight into
    // the element's points.
    for (int i = 0; i < 11; ++i) p[i] = CvPoint(float(25 * i), float(25 * i));
    PaintBox1->Invalidate();
}
