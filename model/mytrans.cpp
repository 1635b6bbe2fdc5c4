/*
 * Sets up and frees the text element and its preview, and turns their colours into the texts
 * stored and the PDF options used for output. Both start with the font colour and type of the main
 * form when there is one. The edit owns its position list and zoom pictures, but not the preview,
 * which it leaves to the preview's VCL owner.
 */
#include "model/mytrans.h"

#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/element_colors.h"

int TMyTrans::gid = 0;
int TRichImage::gid = 0;

TMyTrans::TMyTrans(TComponent* owner) : TTransEdit(owner)
{
    // Without the form the colour text stays empty and the type keeps its default of 2.
    if (SmartForm) {
        FColor = SmartForm->fontcolor;
        FColorType = SmartForm->colortype;
    }
    poslist = new TStringList;
}

TMyTrans::~TMyTrans()
{
    TStretchHandle::ReleaseFromAll(this);
    // Taken by reference so that the slot itself is cleared. A bitmap may sit in one slot only, or
    // it would be deleted twice.
    for (TBitmap*& p : pdfimg) {
        delete p;
        p = nullptr;
    }
    delete poslist;
}

void TMyTrans::setcmyk(int c, int m, int y, int k)
{
    FColor = cmyktext(c, m, y, k);
    FColorType = colortypecmyk;
}

void TMyTrans::setrgb(int r, int g, int b)
{
    FColor = rgbtext(r, g, b);
    FColorType = colortypergb;
}

String TMyTrans::getcolor() { return fillcoloroption(FColor, FColorType); }

TRichImage::TRichImage(TComponent* owner) : TImage(owner)
{
    if (SmartForm) {
        Fcolor = SmartForm->fontcolor;
        FColorType = SmartForm->colortype;
    }
}

// The copy points to the same myedit as its source and takes its colours from there, not from the
// form. The picture and scriptctrl are not copied.
TRichImage::TRichImage(const TRichImage& o)
    : TImage(o.Owner()), w(o.w), h(o.h), l(o.l), t(o.t), oldw(o.oldw), oldh(o.oldh), oldx(o.oldx), oldy(o.oldy),
      hollow(o.hollow), stroke(o.stroke), vertical(o.vertical), flag(o.flag), pathwidth(o.pathwidth),
      strokecolor(o.strokecolor), Fcolor(o.Fcolor), linecolor(o.linecolor), Lcolor(o.Lcolor),
      lspotcolor(o.lspotcolor), fspotcolor(o.fspotcolor), FColorType(o.FColorType), LColorType(o.LColorType),
      myedit(o.myedit)
{
}

TRichImage::~TRichImage() { TStretchHandle::ReleaseFromAll(this); }

void TRichImage::setlcmyk(int c, int m, int y, int k)
{
    Lcolor = cmyktext(c, m, y, k);
    LColorType = colortypecmyk;
}

void TRichImage::setlrgb(int r, int g, int b)
{
    Lcolor = rgbtext(r, g, b);
    LColorType = colortypergb;
}

void TRichImage::setcmyk(int c, int m, int y, int k)
{
    Fcolor = cmyktext(c, m, y, k);
    FColorType = colortypecmyk;
}

void TRichImage::setrgb(int r, int g, int b)
{
    Fcolor = rgbtext(r, g, b);
    FColorType = colortypergb;
}

String TRichImage::getlcolor() { return strokecoloroption(Lcolor, LColorType, linecolor); }

String TRichImage::getcolor() { return fillcoloroption(Fcolor, FColorType); }

QImage TRichImage::rendered() const
{
    // Before a picture is set the result is a null QImage, which callers can test with isNull.
    TGraphic* g = Picture()->Graphic();
    return g ? g->ToImage() : QImage();
}
