// Element records: the plain copies of the design elements that output jobs
// draw, and the render-side barcode description MyCode.
//
// The main window (and the template reader) builds one record per element
// control when a job starts, on the user-interface thread; after that only the
// job thread reads them. The drawing dispatch finds the kind from `classname`
// ("text", "curvetext", "image", "code", "moncode", "qrcode", "randqr",
// "datamatrx", "randline", "randgrid", "wecode", "shape"); the builders write it.
//
// Fresh records hold zeros, nulls, false and empty texts, except:
//   hcode::offset "0", MyCode::offset "0", hwecode::bit_per_point 8,
//   htext::patternid -1 (no pattern made yet: the text renderer makes the
//   pattern tile only while it is -1, and draws "fillcolor={pattern N}" for
//   any N >= 0, so 0 would fill every text with a pattern that was never made).
//
// Same-name fields: the kinds do not repeat `colname`, `color`, `expstr`, `l`,
// `t`, `w`, `h` of hobject; every builder and reader uses the one base member.
// For htext, `color` holds the PDF fill option text that TMyTrans::getcolor
// gives ("fillcolor={cmyk 0 0 0 1}"), and htext::getcolor returns it.
//
// Ownership: records own what they point to only where said (hshape Pen and
// Brush, hcurvetext list and rlist, MyCode barcode and Font). Records that own
// pointers cannot be copied.
#pragma once

#include "model/public_text.h"
#include "model/rtf_parser.h"
#include "vcl/types.h"
#include "vcl/ustring.h"

class TStringList;
class TPen;
class TBrush;
class TFont;
class TDataMatrix;

// Kinds of TMyShape (and of hshape::Shape).
enum TLineShape {
    lsHorLine = 0,
    lsVertLine = 1,
    lsLeftDiagonal = 2,
    lsRightDiagonal = 3,
    lsRect = 4,
    lsSquare = 5,
    lsEllipse = 6,
    lsCircle = 7,
    lsRoundRect = 8,
    lsRoundSquare = 9
};

class hobject {
public:
    hobject() = default;
    virtual ~hobject() = default;

    double l = 0;  // left edge on the page (mm)
    double t = 0;  // top edge (mm)
    double w = 0;  // width (mm)
    double h = 0;  // height (mm)
    int degree = 0;
    String color;      // the element's colour text (htext: the fill option text)
    String colname;    // bound data-source field; empty for a static element
    String classname;  // kind word
    String expstr;     // field expression evaluated per record
};

// A member that a copy of its element makes afresh instead of copying
// (a parser's state belongs to the element that parsed).
template <class T>
struct FreshOnCopy : T {
    FreshOnCopy() = default;
    FreshOnCopy(const FreshOnCopy&) : T() {}
    FreshOnCopy& operator=(const FreshOnCopy&) { return *this; }
};

class htext : public hobject {
public:
    htext() = default;
    // The PDF fill option text stored in `color`.
    String getcolor() const { return color; }

    String rtf;
    FreshOnCopy<rtf_parser> par;
    bool hollow = false;
    bool stroke = false;
    bool vertical = false;
    bool randflag = false;
    bool underline = false;
    bool italic = false;
    String align;
    double pathwidth = 0;
    String vposition;
    int angle = 0;
    int letterspace = 0;
    int horizscale = 0;
    String type;
    int cols = 0;
    int rows = 0;
    String codecolor;  // ':'-separated colour texts
    int spacecnt = 0;
    int randomchk = 0;
    int newlinechk = 0;
    int rotatecheck = 0;
    int supcheck = 0;
    int rotate = 0;
    int opacity = 0;
    String spacestr;
    String fontname;
    String fontsize;
    String Text;
    String code;
    String color_colname;
    String spotcolor;
    String lspotcolor;
    void* randqr = nullptr;  // the job record (hrandqr) of the code this text belongs to; not owned
    int rotatedir = 0;
    int rangle = 0;
    int patternindex = 0;
    int rowspace = 0;
    int qrtype = 0;
    int randomnum = 0;
    int colorstart = 0;
    TColor currentcolorarr[256] = {};
    String strokecolor;  // PDF stroke option text
    String pattern;
    String Fcolor;
    int xlines = 0;
    int ylines = 0;
    int patternid = -1;  // pattern handle; -1 until the renderer makes one
    int alignment = 0;
    bool overprintfill = false;
};

class hcurvetext : public hobject {
public:
    hcurvetext() = default;
    hcurvetext(const hcurvetext&) = delete;
    hcurvetext& operator=(const hcurvetext&) = delete;
    ~hcurvetext() override;  // frees list, then rlist

    String fontname;
    String fontsize;
    String fontcolor;
    String id;
    int itemindex = 0;
    String filename;
    String wordfilename;
    TStringList* list = nullptr;   // owned
    TStringList* rlist = nullptr;  // owned
    int bold_ratio = 0;
    int charspacing = 0;
};

class himage : public hobject {
public:
    String pathname;  // picture file
    int option = 0;
    int imghandle = 0;
    int size = 0;
};

class hcode : public hobject {
public:
    int BarcodeType = 0;  // symbology index
    String fontname;
    String fontsize;
    bool hasText = false;
    bool upcscale = false;
    String outcolor;
    String pathwidth;
    TColor ForeColor = 0;
    String forecolor;
    int PDF417ECLevel = 0;
    int cols = 0;
    int rows = 0;
    String caption;  // data
    String codecolor;
    int BarcodeAlign = 0;
    int autothin = 0;
    String offset = "0";
    int horizscaling = 0;
    double offseth = 0;
    double offsetx1 = 0;
    double thin = 0;  // narrow-bar width
    double bh = 0;    // bar height
    bool overprintfill = false;
};

