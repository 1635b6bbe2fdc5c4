// The curve of the gradient dialog, as the QR gradient samples it.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <cmath>

#include "dialogs/dialog_forms.h"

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
    cr[0] = at(0);
    cl[size_t(count - 1)] = at(count - 1);
    for (int i = 1; i + 1 < count; ++i) {
        const P p = at(i), a{(pts[i - 1].x + p.x) / 2, (pts[i - 1].y + p.y) / 2},
                b{(p.x + pts[i + 1].x) / 2, (p.y + pts[i + 1].y) / 2};
        const double l1 = std::hypot(p.x - pts[i - 1].x, p.y - pts[i - 1].y);
        const double l2 = std::hypot(pts[i + 1].x - p.x, pts[i + 1].y - p.y);
        P q = a;
        if (l1 + l2 > 0) q = P{a.x + (b.x - a.x) * l1 / (l1 + l2), a.y + (b.y - a.y) * l1 / (l1 + l2)};
        cl[size_t(i)] = P{p.x + (a.x - q.x) * 0.6, p.y + (a.y - q.y) * 0.6};
        cr[size_t(i)] = P{p.x + (b.x - q.x) * 0.6, p.y + (b.y - q.y) * 0.6};
    }
    for (int i = 0; i + 1 < count; ++i) {
        const P b0 = at(i), b1 = cr[size_t(i)], b2 = cl[size_t(i + 1)], b3 = at(i + 1);
        for (int s = 0; s <= 50; ++s) {
            const double t = 1 - s / 50.0, u = 1 - t;
            const double x = b0.x * t * t * t + 3 * b1.x * t * t * u + 3 * b2.x * t * u * u + b3.x * u * u * u;
            const double y = b0.y * t * t * t + 3 * b1.y * t * t * u + 3 * b2.y * t * u * u + b3.y * u * u * u;
            out.push_back(CvPoint(float(x), float(y)));
        }
    }
}
