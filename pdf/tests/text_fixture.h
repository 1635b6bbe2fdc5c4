// What the text rendering tests share: a job with one page of data, the
// fonts a job registers, and a PDF page opened the way the job engine opens
// a cell (millimetres, origin at the label's centre).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "base/fontstudio.h"
#include "base/settings.h"
#include "model/elements.h"
#include "model/pages.h"
#include "base/text_bytes.h"
#include "pdf/pdf_thread.h"
#include "testsupport/scratch.h"
#include "testsupport/mupdf_render.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "testsupport/tool_run.h"
#include "win/script.h"

namespace texttests {

// A program folder with the shipped settings, unless the test runs in one
// already (its own, perhaps with settings it changed): then null.
inline std::unique_ptr<testsupport::ProgramFolder> shippedfolder()
{
    if (FileExists(ProgramDir() + "fontsubst.ini")) return nullptr;
    return std::make_unique<testsupport::ProgramFolder>();
}

// The shipped program folder and the start-up font scan, once per test
// program, as a user's program starts: the fonts the tests draw in are the
// installed ones and the stand-ins of the shipped fontsubst.ini.
inline void shippedfonts()
{
    static const bool scanned = [] {
        const auto folder = shippedfolder();
        ThreadRunFONT(nullptr);
        return true;
    }();
    (void)scanned;
}

// A font file that cannot be opened, made by the test for the error paths:
// its name is "Broken" in the catalogue. Nothing of it is a shipped setting.
inline const char* kBrokenFixture = "Broken";
inline std::string brokenfontfixture()
{
    static const std::string file = [] {
        std::string f = testsupport::scratchPath("broken-font-fixture.ttf");
        std::ofstream(f, std::ios::binary) << "this file is no font";
        return f;
    }();
    return file;
}

// The job's font list, as the job builder makes it for a design whose texts
// name 宋体 (always first), Arial and SimHei, each resolved by the catalogue
// as a user's job resolves it; then the broken-font fixture. Index i is the
// resource "font" + i. A text without a font of its own ("Microsoft Sans
// Serif") is not in the list: the writer finds it among the installed fonts.
inline const std::vector<std::pair<std::string, std::string>>& jobfonts()
{
    static const std::vector<std::pair<std::string, std::string>> fonts = [] {
        shippedfonts();
        const auto folder = shippedfolder();
        fontstudio.insert(String(brokenfontfixture()), kBrokenFixture);
        std::vector<std::pair<std::string, std::string>> f;
        for (const char* name : {"宋体", "Arial", "SimHei", kBrokenFixture}) {
            fontstudio.cinsert(String(name));
            f.emplace_back(name, fontstudio.getdir(String(name)).toStdString());
            EXPECT_FALSE(f.back().second.empty()) << name << " has no installed font or stand-in";
        }
        return f;
    }();
    return fonts;
}

inline void registerfonts(PDF* p)
{
    const auto& fonts = jobfonts();
    for (size_t i = 0; i < fonts.size(); ++i)
        PDF_set_option(p, U8("FontOutline={font" + IntToStr(int(i)) + "=" + String(fonts[i].second) + "}"));
}

inline std::string tempfile(const std::string& name)
{
    static int n = 0;
    return testsupport::scratchPath(std::to_string(n++) + "-" + name);
}

// A job with settings of its own and one page of data.
struct Job {
    std::unique_ptr<testsupport::ProgramFolder> folder;
    DesignSettings settings;
    hpages pages;
    PDFThread job;
    explicit Job(const std::vector<String>& columns = {}, const std::vector<std::vector<String>>& rows = {})
    {
        settings.fscale = 100;
        settings.textmode = 1;
        settings.shrinklimit = "50";
        settings.firstlinedist = "100%";
        settings.randrows = 4;
        settings.randcols = 4;
        settings.supsplit = "^";
        settings.supsize = "3";
        settings.xDPI = 300;
        pages.count = 1;
        pages.page = new hpage*[1];
        pages.page[0] = new hpage();
        pages.page[0]->colnamelist = new TStringList();
        pages.page[0]->m_pDataTable = new TStringList();
        for (const String& c : columns) pages.page[0]->colnamelist->Add(c);
        for (const auto& r : rows)
            for (const String& v : r) pages.page[0]->m_pDataTable->Add(v);
        testsupport::ensureQtApplication("pdf_tests");
        // The shipped settings unless the test made a program folder of its own.
        folder = shippedfolder();
        jobfonts();
        settings.fallbackfonts = TIniFile(designpath()).ReadString("FONT", "fallbackfonts", "");
        job.settings = &settings;
        job.pages = &pages;
        job.PageWidth = 100;
        job.PageHeight = 60;
        job.recno = rows.empty() ? 0 : 1;
        job.obj = std::make_unique<win::ScriptEngine>();
        job.obj->SetLanguage("JavaScript");
    }
};

// One label page of 100 x 60 mm opened as a job cell: "initgraphicsstate",
// millimetres, origin at the label's centre.
struct Cell {
    PDF* p = PDF_new();
    std::string path;
    bool open = false;
    explicit Cell(const std::string& name) : path(tempfile(name))
    {
        registerfonts(p);
        EXPECT_EQ(PDF_begin_document(p, path.c_str(), 0, ""), 1) << PDF_get_errmsg(p);
        begin();
    }
    void begin()
    {
        PDF_begin_page_ext(p, 100 * 2.83465, 60 * 2.83465, "");
        PDF_set_graphics_option(p, "initgraphicsstate=true");
        PDF_scale(p, 2.83465, 2.83465);
        PDF_translate(p, 50, 30);
        open = true;
    }
    void nextpage()
    {
        PDF_end_page_ext(p, "");
        begin();
    }
    // Ends the page and the document; the file then passes qpdf --check.
    void finish()
    {
        if (open) PDF_end_page_ext(p, "");
        open = false;
        PDF_end_document(p, "");
        EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
        std::string report;
        EXPECT_TRUE(testsupport::qpdfCheck(path, &report)) << report;
    }
    ~Cell() { PDF_delete(p); }
};

inline std::string pdftotext(const std::string& path, int page = 1)
{
    auto r = testsupport::runTool({"pdftotext", "-f", std::to_string(page), "-l", std::to_string(page), "-raw", "-enc",
                                   "UTF-8", "-nopgbrk", path, "-"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

using testsupport::qdf;

// An RTF text of one paragraph with one run in font 0 ("Arial") at `size`
// points; `text` is taken as \uN escapes so any characters pass.
inline String rtfof(const String& text, int size = 12, const char* font = "Arial")
{
    std::string s = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil ";
    s += font;
    s += ";}}\\pard\\f0\\fs" + std::to_string(size * 2) + " ";
    for (int i = 1; i <= text.Length(); ++i) {
        WideChar c = text[i];
        if (c == '\n') s += "\\line ";
        else if (c < 128 && c != '\\' && c != '{' && c != '}') s += char(c);
        else s += "\\u" + std::to_string(int(int16_t(c))) + "?";
    }
    s += "\\par}";
    return String(s);
}

// A text element over the whole label's centre: 60 x 20 mm at (20, 20).
inline void plain(htext& t, const String& text, const String& type = "5")
{
    t.classname = "text";
    t.l = 20;
    t.t = 20;
    t.w = 60;
    t.h = 20;
    t.opacity = 100;
    t.type = type;
    t.horizscale = 100;
    t.rtf = rtfof(text);
}

}  // namespace texttests

namespace texttests {

// The box of the ink (pixels darker than `below`) of a rendered page, in
// millimetres from the page's top-left corner; empty when there is none.
struct Ink {
    bool any = false;
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    double cx() const { return (left + right) / 2; }
    double cy() const { return (top + bottom) / 2; }
};

inline Ink inkof(const testsupport::GrayImage& g, int dpi, int below = 160, double x0 = 0, double y0 = 0,
                 double x1 = 1e9, double y1 = 1e9)
{
    Ink k;
    const double mm = 25.4 / dpi;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            double xm = (x + 0.5) * mm, ym = (y + 0.5) * mm;
            if (xm < x0 || xm > x1 || ym < y0 || ym > y1 || g.at(x, y) >= below) continue;
            k.any = true;
            k.left = std::min(k.left, x * mm);
            k.right = std::max(k.right, (x + 1) * mm);
            k.top = std::min(k.top, y * mm);
            k.bottom = std::max(k.bottom, (y + 1) * mm);
        }
    return k;
}

// After an element that failed, a plain "OK" at (5, 5), 20 x 10 mm is drawn
// and the cell finished; its ink must stay inside that box, so a failure that
// left the frame turned or moved shows here.
inline void drawNextInPlace(Job& j, Cell& cell)
{
    htext good;
    plain(good, "OK");
    good.l = 5, good.t = 5, good.w = 20, good.h = 10;
    j.job.DrawTextA(cell.p, 0, 0, &good);
    cell.finish();
    Ink k = inkof(testsupport::renderPdfPageGray(cell.path, 0, 150), 150);
    ASSERT_TRUE(k.any);
    EXPECT_GE(k.left, 4.5);
    EXPECT_LE(k.right, 25.5);
    EXPECT_GE(k.top, 4.5);
    EXPECT_LE(k.bottom, 15.5);
}

}  // namespace texttests

namespace texttests {

// The part of a rendered page under a box (mm from the top-left corner),
// with a white margin of `marginmm` around it, as a reader would be shown it.
inline testsupport::GrayImage cropmm(const testsupport::GrayImage& g, int dpi, double l, double t, double w, double h,
                                     double marginmm = 3)
{
    const double px = dpi / 25.4;
    const int margin = int(marginmm * px);
    const int x0 = int(l * px), y0 = int(t * px), cw = int(w * px), ch = int(h * px);
    testsupport::GrayImage out(cw + 2 * margin, ch + 2 * margin);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            if (x0 + x >= 0 && y0 + y >= 0 && x0 + x < g.width && y0 + y < g.height)
                out.at(x + margin, y + margin) = g.at(x0 + x, y0 + y);
    return out;
}

}  // namespace texttests
