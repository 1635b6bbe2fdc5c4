// The DataMatrix element of an output job: its text for the record, GS1
// separators, the encoding, and the modules in the element's box.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <memory>

#include "base/settings.h"
#include "model/datamatrix_code.h"
#include "pdf/code_call.h"
#include "pdf/code_marks.h"
#include "pdf/code_plates.h"
#include "pdf/job_values.h"
#include "pdf/pdf_thread.h"
#include "pdf/text_call.h"
#include "symbols/datamatrix.h"

namespace {

// The bytes for the encoder: the text in the system code page; GS1 data
// starts with FNC1 (232) and every later "<gs>" becomes one. A leading
// "<gs>" is dropped: the symbol starts with FNC1 anyway.
std::vector<uint8_t> encoderbytes(const String& text, bool gs1)
{
    const AnsiString a(text);
    std::string s(a.c_str(), size_t(a.Length()));
    if (gs1) {
        while (s.rfind("<gs>", 0) == 0) s.erase(0, 4);
        for (size_t at = s.find("<gs>"); at != std::string::npos; at = s.find("<gs>", at + 1))
            s.replace(at, 4, 1, char(232));
        s.insert(s.begin(), char(232));
    }
    return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace

int PDFThread::DrawMatrxCode(PDF* p, double x, double y, hdatamatrx* obj)
{
    (void)x;
    (void)y;
    if (!obj) return 1;
    coderender::bindcaption(*this, obj->colname, obj->caption);
    // "0" is data like any other.
    if (obj->caption.IsEmpty()) return 1;
    String text = obj->caption;
    if (!obj->expstr.IsEmpty()) {
        JobExpression e(obj->expstr);
        e.fill(*this);
        const QString vw = e.view().qt();
        if (!vw.contains('"') && !vw.contains('(') && !vw.contains(' ')) e.quote();
        String error;
        if (!e.evaluate(*this, error)) errors.push_back("DataMatrix 表达式错误：" + obj->expstr + "：" + error);
        text = e.plain();
    }
    if (text.Trim().IsEmpty()) return 1;

    const bool raster = settings && settings->tiff >= 2;
    std::unique_ptr<textrender::Frame> frame;
    if (!raster)
        frame = std::make_unique<textrender::Frame>(p, obj->l - PageWidth / 2 + obj->w / 2,
                                                    PageHeight / 2 - obj->t - settings->poffseth - obj->h / 2,
                                                    obj->degree);

    // Encoded here, for this call: the element's shared encoder belongs to
    // the designer.
    const bool gs1 = obj->gs1 == "1";
    Ecc200::Symbol sym;
    try {
        sym = Ecc200::encode(encoderbytes(text, gs1), int(obj->w * 100), int(obj->h * 100), obj->ver, gs1);
    } catch (const std::exception& e) {
        throw Exception(String(kVersionTooLow) + " " + String(e.what()));
    }
    if (sym.cols == 0) return 1;
    const double size = float(obj->w / sym.cols);

    // The module colour: four parts CMYK, otherwise RGB of the first three.
    const QStringList parts = obj->forecolor.qt().split('_');
    if (parts.size() < 3) throw EConvertError("'" + obj->forecolor + "' is not a valid colour");
    int v[4] = {0, 0, 0, 0};
    for (int k = 0; k < std::min<int>(4, parts.size()); ++k) v[k] = StrToInt(String(parts[k]));
    const bool cmyk = parts.size() == 4;

    if (raster) {
        const String colour = cmyk ? IntToStr(v[0]) + "_" + IntToStr(v[1]) + "_" + IntToStr(v[2]) + "_" + IntToStr(v[3])
                                   : IntToStr(v[0]) + "_" + IntToStr(v[1]) + "_" + IntToStr(v[2]);
        coderender::paintplates(*this, obj->l, obj->t + settings->poffseth, obj->w, obj->h, obj->degree,
                                {coderender::plateink(colour)}, [&](double u, double vv) {
                                    const int i = int(u / size), j = int(vv / size);
                                    if (i >= sym.cols || j >= sym.rows) return -1;
                                    return sym.modules[size_t(j) * sym.cols + i] ? 0 : -1;
                                });
        return 0;
    }
    PDF_setlinewidth(p, 0.0005);
    PDF_setcolor(p, "fill", "cmyk", 0, 0, 0, 1);
    const String op = settings->overprintfill == "true" ? String("true") : String("false");
    // Overprint mode 1 keeps the plates beneath where an ink is zero.
    PDF_set_gstate(p, gstatefor(p, "opacityfill=1 opacitystroke=1 linewidth=0.001 overprintfill=" + op +
                                       " overprintstroke=" + op + (op == "true" ? " overprintmode=1" : "")));
    coderender::MarkWriter out(p);
    out.colour(cmyk ? coderender::Ink::ofcmyk(v[0], v[1], v[2], v[3]) : coderender::Ink::ofrgb(v[0], v[1], v[2]));
    for (int i = 0; i < sym.cols; ++i)
        for (int j = 0; j < sym.rows; ++j)
            if (sym.modules[size_t(j) * sym.cols + i])
                out.rect(float(i * size) - obj->w / 2, obj->h / 2 - float((j + 1) * size), size, size, true);
    return 0;
}
