/*
 * Creates and copies the two stretched picture controls and flattens pictures to opaque pixels. A
 * new static picture takes its number from a search that starts after the class counter gid, while
 * a copied control keeps the number of its source. Both destructors release the control from the
 * stretch handles before the base class goes.
 */
#include "model/myimage.h"

#include <QImage>
#include <QPainter>

#include "model/element_names.h"
#include "model/stretch_handle.h"

QImage opaquepixels(const QImage& source)
{
    // This format has no alpha channel, so the white fill must come before the drawing: a
    // half-transparent black pixel ends up mid grey.
    QImage out(source.size(), QImage::Format_BGR888);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, source);
    p.end();
    return out;
}

int TMyImage::gid = 0;
int TCurveImage::gid = 0;

std::unique_ptr<TMyImage> newstaticpicture(TComponent* owner, TWinControl* parent)
{
    auto img = std::make_unique<TMyImage>(owner);
    const int n = freenumber(owner, {"SIMAGE"}, TMyImage::gid + 1);
    TMyImage::gid = n;
    img->id = n;
    img->Name = "SIMAGE" + IntToStr(n);
    img->Parent = parent;
    img->AutoSize = true;
    img->Stretch = true;
    return img;
}

TMyImage::TMyImage(TComponent* owner) : TImage(owner) { Stretch = true; }

// The copy has the same owner, id and imghandle as its source, and gid does not move. scriptctrl
// stays null.
TMyImage::TMyImage(const TMyImage& o)
    : TImage(o.Owner()), filename(o.filename), pathname(o.pathname), expstr(o.expstr), w(o.w), h(o.h), l(o.l),
      t(o.t), oldw(o.oldw), oldh(o.oldh), oldx(o.oldx), oldy(o.oldy), imghandle(o.imghandle), degree(o.degree),
      option(o.option), id(o.id)
{
    Stretch = true;
}

TMyImage::~TMyImage() { TStretchHandle::ReleaseFromAll(this); }

TCurveImage::TCurveImage(TComponent* owner) : TImage(owner) { Stretch = true; }

TCurveImage::TCurveImage(const TCurveImage& o)
    : TImage(o.Owner()), id(o.id), itemindex(o.itemindex), colname(o.colname), expstr(o.expstr), w(o.w), h(o.h),
      l(o.l), t(o.t), oldw(o.oldw), oldh(o.oldh), oldx(o.oldx), oldy(o.oldy), imghandle(o.imghandle),
      degree(o.degree), option(o.option), bold_ratio(o.bold_ratio), charspacing(o.charspacing),
      fontsize(o.fontsize), fontname(o.fontname), fontcolor(o.fontcolor), spotcolor(o.spotcolor),
      filename(o.filename), wordfilename(o.wordfilename)
{
    Stretch = true;
}

TCurveImage::~TCurveImage() { TStretchHandle::ReleaseFromAll(this); }
