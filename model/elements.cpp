/*
 * Frees the pointers that the element records own, and reads a shape's line and fill colours
 * through colorcomponents, keeping the colour type it returns.
 */
#include "model/elements.h"

#include "model/element_colors.h"
#include "vcl/classes.h"
#include "vcl/graphics.h"

hcurvetext::~hcurvetext()
{
    delete list;
    list = nullptr;
    delete rlist;
    rlist = nullptr;
}

hshape::~hshape()
{
    delete Pen;
    Pen = nullptr;
    delete Brush;
    Brush = nullptr;
}

void hshape::getcolor(float out[4])
{
    fcolortype = colorcomponents(fcolor, out);
}

String hshape::getbcolor(float out[4])
{
    // Without this test "0" would be read as a one-part CMYK text and raise EConvertError.
    if (bcolor.IsEmpty() || bcolor == "0")
        return "";
    bcolortype = colorcomponents(bcolor, out);
    return "";
}

MyCode::MyCode() : barcode(new CBarcode()), Font(new TFont()) {}

MyCode::~MyCode()
{
    delete barcode;
    barcode = nullptr;
    delete Font;
    Font = nullptr;
}
