// Drawing: colours, pens, brushes, fonts, the canvas, bitmaps and pictures.
//
// TCanvas over QPainter. A canvas draws on one of two surfaces:
// - an image (QImage*, not owned): TBitmap's canvas, and the backing image a
//   paint box or an image control keeps so that drawing outside paint events
//   works. Every drawing call opens a painter on the image, draws and closes
//   it, then fires OnChange, so the owning widget can call update(). Pen modes
//   pmXor and pmNotXor (raster operations) work on image surfaces only: a band
//   drawn twice leaves the image as it was.
// - a paint device inside a paint event: the owner calls BeginPaint(widget)
//   (or BeginPaint(painter) with a painter it opened) before its OnPaint and
//   EndPaint() after; in between, drawing goes to that painter. Calls may nest.
// A canvas with neither draws nothing. SetImage swaps the image (an owner that
// reallocates its backing image calls it again).
//
// Pixel rules are the platform's: Rectangle/Ellipse/RoundRect/FillRect cover
// [Left, Right) x [Top, Bottom); LineTo does not paint the end point; pens of
// width 1 are cosmetic; styled (dashed, dotted) pens wider than 1 draw solid.
// Drawing is not antialiased, so XOR drawing is exact. Fonts are sized at 96
// pixels per inch (Font->PixelsPerInch), so point sizes give the same pixels
// on every machine.
//
// Properties follow vcl/vcl.h: Pen->Color = clRed fires the pen's OnChange;
// Canvas->Pixels[x][y] reads and writes one pixel; Bitmap->ScanLine[y] gives
// the row's bytes (pf24bit rows are B,G,R triples, pf32bit rows B,G,R,A,
// pf8bit rows palette indexes, pf1bit rows bits with the leftmost pixel in the
// high bit; rows are top-down).
//
// TPersistent (Assign) is declared here; the component classes build on it.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "vcl/classes.h"
#include "vcl/property.h"
#include "vcl/sysutils.h"
#include "vcl/types.h"
#include "vcl/ustring.h"

VCL_EXCEPTION(EInvalidGraphic, Exception)
VCL_EXCEPTION(EInvalidGraphicOperation, Exception)

// A Property<T*> that also offers ->, so that picture->Bitmap->Width reads as
// on the platform.
template <class T>
class PointerProperty : public Property<T*> {
public:
    using Property<T*>::Property;
    using Property<T*>::operator=;
    T* operator->() const { return this->get(); }
};

// ---------------------------------------------------------------- TPersistent

class TPersistent : public TObject {
public:
    String ClassName() const override { return "TPersistent"; }
    // Copies source's state into this object. Classes that cannot take the
    // source raise EConvertError ("Cannot assign a X to a Y"), as the platform does.
    virtual void Assign(TPersistent* source);

protected:
    // Called by Assign for sources this class does not know; the default raises.
    virtual void AssignTo(TPersistent* dest);
};

// ---------------------------------------------------------------- colours

// System colours (high byte 0x80) as the RGB value of a standard light theme;
// other values unchanged.
TColor ColorToRGB(TColor color);
// QColor of a colour (system colours resolved; clNone is fully transparent).
QColor TColorToQColor(TColor color);
// TColor of a QColor (alpha dropped).
TColor QColorToTColor(const QColor& color);
// "clRed", or "$00BBGGRR" for colours without a name; and back (EConvertError).
String ColorToString(TColor color);
TColor StringToColor(const String& text);

// ---------------------------------------------------------------- pens, brushes, fonts

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
enum TPenMode {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
typedef SetOf<TFontStyle> TFontStyles;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
typedef unsigned char TFontCharset;
constexpr TFontCharset ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2,
                       SHIFTJIS_CHARSET = 128, GB2312_CHARSET = 134, CHINESEBIG5_CHARSET = 136;

// Base of the pen, brush and font: OnChange fires after every change.
class TGraphicsObject : public TPersistent {
public:
    String ClassName() const override { return "TGraphicsObject"; }
    TNotifyEvent OnChange;

protected:
    void Changed();
};

class TPen : public TGraphicsObject {
public:
    TPen();
    String ClassName() const override { return "TPen"; }
    void Assign(TPersistent* source) override;

    Property<TColor> Color;      // clBlack
    Property<int> Width;         // 1
    Property<TPenStyle> Style;   // psSolid
    Property<TPenMode> Mode;     // pmCopy

