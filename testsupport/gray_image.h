// A picture the program drew, as the grey image ZXing decodes, inside a
// white quiet zone of `margin` pixels.
#pragma once

#include <QImage>

#include "testsupport/zxing_decode.h"

namespace testsupport {

inline GrayImage grayOf(const QImage& image, int margin = 30)
{
    GrayImage g(image.width() + 2 * margin, image.height() + 2 * margin);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) g.at(x + margin, y + margin) = uint8_t(qGray(image.pixel(x, y)));
    return g;
}

}  // namespace testsupport
