// bench_textrender [labels] [folder] [tavik|pango]: draws `labels` label
// pages (default 100000) of six text elements each through
// PDFThread::DrawTextA, and Pango over cairo setting the same texts, each in
// a child process of its own, and prints labels per second, the resident
// memory at a tenth and at the end of the run, and the peak.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/fontstudio.h"
#include "base/settings.h"
#include "model/elements.h"
#include "model/pages.h"
#include "base/text_bytes.h"
#include "pdf/pdf_thread.h"
#include "pdflib.h"
#include "testsupport/program_folder.h"

#ifdef HAVE_PANGO
#include <cairo-pdf.h>
#include <pango/pangocairo.h>
#endif

namespace {

// Points per millimetre, 72 / 25.4. The label size below and the element boxes are in millimetres.
const double kMm = 2.83465;
const double kW = 100, kH = 60;

// The second field of statm is the resident size in pages: 1000 pages of 4096 bytes give 4000 kB.
// If the file cannot be read, the result is 0.
long rsskb()
{
    std::ifstream in("/proc/self/statm");
    long pages = 0, rss = 0;
    in >> pages >> rss;
    return rss * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Record {
    std::string name, batch, serial;
};

// The texts depend on i alone, so both engines set the same ones: i = 1 gives B000001 and
// SN0000007919. The modulo holds the number to ten digits, so a serial has 12 characters, which
// runpango relies on when it cuts it into three pieces.
Record record(long i)
{
    char b[64], s[64];
    std::snprintf(b, sizeof b, "B%06ld", i);
    std::snprintf(s, sizeof s, "SN%010ld", i * 7919 % 10000000000L);
    return {"标签" + std::to_string(i % 97), b, s};
}

// \fs counts half points, so the paragraphs are 10 pt and 8 pt, the second in red 200. runpango
// repeats these sizes and this colour in its markup. [Batch] names a column of the table that
// runtavik fills.
const char* kRtf2 =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}{\\colortbl;\\red200\\green0\\blue0;}"
    "\\pard\\f0\\fs20 Ingredients: water, sugar, [Batch]\\par\\pard\\cf1\\fs16 Store cool and dry.\\par}";

String rtfline(const char* text)
{
    return String("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\pard\\f0\\fs24 ") + text + "\\par}";
}

// Position and size are in millimetres. Fields not set here keep the defaults of htext, and
// runtavik changes a few of them afterwards.
void element(htext& t, double l, double top, double w, double h, const String& rtf, const String& type)
{
    t.classname = "text";
    t.l = l, t.t = top, t.w = w, t.h = h;
    t.opacity = 100;
    t.horizscale = 100;
    t.type = type;
    t.rtf = rtf;
}

// Sets up the fonts, one page with a three-column table and six elements once, then for each label
// only replaces the table's values and draws the same elements again. Font setup and opening the
// document lie outside the timing.
int runtavik(long labels, const std::string& folder)
{
    // The fonts as a user's job has them: the shipped settings of a program
    // folder of its own, the start-up scan, and the job's list (宋体 first,
    // then the texts' Arial), each name resolved by the catalogue.
    testsupport::ProgramFolder home;
    ThreadRunFONT(nullptr);
    fontstudio.clear();
    PDF* p = PDF_new();
    int i = 0;
    for (const char* name : {"宋体", "Arial"}) {
        fontstudio.cinsert(name);
        const String file = fontstudio.getdir(name);
        if (file.IsEmpty()) {
            std::fprintf(stderr, "%s has no installed font or stand-in\n", name);
            return 1;
        }
        // The options are numbered in list order, font0 for the first name and font1 for the
        // second.
        PDF_set_option(p, U8("FontOutline={font" + IntToStr(i++) + "=" + file + "}"));
    }
    DesignSettings s;
    s.fallbackfonts = TIniFile(designpath()).ReadString("FONT", "fallbackfonts", "");
    s.fscale = 100, s.textmode = 1, s.shrinklimit = "50", s.firstlinedist = "100%", s.randrows = 4, s.randcols = 4;
    hpages pages;
    pages.count = 1;
    pages.page = new hpage*[1];
    pages.page[0] = new hpage();
    pages.page[0]->colnamelist = new TStringList();
    pages.page[0]->m_pDataTable = new TStringList();
    for (const char* c : {"名称", "Batch", "Serial"}) pages.page[0]->colnamelist->Add(c);
    // The values are matched to colnamelist by index. The three empty entries must exist before
    // the loop, which assigns to Strings[0] to Strings[2] instead of adding.
    for (int k = 0; k < 3; ++k) pages.page[0]->m_pDataTable->Add("");
    PDFThread job;
    // The job is given the addresses of s and pages, so both have to outlive the drawing loop.
    job.settings = &s;
    job.pages = &pages;
    job.PageWidth = kW, job.PageHeight = kH;
    job.recno = 1;
    htext e[6];
    // The escapes spell 产品名称 followed by the column name 名称 in full-width brackets; each ? is the
    // substitute for readers without Unicode. runpango sets the same words with the record's name
    // in the same box.
    element(e[0], 5, 4, 90, 9, rtfline("\\u20135?\\u21697?\\u21517?\\u31216? \\u12304?\\u21517?\\u31216?\\u12305?"), "5");
    element(e[1], 5, 14, 60, 6, rtfline("Batch [Batch]"), "7");
    element(e[2], 70, 14, 25, 8, rtfline("[Serial]"), "6");
    element(e[3], 5, 24, 55, 18, String(kRtf2), "1");
    element(e[4], 62, 26, 33, 7, rtfline("[Serial]"), "5");
    // One row of three cells in red, green and blue; runpango imitates it with three coloured
    // spans.
    e[4].rows = 1, e[4].cols = 3, e[4].codecolor = "255_0_0:0_128_0:0_0_255";
    element(e[5], 55, 44, 40, 10, rtfline("ARC TEXT [Batch]"), "5");
    e[5].patternindex = 1, e[5].rangle = 40;
    std::string out = folder + "/bench_textrender_tavik.pdf";
    if (PDF_begin_document(p, out.c_str(), 0, "") != 1) {
        std::fprintf(stderr, "%s\n", PDF_get_errmsg(p));
        return 1;
    }
    long tenth = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < labels; ++i) {
        Record r = record(i);
        // The strings are overwritten in place, so the table keeps three entries however many
        // labels are drawn.
        pages.page[0]->m_pDataTable->Strings[0] = String(r.name);
        pages.page[0]->m_pDataTable->Strings[1] = String(r.batch);
        pages.page[0]->m_pDataTable->Strings[2] = String(r.serial);
        PDF_begin_page_ext(p, kW * kMm, kH * kMm, "");
        PDF_set_graphics_option(p, "initgraphicsstate=true");
        // The scale comes first so that the translation counts in millimetres: the origin moves to
        // 50, 30 mm, the centre of the label.
        PDF_scale(p, kMm, kMm);
        PDF_translate(p, kW / 2, kH / 2);
        for (htext& t : e) job.DrawTextA(p, 0, 0, &t);
        PDF_end_page_ext(p, "");
        // With 100000 labels this samples after label index 10000. Comparing it with the final
        // figure shows whether memory grows with the number of labels.
        if (i == labels / 10) tenth = rsskb();
    }
    // Closing the document belongs to the measured time, as does finishing the surface in
    // runpango.
    PDF_end_document(p, "");
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    PDF_delete(p);
    // The final rss is read after PDF_delete, so it shows what remains once the document object is
    // released.
    std::printf("tavik: %ld labels in %.2f s = %.0f labels/s; rss %ld kB at 10%%, %ld kB at the end; %zu errors%s\n",
                labels, secs, labels / secs, tenth, rsskb(), job.errors.size(),
                job.errors.empty() ? "" : (" (first: " + job.errors[0].toStdString() + ")").c_str());
    std::printf("       %s: %ld bytes\n", out.c_str(), long(std::filesystem::file_size(out)));
    return 0;
}

