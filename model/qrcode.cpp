/*
 * Turns the text of the two QR controls into a painted, rotated picture. Both setdata methods take
 * the same path: bytes, encoder, squaring the control, one filled rectangle per dark module,
 * rotation, picture. They share the helpers of the unnamed namespace and differ in where bytes and
 * colours come from: TQrCode follows the settings and may draw a random colour list, TRandQr uses
 * UTF-8 and its shuffled table. The colour tables must be filled before setdata, which only reads
 * them. A refusal before the control is squared leaves its size and its picture as they were.
 */
#include "model/qrcode.h"

#include <QImage>
#include <cmath>
#include <memory>

#include "base/settings.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "barcodes/render/bitmap_layout.h"
#include "model/element_colors.h"
#include "model/element_host.h"
#include "model/mycode.h"
#include "symbols/qr_encode.h"

int TQrCode::gid = 0;
int TRandQr::gid = 0;

const char* const kQrNotInCodePage = "二维码数据含有GBK编码没有的字符（可在design.ini的[QRCODE]中设utf8=1）：";
const char* const kQrTooLong = "二维码数据超出容量，无法编码：";

bool qrbytes(const String& text, int utf8, int gs1, QByteArray& bytes)
{
    const QString t = text.qt();
    bytes = utf8 == 1 ? t.toUtf8() : vcl::toAnsi(t);
    // A character the code page lacks does not survive the way there and back, so the comparison
    // finds it. UTF-8 needs no such test.
    if (utf8 != 1 && vcl::fromAnsi(bytes) != t) {
        bytes.clear();
        return false;
    }
    // Done after the comparison above, which would fail on the changed bytes. "01<gs>10" shrinks
    // from 8 bytes to 5.
    if (gs1) bytes.replace("<gs>", "\x1d");
    return true;
}

namespace {

const char* const kGridTooLarge = "交叉颜色的格数不能超过256！";

// The symbol of `bytes`, or null when the encoder refuses the data.
std::unique_ptr<CQR_Encode> encode(int level, const DesignSettings& s, const QByteArray& bytes, int gs1)
{
    auto enc = std::make_unique<CQR_Encode>();
    enc->gs1 = gs1 ? 1 : 0;
    // A symbol size of 0 or less counts as a refusal too, because makesquare, cellof and gradient
    // divide by it.
    if (!enc->EncodeData(level, s.pversion, s.pautoextent, s.pmaskno, bytes.constData(), int(bytes.size())) ||
        enc->m_nSymbleSize <= 0)
        return nullptr;
    return enc;
}

// Makes the control square to the symbol: the smaller side wins, and the
// millimetre size follows the side that is kept, so that the output prints
// the code the page shows. Returns the module size in pixels.
float makesquare(TImage* c, double& w, double& h, int size, const ElementHost& host)
{
    const int side = std::max(0, std::min(c->GetWidth(), c->GetHeight()));
    // A control that is already square keeps its w and h, so repeated drawing does not let them
    // drift by rounding.
    if (c->GetWidth() != c->GetHeight()) {
        const double zoom = bl > 0 ? bl : 1;
        // The pixel side is divided by the zoom, so the stored size does not depend on it, and
        // rounded to hundredths: 25.404 becomes 25.4. A zoom of 0 or less counts as 1.
        w = h = std::nearbyint(screentomm(side, true, host.screenX, host.screenY) / zoom * 100) / 100;
    }
    c->SetBounds(c->GetLeft(), c->GetTop(), side, side);
    return float(side) / float(size);
}

// The finder areas that take the finder colour, by loctype L: 1 covers all
// 7 x 7 modules of each of the three finders, 0 the 5 x 5 within the outer
// ring (its dark part is the 3 x 3 centre). The three areas mirror each other.
bool infinder(int x, int y, int size, int L)
{
    // With size 21 and L = 1 the near range is 0 to 6 and the far one 14 to 20; with L = 0 they
    // are 1 to 5 and 15 to 19. The corner where both are far is left out below, as a QR symbol has
    // no finder there.
    const bool nearX = -L < x && x < L + 6, nearY = -L < y && y < L + 6;
    const bool farX = size - 6 - L <= x && x < size - 1 + L, farY = size - 6 - L <= y && y < size - 1 + L;
    return (nearX && nearY) || (farX && nearY) || (nearX && farY);
}

// Cells of the cross-colour grid; grids from a template may hold any numbers.
long long cellcount(int rows, int cols) { return (long long)rows * cols; }

// The grid cell, counted row by row, that module (x, y) falls in. With size 21 and a 2 x 2 grid,
// module (13, 5) has cx = 1 and cy = 0, so cell 1. The clamp keeps the index inside the 256-entry
// tables: callers compute a cell for each dark module, also for colour effects whose grid was not
// checked against qrgridmax.
int cellof(int x, int y, int size, int rows, int cols)
{
    const long long cx = (long long)x * cols / size, cy = (long long)y * rows / size;
    return int(std::clamp(cy * cols + cx, 0LL, (long long)qrgridmax - 1));
}

// Mixes each 8-bit channel on its own, t / size of the way. A channel going from 0 to 200 with t =
// 10 and size 21 gives 95. The callers' t stays below size, so the first colour is reached exactly
// and the second only approached.
TColor gradient(TColor from, TColor to, int t, int size)
{
    TColor out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int f = int((from >> shift) & 0xFF), g = int((to >> shift) & 0xFF);
        out |= TColor((f + (g - f) * t / size) & 0xFF) << shift;
    }
    return out;
}

