// What the code and graphics drawing tests share beside the text fixture:
// a raster job's plates and plate pixels as ZXing reads them.
#pragma once

#include <QImage>

#include "pdf/tests/text_fixture.h"
#include "testsupport/zxing_decode.h"
#include "vcl/graphics.h"

namespace codetests {

// A plate's pixels in grey with a white quiet zone around them.
inline testsupport::GrayImage grayof(const QImage& image, int margin = 40)
{
    testsupport::GrayImage g(image.width() + 2 * margin, image.height() + 2 * margin);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) g.at(x + margin, y + margin) = uint8_t(qGray(image.pixel(x, y)));
    return g;
}

// An element record of kind `classname` in the box (l, t, w, h) mm, turned
// by `degree`.
inline void placebox(hobject& o, const char* classname, double l, double t, double w, double h, int degree = 0)
{
    o.classname = classname;
    o.l = l;
    o.t = t;
    o.w = w;
    o.h = h;
    o.degree = degree;
}

// The job's plates for a 100 x 60 mm label at `dpi`, white: four ink plates
// or one RGB plate; the job set to raster output.
struct JobPlates {
    TBitmap bitmap[4];
    JobPlates(texttests::Job& j, int planes, int dpi = 300)
    {
        j.settings.tiff = 2;
        j.settings.xDPI = dpi;
        j.settings.colorPlane = planes;
        for (int k = 0; k < planes; ++k) {
            bitmap[k].SetSize(int(100 / 25.4 * dpi), int(60 / 25.4 * dpi));
            bitmap[k].Canvas()->Brush->Color = clWhite;
            bitmap[k].Canvas()->FillRect(TRect(0, 0, bitmap[k].Width, bitmap[k].Height));
            j.job.small_bitmap[k] = &bitmap[k];
        }
    }
};

}  // namespace codetests
