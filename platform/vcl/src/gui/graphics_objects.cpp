// Colours, TPersistent, pens, brushes and fonts.
#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "vcl/graphics.h"

// ---------------------------------------------------------------- TPersistent

void TPersistent::Assign(TPersistent* source) {
    // The copy is handed to the source, which may know how to write itself into this type.
    // Subclasses call this after failing to recognise the source, so an unsupported pair ends in
    // the exception thrown by the base AssignTo.
    if (source) {
        source->AssignTo(this);
        return;
    }
    throw EConvertError("Cannot assign a nil to a " + ClassName());
}

// End of the chain: reached when neither side knows the other. A null dest is tolerated and named
// "nil" in the message.
void TPersistent::AssignTo(TPersistent* dest) {
    throw EConvertError("Cannot assign a " + ClassName() + " to a " + (dest ? dest->ClassName() : String("nil")));
}

// ---------------------------------------------------------------- colours

namespace {

struct NamedColor {
    TColor value;
    const char* name;
};

// Searched from the top in both directions, by value and by name, so if two entries shared a value
// the earlier name would be the one printed.
const NamedColor kNamedColors[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"},
    {clMedGray, "clMedGray"}, {clNone, "clNone"}, {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"}, {clActiveCaption, "clActiveCaption"},
    {clMenu, "clMenu"}, {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"}, {clCaptionText, "clCaptionText"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"}, {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"}, {clGrayText, "clGrayText"}, {clBtnText, "clBtnText"},
    {clInfoBk, "clInfoBk"},
};

// The system colours of a standard light theme, by index (0x80000000 + index).
TColor systemColor(int index) {
    // An index without a case, such as 10 or 19, gets the same light grey as the button face.
    switch (index) {
        case 0: return RGB(200, 200, 200);   // scroll bar
        case 1: return RGB(0, 0, 0);         // desktop
        case 2: return RGB(153, 180, 209);   // active caption
        case 3: return RGB(191, 205, 219);   // inactive caption
        case 4: return RGB(240, 240, 240);   // menu
        case 5: return RGB(255, 255, 255);   // window
        case 6: return RGB(100, 100, 100);   // window frame
        case 7: return RGB(0, 0, 0);         // menu text
        case 8: return RGB(0, 0, 0);         // window text
        case 9: return RGB(0, 0, 0);         // caption text
        case 13: return RGB(0, 120, 215);    // highlight
        case 14: return RGB(255, 255, 255);  // highlight text
        case 15: return RGB(240, 240, 240);  // button face
        case 16: return RGB(160, 160, 160);  // button shadow
        case 17: return RGB(109, 109, 109);  // grey text
        case 18: return RGB(0, 0, 0);        // button text
        case 20: return RGB(255, 255, 255);  // button highlight
        case 24: return RGB(255, 255, 225);  // info background
        default: return RGB(240, 240, 240);
    }
}

}  // namespace

TColor ColorToRGB(TColor color) {
    // System colours have the top bit set and are therefore negative; the low byte is the index.
    // 0x8000000F gives 15, the button face, RGB(240, 240, 240).
    if (color < 0) return systemColor(color & 0xFF);
    return color;
}

QColor TColorToQColor(TColor color) {
    // clNone and clDefault are settled before ColorToRGB, which has no case for them: the first
    // becomes fully transparent, the second black.
    if (color == clNone) return QColor(0, 0, 0, 0);
    if (color == clDefault) color = clBlack;
    TColor c = ColorToRGB(color);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Alpha is dropped, so clNone does not survive a round trip: its transparent black comes back as
// plain black.
TColor QColorToTColor(const QColor& color) {
    QColor c = color.toRgb();
    return RGB(c.red(), c.green(), c.blue());
}

String ColorToString(TColor color) {
    for (const NamedColor& n : kNamedColors)
        if (n.value == color) return String(n.name);
    // The unsigned cast makes system colours print as their bit pattern and not with a minus sign.
    // Padding gives eight digits, so 0x123456 becomes "$00123456", a form StringToColor reads
    // back.
    return String(QString("$%1").arg(static_cast<unsigned>(color), 8, 16, QChar('0')).toUpper());
}

TColor StringToColor(const String& text) {
    QString t = text.qt().trimmed();
    // Names are tried before numbers and without regard to case, after outer blanks are trimmed.
    for (const NamedColor& n : kNamedColors)
        if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) return n.value;
    bool ok = false;
    long long v = 0;
    if (t.startsWith('$'))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith("0x", Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // The range spans both signed and unsigned 32-bit spellings, so "-2147483633" and "$8000000F"
    // yield the same colour. The cast through unsigned keeps the bit pattern.
    if (!ok || v < INT32_MIN || v > 0xFFFFFFFFLL) throw EConvertError("'" + text + "' is not a valid colour value");
    return static_cast<TColor>(static_cast<unsigned>(v));
}

// ---------------------------------------------------------------- pens, brushes

void TGraphicsObject::Changed() {
    if (OnChange) OnChange(this);
}

// Property setters need Changed(), which is protected: a small bridge.
#define VCL_GRAPHICS_PROP(Type, field)                                          \
    Property<Type>([this] { return field; }, [this](const Type& v) {          \
        if (field == v) return;                                                 \
        field = v;                                                              \
        Changed();                                                              \
    })

// Each property reads and writes a field of this object through lambdas that capture this. Writing
// the value already held returns early, so OnChange is not raised for it.
TPen::TPen()
    : Color(VCL_GRAPHICS_PROP(TColor, color_)),
      Width(VCL_GRAPHICS_PROP(int, width_)),
      Style(VCL_GRAPHICS_PROP(TPenStyle, style_)),
      Mode(VCL_GRAPHICS_PROP(TPenMode, mode_)) {}

void TPen::Assign(TPersistent* source) {
    if (auto* p = dynamic_cast<TPen*>(source)) {
        if (p == this) return;
        // The fields are copied directly, not through the properties, so listeners hear one change
        // after the whole pen is consistent instead of up to four with a half-copied state. The
        // call comes even if the values were equal.
        color_ = p->color_;
        width_ = p->width_;
        style_ = p->style_;
        mode_ = p->mode_;
        Changed();
        return;
    }
    // A null source also lands here, since the cast yields null, and raises EConvertError.
    TPersistent::Assign(source);
}

// Builds a fresh pen from the current fields on each call. The mode has no part in the result, so
// code that draws must apply it separately.
QPen TPen::qpen() const {
    if (style_ == psClear) return QPen(Qt::NoPen);
    QPen pen(TColorToQColor(color_));
    // Zero and negative widths count as one pixel.
    const int w = width_ < 1 ? 1 : width_;
    // Styled pens are cosmetic one-pixel pens on the platform; wider ones draw solid.
    Qt::PenStyle s = Qt::SolidLine;
    if (w == 1) {
        switch (style_) {
            case psDash: s = Qt::DashLine; break;
            case psDot: case psAlternate: s = Qt::DotLine; break;
            case psDashDot: s = Qt::DashDotLine; break;
            case psDashDotDot: s = Qt::DashDotDotLine; break;
            default: break;
        }
    }
    pen.setStyle(s);
    if (w == 1) {
        // Width 0 makes Qt draw one device pixel whatever the painter's scale, whereas the wider
        // pens below grow with it.
        pen.setWidth(0);  // cosmetic
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
    } else {
        pen.setWidth(w);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

TBrush::TBrush() : Color(VCL_GRAPHICS_PROP(TColor, color_)), Style(VCL_GRAPHICS_PROP(TBrushStyle, style_)) {}

void TBrush::Assign(TPersistent* source) {
    if (auto* b = dynamic_cast<TBrush*>(source)) {
        if (b == this) return;
        // As with pens, direct copies followed by a single notification.
        color_ = b->color_;
        style_ = b->style_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

QBrush TBrush::qbrush() const {
    QColor c = TColorToQColor(color_);
    switch (style_) {
        case bsClear: return QBrush(Qt::NoBrush);
        case bsHorizontal: return QBrush(c, Qt::HorPattern);
        case bsVertical: return QBrush(c, Qt::VerPattern);
        case bsFDiagonal: return QBrush(c, Qt::FDiagPattern);
        case bsBDiagonal: return QBrush(c, Qt::BDiagPattern);
        case bsCross: return QBrush(c, Qt::CrossPattern);
        case bsDiagCross: return QBrush(c, Qt::DiagCrossPattern);
        // Solid, and any style without a case above, fills with the plain colour.
        default: return QBrush(c);
    }
}

// ---------------------------------------------------------------- fonts

TFont::TFont()
    : Name(VCL_GRAPHICS_PROP(String, name_)),
      Size([this] {
               // Size = -Height * 72 / PixelsPerInch, rounded as MulDiv does.
               return static_cast<int>(std::lround(-height_ * 72.0 / PixelsPerInch));
           },
           [this](const int& size) {
               // Size is not stored, only the height, which is negative when set from points. At
               // 96 pixels per inch size 10 gives 13.33, so the height is -13; reading back gives
               // 9.75, rounded to 10. Sizes that round to the height already held raise no change.
               int h = -static_cast<int>(std::lround(size * PixelsPerInch / 72.0));
               if (h == height_) return;
               height_ = h;
               Changed();
           }),
      Height(VCL_GRAPHICS_PROP(int, height_)),
      Color(VCL_GRAPHICS_PROP(TColor, color_)),
      Style(VCL_GRAPHICS_PROP(TFontStyles, style_)),
      Charset(VCL_GRAPHICS_PROP(TFontCharset, charset_)),
      Pitch(VCL_GRAPHICS_PROP(TFontPitch, pitch_)),
      Orientation(VCL_GRAPHICS_PROP(int, orientation_)),
      Width(VCL_GRAPHICS_PROP(int, width_)) {}

// This font keeps its own PixelsPerInch and rescales the height to it: -13 from a font at 96
// becomes -19.5 at 144, which rounds away from zero to -20. Equal resolutions copy the height
// exactly, with no rounding.
void TFont::Assign(TPersistent* source) {
    if (auto* f = dynamic_cast<TFont*>(source)) {
        if (f == this) return;
        name_ = f->name_;
        // The size in points carries over, whatever the two fonts' resolutions.
        height_ = PixelsPerInch == f->PixelsPerInch
                      ? f->height_
                      : static_cast<int>(std::lround(f->height_ * double(PixelsPerInch) / f->PixelsPerInch));
        color_ = f->color_;
        style_ = f->style_;
        charset_ = f->charset_;
        pitch_ = f->pitch_;
        orientation_ = f->orientation_;
        width_ = f->width_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

// Charset and orientation are not carried into the QFont, so orientation has to be handled where
// text is drawn.
QFont TFont::qfont() const {
    QFont f(name_.qt());
    // The sign of the height is ignored here, so 13 and -13 give the same pixel size. Qt refuses
    // sizes below 1, hence the floor for a zero height.
    f.setPixelSize(std::max(1, std::abs(height_)));
    f.setBold(style_.Contains(fsBold));
    f.setItalic(style_.Contains(fsItalic));
    f.setUnderline(style_.Contains(fsUnderline));
    f.setStrikeOut(style_.Contains(fsStrikeOut));
    if (pitch_ == fpFixed) f.setFixedPitch(true);
    f.setStyleStrategy(QFont::PreferDefault);
    // Has to follow the size and style settings, because the natural width is measured from the
    // font as built so far. A width of 9 against a natural 6 gives a stretch of 150 percent; the
    // clamp is the range Qt accepts. Zero or less leaves the natural width.
    if (width_ > 0) {
        int natural = QFontMetrics(f).averageCharWidth();
        if (natural > 0) f.setStretch(std::clamp(static_cast<int>(std::lround(width_ * 100.0 / natural)), 1, 4000));
    }
    return f;
}

void TFont::setQFont(const QFont& font) {
    name_ = String(font.family());
    // Qt reports -1 pixels for a font set in points, so the height is then worked out from the
    // points: 9 at 96 pixels per inch gives -12.
    if (font.pixelSize() > 0)
        height_ = -font.pixelSize();
    else
        height_ = -static_cast<int>(std::lround(font.pointSizeF() * PixelsPerInch / 72.0));
    // Starts from an empty set, so styles the new font lacks are cleared. Charset, pitch,
    // orientation and width keep their earlier values.
    TFontStyles s;
    if (font.bold()) s << fsBold;
    if (font.italic()) s << fsItalic;
    if (font.underline()) s << fsUnderline;
    if (font.strikeOut()) s << fsStrikeOut;
    style_ = s;
    // Raised even when nothing differs, unlike a write through a property.
    Changed();
}