// Modules may differ by a pixel in width: with m = 2.5, module 0 covers pixels 0 and 1, module 1
// covers 2 to 4.
void fillmodule(TCanvas* c, int x, int y, float m, TColor colour)
{
    c->Brush->Color = colour;
    // Each edge is computed the same way for both neighbours, so modules
    // tile without a gap or an overlap whatever the module size.
    c->FillRect(TRect(int(x * m), int(y * m), int((x + 1) * m), int((y + 1) * m)));
}

// Turns the square picture of side n counter-clockwise by degree (0, 90,
// 180, 270); other values keep it as drawn.
void rotatesquare(TBitmap& bmp, int degree)
{
    if (degree != 90 && degree != 180 && degree != 270) return;
    // The loop writes into the bitmap's own image, so it has to read from a separate copy;
    // otherwise it would pick up pixels already moved.
    const QImage src = bmp.image().copy();
    QImage& dst = bmp.image();
    const int n = src.width();
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const auto [tx, ty] = barcodes::rotatedPixel(x, y, n, n, degree);
            dst.setPixel(tx, ty, src.pixel(x, y));
        }
}

void toosmall(TImage* c, TBitmap& bmp)
{
    bmp.Canvas()->TextOut(30, 10, "Size too small!");
    c->Picture()->Graphic = static_cast<TGraphic*>(&bmp);
}

std::vector<String> splitlist(const String& text)
{
    std::vector<String> out;
    // Splitting an empty text would give one empty entry; returning none lets the caller see that
    // there are no candidates. Empty parts between colons are kept.
    if (text.IsEmpty()) return out;
    const QStringList parts = text.qt().split(':');
    for (const QString& p : parts) out.push_back(String(p));
    return out;
}

// A candidate that cannot be read as a colour gives the fallback, so one bad entry does not stop
// the drawing.
TColor cellcolour(const String& text, TColor fallback)
{
    try {
        return colortexttocolor(text);
    } catch (const Exception&) {
        return fallback;
    }
}

}  // namespace

// ---------------------------------------------------------------- TQrCode

TQrCode::TQrCode(TComponent* owner) : TImage(owner)
{
    forecolor = "0_0_0_100";
    backcolor = "0_0_0_0";
    randomcolor = "0_0_0_100";
    crosscolor = "0_0_0_100:0_0_0_100:0_0_0_100:0_0_0_100";
    squarecolor = "0_0_0_100";
    gradientcolor = "255_0_0";
    // caption is still empty here, so even with the main window visible this only stores the angle
    // and draws nothing.
    SetDegree(0);
    for (int i = 0; i < 11; ++i) {
        p[i].x = float(25 * i);
        p[i].y = float(25 * i);
    }
}

TQrCode::~TQrCode() { TStretchHandle::ReleaseFromAll(this); }

void TQrCode::SetDegree(int value)
{
    Fdegree = value;
    // The symbol is encoded and painted anew from caption; the picture already turned is not
    // turned again.
    if (mainwindowvisible()) setdata(caption);
}

