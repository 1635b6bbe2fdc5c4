// The renderers of TBardataBind: each PDF twin and each bitmap twin is one
// line into the shared drawing of its kind (pdf_twin.cpp, bitmap_layout.cpp).
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <algorithm>
#include <cstdlib>

#include "barcodes/encode/element.h"
#include "barcodes/render/bitmap_layout.h"
#include "barcodes/render/pdf_twin.h"
#include "dialogs/bardatabind.h"
#include "model/color_convert.h"
#include "model/elements.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "vcl/classes.h"

using namespace barcodes;

namespace {

// The fields that the job's record and the element control share by name.
template <typename Source>
CodeInput commonFields(const Source& c)
{
    CodeInput in;
    in.l = c.l;
    in.t = c.t;
    in.w = c.w;
    in.h = c.h;
    in.thin = c.thin;
    in.autothin = c.autothin;
    in.offset = c.offset.toStdString();
    in.offseth = c.offseth;
    in.align = c.BarcodeAlign;
    in.hasText = c.hasText;
    in.fontsize = c.fontsize;
    in.codecolor = c.codecolor.toStdString();
    in.forecolor = c.forecolor.toStdString();
    in.outcolor = c.outcolor.toStdString();
    in.pathwidth = c.pathwidth.toStdString();
    in.rows = c.rows;
    in.cols = c.cols;
    in.offsetx1 = c.offsetx1;
    in.horizscaling = c.horizscaling;
    in.upcscale = c.upcscale;
    return in;
}

CodeInput fromRecord(const MyCode& c)
{
    CodeInput in = commonFields(c);
    in.caption = c.Caption.toStdString();
    in.degree = c.degree;
    if (c.Font) {
        in.fontName = c.Font->Name().toStdString();
        in.fontPoints = c.Font->Size;
    }
    in.overprintfill = c.overprintfill;
    in.foreColor = c.barcode ? uint32_t(c.barcode->ForeColor) : 0;
    in.type = c.type;
    return in;
}

CodeInput fromControl(const TMyCode& c)
{
    CodeInput in = commonFields(c);
    in.caption = c.FCaption.toStdString();
    in.degree = c.Fdegree;
    in.fontName = c.FFont->Name().toStdString();
    in.fontPoints = c.FFont->Size;
    in.foreColor = uint32_t(c.ForeColor);
    return in;
}

// The drug-supervision code control: its font size is text, and its bars are
// black (the code has no colour of its own).
CodeInput fromMonCode(const TMonCode& c)
{
    CodeInput in;
    in.caption = c.caption.toStdString();
    in.l = c.l;
    in.t = c.t;
    in.w = c.w;
    in.h = c.h;
    in.degree = c.degree;
    in.thin = c.thin;
    in.autothin = c.autothin;
    in.offseth = c.offseth;
    in.type = 100;
    in.fontName = c.fontname.IsEmpty() ? std::string("Arial") : c.fontname.toStdString();
    double points = 0;
    if (TryStrToFloat(c.fontsize, points) && points > 0) {
        in.fontsize = points;
        in.fontPoints = int(points);
    }
    return in;
}

// Ink percentages (c, m, y, k) of a colour text; 0, 0, 0, 100 for anything
// that is not a colour.
void inkOf(const std::string& colour, int cmyk[4])
{
    std::vector<int> parts;
    size_t from = 0;
    bool ok = true;
    for (;;) {
        const size_t at = colour.find('_', from);
        const std::string part = colour.substr(from, at == std::string::npos ? std::string::npos : at - from);
        char* end = nullptr;
        const long v = std::strtol(part.c_str(), &end, 10);
        ok = ok && !part.empty() && *end == '\0';
        parts.push_back(int(v));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    if (ok && parts.size() == 4) {
        std::copy(parts.begin(), parts.end(), cmyk);
    } else if (ok && parts.size() == 3) {
        rgbtocmyk(parts[0], parts[1], parts[2], cmyk);
    } else {
        cmyk[0] = cmyk[1] = cmyk[2] = 0;
        cmyk[3] = 100;
    }
}

// Plates hold ink as darkness: 0 % is white, 100 % black.
TColor plateShade(int percent)
{
    const int v = 255 - std::clamp(percent, 0, 100) * 255 / 100;
    return TColor(v | (v << 8) | (v << 16));
}

void showInvalidData()
{
    TThread::Synchronize(nullptr, [] { vcl::ShowMessageBox(String(kInvalidDataMessage), String(""), MB_OK); });
}

}  // namespace

void TBardataBind::drawPdf(int index, PDF* PDFlib, MyCode* barcode)
{
    if (!barcode) return;
    BarcodeEnvironment env = currentEnvironment();
    if (TransChk && vcl::InMainThread()) transparentBars = TransChk->Checked;
    env.pdf.transparent = transparentBars;
    const int symbology = barcode->type == 100 ? kSupervision : index;
    barcodes::BarColorMemory* job = BarcodeJobPage::colours();
    const std::string completed = drawLinearPdf(PDFlib, symbology, fromRecord(*barcode), env.pdf, job ? job : &colorMemory);
    if (completed != barcode->Caption.toStdString()) barcode->Caption = String(completed);
}

bool TBardataBind::colourRun(int index, const MyCode& barcode, barcodes::BarColourRun& run) const
{
    return barcodes::colourRun(barcode.type == 100 ? kSupervision : index, fromRecord(barcode), run);
}

void TBardataBind::drawBitmap(int index, TMyCode* code)
{
    if (!code) return;
    paintBitmap(index, code, fromControl(*code), code->FFont->Name(), code->ForeColor, code->codecolorarr,
                &code->FCaption);
}

void TBardataBind::DrawMon128(TObject* Sender)
{
    auto* code = dynamic_cast<TMonCode*>(Sender);
    if (!code) return;
    paintBitmap(kSupervision, code, fromMonCode(*code), code->fontname.IsEmpty() ? String("Arial") : code->fontname,
                clBlack, nullptr, &code->caption);
}

void TBardataBind::drawBlank(TObject* Sender)
{
    auto* code = dynamic_cast<TImage*>(Sender);
    if (!code) return;
    const int bw = std::max(0, int(code->Width)), bh = std::max(0, int(code->Height));
    TBitmap blank(bw, bh);
    blank.Canvas()->Brush->Color = clWhite;
    blank.Canvas()->FillRect(TRect(0, 0, bw, bh));
    code->Picture()->Graphic = static_cast<TGraphic*>(&blank);
}

void TBardataBind::paintBitmap(int index, TImage* code, const CodeInput& in, const String& fontName,
                               TColor foreColor, const TColor* textColours, String* caption)
{
    if (!code || code->Width > 100000) return;
    const BarcodeEnvironment env = currentEnvironment();
    // Only the job's own calls paint into its plates; a repaint of the
    // design page while a raster job runs stays on the design page.
    const bool raster = bitmap[0] != nullptr && !vcl::InMainThread();
    // Empty data draws nothing: the design page keeps its picture, and a
    // job leaves the element out as it does for the PDF twin.
    if (!caption || caption->IsEmpty()) {
        if (raster) throw InvalidData(kInvalidDataMessage);
        return;
    }
    // A fixed module width of nothing has no bars to draw: the job leaves the
    // element out and says why, the design page shows an empty box rather
    // than the picture of other data. (The automatic width does not use it.)
    if (in.autothin == 0 && in.thin < kLeastModule) {
        if (raster) throw InvalidData(kNoModuleWidthMessage);
        drawBlank(code);
        return;
    }
    BitmapSettings set;
    set.raster = raster;
    set.controlWidth = code->Width;
    set.controlHeight = code->Height;
    set.screenX = env.screenX;
    set.zoom = env.zoom;
    set.xDPI = env.xDPI;
    set.barspace = env.pdf.barspace;
    set.colorPlane = env.colorPlane;

    TBitmap scratch(1, 1);
    TCanvas* measureCanvas = scratch.Canvas();
    measureCanvas->Font->Name = fontName;
    auto measure = [&](const std::string& text, int points) {
        measureCanvas->Font->Size = std::max(1, points);
        const TSize extent = measureCanvas->TextExtent(String(text));
        return std::make_pair(extent.cx, extent.cy);
    };
    BitmapLayout layout;
    try {
        layout = layoutBitmap(index, in, set, measure);
    } catch (const InvalidData&) {
        if (isEanUpc(index)) showInvalidData();
        // The job leaves the element out of its plates and logs why.
        if (raster) throw;
        // On the design page the picture of the previous data would pass for
        // this data's symbol: the element shows an empty white box instead.
        drawBlank(code);
        return;
    }
    if (layout.width <= 0 || layout.height <= 0) return;
    if (caption && layout.caption != in.caption) *caption = String(layout.caption);  // completed data
    // The job's hidden control is never shown; only the user-interface thread
    // touches a control's visibility.
    if (!raster) code->Hide();

    const int planes = raster && env.colorPlane == 4 ? 4 : 1;
    // Ink percentages of the bars and the characters on four plates; kinds
    // whose bars or text are black take process black (the K plate).
    int barInk[4], textInk[4];
    inkOf(layout.blackBars ? std::string() : in.forecolor, barInk);
    inkOf(layout.gridText ? in.codecolor : std::string(), textInk);
    const bool turned = in.degree == 90 || in.degree == 270;
    const int outW = raster ? (turned ? layout.height : layout.width) : code->Width;
    const int outH = raster ? (turned ? layout.width : layout.height) : code->Height;
    const int used = std::clamp(in.rows * in.cols, 1, 256);

    for (int k = 0; k < planes; ++k) {
        TBitmap up(layout.width, layout.height);
        TCanvas* c = up.Canvas();
        c->Lock();
        c->Brush->Color = clWhite;
        c->FillRect(TRect(0, 0, layout.width, layout.height));
        if (layout.outlinedBars) {
            // Black bars inside a 1-pixel outline in the element's bar colour.
            c->Brush->Color = planes == 4 ? plateShade(barInk[k]) : clBlack;
            c->Pen->Color = planes == 4 ? plateShade(barInk[k]) : raster ? clBlack : foreColor;
            c->Pen->Width = 1;
            for (const PixelRect& r : layout.bars) c->Rectangle(r.left, r.top, r.right, r.bottom);
        } else {
            c->Brush->Color = planes == 4               ? plateShade(barInk[k])
                              : raster || layout.blackBars ? clBlack
                                                           : foreColor;
            for (const PixelRect& r : layout.bars) c->FillRect(TRect(r.left, r.top, r.right, r.bottom));
        }
        if (in.hasText) {
            c->Font->Name = fontName;
            c->Font->Size = std::max(1, layout.fontPoints);
            c->Brush->Color = clWhite;
            for (const TextItem& item : layout.text) {
                TColor colour = clBlack;
                if (planes == 4) colour = plateShade(textInk[k]);
                else if (!raster && layout.gridText && textColours) colour = textColours[item.colorSlot % size_t(used)];
                c->Font->Color = colour;
                c->TextOut(item.x, item.y, String(item.text));
            }
        }
        c->Unlock();

        TBitmap out(outW, outH);
        out.Canvas()->Brush->Color = clWhite;
        out.Canvas()->FillRect(TRect(0, 0, outW, outH));
        const QImage& src = up.image();
        QImage& dst = out.image();
        for (int y = 0; y < layout.height; ++y)
            for (int x = 0; x < layout.width; ++x) {
                const auto [tx, ty] = rotatedPixel(x, y, layout.width, layout.height, in.degree);
                if (tx >= 0 && ty >= 0 && tx < outW && ty < outH) dst.setPixel(tx, ty, src.pixel(x, y));
            }

        if (!raster) {
            code->Picture()->Graphic = static_cast<TGraphic*>(&out);
            code->Show();
            return;
        }
        TBitmap* plate = bitmap[k];
        if (!plate) continue;
        // One-bit output: the element's picture is reduced to ink or none
        // before it goes onto the plate, an ink percentage as a dot pattern
        // of that share (a threshold would drop every ink below a half).
        if (env.gray == 1)
            out.FromImage(out.image().convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::OrderedDither));
        const int left = mmToDots(in.l, env.xDPI), top = mmToDots(in.t, env.xDPI);
        TCanvas* pc = plate->Canvas();
        pc->Lock();
        pc->CopyRect(TRect(left, top, left + outW, top + outH), out.Canvas(), TRect(0, 0, outW, outH));
        pc->Unlock();
    }
}

