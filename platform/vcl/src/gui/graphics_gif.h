// GIF writing (Qt reads GIF but has no writer).
#pragma once

#include <QByteArray>
#include <QImage>

namespace vcl {

// The image as a GIF89a file: up to 256 colours (more are reduced), pixels
// with alpha below 128 transparent when the palette has room for them.
QByteArray encodeGif(const QImage& image);

}  // namespace vcl