int TQrCode::setdata(const String& text)
{
    if (!mainwindowvisible()) {
        caption = text;
        return 1;
    }
    if (text.IsEmpty()) return 1;
    const ElementHost host = elementhost();
    const DesignSettings& s = *host.settings;
    QByteArray bytes;
    const bool carried = qrbytes(text, s.utf8, gs1, bytes);
    // Stored before the result of the conversion is tested, so a text the code page cannot carry
    // still becomes the caption, while the picture stays.
    caption = text;
    if (!carried) return 1;
    if ((qrtype == qrcross || qrtype == qrrandomcross) && cellcount(rows, cols) > qrgridmax) {
        vcl::ShowMessageBox(kGridTooLarge, "", MB_OK);
        return 1;
    }
    // Tested before encoding and before the bitmap is made; makesquare later cuts the control to
    // this smaller side.
    if (std::min(GetWidth(), GetHeight()) > previewsidemax) return 1;
    const std::unique_ptr<CQR_Encode> enc = encode(Level, s, bytes, gs1);
    Canvas()->Pen->Width = 1;
    if (!enc) return 1;
    const int size = enc->m_nSymbleSize;
    const float m = makesquare(this, w, h, size, host);
    showsizeingrid(this, w, h);

    const int side = GetWidth();
    TBitmap bmp(side, side);
    TCanvas* c = bmp.Canvas();
    c->Brush->Color = BackColor;
    c->FillRect(TRect(0, 0, side, side));
    if (m == 0) {
        toosmall(this, bmp);
        return 1;
    }

    // Emptied for each drawing that gets this far, so a list from an earlier random cross does not
    // outlive a change of qrtype.
    crosslist_.clear();
    if (qrtype == qrrandomcross) {
        // The random cross list: one colour per cell, drawn from the first
        // randomnum candidates, avoiding a colour already in the list where
        // the next candidate is free. No candidates, no list.
        const std::vector<String> candidates = splitlist(randomcolor);
        // With randomnum 5 and three candidates n is 3. A randomnum of 0 or less makes no list,
        // and listcolour then falls back to ForeColor.
        const int n = std::min<int>(randomnum, int(candidates.size()));
        Randomize();
        if (n > 0 && !crosscolor.IsEmpty() && color_colname.IsEmpty()) {
            String joined;
            for (long long cell = 0; cell < cellcount(rows, cols); ++cell) {
                int k = Random(n);
                for (int l = 0; l < n; ++l)
                    if (joined.Pos(candidates[size_t(l)]) > 0 && k == l) k = (k + 1) % n;
                joined += candidates[size_t(k)];
                crosslist_.push_back(cellcolour(candidates[size_t(k)], ForeColor));
            }
        }
    }
    auto listcolour = [&](int cell) { return cell < int(crosslist_.size()) ? crosslist_[size_t(cell)] : ForeColor; };

    // The node array belongs to this call. It is read at x * size + y, the same order as
    // m_byModuleData[x][y].
    std::unique_ptr<NODEINFO[]> nodes(getadjcolor(enc->m_byModuleData, size, randomnum));
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y) {
            if (!enc->m_byModuleData[x][y]) continue;
            int t = y;
            // For direction 2, t is the sum of both distances from the centre: at size 21 the
            // centre module has 0 and a corner 10 + 10 = 20, still below size.
            if (GradientDirect == 1) t = x;
            else if (GradientDirect == 2) t = std::abs(x - size / 2) + std::abs(y - size / 2);
            const int cell = cellof(x, y, size, rows, cols);
            TColor colour = ForeColor;
            // The finder test comes first. The gradient and both cross effects run on through the
            // finders, while the normal and random effects give them SquareColor.
            if (infinder(x, y, size, s.loctype)) {
                if (qrtype == qrcross) colour = crosscolorarr[cell];
                else if (qrtype == qrgradient) colour = gradient(ForeColor, GradientColor, t, size);
                else if (qrtype == qrrandomcross) colour = listcolour(cell);
                else colour = SquareColor;
            } else if (randomnum > 0 && qrtype == qrrandom) {
                // Clamped because the node's colour number indexes a 256-entry table.
                colour = randomcolorarr[std::clamp(nodes[size_t(x * size + y)].color, 0, 255)];
            } else if (qrtype == qrgradient) {
                colour = gradient(ForeColor, GradientColor, t, size);
            } else if (qrtype == qrcross) {
                colour = crosscolorarr[cell];
            } else if (qrtype == qrrandomcross) {
                colour = listcolour(cell);
            }
            fillmodule(c, x, y, m, colour);
        }
    nodes.reset();
    rotatesquare(bmp, Fdegree);
    Picture()->Graphic = static_cast<TGraphic*>(&bmp);
    return 0;
}

// Stores the text and its type only. ForeColor, which the preview paints with, is left alone and
// nothing is redrawn; setrgb and the two square setters work the same way.
void TQrCode::setcmyk(int c, int m, int y, int k)
{
    forecolor = cmyktext(c, m, y, k);
    FColorType = colortypecmyk;
}

void TQrCode::setrgb(int r, int g, int b)
{
    forecolor = rgbtext(r, g, b);
    FColorType = colortypergb;
}

