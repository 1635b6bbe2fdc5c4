// The QR code element of an output job: its text for the record, the
// encoding, and the module grid in the element's box.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <QDir>

#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/job_globals.h"
#include "base/settings.h"
#include "template/placeholders.h"
#include "model/pages.h"
#include "model/qrcode.h"
#include "base/text_bytes.h"
#include "pdf/code_call.h"
#include "pdf/code_marks.h"
#include "pdf/code_plates.h"
#include "pdf/code_trace.h"
#include "pdf/job_values.h"
#include "pdf/pdf_thread.h"
#include "pdf/qr_modules.h"
#include "pdf/text_call.h"
#include "symbols/qr_encode.h"

namespace {

// The record's value of the column named `name`; empty without one.
String columnvalue(const PDFThread& job, const String& name)
{
    String v;
    coderender::bindcaption(job, name, v);
    return v;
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

// The modules as a one-ink TIFF, one pixel per module laid out as the
// vector symbol (row j from the top, column i from the left), 255 full ink
// for a dark module of the square shapes and shape 6, 0 no ink; placed to
// fill the element's box in the centred frame. The file is the job's own
// (temp/, named by job and element) and goes once the writer has read it.
// Returns false, with the reason in the job's errors, when it cannot be
// written or placed.
bool qrtiff(PDFThread& job, PDF* p, const hqrcode& q, coderender::QrModules& modules)
{
    const int n = modules.size();
    std::vector<uint8_t> bytes(size_t(n) * n, 0);
    if (q.shapetype != 2 && q.shapetype != 3)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (modules.dark(i, j)) bytes[size_t(j) * n + i] = 255;
    const QString dir = job.workdir().qt();
    QDir().mkpath(dir);
    char name[96];
    std::snprintf(name, sizeof name, "/qrmodules-%d-%p-%p.tif", int(getpid()), static_cast<void*>(&job),
                  static_cast<const void*>(&q));
    const std::string path = (dir + name).toStdString();
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) {
        job.errors.push_back("二维码图像文件无法写入：" + String(path));
        return false;
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(n));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(n));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0f);
    TIFFSetField(tif, TIFFTAG_INKSET, INKSET_MULTIINK);
    TIFFSetField(tif, TIFFTAG_NUMBEROFINKS, 1);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(n));
    const bool written = TIFFWriteRawStrip(tif, 0, bytes.data(), tmsize_t(bytes.size())) == tmsize_t(bytes.size());
    TIFFClose(tif);
    job.WriteLog("tiff end");
    if (!written) {
        std::remove(path.c_str());
        job.errors.push_back("二维码图像文件无法写入：" + String(path));
        return false;
    }
    const int image = PDF_load_image(p, "auto", U8(String(path)), 0, "");
    std::remove(path.c_str());
    job.WriteLog("load end");
    if (image < 0) {
        job.errors.push_back("二维码图像无法载入：" + String(PDF_get_errmsg(p)));
        return false;
    }
    PDF_fit_image(p, image, -q.w / 2, -q.h / 2,
                  U8("boxsize={" + textrender::num(q.w) + " " + textrender::num(q.h) + "}  fitmethod=entire "));
    return true;
}

std::vector<String> statelists(bool overprint)
{
    const char* opacity[coderender::qrstates] = {"0.1", "0.8", "0.7", "0", "1", "0.9"};
    const String f = overprint ? "true" : "false";
    const String tail =
        " linewidth=0.001 overprintfill=" + f + " overprintstroke=" + f + (overprint ? " overprintmode=1" : "");
    std::vector<String> out;
    for (int k = 0; k < coderender::qrstates; ++k)
        out.push_back(String("opacityfill=") + opacity[k] + " opacitystroke=" + opacity[k] + tail);
    return out;
}

