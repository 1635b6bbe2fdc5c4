// The random anti-counterfeit QR element of an output job: dark modules in
// group colours, grid colours or the digit pattern, and the trace statement
// that records the colour layout of each code.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <QImage>

#include <memory>
#include <numeric>
#include <string>

#include "base/settings.h"
#include "model/element_colors.h"
#include "pdf/code_call.h"
#include "pdf/code_marks.h"
#include "pdf/code_plates.h"
#include "pdf/code_trace.h"
#include "pdf/job_values.h"
#include "pdf/pdf_thread.h"
#include "pdf/text_call.h"
#include "symbols/qr_encode.h"
#include "vcl/graphics.h"

namespace {

// The refusal of a digit-mode trace without its token; it names where the
// token is set, never a value.
const char* const digittokenmissing = "数字模式的账户令牌未设置（credentials.ini [QRCODE] digittoken）";

bool white(const TBitmap* b, int x, int y)
{
    const QImage& img = const_cast<TBitmap*>(b)->image();
    if (x >= img.width() || y >= img.height()) return true;
    const QRgb c = img.pixel(x, y);
    return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255;
}

String rgbtext(TColor c)
{
    return IntToStr(c & 0xff) + "_" + IntToStr((c >> 8) & 0xff) + "_" + IntToStr((c >> 16) & 0xff);
}

}  // namespace