    // The QPen this pen draws with (colour resolved, platform pixel rules).
    QPen qpen() const;

private:
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
};

class TBitmap;

class TBrush : public TGraphicsObject {
public:
    TBrush();
    String ClassName() const override { return "TBrush"; }
    void Assign(TPersistent* source) override;

    Property<TColor> Color;         // clWhite
    Property<TBrushStyle> Style;    // bsSolid

    QBrush qbrush() const;

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

class TFont : public TGraphicsObject {
public:
    TFont();
    String ClassName() const override { return "TFont"; }
    void Assign(TPersistent* source) override;

    Property<String> Name;          // "Tahoma"
    Property<int> Size;             // points, 8
    Property<int> Height;           // pixels; negative: character height (-Size*PPI/72)
    Property<TColor> Color;         // clWindowText
    Property<TFontStyles> Style;    // empty
    Property<TFontCharset> Charset; // DEFAULT_CHARSET
    Property<TFontPitch> Pitch;     // fpDefault
    // Direction of text in tenths of a degree, counter-clockwise (the logical
    // font's escapement and orientation, which the platform keeps equal).
    Property<int> Orientation;
    // Average character width in pixels, 0 for the face's own (a logical
    // font's width: text is stretched horizontally to it).
    Property<int> Width;
    int PixelsPerInch = 96;

    // The QFont of this font at PixelsPerInch (pixel-sized).
    QFont qfont() const;
    // Takes face, size and style from a QFont (as a font dialog returns it).
    void setQFont(const QFont& font);

private:
    String name_ = "Tahoma";
    int height_ = -11;  // 8 pt at 96 ppi
    TColor color_ = clWindowText;
    TFontStyles style_;
    TFontCharset charset_ = DEFAULT_CHARSET;
    TFontPitch pitch_ = fpDefault;
    int orientation_ = 0;
    int width_ = 0;
};

// ---------------------------------------------------------------- canvas

class TGraphic;
class TCanvas;

// Canvas->Pixels[x][y]: one pixel of an image surface. Reading outside the
// image gives -1 (CLR_INVALID); writing outside does nothing.
class TCanvasPixels {
public:
    class Ref {
    public:
        Ref(TCanvas* c, int x, int y) : c_(c), x_(x), y_(y) {}
        operator TColor() const;
        Ref& operator=(TColor color);
        Ref& operator=(const Ref& other) { return *this = TColor(other); }

    private:
        TCanvas* c_;
        int x_, y_;
    };
    class Column {
    public:
        Column(TCanvas* c, int x) : c_(c), x_(x) {}
        Ref operator[](int y) const { return Ref(c_, x_, y); }

    private:
        TCanvas* c_;
        int x_;
    };
    explicit TCanvasPixels(TCanvas* c) : c_(c) {}
    Column operator[](int x) const { return Column(c_, x); }

private:
    TCanvas* c_;
};

// CopyRect modes (raster operation codes of the platform).
typedef unsigned int TCopyMode;
constexpr TCopyMode cmBlackness = 0x00000042, cmDstInvert = 0x00550009, cmMergeCopy = 0x00C000CA,
                    cmMergePaint = 0x00BB0226, cmNotSrcCopy = 0x00330008, cmNotSrcErase = 0x001100A6,
                    cmPatCopy = 0x00F00021, cmPatInvert = 0x005A0049, cmPatPaint = 0x00FB0A09,
                    cmSrcAnd = 0x008800C6, cmSrcCopy = 0x00CC0020, cmSrcErase = 0x00440328,
                    cmSrcInvert = 0x00660046, cmSrcPaint = 0x00EE0086, cmWhiteness = 0x00FF0062;

class TCanvas : public TPersistent {
public:
    TCanvas();
    explicit TCanvas(QImage* image);
    ~TCanvas() override;
    String ClassName() const override { return "TCanvas"; }

    // Surfaces (see the top of this file).
    void SetImage(QImage* image);
    QImage* Image() const { return image_; }
    void BeginPaint(QPaintDevice* device);
    void BeginPaint(QPainter* painter);
    void EndPaint();
    bool Painting() const { return !painters_.empty(); }

