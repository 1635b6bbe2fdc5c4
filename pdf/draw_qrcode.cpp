// The QR code element of an output job: its text for the record, the
// encoding, and the module grid in the element's box.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <algorithm>
#include <memory>
#include <string>

#include "app/job_globals.h"
#include "app/settings.h"
#include "data/field_names.h"
#include "model/pages.h"
#include "output/text_bytes.h"
#include "pdf/code_call.h"
#include "pdf/code_marks.h"
#include "pdf/code_plates.h"
#include "pdf/job_values.h"
#include "pdf/pdf_thread.h"
#include "pdf/qr_modules.h"
#include "pdf/text_call.h"
#include "symbols/qr_encode.h"

namespace {

// The record's value of the column named `name`; empty without one.
String columnvalue(const PDFThread& job, const String& name)
{
    hpage* pg = job.currentpage();
    if (name.IsEmpty() || !pg || !pg->colnamelist) return String();
    for (int k = 0; k < pg->colnamelist->Count(); ++k)
        if (pg->colnamelist->Strings[k] == name) {
            String v;
            job.recordvalue(k, v);
            return v;
        }
    return String();
}

// The base text: the bound text (a column name, or a text with column
// placeholders) or the caption, with the record's values in place.
String basetext(const PDFThread& job, const hqrcode& q)
{
    String text = q.colname.IsEmpty() ? q.caption : q.colname;
    hpage* pg = job.currentpage();
    if (!pg || !pg->colnamelist || job.recno < 1) return text;
    for (int k = 0; k < pg->colnamelist->Count(); ++k) {
        const String c = pg->colnamelist->Strings[k];
        if (text.IsEmpty()) break;
        String v;
        const String b = bracket(c);
        if (text.Pos(b) > 0) {
            job.recordvalue(k, v);
            text = String(text.qt().replace(b.qt(), v.qt()));
        } else if (text == c) {
            job.recordvalue(k, v);
            text = v;
            break;
        }
    }
    return text;
}

// The modules on the plates: squares from the module's top-left corner
// (side m, 0.6 m or m x qscale / 100 as the shape draws it), circles filled
// about the module's centre, turned with the element.
void qrplates(PDFThread& job, const hqrcode& q, coderender::QrModules& modules)
{
    const int n = modules.size();
    const double m = float(q.w / n), qs = (job.settings ? job.settings->qscale : 100) / 100.0;
    std::vector<coderender::PlateInk> inks;
    std::vector<String> names;
    std::vector<int> ink(size_t(n) * n, -1);
    std::vector<char> round(size_t(n) * n, 0);
    String last = q.forecolor.IsEmpty() ? String("0_0_0_100") : q.forecolor;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (!modules.dark(i, j) || q.shapetype == 5) continue;
            const coderender::Ink k = modules.darkink(i, j);
            String name = last;
            if (k.space == coderender::Ink::rgb)
                name = IntToStr(int(k.v[0] * 255 + 0.5)) + "_" + IntToStr(int(k.v[1] * 255 + 0.5)) + "_" +
                       IntToStr(int(k.v[2] * 255 + 0.5));
            else if (k.space == coderender::Ink::cmyk)
                name = IntToStr(int(k.v[0] * 100 + 0.5)) + "_" + IntToStr(int(k.v[1] * 100 + 0.5)) + "_" +
                       IntToStr(int(k.v[2] * 100 + 0.5)) + "_" + IntToStr(int(k.v[3] * 100 + 0.5));
            last = name;
            auto at = std::find(names.begin(), names.end(), name);
            if (at == names.end()) {
                names.push_back(name);
                inks.push_back(coderender::plateink(name));
                at = names.end() - 1;
            }
            ink[size_t(i) * n + j] = int(at - names.begin());
            round[size_t(i) * n + j] = q.shapetype == 2 || (q.shapetype == 3 && Random(3) != 1);
        }
    const double tt = q.t + (job.settings ? job.settings->poffseth : 0);
    coderender::paintplates(job, q.l, tt, q.w, q.h, q.degree, inks, [&](double u, double v) {
        const int i = int(u / m), j = int(v / m);
        if (i >= n || j >= n) return -1;
        const size_t at = size_t(i) * n + j;
        if (ink[at] < 0) return -1;
        const double du = u - i * m, dv = v - j * m;
        if (round[at]) {
            const double cx = du - m / 2, cy = dv - m / 2;
            return cx * cx + cy * cy <= m * m / 4 ? ink[at] : -1;
        }
        const bool full = modules.corner(i, j) || q.shapetype == 3;
        const double side = full ? m : q.shapetype == 6 ? 0.6 * m : m * qs;
        return du < side && dv < side ? ink[at] : -1;
    });
}

}  // namespace

