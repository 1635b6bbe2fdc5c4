// JPEG pictures.
#pragma once

#include "vcl/graphics.h"

class TJPEGImage : public TImageGraphic {
public:
    TJPEGImage() : TImageGraphic("JPEG", "TJPEGImage"), CompressionQuality{[this] { return quality(); }, [this](const int& q) { quality_ = qBound(1, q, 100); }} {
        quality_ = 90;
    }
    // 1..100, used when the picture is written (90 by default).
    Property<int> CompressionQuality;
    // Decodes now (nothing to do: decoding happens on load).
    void DIBNeeded() {}
    void Compress() {}

private:
    int quality() const { return quality_; }
};