    TPen* const Pen;
    TBrush* const Brush;
    TFont* const Font;
    Property<TPoint> PenPos;
    TCopyMode CopyMode = cmSrcCopy;
    TCanvasPixels Pixels{this};

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(const TPoint* points, int lastIndex);
    void Polyline(const std::vector<TPoint>& points);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    // x3, y3: width and height of the corner ellipse.
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    // points[0..lastIndex], as the platform's open arrays pass them.
    void Polygon(const TPoint* points, int lastIndex);
    void Polygon(const std::vector<TPoint>& points);
    // The arc of the ellipse in (x1,y1)-(x2,y2) counter-clockwise from the ray
    // towards (x3,y3) to the ray towards (x4,y4); equal rays draw the whole ellipse.
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    // A line from the pen position to the arc's start, then the arc of the circle
    // around (x, y); angles in degrees counter-clockwise from 3 o'clock. The pen
    // position ends at the arc's end.
    void AngleArc(int x, int y, unsigned radius, double startAngle, double sweepAngle);

    // Text with its cell's top-left at (x, y) (turned about that point by
    // Font->Orientation); the cell is filled with the brush unless Brush->Style
    // is bsClear. The pen position moves to the end of the text.
    void TextOut(int x, int y, const String& text);
    // TextOut clipped to r, with r filled by the brush first (unless bsClear).
    void TextRect(const TRect& r, int x, int y, const String& text);
    TSize TextExtent(const String& text);
    int TextWidth(const String& text) { return TextExtent(text).cx; }
    int TextHeight(const String& text) { return TextExtent(text).cy; }

    // A graphic at its own size, or stretched into r; transparent bitmaps skip
    // their transparent colour, images with alpha blend.
    void Draw(int x, int y, TGraphic* graphic);
    void StretchDraw(const TRect& r, TGraphic* graphic);
    // source's srcRect stretched into dest, combined by CopyMode.
    void CopyRect(const TRect& dest, TCanvas* source, const TRect& srcRect);

    TRect ClipRect() const;

    // The canvas's lock, for canvases drawn from other threads.
    void Lock();
    void Unlock();
    bool TryLock();
    int LockCount() const { return lockCount_; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

    // Pixel access for the Pixels property.
    TColor GetPixel(int x, int y);
    void SetPixel(int x, int y, TColor color);

protected:
    // Before and after each drawing call; they fire OnChanging and OnChange.
    virtual void Changing();
    virtual void Changed();

private:
    friend class TBitmap;
    class Op;
    TPoint penPos_;
    QImage* image_ = nullptr;
    struct ActivePainter {
        QPainter* painter;
        bool owned;
    };
    std::vector<ActivePainter> painters_;
    std::recursive_mutex lock_;
    int lockCount_ = 0;
};

// ---------------------------------------------------------------- graphics

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TBitmapHandleType { bmDIB, bmDDB };
enum TTransparentMode { tmAuto, tmFixed };

// Base of every picture kind.
class TGraphic : public TPersistent {
public:
    TGraphic();
    String ClassName() const override { return "TGraphic"; }
    // Nothing (nil) empties the graphic; a picture gives its graphic; other
    // sources raise.
    void Assign(TPersistent* source) override;

    Property<int> Width;
    Property<int> Height;
    Property<bool> Transparent;
    bool Empty() const { return GetEmpty(); }
    TNotifyEvent OnChange;

    // Files and streams in this kind's format. A file that does not hold a
    // picture of this kind raises EInvalidGraphic; a failed write EFCreateError.
    virtual void LoadFromFile(const String& fileName);
    virtual void SaveToFile(const String& fileName);
    virtual void LoadFromStream(TStream* stream);
    virtual void SaveToStream(TStream* stream);
    virtual void SetSize(int width, int height);

    // The picture as an image (what Draw paints), and back.
    virtual QImage ToImage() const = 0;
    virtual void FromImage(const QImage& image) = 0;
    // How Draw paints it into r on a painter.
    virtual void DrawTo(QPainter& painter, const QRect& r);

protected:
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual void SetWidth(int w) { SetSize(w, GetHeight()); }
    virtual void SetHeight(int h) { SetSize(GetWidth(), h); }
    virtual bool GetEmpty() const { return GetWidth() == 0 || GetHeight() == 0; }
    virtual bool GetTransparent() const { return transparent_; }
    virtual void SetTransparent(bool t);
    // The Qt image format name written by SaveToStream ("BMP", "JPEG", ...).
    virtual const char* FormatName() const = 0;
    // The quality SaveToFile/SaveToStream write with (-1: the format's default).
    virtual int SaveQuality() const { return -1; }
    void Changed();
    bool transparent_ = false;
};

// A device-independent bitmap over a QImage.
class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int width, int height);
    ~TBitmap() override;
    String ClassName() const override { return "TBitmap"; }
    void Assign(TPersistent* source) override;