// The option lists of the module states, without or with overprinting,
// made once. Overprint mode 1 keeps the plates beneath where an ink is zero.
const std::vector<String>& stateoptions(bool overprint)
{
    static const std::vector<String> lists[2] = {statelists(false), statelists(true)};
    return lists[overprint ? 1 : 0];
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
    int states[coderender::qrstates];
    for (int& s : states) s = -1;
    if (!raster) {
        const std::vector<String>& options = stateoptions(obj->overfillprint1);
        for (int k = 0; k < coderender::qrstates; ++k) states[k] = gstatefor(p, options[size_t(k)]);
        frame = std::make_unique<textrender::Frame>(p, obj->l - PageWidth / 2 + obj->w / 2,
                                                    PageHeight / 2 - obj->t - settings->poffseth - obj->h / 2,
                                                    obj->degree, states[coderender::solid]);
    }

    String colourcode;
    if (!obj->expstr.IsEmpty()) {
        JobExpression e(obj->expstr);
        e.fill(*this);
        e.expandcounts(jobpage());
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

    // The trace records the data as the record gives it, GS1 separators as
    // written.
    const String traced = text;
    // The encoder's tables (some 60 KB) are kept per thread: the job draws
    // codes one at a time on each thread.
    thread_local const std::unique_ptr<CQR_Encode> encoder = std::make_unique<CQR_Encode>();
    CQR_Encode* enc = encoder.get();
    enc->gs1 = obj->gs1;
    const DesignSettings& s = *settings;
    // The bytes the design page encodes for the same text.
    QByteArray bytes;
    if (!qrbytes(text, s.utf8, obj->gs1, bytes)) throw Exception(kQrNotInCodePage + text);
    // Data beyond the symbol's capacity is an error of the element, never a
    // blank in its place.
    if (!enc->EncodeData(obj->level, s.pversion, s.pautoextent, s.pmaskno, bytes.constData(), int(bytes.size())) ||
        enc->m_nSymbleSize == 0)
        throw Exception(kQrTooLong + text);

    coderender::QrModules modules(*this, *obj, *enc, colourvalue);
    // The trace: a code that cannot be traced is not drawn.
    String code = traced;
    if (const int slash = code.qt().lastIndexOf('/'); slash >= 0) code = String(code.qt().mid(slash + 1));
    if (s.outsql == 1) {
        const String why = coderender::tracerefusal(*this, {code, packno, token, spid}, obj->qrtype == 2, obj->randomnum);
        if (!why.IsEmpty()) {
            errors.push_back("二维码无法追溯，未输出：" + code + "：" + why);
            return 1;
        }
    }
    struct Trace {
        PDFThread& job;
        const hqrcode& q;
        const coderender::QrModules& modules;
        const String& code;
        bool on;
        ~Trace()
        {
            if (!on || std::uncaught_exceptions()) return;
            String head;
            if (q.qrtype == 2) {
                for (int k = 0; k < std::min(q.randomnum, 256); ++k) head += coderender::hexcolour(q.randomcolorarr[k]);
                head += coderender::hexcolour(q.SquareColor);
            } else if (q.qrtype == 3) {
                for (int k = 0; k < std::min(q.rows * q.cols, 256); ++k) head += coderender::hexcolour(q.crosscolorarr[k]);
            }
            const int n = modules.size();
            const int cnt = job.shwu == 1 ? n * 1000 + 4 : q.qrtype == 3 ? n * 1000 + q.cols * 10 + q.rows : n;
            const String sql = "insert into tp_trace_code (batchid,code,parentcode,token,spid,corpid,colorhead,"
                               "colordesc,colorcnt) values (" +
                               job.batchid + "," + coderender::sqltext(code) + "," + coderender::sqltext(job.packno) +
                               "," + coderender::sqltext(job.token) + "," + coderender::sqltext(job.spid) + "," +
                               job.corpid + "," + coderender::sqltext(head) + "," +
                               coderender::colordesc(modules.tracevalues()) + "," + IntToStr(cnt) + ");\n";
            coderender::writetrace(job, sql, code);
        }
    } trace{*this, *obj, modules, code, s.outsql == 1};
    if (raster) {
        qrplates(*this, *obj, modules);
        return 0;
    }
    PDF_setlinewidth(p, 0.000005);
    if (s.tiff == 1 && s.qtiff == 1) {
        WriteLog("tiff begin");
        if (qrtiff(*this, p, *obj, modules)) return 0;
        trace.on = false;  // nothing drawn, nothing traced
        return 1;
    }
    WriteLog("loop begin");
    if (!(obj->qrtype == -100 && obj->shapetype == 1 && s.outsql == 0)) {
        coderender::MarkWriter out(p);
        if (modules.inunits()) {
            // One matrix puts the unit square at the module: the rectangles
            // are then written in small whole numbers.
            const int n = modules.size();
            const double m = float(obj->w / n);
            PDF_save(p);
            PDF_translate(p, -obj->w / 2, obj->h / 2 - n * m);
            PDF_scale(p, m, m);
            modules.draw(out, obj->w, obj->h, states);
            out.flush();
            PDF_restore(p);
        } else {
            modules.draw(out, obj->w, obj->h, states);
        }
    }
    PDF_set_gstate(p, states[coderender::solid]);
    PDF_setcolor(p, "fillstroke", "cmyk", 0, 0, 0, 1);
    return 0;
}