int PDFThread::gstatefor(PDF* p, const String& options)
{
    const GstateKey key{p, docno, options};
    auto it = gstates_.find(key);
    if (it != gstates_.end()) return it->second;
    const int h = PDF_create_gstate(p, U8(options));
    gstates_[key] = h;
    return h;
}

int PDFThread::DrawQrCode(PDF* p, double x, double y, hqrcode* obj)
{
    (void)x;
    (void)y;
    if (!obj) return 1;
    WriteLog("qrcode begin");
    const String colourvalue = recno > 0 ? columnvalue(*this, obj->color_colname) : String();
    String text = basetext(*this, *obj);
    if (text.Trim().IsEmpty()) return 1;
    const bool raster = settings && settings->tiff >= 2;

    std::unique_ptr<textrender::Frame> frame;
    const String f = obj->overfillprint1 ? "true" : "false";
    const String tail = " linewidth=0.001 overprintfill=" + f + " overprintstroke=" + f;
    int states[coderender::qrstates];
    for (int& s : states) s = -1;
    if (!raster) {
        const char* opacity[coderender::qrstates] = {"0.1", "0.8", "0.7", "0", "1", "0.9"};
        for (int k = 0; k < coderender::qrstates; ++k)
            states[k] = gstatefor(p, String("opacityfill=") + opacity[k] + " opacitystroke=" + opacity[k] + tail);
        frame = std::make_unique<textrender::Frame>(p, obj->l - PageWidth / 2 + obj->w / 2,
                                                    PageHeight / 2 - obj->t - settings->poffseth - obj->h / 2,
                                                    obj->degree, states[coderender::solid]);
    }

    String colourcode;
    if (!obj->expstr.IsEmpty()) {
        JobExpression e(obj->expstr);
        e.fill(*this);
        e.expandcounts(PAGENO.load());
        e.replacetext("\r\n", "$");
        const QString vw = e.view().qt();
        JobExpression unevaluated = e;
        unevaluated.replacetext("$", "\r\n");
        if (!vw.contains('"') && !vw.contains('\'')) {
            text = unevaluated.plain();
        } else {
            String error;
            if (e.evaluate(*this, error)) {
                colourcode = e.plain();
                text = obj->expstr.Pos("evenqrcodecolor(") > 0 ? unevaluated.plain() : e.plain();
            } else {
                text = unevaluated.plain();
                errors.push_back("二维码表达式错误：" + obj->expstr + "：" + error);
            }
        }
    }

    if (settings && settings->colorstart == 1) {
        obj->qrtype = 3;
        obj->rows = obj->cols = 2;
        const QStringList colours = numcolor.qt().split(':');
        String cross;
        for (int d = 1; d <= 4; ++d) {
            if (colourcode.Length() < d || colourcode[d] < '0' || colourcode[d] > '9')
                throw EConvertError("'" + colourcode + "' is not a valid colour code");
            const int k = colourcode[d] - '0';
            if (k >= colours.size()) throw EConvertError("colour " + IntToStr(k) + " is not in the colour list");
            cross += (d > 1 ? ":" : "") + String(colours[k]);
        }
        obj->crosscolor = cross;
    }

    // GS1 data writes its field separator as "<gs>".
    if (obj->gs1) text = String(text.qt().replace("<gs>", QChar(0x1d)));
    auto enc = std::make_unique<CQR_Encode>();
    enc->gs1 = obj->gs1;
    const std::string bytes = text.toStdString();  // UTF-8, every character kept
    const DesignSettings& s = *settings;
    if (!enc->EncodeData(obj->level, s.pversion, s.pautoextent, s.pmaskno, bytes.data(), int(bytes.size())) ||
        enc->m_nSymbleSize == 0)
        return 1;

    coderender::QrModules modules(*this, *obj, *enc, colourvalue);
    if (raster) {
        qrplates(*this, *obj, modules);
        return 0;
    }
    PDF_setlinewidth(p, 0.000005);
    WriteLog("loop begin");
    if (!(obj->qrtype == -100 && obj->shapetype == 1 && s.outsql == 0)) {
        coderender::MarkWriter out(p);
        modules.draw(out, obj->w, obj->h, states);
    }
    PDF_set_gstate(p, states[coderender::solid]);
    PDF_setcolor(p, "fillstroke", "cmyk", 0, 0, 0, 1);
    return 0;
}
