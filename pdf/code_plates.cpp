/*
 * Colours the pixels of a raster job's plates from either a rule that names the ink at a point or
 * a drawing made with QPainter. Colour text is first parsed into an ink holding both plate
 * percentages and RGB. paintplates maps plate pixels back into the box and asks the rule about
 * each, while paintdrawing rasterises ink indexes into one layer and copies from it to the plates.
 * Both write through setvalue straight into the job's images, so a later call paints over an
 * earlier one.
 */
#include "pdf/code_plates.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "base/settings.h"
#include "model/color_convert.h"
#include "pdf/pdf_thread.h"
#include "vcl/graphics.h"

namespace coderender {

PlateInk plateink(const String& colour)
{
    PlateInk ink;
    QStringList parts = colour.qt().split('_');
    std::vector<int> v;
    for (const QString& s : parts) {
        bool ok = false;
        int n = s.trimmed().toInt(&ok);
        // One bad part, or an empty text, gives up the whole colour: ink still holds its defaults
        // here, so no half-read colour gets out.
        if (!ok) return ink;
        v.push_back(n);
    }
    if (v.size() == 3) {
        for (int i = 0; i < 3; ++i) ink.rgb[i] = std::clamp(v[i], 0, 255);
        rgbtocmyk(ink.rgb[0], ink.rgb[1], ink.rgb[2], ink.cmyk);
    } else if (v.size() == 4) {
        for (int i = 0; i < 4; ++i) ink.cmyk[i] = std::clamp(v[i], 0, 100);
        cmyktorgb(ink.cmyk[0], ink.cmyk[1], ink.cmyk[2], ink.cmyk[3], ink.rgb);
    }
    return ink;
}

namespace {

// Expects x and y inside the image; both callers clip first.
void setvalue(QImage& img, int x, int y, int r, int g, int b)
{
    if (img.format() == QImage::Format_Mono || img.format() == QImage::Format_MonoLSB) {
        // The entry of the colour table nearer to the shade.
        int shade = (r + g + b) / 3;
        // A one-bit image stores a table index, not a colour. The start distance exceeds any grey
        // difference, and an empty table leaves index 0.
        int best = 0, bestd = 1 << 20;
        for (int i = 0; i < img.colorCount() && i < 2; ++i) {
            int d = std::abs(qGray(img.color(i)) - shade);
            if (d < bestd) bestd = d, best = i;
        }
        img.setPixel(x, y, uint(best));
    } else {
        img.setPixel(x, y, qRgb(r, g, b));
    }
}

}  // namespace

void paintplates(PDFThread& job, double l, double t, double w, double h, double degree,
                 const std::vector<PlateInk>& inks, const std::function<int(double, double)>& at)
{
    if (!job.settings || w <= 0 || h <= 0 || inks.empty()) return;
    // At least 1 dpi, because the pixel loop divides by dpm.
    const double dpm = std::max(1, job.settings->xDPI) / 25.4;  // dots per millimetre
    const bool four = job.settings->colorPlane == 4;
    const int planes = four ? 4 : 1;
    const double a = degree * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
    const double cx = l + w / 2, cy = t + h / 2;
    // The turned box's extent on the label (y down: a counter-clockwise turn
    // of the page is clockwise in these coordinates' sense of y).
    const double ex = (std::abs(w * ca) + std::abs(h * sa)) / 2, ey = (std::abs(w * sa) + std::abs(h * ca)) / 2;
    for (int k = 0; k < planes; ++k) {
        TBitmap* plate = job.small_bitmap[k];
        if (!plate) continue;
        QImage& img = plate->image();
        // Rounded outwards, then cut to the plate: at 10 dots per millimetre a box from 15.04 to
        // 25.04 mm scans columns 150 to 250.
        const int x0 = std::max(0, int(std::floor((cx - ex) * dpm))), x1 = std::min(img.width(), int(std::ceil((cx + ex) * dpm)));
        const int y0 = std::max(0, int(std::floor((cy - ey) * dpm))), y1 = std::min(img.height(), int(std::ceil((cy + ey) * dpm)));
        for (int py = y0; py < y1; ++py)
            for (int px = x0; px < x1; ++px) {
                // The pixel's centre, back in the unturned box.
                const double dx = (px + 0.5) / dpm - cx, dy = (py + 0.5) / dpm - cy;
                const double u = dx * ca - dy * sa + w / 2, v = dx * sa + dy * ca + h / 2;
                // The far edges are excluded, so a rule dividing v by its row height stays below
                // its row count.
                if (u < 0 || v < 0 || u >= w || v >= h) continue;
                const int i = at(u, v);
                if (i < 0 || i >= int(inks.size())) continue;
                const PlateInk& ink = inks[size_t(i)];
                if (four) {
                    const int s = 255 - ink.cmyk[k] * 255 / 100;
                    // Zero ink leaves the plate as it was, so earlier marks show through there.
                    // Otherwise 30 percent gives 255 - 76 = 179.
                    if (ink.cmyk[k] > 0) setvalue(img, px, py, s, s, s);
                } else {
                    setvalue(img, px, py, ink.rgb[0], ink.rgb[1], ink.rgb[2]);
                }
            }
    }
}

void paintdrawing(PDFThread& job, const QRectF& extent, const std::vector<PlateInk>& inks,
                  const std::function<void(QPainter&, const std::function<QColor(int)>&)>& draw)
{
    // Plate 0 is required even with four plates, since its size bounds the layer.
    if (!job.settings || inks.empty() || !job.small_bitmap[0]) return;
    const double dpm = std::max(1, job.settings->xDPI) / 25.4;
    const QImage& first = job.small_bitmap[0]->image();
    const QRect area = QRectF(extent.left() * dpm, extent.top() * dpm, extent.width() * dpm, extent.height() * dpm)
                           .toAlignedRect()
                           .adjusted(-1, -1, 1, 1)
                           .intersected(first.rect());
    if (area.isEmpty()) return;
    // The marks are drawn once, each pixel holding the index of its ink;
    // the plates then take the inks the indexes name.
    QImage layer(area.size(), QImage::Format_ARGB32);
    layer.fill(Qt::transparent);
    {
        // The inner block ends the painter before the layer is read.
        QPainter qp(&layer);
        // Smoothed edges would blend two indexes into a third, unrelated one.
        qp.setRenderHint(QPainter::Antialiasing, false);
        // Points are scaled first and shifted after, so this offset is in pixels.
        qp.translate(-area.left(), -area.top());
        qp.scale(dpm, dpm);
        // Index 300 becomes red 44, green 1, read back below as 44 + 256. Two bytes hold indexes
        // up to 65535.
        draw(qp, [](int i) { return QColor(i & 255, (i >> 8) & 255, 0); });
    }
    const bool four = job.settings->colorPlane == 4;
    for (int k = 0; k < (four ? 4 : 1); ++k) {
        TBitmap* plate = job.small_bitmap[k];
        if (!plate) continue;
        QImage& img = plate->image();
        for (int y = 0; y < area.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
            for (int x = 0; x < area.width(); ++x) {
                // Uncovered pixels keep alpha 0 from the fill.
                if (qAlpha(row[x]) != 255) continue;
                const int i = qRed(row[x]) | (qGreen(row[x]) << 8);
                if (i >= int(inks.size())) continue;
                const PlateInk& ink = inks[size_t(i)];
                const int px = area.left() + x, py = area.top() + y;
                if (!img.valid(px, py)) continue;
                if (four) {
                    const int s = 255 - ink.cmyk[k] * 255 / 100;
                    setvalue(img, px, py, s, s, s);
                } else {
                    setvalue(img, px, py, ink.rgb[0], ink.rgb[1], ink.rgb[2]);
                }
            }
        }
    }
}

}  // namespace coderender
