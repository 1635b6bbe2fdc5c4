// A code element's picture as ZXing reads it: grey, with a white margin
// round it for the quiet zone.
#pragma once

#include <QImage>

#include "testsupport/zxing_decode.h"

inline testsupport::GrayImage grayOf(const QImage& image, int margin = 30)
{
    testsupport::GrayImage g(image.width() + 2 * margin, image.height() + 2 * margin);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) g.at(x + margin, y + margin) = uint8_t(qGray(image.pixel(x, y)));
    return g;
}

// Whether every pixel of the picture is white: what the design page shows
// for a code it cannot draw.
inline bool allWhite(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return false;
    return true;
}
