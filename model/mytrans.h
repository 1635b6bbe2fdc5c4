// The text element: TMyTrans is the editable element (a see-through rich edit
// holding the rich text and every text option), TRichImage its rendered
// preview, which the page shows in place of the edit. showimage lays the text
// out through a hidden rich edit (its display lines are the wrapped lines),
// draws it with the element's spacing, outline, grid colours, slant or circle
// placement, places the ink vertically, turns it by `degree` and hands the
// picture to the preview, with the key colour 0xFEFEFE see-through.
#pragma once

#include <QImage>

#include "model/trans_edit.h"
#include "vcl/extctrls.h"
#include "vcl/graphics.h"

class TRichImage;

// The key colour of the text drawing: what the preview shows see-through.
constexpr TColor textkeycolor = 0xFEFEFE;
// Display lines that the layout takes; the rest of a longer text is not drawn.
constexpr int textlinemax = 2500;
// Pixels of a control (and of its drawing) that the preview draws at most.
constexpr long long textpixelmax = 1LL << 25;
// Grid cells that carry a colour of codecolorarr.
constexpr int textcellmax = 256;

// The cached output picture that belongs to a zoom: 0.25 -> 1, 0.5 -> 2,
// 0.75 -> 3, 1.0 -> 0, 1.5 -> 4, 2.0 -> 5, 4.0 -> 6 (each within 0.0001);
// any other zoom 0.
int zoomstep(double zoom);

class TMyTrans : public TTransEdit {
public:
    explicit TMyTrans(TComponent* owner);
    ~TMyTrans() override;
    String ClassName() const override { return "TMyTrans"; }

    void* randqr = nullptr;  // a linked element kept for output, not owned
    int id = 0;
    String filename, expstr, FColor, fontname, fontsize, colname, color_colname, spotcolor, spacestr, rtf;
    TStringList* poslist = nullptr;  // owned: pixel rows of the drawn text bands
    double w = 0, h = 0, l = 0, t = 0;
    String codecolor;
    TColor codecolorarr[256] = {};
    int oldw = 0, oldh = 0, oldx = 0, oldy = 0;
    double iw = 0, ih = 0, ix = 0, iy = 0;
    int FColorType = 2;
    int firstline = 0;
    int overflow = 0;
    int spacecnt = 0;
    TRichImage* Image = nullptr;  // the preview, owned by its VCL owner
    int count = 0;
    int degree = 0;
    int rotatedir = 0;
    int anticheck = 0, supcheck = 0;
    int rotatecheck = 0;
    int rotate = 0;
    int randomchk = 0, newlinechk = 0;
    int angle = 0, rangle = 0;
    int patternindex = 0;
    int horizscale = 100;
    int scale = 100;
    int type = 7;
    int LetterSpace = 0;
    int RowSpace = 20;
    int randflag = 0;
    int stroke = 0;
    int italic = 0, underline = 0;
    int alignment = 0;
    int rows = 0, cols = 0;
    int align = 0;
    String VPosition;
    String pattern;
    int xlines = 0, ylines = 0;
    bool overprintfill = false;
    int colorstart = 0;
    int opacity = 100;
    TBitmap* pdfimg[7] = {};  // owned: output pictures per zoom step
    double high = 0;
    static int gid;

    String calc(const String& s) { return s; }
    // Renders the text into Image (see the top of this file). Nothing when
    // Image is not set.
    void showimage();
    void setcmyk(int c, int m, int y, int k);
    void setrgb(int r, int g, int b);
    // The PDF fill option of FColor (fillcoloroption); sets FColorType.
    String getcolor();
};

class TRichImage : public TImage {
public:
    explicit TRichImage(TComponent* owner);
    TRichImage(const TRichImage& other);
    ~TRichImage() override;
    String ClassName() const override { return "TRichImage"; }

    void* scriptctrl = nullptr;
    double w = 0, h = 0, l = 0, t = 0;
    int oldw = 0, oldh = 0, oldx = 0, oldy = 0;
    bool hollow = false;     // outlines stroked, not filled
    bool stroke = false;
    bool vertical = false;   // the vertical face: full-width glyphs a quarter turn
    int flag = 0;
    double pathwidth = 0;    // outline width in pixels; outlines above 0.1
    TColor strokecolor = 0;
    String Fcolor;
    TColor linecolor = 0;    // outline colour showimage draws with
    String Lcolor;
    String lspotcolor, fspotcolor;
    int FColorType = 2;
    int LColorType = 0;
    TMyTrans* myedit = nullptr;  // not owned
    static int gid;

    void setlcmyk(int c, int m, int y, int k);
    void setlrgb(int r, int g, int b);
    void setcmyk(int c, int m, int y, int k);
    void setrgb(int r, int g, int b);
    // The PDF stroke option of the outline (strokecoloroption).
    String getlcolor();
    // The PDF fill option of Fcolor; sets FColorType.
    String getcolor();
    // The picture showimage drew last (tests and output preview).
    QImage rendered() const;
};
