#pragma once
// The design-page controls of QR elements: TQrCode, the QR code with its
// colour effects, and TRandQr, the anti-counterfeit QR code whose modules
// take colours from a list. Each encodes its text with CQR_Encode, makes
// itself square to the symbol (the smaller side wins), paints the modules
// into its picture and turns the picture by the element's rotation. The
// preview draws square modules only; module shapes and the gradient curve
// are the output's.
//
// The encoder options (version, automatic extent, mask, finder colouring,
// UTF-8) are the main window's settings, read at every encoding
// (model/element_host.h).
#include "model/public_text.h"
#include "vcl/extctrls.h"
#include "vcl/graphics.h"

class TRichImage;
class CQR_Encode;

// Colour effects (qrtype).
constexpr int qrnormal = -1, qrgradient = 1, qrrandom = 2, qrcross = 3, qrrandomcross = 4;

// Cross-colour grids hold at most this many cells (the 256-entry tables).
constexpr int qrgridmax = 256;

// The bytes a QR code element carries for `text`, made by this one
// conversion for the design page (and so its clipboard copy) and for the
// output alike: UTF-8 when design.ini [QRCODE] utf8 is 1, else the system
// code page (GBK); with `gs1` every "<gs>" becomes the field separator 0x1D.
// Returns false, with `bytes` empty, when the code page lacks a character of
// the text: the symbol would carry other data than it was given.
bool qrbytes(const String& text, int utf8, int gs1, QByteArray& bytes);

// Why qrbytes refused a text; why the encoder did (beyond the capacity of
// the symbol the settings allow).
extern const char* const kQrNotInCodePage;
extern const char* const kQrTooLong;

class TQrCode : public TImage {
public:
    explicit TQrCode(TComponent* owner);
    ~TQrCode() override;
    String ClassName() const override { return "TQrCode"; }

    static int gid;

    int id = 0;
    int oldw = 0, oldh = 0, oldx = 0, oldy = 0;
    int gs1 = 0;  // non-zero: GS1 data, "<gs>" stands for the field separator
    String expstr;
    String caption;
    String colname;
    String forecolor;
    String backcolor;
    String squarecolor;
    String randomcolor;
    String crosscolor;
    String gradientcolor;
    String color_colname;
    int qrtype = qrnormal;
    TColor randomcolorarr[256] = {};
    TColor crosscolorarr[256] = {};  // row by row, rows x cols
    int randomnum = 1;
    TColor ForeColor = 0, BackColor = clWhite, GradientColor = clRed;
    CvPoint p[11];  // the gradient curve (output only)
    int GradientDirect = 0;  // 0 top to bottom, 1 left to right, 2 from the centre
    TColor SquareColor = 0;
    int rows = 2, cols = 2;
    int Level = 0;  // 0..3: L, M, Q, H
    int Fdegree = 0;
    int shapetype = 1;
    int overfillprint1 = 0, overfillprint2 = 0;
    int FColorType = 2, FSquareColorType = 2;
    double w = 0, h = 0, l = 0, t = 0;

    Property<int> degree{[this] { return Fdegree; }, [this](const int& v) { SetDegree(v); }};

    // Stores the rotation; redraws when the main window is visible.
    void SetDegree(int value);
    // Encodes `text` and draws the symbol: 0 when drawn, 1 when nothing (or
    // only the "Size too small!" note) was drawn. While the main window is
    // hidden it only stores the text; empty text changes nothing; data the
    // encoder refuses keeps the previous picture. A cross-colour grid of more
    // than 256 cells is refused with a message and draws nothing.
    int setdata(const String& text);

    // Colour texts of the dark modules and of the finder patterns, as the
    // colour buttons set them: "c_m_y_k" with type 2, "r_g_b" with type 1.
    void setcmyk(int c, int m, int y, int k);
    void setrgb(int r, int g, int b);
    void setcmyksquare(int c, int m, int y, int k);
    void setrgbsquare(int r, int g, int b);
    // The PDF fill option text of forecolor; sets FColorType from its parts.
    String getcolor();

    // The screen colours of the cells of the random cross list built by the
    // last drawing with qrtype 4 (row by row; empty when it made none).
    const std::vector<TColor>& crosslist() const { return crosslist_; }

private:
    std::vector<TColor> crosslist_;
};

class TRandQr : public TImage {
public:
    explicit TRandQr(TComponent* owner);
    ~TRandQr() override;
    String ClassName() const override { return "TRandQr"; }

    static int gid;

    int id = 0;
    TRichImage* image = nullptr;  // companion picture; not owned
    String expstr;
    String fontsize, fontname;
    String caption;  // the data text; url is put in front only for encoding
    String colname;
    String url;
    String code;
    String crosscolor;
    String randomcolor;
    String forecolor;
    double thin = 0;
    int autothin = 0;
    int rows = 2, cols = 2;
    int Level = 0;
    TColor ForeColor = 0, BackColor = 0;
    int qrtype = 0;
    int randomnum = 0;
    TColor ramdomcolorarr[256] = {};
    TColor crosscolorarr[256] = {};
    TColor currentcolorarr[256] = {};
    int FColorType = 1;
    int degree = 0;
    double w = 0, h = 0, l = 0, t = 0;
    int oldw = 0, oldh = 0, oldx = 0, oldy = 0;

    // Encodes url + caption (as UTF-8) and draws: 0 when drawn, else 1.
    // caption is left as it is, so a redraw never puts url in front twice.
    // A cross-colour grid of more than 256 cells is refused with a message.
    int setdata();
    void setcmyk(int c, int m, int y, int k);
    void setrgb(int r, int g, int b);
    // currentcolorarr := a random order of the first rows x cols cross
    // colours (qrtype 3) or of the first randomnum random colours.
    void frandomcolor();
    String getcolor();
};