void TQrCode::setcmyksquare(int c, int m, int y, int k)
{
    squarecolor = cmyktext(c, m, y, k);
    FSquareColorType = colortypecmyk;
}

void TQrCode::setrgbsquare(int r, int g, int b)
{
    squarecolor = rgbtext(r, g, b);
    FSquareColorType = colortypergb;
}

String TQrCode::getcolor() { return fillcoloroption(forecolor, FColorType); }

// ---------------------------------------------------------------- TRandQr

TRandQr::TRandQr(TComponent* owner) : TImage(owner)
{
    forecolor = "0_0_0_100";
    crosscolor = "0_0_255:255_0_0:255_0_255:0_0_0";
}

TRandQr::~TRandQr() { TStretchHandle::ReleaseFromAll(this); }

int TRandQr::setdata()
{
    // Unlike TQrCode::setdata, this one does not stop when the main window is hidden, so it also
    // draws for a job's thread.
    const String text = url + caption;
    if (text.IsEmpty()) return 1;
    const ElementHost host = elementhost();
    const DesignSettings& s = *host.settings;
    const QByteArray bytes = text.qt().toUtf8();
    if (qrtype == qrcross && cellcount(rows, cols) > qrgridmax) {
        vcl::ShowMessageBox(kGridTooLarge, "", MB_OK);
        return 1;
    }
    if (std::min(GetWidth(), GetHeight()) > previewsidemax) return 1;
    const std::unique_ptr<CQR_Encode> enc = encode(Level, s, bytes, 0);
    Canvas()->Pen->Width = 1;
    if (!enc) return 1;
    const int size = enc->m_nSymbleSize;
    const float m = makesquare(this, w, h, size, host);

    // The handle and the grid are the window's: a job's thread leaves them.
    if (host.handle && host.handle->GetChildCount() == 1 && vcl::InMainThread()) {
        showsizeingrid(this, w, h);
        // The handle is detached before its parent changes and attached last, when makesquare has
        // already given the control its final bounds. With the main window hidden it stays
        // detached.
        host.handle->Detach();
        host.handle->Parent = host.mainWindow;
        if (mainwindowvisible()) host.handle->Attach(this);
    }

    const int side = GetWidth();
    TBitmap bmp(side, side);
    TCanvas* c = bmp.Canvas();
    c->Brush->Color = clWhite;
    c->FillRect(TRect(0, 0, side, side));
    if (m == 0) {
        toosmall(this, bmp);
        return 1;
    }

    std::unique_ptr<NODEINFO[]> nodes(getadjcolor(enc->m_byModuleData, size, randomnum));
    // One copy of the shuffled colours serves the whole symbol. Until frandomcolor has run the
    // entries are 0, which is black.
    TColor current[256];
    std::copy(std::begin(currentcolorarr), std::end(currentcolorarr), current);
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y) {
            if (!enc->m_byModuleData[x][y]) continue;
            const int cell = cellof(x, y, size, rows, cols);
            // Black is the default here, not ForeColor: finders stay black unless qrtype is
            // qrcross.
            TColor colour = 0;
            if (infinder(x, y, size, s.loctype)) {
                // Finders read the unshuffled table, so frandomcolor changes the cells around them
                // but not the finders.
                if (qrtype == qrcross) colour = crosscolorarr[cell];
            } else if (randomnum > 0 && qrtype == qrrandom) {
                colour = ramdomcolorarr[std::clamp(nodes[size_t(x * size + y)].color, 0, 255)];
            } else if (qrtype == qrcross) {
                colour = current[cell];
            }
            fillmodule(c, x, y, m, colour);
        }
    nodes.reset();
    rotatesquare(bmp, degree);
    Picture()->Graphic = static_cast<TGraphic*>(&bmp);
    return 0;
}

void TRandQr::setcmyk(int c, int m, int y, int k)
{
    forecolor = cmyktext(c, m, y, k);
    FColorType = colortypecmyk;
}

void TRandQr::setrgb(int r, int g, int b)
{
    forecolor = rgbtext(r, g, b);
    FColorType = colortypergb;
}

void TRandQr::frandomcolor()
{
    // The count is held to the size of the tables: a 20 x 20 grid passes 256, not 400. The "::"
    // picks the free function; without it the name would mean this method. The new order shows
    // only after the next setdata.
    if (qrtype == qrcross)
        ::frandomcolor(crosscolorarr, int(std::clamp(cellcount(rows, cols), 0LL, (long long)qrgridmax)), currentcolorarr);
    else ::frandomcolor(ramdomcolorarr, randomnum, currentcolorarr);
}

String TRandQr::getcolor() { return fillcoloroption(forecolor, FColorType); }