class hmoncode : public hobject {
public:
    String fontname;
    String fontsize;
    String caption;
    int autothin = 0;
    double thin = 0;
    double offseth = 0;
};

class hqrcode : public hobject {
public:
    String forecolor;
    String backcolor;
    String squarecolor;
    String randomcolor;
    String crosscolor;
    String gradientcolor;
    String caption;
    String color_colname;
    CvPoint p[11] = {};  // gradient curve points
    int level = 0;
    int qrtype = 0;
    int shapetype = 0;
    int randomnum = 0;
    int GradientDirect = 0;
    int rows = 0;
    int cols = 0;
    int gs1 = 0;
    TColor randomcolorarr[256] = {};
    TColor crosscolorarr[256] = {};
    TColor ForeColor = 0;
    TColor BackColor = 0;
    TColor GradientColor = 0;
    TColor SquareColor = 0;
    int pmaskno = 0;
    int pversion = 0;
    int pautoextent = 0;
    int overfillprint1 = 0;
    int overfillprint2 = 0;
    bool overprintfill = false;
};

class hrandqr : public hobject {
public:
    // Fills currentcolorarr with a random order of the first rows x cols
    // colours of crosscolorarr (at most 256; see frandomcolor in
    // element_colors.h).
    void frandomcolor();

    TColor ramdomcolorarr[256] = {};
    TColor crosscolorarr[256] = {};
    TColor currentcolorarr[256] = {};
    String crosscolor;
    String forecolor;
    String caption;
    // The element's fixed text, encoded in front of the caption or the
    // bound value (the design page encodes the same).
    String url;
    int level = 0;
    int randomnum = 0;
    int rows = 0;
    int cols = 0;
    int qrtype = 0;
    int pmaskno = 0;
    int pversion = 0;
    int pautoextent = 0;
    bool overprintfill = false;
};

class hdatamatrx : public hobject {
public:
    TDataMatrix* datamatrx = nullptr;  // the element's encoder; not owned
    String caption;
    String gs1;
    String forecolor;
    int ver = 0;
};

class hrandline : public hobject {
public:
    String caption;
    int rows = 0;
    int cols = 0;
    int count = 0;
    int type = 0;
    int checked = 0;
    double thick = 0;
    double len = 0;
    int colornum = 0;
};

class hrandgrid : public hobject {
public:
    int rows = 0;
    int cols = 0;
    int count = 0;
    String randomcolor;
    TColor randomcolorarr[10] = {};
};

class hwecode : public hobject {
public:
    String app_id;
    String app_secret;  // copied from the element control; never logged
    String wdatapath;
    int d = 0;
    int cx = 0;
    int cy = 0;
    int bit_per_point = 8;
};

class hshape : public hobject {
public:
    hshape() = default;
    hshape(const hshape&) = delete;
    hshape& operator=(const hshape&) = delete;
    ~hshape() override;  // frees Pen, then Brush

    // Line colour (fcolor) as components in out[0..3]: r/255, g/255, b/255, 0
    // for an RGB text (fcolortype := 1), else c/100 .. k/100 (fcolortype := 2).
    // A CMYK text of fewer than four parts raises EConvertError.
    void getcolor(float out[4]);
    // Fill colour (bcolor) likewise; "" and "0" mean no fill: out and
    // bcolortype stay as they are. The result text is always empty.
    String getbcolor(float out[4]);

    double pen_width = 0;
    TPen* Pen = nullptr;      // owned
    TBrush* Brush = nullptr;  // owned
    TLineShape Shape = lsHorLine;
    bool Transparent = false;
    int bcolortype = 0;
    int fcolortype = 0;
    double x1 = 0;
    double y1 = 0;
    double x3 = 0;
    double y3 = 0;
    String fcolor;  // line colour text
    String bcolor;  // fill colour text
    String fspotcolor;
    String bspotcolor;
    String pattern;
    int xlines = 0;
    int ylines = 0;
    int patternid = 0;
};

// Barcode settings the renderer keeps beside MyCode. Zeroed when made.
struct CBarcode {
    int PDF417ECLevel = 0;
    int PDF417Cols = 0;
    int PDF417Rows = 0;
    bool hasText = false;
    double offseth = 0;
    double offsetx1 = 0;
    TColor ForeColor = 0;
    int Orientation = 0;
};

// What the PDF barcode renderer draws one code element from; made from an
// hcode record and deleted after drawing. Owns a CBarcode and a TFont from
// construction to destruction.
class MyCode {
public:
    MyCode();
    MyCode(const MyCode&) = delete;
    MyCode& operator=(const MyCode&) = delete;
    virtual ~MyCode();

    String expstr;
    String colname;
    CBarcode* barcode = nullptr;  // owned
    int type = 0;
    int degree = 0;
    double thin = 0;
    int autothin = 0;
    double w = 0;  // width and height swapped for 90 and 270 degrees
    double h = 0;
    double l = 0;
    double bh = 0;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    double t = 0;
    int rows = 0;
    int cols = 0;
    String offset = "0";
    int horizscaling = 0;
    double offseth = 0;
    double offsetx1 = 0;
    String codecolor;
    String forecolor;
    TColor codecolorarr[256] = {};
    bool autoerr = false;
    bool hasText = false;
    bool upcscale = false;
    String outcolor;
    String pathwidth;
    int BarcodeType = 0;
    String Caption;
    int BarcodeAlign = 0;
    String FTitle;
    TFont* Font = nullptr;  // owned
    double fontsize = 0;
    bool overprintfill = false;
};
