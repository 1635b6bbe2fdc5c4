// The PDF417 element drawing of TPDF417. It reads the element's MyCode and
// draws through the PDF writer, so it joins the system library rather than
// the pure encoder library.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "symbols/pdf417.h"

#include <stdexcept>

#include "dialogs/bardatabind.h"
#include "model/elements.h"
#include "pdf/code_marks.h"
#include "pdflib.h"
#include "vcl/vcl.h"

void TPDF417::makeDrawCode(const MyCode* barcode)
{
    _pdf417param param;
    pdf417init(param);
    param.text = FValue.c_str();
    param.lenText = int(FValue.size());
    param.codeColumns = barcode->cols;
    param.codeRows = barcode->rows;
    param.options = PDF417_FIXED_COLUMNS | PDF417_FIXED_ROWS;
    if (!barcode->autoerr) {
        param.errorLevel = barcode->barcode ? barcode->barcode->PDF417ECLevel : 0;
        param.options |= PDF417_USE_ERROR_LEVEL;
    }
    paintCode(param);
    FDrawCode.clear();
    if (param.error) {
        pdf417free(param);
        FDrawRows = FDrawColumns = 0;
        return;
    }
    FDrawColumns = (param.bitColumns - 1) / 8 + 1;
    FDrawRows = param.codeRows;
    FDrawCode.reserve(size_t(param.lenBits) * 8);
    for (int i = 0; i < param.lenBits; ++i) FDrawCode += GetBinStr(param.outBits[size_t(i)]);
    pdf417free(param);
}

void TPDF417::DrawCodeBar(PDF_s* p, const MyCode* barcode, float pageWidth, float pageHeight) const
{
    const TColor fore = barcode->barcode ? barcode->barcode->ForeColor : 0;
    const int r = fore & 0xff, g = (fore >> 8) & 0xff, b = (fore >> 16) & 0xff;
    const float l = float(barcode->l), t = float(barcode->t), w = float(barcode->w), h = float(barcode->h);
    const float newx = -pageWidth / 2 + l + w / 2, newy = pageHeight / 2 - t - h / 2;
    PDF_translate(p, newx, newy);
    PDF_rotate(p, barcode->degree);
    const float x1 = -w / 2 + 6 * FDrawPix;
    // Row 0 is the symbol's top row (ISO/IEC 15438): readers take the row
    // order from the row indicators and refuse a mirrored symbol. A run of
    // like modules is one filled rectangle: modules painted one by one leave
    // hairline seams between neighbours wherever a raster edge falls inside.
    const coderender::Ink bar = coderender::Ink::ofcmyk(0, 0, 0, 100);
    const coderender::Ink space = (r == 0 && g == 0 && b == 0) ? coderender::Ink::ofcmyk(0, 0, 0, 0)
                                                               : coderender::Ink::ofrgb(r, g, b);
    const int perrow = FDrawColumns * 8;
    coderender::MarkWriter out(p);
    float y = h / 2 - FDrawRowHeightPix;
    for (int row = 0; row < FDrawRows; ++row, y -= FDrawRowHeightPix) {
        const size_t base = size_t(row) * perrow;
        for (int c = 0; c < perrow && base + c < FDrawCode.size();) {
            const char kind = FDrawCode[base + c];
            int n = 1;
            while (c + n < perrow && base + c + n < FDrawCode.size() && FDrawCode[base + c + n] == kind) ++n;
            out.colour(kind == '1' ? bar : space);
            out.rect(x1 + (c - 0.5f) * FDrawPix, y, n * FDrawPix, FDrawRowHeightPix);
            c += n;
        }
    }
    out.flush();
    PDF_rotate(p, -barcode->degree);
    PDF_translate(p, -newx, -newy);
}

void TPDF417::DoCodeBar(PDF_s* PDFlib, int, int, MyCode* barcode)
{
    if (!barcode) return;
    std::lock_guard<std::mutex> lock(drawLock_);
    // The data goes in the system code page; 91 to 149 bytes are encoded as
    // they are (padding them with blanks would change what the code reads).
    {
        const AnsiString bytes(barcode->Caption);
        setValue(std::string(bytes.c_str(), size_t(bytes.Length())));
    }
    setDrawPix(float(barcode->thin));
    makeDrawCode(barcode);
    if (FDrawRows == 0) throw std::runtime_error("PDF417 数据过长，无法编码");
    setDrawRowHeightPix(float(barcode->h / FDrawRows));
    double pw = 0, ph = 0;
    if (!BarcodeJobPage::current(pw, ph)) {
        const BarcodeEnvironment env = publishedBarcodeEnvironment();
        pw = env.pdf.pageWidth;
        ph = env.pdf.pageHeight;
    }
    DrawCodeBar(PDFlib, barcode, float(pw), float(ph));
}