void PDFThread::DrawRandQr(PDF* p, double x, double y, hrandqr* obj)
{
    (void)x;
    (void)y;
    if (!obj) return;
    hrandqr& q = *obj;
    const DesignSettings& s = *settings;
    const bool raster = s.tiff >= 2;
    const bool digits = shwu == 1;
    const bool tracing = s.outsql == 1;
    PDF* second = s.xz != 0 && !raster ? PDFlib2 : nullptr;

    const bool bound = coderender::bindcaption(*this, q.colname, q.caption);
    // A bound field without a value has no code to print; the fixed text
    // alone is no record's code.
    if (q.caption.IsEmpty() && (bound || q.url.IsEmpty())) return;
    // The data is the fixed text and the caption or the record's value, as
    // the design page encodes it.
    const String data = q.url + q.caption;
    String text = data;
    // A bound value is data, never script; only a static caption is an
    // expression's text.
    if (!q.expstr.IsEmpty() && !bound) {
        JobExpression e(text);
        const QString vw = e.view().qt();
        if (!vw.contains('"') && !vw.contains('(') && !vw.contains(' ')) e.quote();
        String error;
        if (!e.evaluate(*this, error)) errors.push_back("防伪二维码表达式错误：" + data + "：" + error);
        text = e.plain();
    }

    // The code value and the refusals of the trace, before anything is drawn.
    String code;
    if (digits) {
        const int at = data.Pos("/1");
        code = at > 0 ? data.SubString(at + 1, 20) : data.SubString(1, 20);
    } else {
        code = data;
        if (!qrurl.IsEmpty()) code = String(code.qt().replace(qrurl.qt() + "/", "").replace(qrurl.qt(), ""));
    }
    if (tracing) {
        // Digit mode's statements carry its own account token; without one
        // they could not be matched to an account.
        const String why = digits && digittoken.IsEmpty()
                               ? String(digittokenmissing)
                               : coderender::tracerefusal(*this, {code, packno, token, spid, digittoken},
                                                          q.qrtype == 2 && !digits, q.randomnum);
        if (!why.IsEmpty()) {
            errors.push_back("防伪二维码无法追溯，未输出：" + code + "：" + why);
            return;
        }
    }

    std::unique_ptr<textrender::Frame> frame, frame2;
    if (!raster) {
        const double xx = q.l - PageWidth / 2 + q.w / 2, yy = PageHeight / 2 - q.t - s.poffseth - q.h / 2;
        frame = std::make_unique<textrender::Frame>(p, xx, yy, q.degree);
        if (second) frame2 = std::make_unique<textrender::Frame>(second, xx, yy, q.degree);
    }
    auto enc = std::make_unique<CQR_Encode>();
    const std::string bytes = text.toStdString();
    if (!enc->EncodeData(q.level, 0, true, s.pmaskno, bytes.data(), int(bytes.size())) || enc->m_nSymbleSize == 0) {
        errors.push_back("防伪二维码数据无法编码，未输出：" + code);
        return;
    }

    // One random order serves the printed grid cells and the colour head.
    const int cells = std::clamp(q.rows * q.cols, 0, 256);
    std::vector<int> order(static_cast<size_t>(cells));
    std::iota(order.begin(), order.end(), 0);
    for (int k = 0; k < cells; ++k) std::swap(order[size_t(k)], order[size_t(k + Random(cells - k))]);
    for (int k = 0; k < cells; ++k) q.currentcolorarr[k] = q.crosscolorarr[order[size_t(k)]];
    const QStringList crosslist = q.crosscolor.IsEmpty() ? QStringList() : q.crosscolor.qt().split(':');
    int picture = Random(10);
    if (digits) {
        // A picture that is not white at (2, 2) is none; the next one is taken.
        int tries = 0;
        while (tries < 10 && (!bmpmap[picture] || !white(bmpmap[picture], 2, 2))) picture = (picture + 1) % 10, ++tries;
        if (tries == 10) {
            errors.push_back("数字图片未载入，防伪二维码未输出：" + code);
            return;
        }
    }
    const int n = enc->m_nSymbleSize;
    const double mod = float(q.w / n);
    std::unique_ptr<NODEINFO[]> nodes(getadjcolor(enc->m_byModuleData, n, std::max(1, q.randomnum)));

    String head;
    if (digits) head = "0000004d4d4d";
    else if (tracing)
        for (int k = 0; k < cells; ++k) head += coderender::hexcolour(q.currentcolorarr[k]);

    const int L = settings->loctype;
    auto finder = [&](int i, int j) {
        return (1 - L < i && i < L + 6 && 1 - L < j && j < L + 6) ||
               (n - 6 - L <= i && i < n - 1 + L && 1 - L < j && j < L + 6) ||
               (1 - L < i && i < L + 6 && n - 6 - L <= j && j < n - 1 + L);
    };
    std::vector<long long> terms;
    long long colorval = 0, modval = 1;
    int colorno = 0;
    std::vector<String> inkname(size_t(n) * n);  // raster: the colour text of each dark module
    // The grid entries as drawn, each read once: whether the entry is a CMYK
    // text of its own (checked as the first module of its cell meets it),
    // its text and its ink.
    struct GridEntry {
        bool read = false, own = false;
        String text;
        coderender::Ink ink;
    };
    std::vector<GridEntry> gridentries(size_t(std::max(cells, 0)));
    const coderender::Ink black = coderender::Ink::ofcmyk(0, 0, 0, 100), grey = coderender::Ink::ofcmyk(0, 0, 0, 70);
    const String forecolour = q.forecolor.IsEmpty() ? String("0_0_0_100") : q.forecolor;
    const coderender::Ink foreink = coderender::inkof(forecolour);
    coderender::MarkWriter out(p);
    std::unique_ptr<coderender::MarkWriter> out2;
    if (second) out2 = std::make_unique<coderender::MarkWriter>(second);
    if (!raster) PDF_setlinewidth(p, 0.0005);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const bool dark = enc->m_byModuleData[i][j] != 0;
            const bool over = digits && dark && !white(bmpmap[picture], i * 100 / n, j * 100 / n);
            if (tracing && !dark) colorval += (q.qrtype == 2 ? q.randomnum + 1 : cells) * modval;
            if (tracing && dark && q.qrtype == 3) colorval += modval;
            // The module's ink; its colour text ("c_m_y_k" or "r_g_b") only
            // where the plates need it, since making it per module is what
            // the PDF path would spend most of its time on.
            coderender::Ink ink;
            String colour;
            auto named = [&](const coderender::Ink& k, const char* text) {
                ink = k;
                if (raster) colour = text;
            };
            auto rgb = [&](TColor c) {
                ink = coderender::inkof(c);
                if (raster) colour = rgbtext(c);
            };
            if (dark) {
                const int col = q.cols > 0 ? i * q.cols / n : 0, row = q.rows > 0 ? j * q.rows / n : 0;
                const int k = row * q.cols + col;
                auto grid = [&] {
                    GridEntry* g = k >= 0 && k < cells ? &gridentries[size_t(k)] : nullptr;
                    if (g && !g->read) {
                        const QString entry = k < crosslist.size() ? crosslist[order[size_t(k)]] : QString();
                        const QStringList e = entry.split('_');
                        if (e.size() == 4) {
                            for (const QString& part : e) StrToInt(String(part));  // a part that is no number fails
                            g->own = true;
                            g->text = String(entry);
                            g->ink = coderender::inkof(g->text);
                        }
                        g->read = true;
                    }
                    if (g && g->own) {
                        ink = g->ink;
                        if (raster) colour = g->text;
                        return;
                    }
                    colorval += k * modval;
                    rgb(k < cells ? q.currentcolorarr[k] : 0);
                };
                if (finder(i, j)) {
                    if (q.qrtype == 3 && q.cols > 0) grid();
                    else {
                        named(black, "0_0_0_100");
                        colorval += q.randomnum * modval;
                        if (over) named(grey, "0_0_0_70"), colorval += modval;
                    }
                } else if (q.qrtype == 2 && q.randomnum > 0) {
                    if (digits) {
                        if (over) named(grey, "0_0_0_70");
                        else named(black, "0_0_0_100");
                        if (over) colorval += modval;
                    } else {
                        const int c = nodes[size_t(i) * n + j].color;
                        rgb(q.ramdomcolorarr[c]);
                        colorval += c * modval;
                    }
                } else if (q.qrtype == 3 && q.cols > 0) {
                    grid();
                } else {
                    // No colours of its own: the element's colour.
                    ink = foreink;
                    if (raster) colour = forecolour;
                }
            }
            if (tracing) {
                const bool last = i == n - 1 && j == n - 1;
                if (q.qrtype == 2) {
                    ++colorno;
                    modval *= q.randomnum + 2;
                    if (colorno == q.randomnum || last) terms.push_back(colorval), colorval = 0, colorno = 0, modval = 1;
                } else if (q.qrtype == 3) {
                    modval *= 2;
                    ++colorno;
                    if (colorno == 4 || last) terms.push_back(colorval), colorval = 0, colorno = 0, modval = 1;
                }
            }
            if (!dark) continue;
            if (raster) {
                inkname[size_t(i) * n + j] = colour;
                continue;
            }
            // Raster images of digits print 70 % black only in the PDF.
            out.colour(ink);
            out.rect(float(i * mod) - q.w / 2, q.h / 2 - float((j + 1) * mod), mod, mod);
            if (out2) {
                out2->colour(ink);
                out2->rect(float(i * mod) - q.w / 2, q.h / 2 - float((j + 1) * mod), mod, mod);
            }
        }
    out.flush();
    if (out2) out2->flush();

    if (raster) {
        std::vector<String> names;
        std::vector<coderender::PlateInk> inks;
        std::vector<int> at(size_t(n) * n, -1);
        for (size_t k = 0; k < inkname.size(); ++k) {
            if (inkname[k].IsEmpty()) continue;
            const String name = inkname[k] == "0_0_0_70" ? String("0_0_0_100") : inkname[k];
            auto f = std::find(names.begin(), names.end(), name);
            if (f == names.end()) names.push_back(name), inks.push_back(coderender::plateink(name)), f = names.end() - 1;
            at[k] = int(f - names.begin());
        }
        coderender::paintplates(*this, q.l, q.t + s.poffseth, q.w, q.h, q.degree, inks, [&](double u, double v) {
            const int i = int(u / mod), j = int(v / mod);
            return i < n && j < n ? at[size_t(i) * n + j] : -1;
        });
    }

    if (!tracing) return;
    const String desc = coderender::colordesc(terms);
    String sql;
    if (digits) {
        sql = "insert into tp_trace_code (code,token,digital,spid,corpid,colorhead,colordesc,colorcnt) values (" +
              coderender::sqltext(code) + "," + coderender::sqltext(digittoken) + "," + coderender::sqltext(IntToStr(picture)) + "," + coderender::sqltext(spid) + "," +
              corpid + "," + coderender::sqltext(head) + "," + desc + "," + IntToStr(n * 1000 + 4) + ");\n";
    } else {
        const int cnt = q.qrtype == 3 ? n * 1000 + q.cols * 10 + q.rows : n;
        sql = "insert into tp_trace_code (randomnum,batchid,code,parentcode,token,spid,corpid,colorhead,colordesc,"
              "colorcnt) values (0," +
              batchid + "," + coderender::sqltext(code) + "," + coderender::sqltext(packno) + "," + coderender::sqltext(token) + "," + coderender::sqltext(spid) + "," +
              corpid + "," + coderender::sqltext(head) + "," + desc + "," + IntToStr(cnt) + ");\n";
    }
    coderender::writetrace(*this, sql, code);
}