#ifdef HAVE_PANGO
// Sets one line scaled to fit its box (mm), as the fitted lines do.
void pangoline(cairo_t* cr, PangoLayout* lay, const std::string& markup, double x, double y, double w, double h)
{
    // -1 turns wrapping off. The layout is shared, and the paragraph element leaves it with a
    // width of 55 mm.
    pango_layout_set_width(lay, -1);
    pango_layout_set_markup(lay, markup.c_str(), -1);
    int pw, ph;
    pango_layout_get_size(lay, &pw, &ph);
    double tw = pw / double(PANGO_SCALE), th = ph / double(PANGO_SCALE);
    // The smaller ratio fits both directions without distortion: a text of 100 x 15 pt in a box of
    // 60 x 6 mm allows 1.70 across and 1.13 down, so 1.13 is used.
    double sc = std::min(w * kMm / tw, h * kMm / th);
    cairo_save(cr);
    // Moving before scaling keeps the position independent of sc.
    cairo_translate(cr, x * kMm, y * kMm);
    cairo_scale(cr, sc, sc);
    pango_cairo_show_layout(cr, lay);
    cairo_restore(cr);
}

int runpango(long labels, const std::string& folder)
{
    std::string out = folder + "/bench_textrender_pango.pdf";
    cairo_surface_t* surf = cairo_pdf_surface_create(out.c_str(), kW * kMm, kH * kMm);
    cairo_t* cr = cairo_create(surf);
    PangoLayout* lay = pango_cairo_create_layout(cr);
    PangoFontDescription* cjk = pango_font_description_from_string("Noto Serif CJK SC 12");
    PangoFontDescription* latin = pango_font_description_from_string("Liberation Sans 12");
    long tenth = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < labels; ++i) {
        Record r = record(i);
        // The font is set anew for each label, because the previous one left the Latin font in the
        // shared layout.
        pango_layout_set_font_description(lay, cjk);
        pangoline(cr, lay, "产品名称 " + r.name, 5, 4, 90, 9);
        pango_layout_set_font_description(lay, latin);
        pangoline(cr, lay, "Batch " + r.batch, 5, 14, 60, 6);
        pangoline(cr, lay, r.serial, 70, 14, 25, 8);
        // The two-paragraph rich text, wrapped in its box.
        pango_layout_set_width(lay, int(55 * kMm * PANGO_SCALE));
        // Markup sizes are in 1024ths of a point: 10240 is 10 pt and 8192 is 8 pt.
        pango_layout_set_markup(lay,
                                ("<span size='10240'>Ingredients: water, sugar, " + r.batch +
                                 "</span>\n<span size='8192' foreground='#C80000'>Store cool and dry.</span>")
                                    .c_str(),
                                -1);
        // The paragraph is drawn at the current point in its natural size, not fitted to its box
        // as pangoline does.
        cairo_move_to(cr, 5 * kMm, 24 * kMm);
        pango_cairo_show_layout(cr, lay);
        // The colour grid: three coloured pieces.
        std::string a = r.serial.substr(0, 4), b = r.serial.substr(4, 4), c = r.serial.substr(8);
        // SN0000007919 is cut into SN00, 0000 and 7919.
        pangoline(cr, lay, "<span foreground='#FF0000'>" + a + "</span><span foreground='#008000'>" + b +
                               "</span><span foreground='#0000FF'>" + c + "</span>",
                  62, 26, 33, 7);
        // The arc: each character turned onto a circle.
        std::string arc = "ARC TEXT " + r.batch;
        double R = 40, span = 40 * M_PI / 180;
        for (size_t k = 0; k < arc.size(); ++k) {
            // Each character sits in the middle of its share of the 40 degrees: 16 characters take
            // 2.5 degrees each, and the first stands at -18.75. Cutting byte by byte works because
            // this text is plain ASCII.
            double ang = -span / 2 + span * (k + 0.5) / arc.size();
            cairo_save(cr);
            cairo_translate(cr, (75 + R * std::sin(ang)) * kMm / 1, (54 + R - R * std::cos(ang) - 40) * kMm);
            cairo_rotate(cr, ang);
            pango_layout_set_width(lay, -1);
            pango_layout_set_text(lay, arc.substr(k, 1).c_str(), -1);
            pango_cairo_show_layout(cr, lay);
            cairo_restore(cr);
        }
        cairo_show_page(cr);
        if (i == labels / 10) tenth = rsskb();
    }
    g_object_unref(lay);
    pango_font_description_free(cjk);
    pango_font_description_free(latin);
    cairo_destroy(cr);
    // Finishing the surface writes the end of the PDF, so it must come before the clock is read
    // and the file size is taken.
    cairo_surface_finish(surf);
    cairo_surface_destroy(surf);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("pango: %ld labels in %.2f s = %.0f labels/s; rss %ld kB at 10%%, %ld kB at the end\n", labels, secs,
                labels / secs, tenth, rsskb());
    std::printf("       %s: %ld bytes\n", out.c_str(), long(std::filesystem::file_size(out)));
    return 0;
}
#endif

// Runs one engine in a child and reports the child's peak memory.
void child(const char* name, int (*run)(long, const std::string&), long labels, const std::string& folder)
{
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        int rc = run(labels, folder);
        // _exit does not flush stdio, so without this the engine's report would be lost whenever
        // stdout is a pipe or a file.
        std::fflush(stdout);
        _exit(rc);
    }
    int status = 0;
    struct rusage ru = {};
    wait4(pid, &status, 0, &ru);
    // A child that did not exit by itself, such as one killed by a signal, is shown as exit -1.
    std::printf("%s: peak rss %ld kB, exit %d\n", name, ru.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

}  // namespace

int main(int argc, char** argv)
{
    long labels = argc > 1 ? std::atol(argv[1]) : 100000;
    std::string folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
    std::string only = argc > 3 ? argv[3] : "";
    // Without a third argument the engines run one after the other, each in a fresh child, so the
    // first does not affect the peak of the second.
    if (only.empty() || only == "tavik") child("tavik", runtavik, labels, folder);
#ifdef HAVE_PANGO
    if (only.empty() || only == "pango") child("pango", runpango, labels, folder);
#else
    std::printf("pango: not built (pangocairo missing)\n");
#endif
    return 0;
}