    TCanvas* Canvas();
    Property<TPixelFormat> PixelFormat;     // pf24bit
    TBitmapHandleType HandleType = bmDIB;
    Property<TColor> TransparentColor;      // tmAuto: the bottom-left pixel
    Property<TTransparentMode> TransparentMode;
    Property<bool> Monochrome;              // pf1bit

    // Row y's bytes (see the top of this file); EInvalidGraphicOperation
    // ("Scan line index out of range") outside the bitmap.
    class ScanLines {
    public:
        explicit ScanLines(TBitmap* b) : b_(b) {}
        void* operator[](int y) const;

    private:
        TBitmap* b_;
    };
    ScanLines ScanLine{this};

    // Resizing keeps the top-left content; new pixels are white.
    void SetSize(int width, int height) override;
    void Dormant() {}
    void FreeImage() {}

    QImage ToImage() const override { return image_; }
    void FromImage(const QImage& image) override;
    void DrawTo(QPainter& painter, const QRect& r) override;
    // The image itself (the canvas draws on it).
    QImage& image() { return image_; }
    const QImage& image() const { return image_; }

protected:
    int GetWidth() const override { return image_.width(); }
    int GetHeight() const override { return image_.height(); }
    const char* FormatName() const override { return "BMP"; }

private:
    class BitmapCanvas;
    void setPixelFormat(TPixelFormat f);
    TPixelFormat pixelFormat() const;
    TColor transparentColor() const;
    QImage image_;
    TPixelFormat format_ = pf24bit;
    std::unique_ptr<BitmapCanvas> canvas_;
    TColor transparentColor_ = clDefault;
    TTransparentMode transparentMode_ = tmAuto;
};

// Pictures kept in their own file format (JPEG, PNG, GIF, TIFF, icons): the
// decoded image plus the format it is written in.
class TImageGraphic : public TGraphic {
public:
    TImageGraphic(const char* format, const char* className);
    String ClassName() const override { return className_; }
    void Assign(TPersistent* source) override;
    void SetSize(int width, int height) override;
    QImage ToImage() const override { return image_; }
    void FromImage(const QImage& image) override;
    void DrawTo(QPainter& painter, const QRect& r) override;

protected:
    int GetWidth() const override { return image_.width(); }
    int GetHeight() const override { return image_.height(); }
    const char* FormatName() const override { return format_; }
    int SaveQuality() const override { return quality_; }
    QImage image_;
    int quality_ = -1;

private:
    const char* format_;
    const char* className_;
};

class TGIFImage : public TImageGraphic {
public:
    TGIFImage() : TImageGraphic("GIF", "TGIFImage") {}
};

class TWICImage : public TImageGraphic {  // TIFF
public:
    TWICImage() : TImageGraphic("TIFF", "TWICImage") {}
};

class TIcon : public TImageGraphic {
public:
    TIcon() : TImageGraphic("ICO", "TIcon") {}
};

// ---------------------------------------------------------------- picture

// Holds one graphic of the kind its file's extension names.
class TPicture : public TPersistent {
public:
    TPicture();
    ~TPicture() override;
    String ClassName() const override { return "TPicture"; }
    void Assign(TPersistent* source) override;

    // The graphic (owned; may be null). Setting it stores a copy of the value.
    PointerProperty<TGraphic> Graphic;
    // The graphic as a bitmap. As on the platform, when the picture holds
    // another kind (or nothing), that is replaced by a new empty bitmap.
    PointerProperty<TBitmap> Bitmap;
    int Width() const;
    int Height() const;

    // By extension: .bmp TBitmap, .jpg/.jpeg TJPEGImage, .png TPngImage, .gif
    // TGIFImage, .tif/.tiff TWICImage, .ico TIcon. Another extension raises
    // EInvalidGraphic ("Unknown picture file extension (.xyz)"); a file that
    // does not decode raises EInvalidGraphic and leaves the picture as it was.
    void LoadFromFile(const String& fileName);
    void SaveToFile(const String& fileName);

    TNotifyEvent OnChange;

private:
    void setGraphic(TGraphic* g);
    // Takes g (may be null) as the graphic and reports the change.
    void adopt(std::unique_ptr<TGraphic> g);
    TBitmap* bitmap();
    void changed();
    std::unique_ptr<TGraphic> graphic_;
};

// A new graphic of the kind an extension (".png", "jpg") names, or null.
std::unique_ptr<TGraphic> NewGraphicForExtension(const String& ext);
