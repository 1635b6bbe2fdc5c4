// The text element's entry: label hand-over, opacity and overprint, the move
// to the element, the pattern tile, the rich-text parse, the run loops and
// the common end.
#include <QFileInfo>
#include <map>
#include <string>
#include <unordered_map>

#include "model/pages.h"
#include "base/text_bytes.h"
#include "pdf/text_call.h"
#include "pdf/text_memo.h"

using namespace textrender;

std::shared_ptr<const rtf_parser> textrender::parsedrtf(const String& rtf)
{
    // Texts are few per design; the memo's bound keeps designs whose rich
    // text changes per record from piling up.
    thread_local TextMemo<std::shared_ptr<const rtf_parser>> cache;
    if (auto* kept = cache.find(rtf.qt())) return *kept;
    auto parsed = std::make_shared<rtf_parser>();
    parsed->BeginParse(AnsiString(rtf).c_str());
    return cache.add(rtf.qt(), parsed);
}

namespace {

// The graphics-state options of an element's opacity and overprint, kept as
// the bytes the writer takes: they are the same for most elements of a job.
const char* gstateoptions(double opacity, bool overprintfill)
{
    thread_local std::map<std::pair<double, bool>, std::string> made;
    auto key = std::make_pair(opacity, overprintfill);
    if (auto it = made.find(key); it != made.end()) return it->second.c_str();
    String f = overprintfill ? "true" : "false";
    // Overprint mode 1: a black text keeps the process inks beneath it,
    // as the codes do (mode 0 would knock out C, M and Y under it).
    String opts = "opacitystroke=" + num(opacity) + " opacityfill=" + num(opacity) + " overprintfill=" + f +
                  " overprintstroke=true" + (overprintfill ? " overprintmode=1" : "");
    if (made.size() >= 256) made.clear();
    return made.emplace(key, std::string(static_cast<const char*>(U8(opts)))).first->second.c_str();
}

// A trace marker of the job log, which keeps them only while the job is
// debugged: without debugging no marker text is made for every element.
void trace(PDFThread& job, const char* marker)
{
    if (job.settings && job.settings->debug > 0) job.WriteLog(marker);
}

void makepattern(TextCall& c)
{
    htext& t = c.t;
    t.patternid = c.job.patternfor(c.p, &t);
    if (t.patternid != -1 || t.pattern.IsEmpty() || t.xlines <= 0 || t.ylines <= 0) return;
    QFileInfo file(t.pattern.qt());
    if (!file.exists()) return;
    double W = 25.4 / t.xlines, H = 25.4 / t.ylines;
    int pat = PDF_begin_pattern(c.p, W, H, W, H, 1);
    if (!checked(c, c.p, "PDF_begin_pattern")) return;
    int img = -1;
    if (file.exists()) {
        QString folder = file.absolutePath() + "/";
        PDF_set_option(c.p, U8("SearchPath={{" + String(folder) + " }}"));
        img = PDF_load_image(c.p, "auto", U8(String(file.fileName())), 0, "");
        checked(c, c.p, "PDF_load_image");
    }
    if (img >= 0) PDF_fit_image(c.p, img, 0, 0, U8("boxsize={" + num(W) + " " + num(H) + "} fitmethod=meet position={center}"));
    PDF_end_pattern(c.p);
    if (!checked(c, c.p, "PDF_end_pattern")) return;
    t.patternid = pat;
    c.job.keeppattern(c.p, &t, pat);
}

void colourvalue(TextCall& c)
{
    hpage* pg = c.job.currentpage();
    if (!pg || !pg->colnamelist || c.t.color_colname.IsEmpty() || c.job.recno == 0) return;
    for (int k = 0; k < pg->colnamelist->Count(); ++k)
        if (pg->colnamelist->Strings[k] == c.t.color_colname) {
            c.job.recordvalue(k, c.colorvalue);
            return;
        }
}

void runloops(TextCall& c)
{
    htext& t = c.t;
    for (int i = 0; i < c.paracount; ++i) {
        if (c.textmode == 0 && i >= 1) break;
        rtf_p* para = c.par->m_sectionList[size_t(i)];
        c.v.remainder = "";
        c.v.textcopy = t.Text;
        const int runs = int(para->m_lableList.size());
        bool brokeline = false;  // the paragraph's first flow run has been given its line
        for (int j = 0; j < runs; ++j) {
            rtf_lable* run = para->m_lableList[size_t(t.randqr ? 0 : j)];
            String text;
            bool endafter = false;
            RunText got = runtext(c.job, t, *run, i, j, c.v, text, endafter);
            if (got == RunText::end) break;
            if (got == RunText::skip) {
                if (endafter) break;
                continue;
            }
            trace(c.job, "text2");
            if (text.Trim().IsEmpty()) break;
            c.instr += text;
            c.style = run->m_fontStyle;
            if (c.plates() && t.type < "5") t.type = "7";
            if (t.expstr.Pos("fontname(") > 0 && t.type > "4") t.type = "1";
            if (t.randqr) {
                t.type = "1";
                t.vertical = false;
                t.patternindex = 0;
            }
            bool single = (!(t.rows >= 2 && t.cols >= 2) && !t.randqr && t.type > "4" &&
                           (c.paracount == 1 || (c.paracount >= 2 && !t.expstr.IsEmpty()))) ||
                          (t.rotatecheck == 1 && runs > 0) || t.vertical || t.patternindex >= 1 || c.plates();
            if (single) {
                c.fontfailed = false;
                singleline(c, text);
                if (c.fontfailed) break;  // this run's font could not be opened
            } else {
                if (text.IsEmpty()) continue;
                // A paragraph after the first starts a new line of the flow,
                // unless the text before already ends one.
                if (i >= 1 && c.flow >= 0 && !brokeline) {
                    int before = c.instr.Length() - text.Length();
                    WideChar last = before >= 1 ? c.instr[before] : WideChar(0);
                    if (last != u'\n' && last != u'\r') {
                        text = "\n" + text;
                        c.instr.Insert("\n", before + 1);
                    }
                }
                brokeline = true;
                flowrun(c, text, j);
            }
            if (endafter) break;
        }
    }
}

}  // namespace