#define PDF_TWIN(name, index) \
    void TBardataBind::name(PDF* PDFlib, double, double, MyCode* barcode) { drawPdf(index, PDFlib, barcode); }
PDF_TWIN(draw_isbn, kEan13)
PDF_TWIN(draw_isbn8, kEan8)
PDF_TWIN(draw_vpca, kUpcA)
PDF_TWIN(draw_vpce, kUpcE)
PDF_TWIN(Drawcode39, kCode39)
PDF_TWIN(Drawcode93, kCode93)
PDF_TWIN(Drawcodabar, kCodabar)
PDF_TWIN(DrawCodeITF14, kItf14)
PDF_TWIN(DrawCodeITF25, kItf)
PDF_TWIN(DrawCODE25, kCode25)
PDF_TWIN(Drawcode128, kCode128Auto)
PDF_TWIN(Drawcode128A, kCode128A)
PDF_TWIN(Drawcode128B, kCode128B)
PDF_TWIN(Drawcode128C, kCode128C)
PDF_TWIN(DrawcodeEAN128, kUccEan128)
PDF_TWIN(DrawCodeGS128, kGs1_128)
#undef PDF_TWIN

#define BITMAP_TWIN(name, index) \
    void TBardataBind::name(TObject* Sender) { drawBitmap(index, dynamic_cast<TMyCode*>(Sender)); }
BITMAP_TWIN(drawisbn, kEan13)
BITMAP_TWIN(drawisbn8, kEan8)
BITMAP_TWIN(drawvpca, kUpcA)
BITMAP_TWIN(drawvpce, kUpcE)
BITMAP_TWIN(Draw39, kCode39)
BITMAP_TWIN(Draw93, kCode93)
BITMAP_TWIN(Drawbar, kCodabar)
BITMAP_TWIN(DrawITF14, kItf14)
BITMAP_TWIN(DrawITF25, kItf)
BITMAP_TWIN(Draw25, kCode25)
BITMAP_TWIN(Draw128, kCode128Auto)
BITMAP_TWIN(Draw128A, kCode128A)
BITMAP_TWIN(Draw128B, kCode128B)
BITMAP_TWIN(Draw128C, kCode128C)
BITMAP_TWIN(DrawEAN128, kUccEan128)
BITMAP_TWIN(Drawgs128, kGs1_128)
#undef BITMAP_TWIN
