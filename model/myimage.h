// The design-page controls of a picture element (TMyImage) and of a curve-text
// element (TCurveImage: micro-text set along the curves of a curve file). Both
// show a preview picture stretched over their bounds; the canvas and the
// property dialogs load that picture, output jobs draw from the element record.
#pragma once

#include <memory>

#include "vcl/extctrls.h"

class QImage;

// The picture as 24-bit pixels, what it leaves see-through white, as a
// static picture keeps it (made from a file, a PDF page or a drop).
QImage opaquepixels(const QImage& source);

class TMyImage : public TImage {
public:
    explicit TMyImage(TComponent* owner);
    // A new control with the element's properties (not its picture).
    TMyImage(const TMyImage& other);
    ~TMyImage() override;
    String ClassName() const override { return "TMyImage"; }

    String filename;
    String pathname;
    String expstr;
    double w = 0, h = 0, l = 0, t = 0;
    int oldw = 0, oldh = 0, oldx = 0, oldy = 0;
    int imghandle = -1;  // the image of an output job; -1 none
    int degree = 0;
    int option = 1;      // nonzero: output stretches over the box; 0 keeps proportions
    int id = 0;
    void* scriptctrl = nullptr;  // script-engine object, as the other element controls
    static int gid;
};

// A new static picture on `parent`: the next free "SIMAGE" number as its id
// and name (gid moves on to it), sized by its picture until the caller
// places it.
std::unique_ptr<TMyImage> newstaticpicture(TComponent* owner, TWinControl* parent);

class TCurveImage : public TImage {
public:
    explicit TCurveImage(TComponent* owner);
    TCurveImage(const TCurveImage& other);
    ~TCurveImage() override;
    String ClassName() const override { return "TCurveImage"; }

    int id = 0;
    int itemindex = 0;
    String colname;
    String expstr;
    double w = 0, h = 0, l = 0, t = 0;
    int oldw = 0, oldh = 0, oldx = 0, oldy = 0;
    int imghandle = -1;
    int degree = 0;
    int option = 1;
    int bold_ratio = 20;
    int charspacing = 0;
    double fontsize = 0.3;
    String fontname = "Arial";
    String fontcolor = "0_0_0_100";
    String spotcolor;
    String filename;
    String wordfilename;
    void* scriptctrl = nullptr;
    static int gid;
};
