// PNG pictures (alpha kept).
#pragma once

#include "vcl/graphics.h"

class TPngImage : public TImageGraphic {
public:
    TPngImage() : TImageGraphic("PNG", "TPngImage") {}
};
typedef TPngImage TPNGObject;