int PDFThread::DrawTextA(PDF* p, double x, double y, htext* obj)
{
    htext& t = *obj;
    const int tiff = settings->tiff;
    if (t.expstr.Pos("justify") > 0 && tiff < 2) return DrawLabel(p, x, y, obj);
    TextCall c(*this, p, x, y, t);
    c.textmode = settings->textmode;
    std::unique_ptr<Frame> frame;
    if (tiff < 2) {
        double o = t.randqr ? 1.0 : t.opacity / 100.0;
        int gs = PDF_create_text_gstate(p, gstateoptions(o, t.overprintfill));
        checked(c, p, "PDF_create_gstate");
        int restore =
            PDF_create_text_gstate(p, "opacitystroke=1.0 opacityfill=1.0 overprintfill=false overprintstroke=false");
        checked(c, p, "PDF_create_gstate");
        if (gs >= 0) PDF_set_gstate(p, gs);
        frame = std::make_unique<Frame>(p, t.l - PageWidth / 2 + t.w / 2, PageHeight / 2 - t.t - settings->poffseth - t.h / 2,
                                        t.degree + t.rotate, restore);
    }
    colourvalue(c);
    if (tiff < 2) makepattern(c);
    trace(*this, "text1");
    beginvalues(t, c.v);
    c.par = parsedrtf(t.rtf);
    c.paracount = int(c.par->m_sectionList.size());
    // Only this element: an element of its own font settings draws only its
    // first paragraph, which must not change how later elements draw.
    if (t.type > "4") c.textmode = 0;
    // The element's flows serve this call only: they go with it, placed or
    // not, so that nothing piles up over the records of a long job.
    struct DropFlows {
        TextCall& c;
        ~DropFlows()
        {
            if (c.mflow >= 0 && c.job.PDFlib_p) PDF_delete_textflow(c.job.PDFlib_p, c.mflow);
            if (c.flow >= 0) PDF_delete_textflow(c.p, c.flow);
        }
    } dropflows{c};
    try {
        runloops(c);
    } catch (const Abandon&) {
        return 0;
    }
    trace(*this, "text3");
    fitflow(c);
    frame.reset();
    trace(*this, "textend");
    return 0;
}
