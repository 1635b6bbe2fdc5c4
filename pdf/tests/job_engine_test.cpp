// The job engine from the job records to merged output files: cell frames,
// temporary documents and their merge, records in grid order, failures per
// element and for the whole job, and stop and pause from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/job_globals.h"
#include "app/smartform.h"
#include "barcodes/encode/element.h"
#include "barcodes/encode/symbol.h"
#include "dialogs/bardatabind.h"
#include "idtcpclient.h"
#include "layout/sheet/fill_order.h"
#include "model/myshape.h"
#include "pdf/job_grid.h"
#include "output/ppml.h"
#include "output/preview_form.h"
#include "pdf/job_merge.h"
#include "pdf/job_records.h"
#include "pdf/tests/text_fixture.h"
#include "symbols/pdf417.h"
#include "testsupport/program_folder.h"
#include "testsupport/tcp_server.h"
#include "testsupport/tool_run.h"
#include "testsupport/zxing_decode.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPt = 2.83465;

std::string freshdir(const std::string& name)
{
    fs::path dir = fs::path(texttests::tempfile(name));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

int pagecount(const std::string& path) { return testsupport::pdfPageCount(path); }

void expectvalid(const std::string& path)
{
    std::string report;
    EXPECT_TRUE(testsupport::qpdfCheck(path, &report)) << path << ": " << report;
}

// A job of `sides` design pages of a label on a sheet, with the cell grid
// the job starter would build. Elements are added per side.
struct EngineJob {
    DesignSettings window;
    hpages pages;
    PDFThread job;
    JobGrid grid;
    std::string dir;

    EngineJob(const std::string& name, double labelW, double labelH, double sheetW, double sheetH, int cols,
              int rows, int sides = 1)
        : dir(freshdir(name))
    {
        testsupport::ensureQtApplication("pdf_tests");
        window.fscale = 100;
        window.textmode = 1;
        window.shrinklimit = "50";
        window.firstlinedist = "100%";
        window.xDPI = 300;
        pages.count = sides;
        pages.page = new hpage*[sides];
        for (int i = 0; i < sides; ++i) pages.page[i] = new hpage();
        job.takesnapshot(window);
        job.pages = &pages;
        job.PageWidth = labelW;
        job.PageHeight = labelH;
        job.width = sheetW;
        job.height = sheetH;
        job.colnum = cols;
        job.rownum = rows;
        job.tempdir = String(dir + "/temp/");
        job.snap.outfile = String(dir + "/out.pdf");
        job.snap.opercnt = 1000;
    }
    // Record columns and rows of a side.
    void records(const std::vector<String>& columns, const std::vector<std::vector<String>>& rows, int side = 0)
    {
        hpage* pg = pages.page[side];
        pg->colnamelist = new TStringList();
        pg->m_pDataTable = new TStringList();
        for (const String& c : columns) pg->colnamelist->Add(c);
        for (const auto& r : rows)
            for (const String& v : r) pg->m_pDataTable->Add(v);
        pg->recordcnt = int(rows.size());
    }
    // Grid entries for `sheets` sheets: record index (from 0) of each cell
    // of side 0, -1 for an empty cell.
    void setgrid(int sheets, const std::function<long(int s, int r, int c)>& record)
    {
        std::vector<std::int32_t> cells(size_t(sheets) * job.rownum * job.colnum, 0);
        for (int s = 0; s < sheets; ++s)
            for (int r = 0; r < job.rownum; ++r)
                for (int c = 0; c < job.colnum; ++c) {
                    long k = record(s, r, c);
                    cells[size_t(s) * job.rownum * job.colnum + size_t(r) * job.colnum + c] = k < 0 ? 0 : k + 1;
                }
        usegrid(std::move(cells));
    }
    // These grid entries, rownum x colnum to a sheet, as the job's grid.
    void usegrid(std::vector<std::int32_t> cells)
    {
        grid = JobGrid(std::move(cells), job.rownum * job.colnum);
        pages.page[0]->pagecontainer = &grid;
    }
    // Keeps the first `held` records of side 0 in memory; the others come
    // from `file`.
    void streamfrom(int held, const std::string& file)
    {
        hpage* pg = pages.page[0];
        while (pg->m_pDataTable->Count() > held * pg->colnamelist->Count())
            pg->m_pDataTable->Delete(pg->m_pDataTable->Count() - 1);
        pg->filename = String(file);
    }
    template <class T>
    T* add(int side, const char* kind, double w = 0, double h = 0)
    {
        hpage* pg = pages.page[side];
        auto** grown = new hobject*[pg->count + 1];
        for (int i = 0; i < pg->count; ++i) grown[i] = pg->object[i];
        delete[] pg->object;
        pg->object = grown;
        T* e = new T();
        e->classname = kind;
        e->w = w;
        e->h = h;
        pg->object[pg->count++] = e;
        return e;
    }
    // Runs the job on this thread, as Execute does.
    void run()
    {
        ++threadalivecnt;
        job.runjob();
    }
    std::vector<std::string> tempfiles() const
    {
        std::vector<std::string> names;
        if (fs::exists(dir + "/temp"))
            for (auto& e : fs::directory_iterator(dir + "/temp")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A filled black rectangle of the element's size centred on the frame's
// origin: where it lands shows the cell frame.
int fillbox(PDF* p, double, double, hobject* e)
{
    PDF_setcolor(p, "fill", "cmyk", 0, 0, 0, 1);
    PDF_rect(p, -e->w / 2, -e->h / 2, e->w, e->h);
    PDF_fill(p);
    return 0;
}

struct Call {
    int pageno, recno, side, row, col;
    double x, y;
};

// Ink found, and its box (mm) within 0.3 mm of left, top, right, bottom.
void near(const texttests::Ink& k, double l, double t, double r, double b)
{
    ASSERT_TRUE(k.any);
    EXPECT_NEAR(k.left, l, 0.3);
    EXPECT_NEAR(k.top, t, 0.3);
    EXPECT_NEAR(k.right, r, 0.3);
    EXPECT_NEAR(k.bottom, b, 0.3);
}

// A code element of the kind `type` bound to column `field`, in a box of
// the label.
hcode* boundcode(EngineJob& j, int type, const char* field, double l, double t, double w, double h,
                 double thin = 0.3)
{
    auto* c = j.add<hcode>(0, "code", w, h);
    c->BarcodeType = type;
    c->colname = field;
    c->l = l;
    c->t = t;
    c->fontname = "Arial";
    c->fontsize = "8";
    c->hasText = true;
    c->autothin = 1;
    c->thin = thin;
    c->BarcodeAlign = 1;
    c->rows = c->cols = 1;
    c->codecolor = "0_0_0_100";
    c->forecolor = "0_0_0_100";
    c->horizscaling = 100;
    c->PDF417ECLevel = 2;
    return c;
}

}  // namespace

// The frame of a cell: the offsets the drawing operations receive and the
// origin at the centre of the cell's label area, for cells as designed and
// turned (label 100 x 50 on A4, margins 5, gaps 3).
TEST(JobGeometry, CellFramesLandOnTheCellCentres)
{
    struct Case {
        bool turned;
        int r, c;
        double x, y, tx, ty;
    } cases[] = {
        {false, 1, 1, -103, 194, 158, 214},
        {false, 0, 0, 0, 247, 55, 267},
        {true, 1, 1, -53, 144, 83, 139},
    };
    for (const Case& k : cases) {
        layout::SheetGeometry g;
        g.sheetW = 210;
        g.sheetH = 297;
        g.cellW = k.turned ? 50 : 100;
        g.cellH = k.turned ? 100 : 50;
        g.cols = 2;
        g.rows = k.turned ? 2 : 5;
        g.margins.left = g.margins.top = 5;
        layout::fillSimpleGaps(g.hgap, 3, g.cols);
        layout::fillSimpleGaps(g.vgap, 3, g.rows);
        CellFrame f = cellframe(g, 50, k.turned, k.r, k.c);
        SCOPED_TRACE(testing::Message() << "turned " << k.turned << " cell " << k.r << "," << k.c);
        EXPECT_NEAR(f.x, k.x, 1e-9);
        EXPECT_NEAR(f.y, k.y, 1e-9);
        EXPECT_NEAR(f.tx, k.tx, 1e-9);
        EXPECT_NEAR(f.ty, k.ty, 1e-9);
        EXPECT_EQ(f.turned, k.turned);
    }
}

// The offsets the engine hands each element, recorded by a fake drawing
// operation over a whole job: label 100 x 50 on A4, margins 5, gaps 3, as
// designed (2 x 5 cells) and turned (2 x 2 cells); a preview does not turn.
TEST(JobGeometry, OperationsReceiveTheirCellsOffsets)
{
    struct Case {
        int orient, previewchk, cols, rows;
        double cw, ch;  // the cell on the sheet
    } cases[] = {{0, 0, 2, 5, 100, 50}, {1, 0, 2, 2, 50, 100}, {1, 2, 2, 5, 100, 50}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "orient " << k.orient << " previewchk " << k.previewchk);
        EngineJob j("offsets", 100, 50, 210, 297, k.cols, k.rows);
        j.job.previewchk = k.previewchk;
        j.job.snap.orient = k.orient;
        j.job.lmargin = j.job.tmargin = 5;
        layout::fillSimpleGaps(j.job.snap.hgap, 3, k.cols);
        layout::fillSimpleGaps(j.job.snap.vgap, 3, k.rows);
        std::map<std::pair<int, int>, std::pair<double, double>> seen;
        j.job.operations["shape"] = [&](PDF*, double x, double y, hobject*) {
            seen[{j.job.rowno, j.job.colno}] = {x, y};
            return 0;
        };
        j.add<hshape>(0, "shape");
        j.setgrid(1, [&](int, int r, int c) { return r * k.cols + c; });
        j.run();
        ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
        ASSERT_EQ(seen.size(), size_t(k.rows * k.cols));
        for (auto& [cell, xy] : seen) {
            auto [r, c] = cell;
            EXPECT_NEAR(xy.first, -(c * (k.cw + 3)), 1e-9) << r << "," << c;
            EXPECT_NEAR(xy.second, 297 - 50 - r * (k.ch + 3), 1e-9) << r << "," << c;
        }
        if (k.orient == 0) {
            const auto cell11 = seen[std::make_pair(1, 1)];
            EXPECT_NEAR(cell11.first, -103, 1e-9);
            EXPECT_NEAR(cell11.second, 194, 1e-9);
        }
    }
}

// Through the real writer: every non-empty cell of a 3 x 4 grid with margins
// and gaps holds one filled box where the cell lies, the empty cell none;
// turned cells turn the box, except in a preview.
TEST(JobGeometry, RealWriterPutsOneBoxInEachFilledCell)
{
    struct Case {
        int orient, previewchk;
        bool turned;
    } cases[] = {{0, 0, false}, {1, 0, true}, {1, 2, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "orient " << k.orient << " previewchk " << k.previewchk);
        EngineJob j("geometry", 20, 12, 110, 90, 3, 4);
        j.job.previewchk = k.previewchk;
        j.job.snap.orient = k.orient;
        j.job.lmargin = 6;
        j.job.tmargin = 4;
        layout::fillSimpleGaps(j.job.snap.hgap, 3, 3);
        layout::fillSimpleGaps(j.job.snap.vgap, 2, 4);
        j.job.operations["shape"] = fillbox;
        j.add<hshape>(0, "shape", 16, 8);
        j.setgrid(1, [](int, int r, int c) { return r == 1 && c == 1 ? -1 : r * 3 + c; });
        j.run();
        ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
        ASSERT_EQ(j.job.outputs.size(), 1u);
        const std::string out = j.job.outputs[0];
        expectvalid(out);
        const int dpi = 100;
        auto img = testsupport::renderPdfPageGray(out, 0, dpi);
        ASSERT_GT(img.width, 0);
        const double cw = k.turned ? 12 : 20, ch = k.turned ? 20 : 12;
        const double bw = k.turned ? 8 : 16, bh = k.turned ? 16 : 8;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) {
                double left = 6 + c * (cw + 3), top = 4 + r * (ch + 2);
                auto ink = texttests::inkof(img, dpi, 128, left - 1, top - 1, left + cw + 1, top + ch + 1);
                SCOPED_TRACE(testing::Message() << "cell " << r << "," << c);
                if (r == 1 && c == 1) {
                    EXPECT_FALSE(ink.any);
                    continue;
                }
                ASSERT_TRUE(ink.any);
                EXPECT_NEAR(ink.cx(), left + cw / 2, 0.3);
                EXPECT_NEAR(ink.cy(), top + ch / 2, 0.3);
                EXPECT_NEAR(ink.right - ink.left, bw, 0.4);
                EXPECT_NEAR(ink.bottom - ink.top, bh, 0.4);
            }
    }
}

// An imposed job of 3 x 4 cells with margins and gaps, each cell with an
// EAN-13, a Code 128 set B and a QR code bound to its record: at 600 dpi
// every symbol, cut out of its own box in its own cell, reads as its record.
TEST(JobImposed, EveryCellDecodesToItsOwnRecord)
{
    texttests::jobfonts();
    if (!BardataBind) BardataBind = new TBardataBind(nullptr);
    EngineJob j("imposed", 50, 40, 3 * 50 + 2 * 4 + 2 * 7, 4 * 40 + 3 * 3 + 2 * 6, 3, 4);
    j.job.lmargin = 7;
    j.job.tmargin = 6;
    layout::fillSimpleGaps(j.job.snap.hgap, 4, 3);
    layout::fillSimpleGaps(j.job.snap.vgap, 3, 4);
    j.job.snap.design.qscale = 100;
    j.job.snap.design.pmaskno = -1;
    j.job.snap.design.pautoextent = true;
    std::vector<std::vector<String>> rows;
    auto ean = [](int i) { return "690" + std::to_string(100000000 + i); };  // 12 digits
    for (int i = 1; i <= 12; ++i)
        rows.push_back({String(ean(i)), "REC-" + IntToStr(i), "https://trace.example.org/q?id=" + IntToStr(i)});
    j.records({"ean", "name", "url"}, rows);
    struct Box {
        double l, t, w, h;
    };
    const Box eanbox{2, 2, 30, 17}, codebox{2, 22, 46, 14}, qrbox{34, 2, 14, 14};
    auto bar = [&](int type, const char* column, const Box& b) {
        boundcode(j, type, column, b.l, b.t, b.w, b.h, 0.25)->caption = "0";
    };
    bar(0, "ean", eanbox);
    bar(9, "name", codebox);
    auto* q = j.add<hqrcode>(0, "qrcode");
    q->colname = "url";
    q->caption = "x";
    q->l = qrbox.l;
    q->t = qrbox.t;
    q->w = q->h = qrbox.w;
    q->level = 1;
    q->qrtype = -1;
    q->shapetype = 1;
    q->forecolor = "0_0_0_100";
    q->backcolor = "0_0_0_0";
    j.setgrid(1, [](int, int r, int c) { return r * 3 + c; });
    j.run();
    ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
    ASSERT_EQ(j.job.outputs.size(), 1u);
    expectvalid(j.job.outputs[0]);
    const int dpi = 600;
    auto page = testsupport::renderPdfPageGray(j.job.outputs[0], 0, dpi);
    ASSERT_GT(page.width, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            const int rec = r * 3 + c + 1;
            SCOPED_TRACE(testing::Message() << "cell " << r << "," << c << " record " << rec);
            const double left = 7 + c * 54, top = 6 + r * 43;
            auto read = [&](const Box& b, const char* format) {
                return testsupport::decode(texttests::cropmm(page, dpi, left + b.l, top + b.t, b.w, b.h, 2), format);
            };
            auto e = read(eanbox, "EAN13");
            ASSERT_TRUE(e.ok) << e.error;
            EXPECT_EQ(e.text.substr(0, 12), ean(rec));
            auto b = read(codebox, "Code128");
            ASSERT_TRUE(b.ok) << b.error;
            EXPECT_EQ(b.text, "REC-" + std::to_string(rec));
            auto k = read(qrbox, "QRCode");
            ASSERT_TRUE(k.ok) << k.error;
            EXPECT_EQ(k.text, "https://trace.example.org/q?id=" + std::to_string(rec));
        }
}

// Sheets go into temporary documents of `percnt` sheets, the merge writes
// parts of `opercnt` x `copies` pages, checks every file and removes the
// temporary documents.
TEST(JobDocuments, TemporaryDocumentsAndPartsFollowTheCounts)
{
    struct Case {
        int sheets, percnt, opercnt, copies;
        std::vector<int> docpages, partpages;
    } cases[] = {
        {7, 3, 4, 1, {3, 3, 1}, {4, 3}},
        {3, 5, 2, 2, {3}, {4, 2}},
        {2, 1, 0, 1, {1, 1}, {2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.sheets << " sheets, percnt " << k.percnt << ", opercnt " << k.opercnt
                                        << ", copies " << k.copies);
        EngineJob j("documents", 20, 10, 40, 30, 1, 1);
        j.job.percnt = k.percnt;
        j.job.copies = k.copies;
        j.job.snap.opercnt = k.opercnt;
        std::vector<int> begins;
        j.job.operations["shape"] = [&](PDF* p, double x, double y, hobject* e) {
            if (j.job.begin) begins.push_back(j.job.pageno);
            j.job.begin = 0;  // as the picture operation does
            return fillbox(p, x, y, e);
        };
        j.add<hshape>(0, "shape", 5, 5);
        j.setgrid(k.sheets, [](int s, int, int) { return s; });
        j.run();
        ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
        std::vector<int> docpages;
        for (auto& d : j.job.docs) docpages.push_back(d.second);
        EXPECT_EQ(docpages, k.docpages);
        std::vector<int> partpages;
        for (auto& o : j.job.outputs) {
            expectvalid(o);
            partpages.push_back(pagecount(o));
        }
        EXPECT_EQ(partpages, k.partpages);
        EXPECT_EQ(j.job.outputs[0], j.dir + "/out.pdf");
        if (j.job.outputs.size() > 1) {
            EXPECT_EQ(j.job.outputs[1], j.dir + "/out1.pdf");
        }
        EXPECT_TRUE(j.tempfiles().empty());
        std::vector<int> expectbegins;
        for (int s = 1; s <= k.sheets; s += k.percnt) expectbegins.push_back(s);
        EXPECT_EQ(begins, expectbegins);
        EXPECT_FALSE(fs::exists(j.dir + "/out.pdf.part"));
    }
}

// The copies of a sheet are the one drawing placed again: an element that
// draws something else at every call (a random code) looks the same on
// every copy, and is drawn once per cell.
TEST(JobDocuments, CopiesRepeatTheOneDrawing)
{
    EngineJob j("copies", 20, 10, 40, 30, 1, 1);
    j.job.copies = 3;
    int calls = 0;
    j.job.operations["shape"] = [&](PDF* p, double, double, hobject*) {
        ++calls;
        PDF_setcolor(p, "fill", "cmyk", 0, 0, 0, 1);
        PDF_rect(p, -10 + 2 * calls, -2, 2, 2);
        PDF_fill(p);
        return 0;
    };
    j.add<hshape>(0, "shape");
    j.setgrid(2, [](int s, int, int) { return s; });
    j.run();
    ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
    EXPECT_EQ(calls, 2);
    const std::string out = j.dir + "/out.pdf";
    expectvalid(out);
    ASSERT_EQ(pagecount(out), 6);
    const int dpi = 100;
    std::vector<double> left;
    for (int page = 0; page < 6; ++page) {
        auto ink = texttests::inkof(testsupport::renderPdfPageGray(out, page, dpi), dpi, 128, 0, 0, 40, 30);
        ASSERT_TRUE(ink.any) << page;
        left.push_back(ink.left);
    }
    for (int page : {1, 2}) EXPECT_NEAR(left[size_t(page)], left[0], 0.1) << page;
    for (int page : {4, 5}) EXPECT_NEAR(left[size_t(page)], left[3], 0.1) << page;
    EXPECT_NEAR(left[3] - left[0], 2, 0.2);
}

namespace {

// A one-page PDF of w x h mm with a black 10 mm square at its top-left corner.
std::string cornerpage(const std::string& dir, const std::string& name, double w, double h)
{
    std::string path = dir + "/" + name;
    PDF* p = PDF_new();
    EXPECT_EQ(PDF_begin_document(p, path.c_str(), 0, ""), 1);
    PDF_begin_page_ext(p, w * kPt, h * kPt, "");
    PDF_scale(p, kPt, kPt);
    PDF_setcolor(p, "fill", "cmyk", 0, 0, 0, 1);
    PDF_rect(p, 0, h - 10, 10, 10);
    PDF_fill(p);
    PDF_end_page_ext(p, "");
    PDF_end_document(p, "");
    PDF_delete(p);
    return path;
}

}  // namespace

// Mixed page sizes keep their own size; turned and mirrored pages move the
// corner square where the turn puts it.
TEST(JobMerge, PagesKeepTheirSizeAndTurnAsAsked)
{
    struct Case {
        int rotindex;
        bool mirror;
        bool right, bottom;  // where the square of the top-left corner lands
    } cases[] = {
        {0, false, false, false}, {1, false, true, false}, {2, false, true, true},
        {3, false, false, true},  {0, true, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "rotindex " << k.rotindex << " mirror " << k.mirror);
        std::string dir = freshdir("merge");
        MergeJob m;
        m.inputs = {{cornerpage(dir, "a.pdf", 100, 50), 1}, {cornerpage(dir, "b.pdf", 60, 80), 1}};
        m.outfile = dir + "/out.pdf";
        m.rotindex = k.rotindex;
        m.mirror = k.mirror;
        std::vector<String> errors;
        std::vector<std::string> outputs;
        ASSERT_TRUE(mergedocuments(m, errors, outputs));
        ASSERT_EQ(outputs, std::vector<std::string>{m.outfile});
        expectvalid(m.outfile);
        ASSERT_EQ(pagecount(m.outfile), 2);
        const double sizes[2][2] = {{100, 50}, {60, 80}};
        bool swap = k.rotindex == 1 || k.rotindex == 3;
        for (int i = 0; i < 2; ++i) {
            auto sz = testsupport::pdfPageSize(m.outfile, i);
            double w = sizes[i][swap ? 1 : 0], h = sizes[i][swap ? 0 : 1];
            EXPECT_NEAR(sz.width / kPt, w, 0.05) << "page " << i;
            EXPECT_NEAR(sz.height / kPt, h, 0.05) << "page " << i;
            auto img = testsupport::renderPdfPageGray(m.outfile, i, 72);
            auto ink = texttests::inkof(img, 72);
            ASSERT_TRUE(ink.any);
            EXPECT_NEAR(ink.cx(), k.right ? w - 5 : 5, 1) << "page " << i;
            EXPECT_NEAR(ink.cy(), k.bottom ? h - 5 : 5, 1) << "page " << i;
        }
        EXPECT_FALSE(fs::exists(dir + "/a.pdf"));
        EXPECT_FALSE(fs::exists(dir + "/b.pdf"));
    }
}

// A temporary document that is gone is an error; nothing is deleted and no
// output is left under the user's name.
TEST(JobMerge, MissingInputKeepsTheOthers)
{
    std::string dir = freshdir("merge-missing");
    MergeJob m;
    m.inputs = {{cornerpage(dir, "a.pdf", 50, 50), 1}, {dir + "/gone.pdf", 1}, {cornerpage(dir, "c.pdf", 50, 50), 1}};
    m.outfile = dir + "/out.pdf";
    std::vector<String> errors;
    std::vector<std::string> outputs;
    EXPECT_FALSE(mergedocuments(m, errors, outputs));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].toStdString().find("gone.pdf"), std::string::npos) << errors[0].toStdString();
    EXPECT_TRUE(fs::exists(dir + "/a.pdf"));
    EXPECT_TRUE(fs::exists(dir + "/c.pdf"));
    EXPECT_FALSE(fs::exists(dir + "/out.pdf"));
    EXPECT_FALSE(fs::exists(dir + "/out.pdf.part"));
    EXPECT_TRUE(outputs.empty());
}

namespace {

// A data file of records 1 .. count: id,name with name "R" + id.
std::string csvfile(const std::string& dir, int count, bool header, int from = 1)
{
    std::string path = dir + "/data.csv";
    std::ofstream out(path, std::ios::binary);
    if (header) out << "id,name\n";
    for (int i = from; i <= count; ++i) out << i << ",R" << i << "\n";
    return path;
}

}  // namespace

// A text bound to the name column, on imposed sheets filled rising and cut
// and stacked, with all records in memory or 3 in memory and the rest
// streamed from the data file in blocks of 3 (with and without a header
// line): the text layer lists every record once, in the grid's order, with
// the values of its own line.
TEST(JobData, EveryRecordOnceInGridOrder)
{
    texttests::jobfonts();
    struct Case {
        const char* name;
        layout::FillOrder order;
        int inmemory;
        bool header;
    } cases[] = {
        {"rising, in memory", {1, 2, 3, false, false, false}, 10, false},
        {"cut and stack, in memory", {2, 3, 1, false, false, false}, 10, false},
        {"rising, streamed with header", {1, 2, 3, false, false, false}, 3, true},
        {"rising, streamed without header", {1, 2, 3, false, false, false}, 3, false},
        {"cut and stack, streamed with header", {2, 3, 1, false, false, false}, 3, true},
        {"cut and stack, streamed without header", {2, 3, 1, false, false, false}, 3, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EngineJob j("records", 30, 15, 70, 40, 2, 2);
        std::vector<std::vector<String>> rows;
        for (int i = 1; i <= k.inmemory; ++i) rows.push_back({IntToStr(i), "R" + IntToStr(i)});
        j.records({"id", "name"}, rows);
        j.pages.page[0]->recordcnt = 10;
        j.pages.page[0]->filename = String(csvfile(j.dir, 10, k.header));
        auto* t = j.add<htext>(0, "text");
        texttests::plain(*t, "[name]");
        t->l = 2;
        t->t = 2;
        t->w = 26;
        t->h = 11;
        const int sheets = 3;
        layout::CellOrder order(sheets, 2, 2, 1, k.order, 3, 70, 40);
        j.setgrid(sheets, [&](int s, int r, int c) {
            long rec = order.record(s, r, c);
            return rec < 10 ? rec : -1;
        });
        j.run();
        ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
        ASSERT_EQ(j.job.outputs.size(), 1u);
        std::vector<int> seen, expected;
        for (int s = 0; s < sheets; ++s) {
            std::string text = texttests::pdftotext(j.job.outputs[0], s + 1);
            std::istringstream in(text);
            std::string word;
            while (in >> word) {
                ASSERT_EQ(word[0], 'R') << text;
                seen.push_back(std::stoi(word.substr(1)));
            }
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 2; ++c) {
                    long rec = order.record(s, r, c);
                    if (rec < 10) expected.push_back(int(rec) + 1);
                }
        }
        EXPECT_EQ(seen, expected);
        std::vector<int> sorted = seen;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    }
}

// The streamed reader reads forward once for rising records and starts again
// only for a record behind its block.
TEST(JobData, ReaderRestartsOnlyForRecordsBehind)
{
    std::string dir = freshdir("reader");
    hpage page;
    page.colnamelist = new TStringList();
    page.colnamelist->Add("id");
    page.colnamelist->Add("name");
    page.m_pDataTable = new TStringList();
    for (int i = 1; i <= 3; ++i) {
        page.m_pDataTable->Add(IntToStr(i));
        page.m_pDataTable->Add("R" + IntToStr(i));
    }
    page.filename = String(csvfile(dir, 10, true));
    JobRecords records(&page);
    auto value = [&](long k) {
        String error;
        EXPECT_TRUE(records.locate(k, error)) << error.toStdString();
        return records.table()->Get(int((k - records.base()) * 2 + 1)).toStdString();
    };
    for (long k = 0; k < 10; ++k) EXPECT_EQ(value(k), "R" + std::to_string(k + 1));
    EXPECT_EQ(records.readers(), 1);
    EXPECT_EQ(value(4), "R5");
    EXPECT_EQ(records.readers(), 2);
    String error;
    EXPECT_FALSE(records.locate(10, error));
    EXPECT_NE(error.toStdString().find("第11条记录"), std::string::npos) << error.toStdString();
}

namespace {

// Columns id and name, with the records 1..inmemory ("1", "R1", ...) held
// in memory.
void holdrecords(hpage& page, int inmemory)
{
    page.colnamelist = new TStringList();
    page.colnamelist->Add("id");
    page.colnamelist->Add("name");
    page.m_pDataTable = new TStringList();
    for (int i = 1; i <= inmemory; ++i) {
        page.m_pDataTable->Add(IntToStr(i));
        page.m_pDataTable->Add("R" + IntToStr(i));
    }
}

}  // namespace

// With more records in memory than a streamed block holds, the reader passes
// over the blocks that lie among them: every record past them comes once,
// in order, from one reader, with or without a header line.
TEST(JobData, StreamedRecordsPastALargeMemoryTable)
{
    const int inmemory = 9000, total = 20000;
    for (bool header : {true, false}) {
        SCOPED_TRACE(header ? "header" : "no header");
        std::string dir = freshdir(header ? "bigreader1" : "bigreader0");
        hpage page;
        holdrecords(page, inmemory);
        page.filename = String(csvfile(dir, total, header));
        JobRecords records(&page);
        EXPECT_EQ(records.inmemory(), inmemory);
        std::vector<std::int32_t> wrong;
        for (long k = inmemory - 2; k < total; ++k) {
            String error;
            ASSERT_TRUE(records.locate(k, error)) << k << ": " << error.toStdString();
            const TStringList* t = records.table();
            const long at = (k - records.base()) * 2;
            if (at < 0 || at + 1 >= t->Count() || t->Get(int(at)) != IntToStr(int(k + 1)) ||
                t->Get(int(at + 1)) != "R" + IntToStr(int(k + 1)))
                wrong.push_back(k);
        }
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " records wrong, the first " << wrong.front();
        EXPECT_EQ(records.readers(), 1);
        String error;
        EXPECT_FALSE(records.locate(total, error));
    }
}

// Workers sharing one page's streamed blocks, each taking documents in turn
// on a thread of its own: every record comes right, none needs a reader of
// its own, and the blocks kept are those between the workers, not the file.
// A record behind them all is found by the worker's own reader.
TEST(JobData, WorkersShareTheStreamedBlocks)
{
    const int inmemory = 1000, total = 30000, per = 300, workers = 4;
    std::string dir = freshdir("feed");
    hpage page;
    holdrecords(page, inmemory);
    page.filename = String(csvfile(dir, total, true));
    auto feed = std::make_shared<JobRecordFeed>(&page);
    std::vector<std::unique_ptr<JobRecords>> records;
    for (int w = 0; w < workers; ++w) records.push_back(std::make_unique<JobRecords>(&page, feed));
    auto right = [](JobRecords& r, long k) {
        String error;
        if (!r.locate(k, error)) return false;
        const long at = (k - r.base()) * 2;
        const TStringList* t = r.table();
        return at >= 0 && at + 1 < t->Count() && t->Get(int(at)) == IntToStr(int(k + 1)) &&
               t->Get(int(at + 1)) == "R" + IntToStr(int(k + 1));
    };
    std::vector<long> wrong(workers, 0);
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            for (long d = w; d * per < total; d += workers)
                for (long k = d * per; k < std::min<long>(total, (d + 1) * per); ++k)
                    if (!right(*records[size_t(w)], k)) ++wrong[size_t(w)];
        });
    for (auto& t : threads) t.join();
    for (int w = 0; w < workers; ++w) {
        EXPECT_EQ(wrong[size_t(w)], 0) << "worker " << w;
        EXPECT_EQ(records[size_t(w)]->readers(), 0) << "worker " << w;
    }

    // Workers in step (a document each in turn) keep the blocks of 1,000
    // records that their 1,200 span, and the one being read.
    {
        auto stepfeed = std::make_shared<JobRecordFeed>(&page);
        std::vector<std::unique_ptr<JobRecords>> step;
        for (int w = 0; w < workers; ++w) step.push_back(std::make_unique<JobRecords>(&page, stepfeed));
        long bad = 0;
        for (long d = 0; d * per < total; ++d)
            for (long k = d * per; k < std::min<long>(total, (d + 1) * per); ++k)
                if (!right(*step[size_t(d % workers)], k)) ++bad;
        EXPECT_EQ(bad, 0);
        EXPECT_LE(stepfeed->mostkept(), 3u);
        // A record behind them all: its block is gone from the feed (the
        // workers in step were all past it when the last blocks came), so
        // the worker's own reader finds it. The free-running workers above
        // cannot show this: one held back by the machine keeps old blocks.
        EXPECT_TRUE(right(*step[1], 5000));
        EXPECT_EQ(step[1]->readers(), 1);
    }

    // Past the end: the reader's own message, for every worker.
    String error;
    EXPECT_FALSE(records[0]->locate(total, error));
    EXPECT_NE(error.toStdString().find("第" + std::to_string(total + 1) + "条记录"), std::string::npos)
        << error.toStdString();
}

// Failures: an element that raises loses only itself; the job's own errors
// stop it before anything is written; each reaches errorstr.
TEST(JobFailures, EachFailureReachesErrorstr)
{
    struct Case {
        const char* name;
        std::function<void(EngineJob&)> setup;
        const char* message;  // what errorstr begins with
        int shapes;           // calls of the element that works
        bool output;
    } cases[] = {
        {"barcode refuses record 3",
         [](EngineJob& j) {
             j.job.operations["code"] = [&j](PDF*, double, double, hobject*) -> int {
                 if (j.job.recno == 3) throw barcodes::InvalidData("check digit");
                 return 0;
             };
             j.add<hcode>(0, "code");
         },
         "第3页 记录3 code：check digit", 5, true},
        {"operation raises an Exception on record 3",
         [](EngineJob& j) {
             j.job.operations["qrcode"] = [&j](PDF*, double, double, hobject*) -> int {
                 if (j.job.recno == 3) throw Exception("no font");
                 return 0;
             };
             j.add<hqrcode>(0, "qrcode");
         },
         "第3页 记录3 qrcode：no font", 5, true},
        {"kind without an operation",
         [](EngineJob& j) { j.add<hobject>(0, "hologram"); }, "元素类型未输出：hologram", 5, true},
        {"unwritable output folder",
         [](EngineJob& j) { j.job.snap.outfile = String(j.dir + "/no/such/folder/out.pdf"); }, "无法写入输出文件：",
         0, false},
        {"no design pages", [](EngineJob& j) { j.pages.count = 0; }, "输出作业为空！", 0, false},
        {"data column count", [](EngineJob& j) { j.job.colcount = 2; }, "数据列数与字段数不一致！", 0, false},
        {"data file missing",
         [](EngineJob& j) {
             j.streamfrom(2, "");
         },
         "数据文件不存在：", 0, false},
        {"data file shorter than the grid",
         [](EngineJob& j) {
             std::ofstream(j.dir + "/short.csv") << "1\n2\n3\n";
             j.streamfrom(2, j.dir + "/short.csv");
         },
         "数据文件中没有第4条记录", 3, false},
        {"label background missing", [](EngineJob& j) { j.job.pdfname = String(j.dir + "/gone.pdf"); },
         "背景pdf不存在！", 0, false},
        {"sheet background missing", [](EngineJob& j) { j.job.mergefilename = String(j.dir + "/gone.pdf"); },
         "pdf大版背景文件不存在！", 0, false},
        {"colour export file cannot be made",
         [](EngineJob& j) {
             std::ofstream(j.dir + "/blocked") << "a file where the folder belongs";
             j.job.snap.design.excelexport = 1;
             j.job.exportdir = String(j.dir + "/blocked/");
         },
         "无法创建文件：", 0, false},
        {"data file is a FIFO",
         [](EngineJob& j) {
             std::string fifo = j.dir + "/fifo.csv";
             ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
             j.streamfrom(2, fifo);
         },
         "数据文件不存在：", 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EngineJob j("failures", 20, 10, 30, 20, 1, 1);
        j.records({"id"}, {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}});
        int shapes = 0;
        j.job.operations["shape"] = [&](PDF*, double, double, hobject*) {
            ++shapes;
            return 0;
        };
        j.add<hshape>(0, "shape");
        j.setgrid(5, [](int s, int, int) { return s; });
        k.setup(j);
        auto started = std::chrono::steady_clock::now();
        j.run();
        j.pages.count = 1;  // the records free every design page
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        EXPECT_EQ(j.job.errorstr.toStdString().rfind(k.message, 0), 0u) << j.job.errorstr.toStdString();
        EXPECT_EQ(shapes, k.shapes);
        EXPECT_EQ(fs::exists(j.dir + "/out.pdf"), k.output);
        if (k.output) {
            EXPECT_EQ(pagecount(j.dir + "/out.pdf"), 5);
        } else if (k.shapes == 0) {
            EXPECT_TRUE(j.tempfiles().empty());  // refused before anything was written
        }
        EXPECT_EQ(threadalivecnt.load(), 0);
    }
}

// Page numbers in the text layer of every sheet, and cut marks outside the
// imposed block: a vertical mark above the first cell's top-left trim corner.
TEST(JobSheets, PageNumbersAndCutMarks)
{
    texttests::jobfonts();
    EngineJob j("marks", 20, 10, 80, 60, 2, 2);
    j.job.snap.pagenobox = true;
    j.job.snap.design.pagehint = "";
    // A field reference takes the value of the sheet's first record, its
    // letters kept.
    j.job.footcontent = "第n页共t页[id]";
    std::vector<std::vector<String>> ids;
    for (int i = 1; i <= 12; ++i) ids.push_back({"Lot" + IntToStr(i)});
    j.records({"id"}, ids);
    j.job.footsize = 10;
    j.job.footorient = 1;
    j.job.footleft = 5;
    j.job.footbottom = 5;
    j.job.footheight = 6;
    j.job.cut = 1;
    j.job.boffset = 1;
    j.job.offset = 3;  // the marks' distance; text drawing may change `offset` later
    j.job.lineLen = 10;
    j.job.snap.thinmm = 0.3;
    j.job.lmargin = 20;
    j.job.tmargin = 20;
    j.setgrid(3, [](int s, int r, int c) { return s * 4 + r * 2 + c; });
    j.run();
    ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
    ASSERT_EQ(j.job.outputs.size(), 1u);
    for (int s = 1; s <= 3; ++s)
        EXPECT_NE(texttests::pdftotext(j.job.outputs[0], s)
                      .find("第" + std::to_string(s) + "页共3页Lot" + std::to_string(s * 4 - 3)),
                  std::string::npos)
            << texttests::pdftotext(j.job.outputs[0], s);
    const int dpi = 200;
    auto img = testsupport::renderPdfPageGray(j.job.outputs[0], 0, dpi);
    // Trim corner (21, 21) from the top-left; its vertical mark runs from 3
    // to 13 mm above it at x = 21.
    auto mark = texttests::inkof(img, dpi, 160, 20.5, 8.5, 21.5, 17.5);
    EXPECT_TRUE(mark.any);
    // Nothing inside the block between the cells' trim lines.
    auto inside = texttests::inkof(img, dpi, 160, 23, 23, 58, 38);
    EXPECT_FALSE(inside.any);
}

// Column and row heads in place of the sheet number: a head per column of
// the first row, the rows numbered on across the sheets; none on previews.
TEST(JobSheets, ColumnAndRowHeads)
{
    texttests::jobfonts();
    for (int previewchk : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "previewchk " << previewchk);
        EngineJob j("heads", 20, 10, 80, 60, 2, 2);
        j.job.previewchk = previewchk;
        j.job.snap.pagenobox = j.job.snap.colcheck = j.job.snap.rowcheck = true;
        j.job.snap.design.pagehint = "";
        j.job.footcontent = "R";
        j.job.footsize = 3;
        j.job.footleft = 2;
        j.job.footbottom = 8;
        j.job.lmargin = j.job.tmargin = 15;
        j.setgrid(2, [](int s, int r, int c) { return s * 4 + r * 2 + c; });
        j.run();
        ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
        const std::string out = j.job.outputs[0];
        for (int s = 1; s <= 2; ++s) {
            std::string text = texttests::pdftotext(out, s);
            const std::vector<std::string> heads = {"R 第1行", "R 第2行", "R" + std::to_string(2 * s - 1),
                                                    "R" + std::to_string(2 * s)};
            for (const std::string& head : heads)
                EXPECT_EQ(text.find(head) != std::string::npos, previewchk == 0) << head << " in " << text;
            EXPECT_EQ(text.find("R" + std::to_string(2 * s + 1)), std::string::npos) << text;
        }
    }
}

// A design without data prints each design page once; the check run prints
// the chosen page of record 1 and skips the random kinds.
TEST(JobSheets, NoDataAndCheckRun)
{
    std::vector<Call> calls;
    auto record = [&](EngineJob& j) {
        return [&calls, &j](PDF*, double x, double y, hobject*) {
            calls.push_back({j.job.pageno, j.job.recno, j.job.smallpage, j.job.rowno, j.job.colno, x, y});
            return 0;
        };
    };
    {
        EngineJob j("nodata", 20, 10, 50, 30, 2, 1, 2);
        j.job.operations["shape"] = record(j);
        j.add<hshape>(0, "shape");
        j.add<hshape>(1, "shape");
        j.run();
        ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
        ASSERT_EQ(calls.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(calls[i].pageno, int(i / 2) + 1);
            EXPECT_EQ(calls[i].side, int(i / 2));
            EXPECT_EQ(calls[i].recno, 0);
        }
        EXPECT_EQ(pagecount(j.dir + "/out.pdf"), 2);
    }
    calls.clear();
    {
        EngineJob j("check", 20, 10, 50, 30, 2, 1, 2);
        j.records({"id"}, {{"1"}, {"2"}}, 1);
        j.job.previewchk = 1;
        j.job.pageindex = 1;
        j.job.operations["shape"] = record(j);
        j.job.operations["randqr"] = [](PDF*, double, double, hobject*) -> int {
            ADD_FAILURE() << "random QR drawn in a check run";
            return 0;
        };
        j.add<hshape>(1, "shape");
        j.add<hrandqr>(1, "randqr");
        j.setgrid(1, [](int, int, int c) { return c; });
        j.run();
        ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].side, 1);
        EXPECT_EQ(calls[0].recno, 1);
        EXPECT_TRUE(fs::exists(j.dir + "/temp/print0.pdf"));
        EXPECT_FALSE(fs::exists(j.dir + "/out.pdf"));
    }
}

// The job's script engine, made on the job thread, knows the functions of
// the program's expression.js.
TEST(JobSheets, ScriptEngineHasTheProgramFunctions)
{
    testsupport::ProgramFolder folder;
    EngineJob j("script", 20, 10, 30, 20, 1, 1);
    String value;
    j.job.operations["shape"] = [&](PDF*, double, double, hobject*) {
        value = j.job.obj->Eval("left(\"ABCDEF\", 3)");
        return 0;
    };
    j.add<hshape>(0, "shape");
    j.run();
    EXPECT_TRUE(j.job.errors.empty());
    EXPECT_EQ(value, "ABC");
}

// Stop and pause from another thread while a slow operation draws: the pause
// holds the worker at a sheet boundary, the stop ends it; what was drawn is
// merged, the count of running jobs returns to 0 and hThreads[0] is cleared.
TEST(JobThreads, PauseAndStopMidJob)
{
    EngineJob j("threads", 20, 10, 30, 20, 1, 1);
    j.job.operations["shape"] = [](PDF* p, double x, double y, hobject* e) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return fillbox(p, x, y, e);
    };
    j.add<hshape>(0, "shape", 4, 4);
    j.setgrid(200, [](int s, int, int) { return s; });
    printover = 0;
    threadalivecnt = 1;
    hThreads[0] = &j.job;
    j.job.Resume();
    auto waitfor = [](const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return done();
    };
    ASSERT_TRUE(waitfor([&] { return j.job.sheetswritten >= 2; }));
    j.job.Suspend();
    ASSERT_TRUE(waitfor([&] { return j.job.Suspended(); }));
    int held = j.job.sheetswritten;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(j.job.sheetswritten, held);
    // Stop while held: the stop releases the worker, which then sees printover.
    printover = 1;
    j.job.Resume();
    ASSERT_TRUE(j.job.WaitFor(10000u));
    printover = 0;
    EXPECT_EQ(threadalivecnt.load(), 0);
    EXPECT_EQ(hThreads[0], nullptr);
    EXPECT_LT(j.job.sheetswritten, 200);
    ASSERT_EQ(j.job.outputs.size(), 1u);
    expectvalid(j.job.outputs[0]);
    EXPECT_EQ(pagecount(j.job.outputs[0]), j.job.sheetswritten.load());
    EXPECT_TRUE(j.tempfiles().empty());
}

namespace {

std::string xpath(const std::string& file, const std::string& expr)
{
    auto r = testsupport::runTool({"xmllint", "--xpath", expr, file});
    while (!r.output.empty() && (r.output.back() == '\n' || r.output.back() == ' ')) r.output.pop_back();
    return r.exitCode == 0 ? r.output : "error: " + r.output;
}

}  // namespace

TEST(JobPpml, PagesLayEachRecordOverItsSidesReusablePage)
{
    // Two design pages (front and back), 3 records each, 2 copies: 12 pages.
    EngineJob j("ppml", 30, 20, 30, 20, 1, 1, 2);
    j.records({"id"}, {{"1"}, {"2"}, {"3"}});
    j.records({"id"}, {{"1"}, {"2"}, {"3"}}, 1);
    j.add<hshape>(0, "shape", 5, 5);
    j.add<hshape>(1, "shape", 5, 5);
    j.job.operations["shape"] = fillbox;
    j.job.copies = 2;
    j.job.snap.ppml = 1;
    j.job.snap.opercnt = 4;  // no part boundary in a PPML job all the same
    // Sheets alternate front and back for each record.
    std::vector<std::int32_t> cells(6, 0);
    for (int s = 0; s < 6; ++s) cells[size_t(s)] = (s % 2) * 6553600 + s / 2 + 1;
    j.usegrid(cells);
    j.run();
    ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
    const std::string stem = j.dir + "/out";
    ASSERT_EQ(j.job.outputs, std::vector<std::string>{stem + ".pdf"});
    expectvalid(stem + ".pdf");
    expectvalid(stem + "_tmp.pdf");
    EXPECT_EQ(pagecount(stem + ".pdf"), 12);
    EXPECT_EQ(pagecount(stem + "_tmp.pdf"), 2);

    const std::string ppml = stem + ".ppml";
    auto wellformed = testsupport::runTool({"xmllint", "--noout", ppml});
    ASSERT_EQ(wellformed.exitCode, 0) << wellformed.output;
    auto el = [](const std::string& name) { return "*[local-name()='" + name + "']"; };
    EXPECT_EQ(xpath(ppml, "count(/" + el("PPML") + "/" + el("JOB") + "/" + el("DOCUMENT") + "/" + el("PAGE") + ")"), "12");
    EXPECT_EQ(xpath(ppml, "count(//" + el("REUSABLE_OBJECT") + "//" + el("OCCURRENCE") + "[@Scope='Job'])"), "2");
    // Each page: its side's occurrence, then page n of the variable file.
    for (int n : {1, 2, 3, 4, 12}) {
        SCOPED_TRACE(n);
        const std::string page = "//" + el("PAGE") + "[" + std::to_string(n) + "]";
        const int side = ((n - 1) / 2) % 2;
        EXPECT_EQ(xpath(ppml, "string(" + page + "/" + el("MARK") + "[1]/" + el("OCCURRENCE_REF") + "/@Ref)"),
                  "side" + std::to_string(side));
        const std::string data = page + "/" + el("MARK") + "[2]/" + el("OBJECT") + "/" + el("SOURCE") + "/" +
                                 el("EXTERNAL_DATA_ARRAY");
        EXPECT_EQ(xpath(ppml, "string(" + data + "/@Src)"), "out.pdf");
        EXPECT_EQ(xpath(ppml, "string(" + data + "/@Index)"), std::to_string(n));
    }
    // Every occurrence a page names exists, over a page the static file has.
    EXPECT_EQ(xpath(ppml, "count(//" + el("OCCURRENCE_REF") + "[not(@Ref=//" + el("OCCURRENCE") + "/@Name)])"), "0");
    EXPECT_EQ(xpath(ppml, "string(//" + el("OCCURRENCE") + "[@Name='side1']//" + el("EXTERNAL_DATA_ARRAY") + "/@Index)"),
              "2");
    EXPECT_EQ(xpath(ppml, "string(//" + el("OCCURRENCE") + "[@Name='side1']//" + el("EXTERNAL_DATA_ARRAY") + "/@Src)"),
              "out_tmp.pdf");
    EXPECT_EQ(xpath(ppml, "string(//" + el("SOURCE") + "/@Dimensions)"), "85.0395 56.693");

    auto tested = testsupport::runTool({"unzip", "-t", stem + ".zip"});
    EXPECT_EQ(tested.exitCode, 0) << tested.output;
    auto listed = testsupport::runTool({"unzip", "-Z1", stem + ".zip"});
    EXPECT_EQ(listed.output, "out.ppml\nout_tmp.pdf\nout.pdf\n");
    EXPECT_FALSE(fs::exists(stem + ".ppml.tmp"));
    EXPECT_TRUE(j.tempfiles().empty()) << j.tempfiles().front();
}

TEST(JobPpml, TextIsEscapedAndRefersToBareNames)
{
    PpmlDocument doc;
    doc.stem = "/some/folder/a&b<\"c\">";
    doc.width = 100;
    doc.height = 50;
    doc.sides = 1;
    doc.pageside = {0, 5};  // a side past the last one falls back to the first
    const std::string text = ppmltext(doc);
    EXPECT_NE(text.find("Src=\"a&amp;b&lt;&quot;c&quot;&gt;_tmp.pdf\""), std::string::npos) << text;
    EXPECT_EQ(text.find("/some/folder"), std::string::npos);
    EXPECT_EQ(text.find("Ref=\"side5\""), std::string::npos);
    const std::string file = freshdir("ppmltext") + "/x.ppml";
    {
        std::ofstream(file) << text;
    }
    EXPECT_EQ(testsupport::runTool({"xmllint", "--noout", file}).exitCode, 0);
}

namespace {

// A label of a few millimetres on four one-bit plates at 72 dpi, with a cyan
// square: 22 x 11 pixels, 3 bytes a row.
struct JetJob : EngineJob {
    explicit JetJob(const std::string& name) : EngineJob(name, 8, 4, 8, 4, 1, 1)
    {
        window.tiff = 2;
        window.colorPlane = 4;
        window.gray = 1;
        window.xDPI = 72;
        job.takesnapshot(window);
        records({"id"}, {{"1"}, {"2"}, {"3"}});
        auto* sq = add<hshape>(0, "shape", 3, 2);
        sq->l = 2;
        sq->t = 1;
        sq->Shape = lsRect;
        sq->fcolor = "100_0_0_0";
        setgrid(3, [](int s, int, int) { return s; });
        job.hotdir = String(dir + "/hot");
    }
};

constexpr size_t kLabelBytes = 16 + 4 * 11 * 3;

bool inked(const std::string& rec, int plane, int x, int y)
{
    const unsigned char byte = static_cast<unsigned char>(rec[16 + size_t(plane) * 33 + size_t(y) * 3 + size_t(x / 8)]);
    return byte & (0x80 >> (x % 8));
}

// A PDF of w x h mm whose page i holds the black rectangles rects[i]
// (x, y from the top-left corner, width, height; mm).
struct Box {
    double x, y, w, h;
};
std::string boxpdf(const std::string& path, double w, double h, const std::vector<std::vector<Box>>& rects)
{
    PDF* p = PDF_new();
    EXPECT_EQ(PDF_begin_document(p, path.c_str(), 0, ""), 1);
    for (const auto& page : rects) {
        PDF_begin_page_ext(p, w * kPt, h * kPt, "");
        PDF_scale(p, kPt, kPt);
        PDF_setcolor(p, "fill", "cmyk", 0, 0, 0, 1);
        for (const Box& b : page) PDF_rect(p, b.x, h - b.y - b.h, b.w, b.h);
        PDF_fill(p);
        PDF_end_page_ext(p, "");
    }
    PDF_end_document(p, "");
    PDF_delete(p);
    return path;
}

// Two sides on a sheet of two cells (label 20 x 12 at x 5 and 28, y 4):
// sheet 0 shows side 0 in its first cell, sheet 1 side 1 in its second.
struct BackgroundJob : EngineJob {
    BackgroundJob() : EngineJob("backgrounds", 20, 12, 50, 20, 2, 1, 2)
    {
        job.lmargin = 5;
        job.tmargin = 4;
        layout::fillSimpleGaps(job.snap.hgap, 3, 2);
        usegrid({0 * 6553600 + 1, 0, 0, 1 * 6553600 + 1});
        // Label background: page 1 inks the label's top-left quarter, page 2
        // its bottom-right one; sheet background: page 1 the sheet's top-left
        // corner, page 2 its bottom-right one.
        job.pdfname = String(boxpdf(dir + "/label.pdf", 20, 12, {{{0, 0, 10, 6}}, {{10, 6, 10, 6}}}));
        job.mergefilename = String(boxpdf(dir + "/sheet.pdf", 50, 20, {{{0, 0, 3, 3}}, {{47, 17, 3, 3}}}));
    }
};

}  // namespace

// Label backgrounds sit under every filled cell (its design page's page of
// the background), sheet backgrounds under every sheet (the backs of a
// double-sided job take page 2); register printing leaves the label's out.
TEST(JobBackgrounds, LabelAndSheetBackgroundsByPixelPosition)
{
    for (int overprint : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "overprint " << overprint);
        BackgroundJob j;
        j.job.overprint = overprint;
        j.run();
        ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
        const std::string out = j.dir + "/out.pdf";
        expectvalid(out);
        ASSERT_EQ(pagecount(out), 2);
        const int dpi = 100;
        auto front = testsupport::renderPdfPageGray(out, 0, dpi);
        auto back = testsupport::renderPdfPageGray(out, 1, dpi);
        near(texttests::inkof(front, dpi, 128, 0, 0, 4, 4), 0, 0, 3, 3);
        near(texttests::inkof(back, dpi, 128, 46, 16, 50, 20), 47, 17, 50, 20);
        EXPECT_FALSE(texttests::inkof(front, dpi, 128, 46, 16, 50, 20).any);
        EXPECT_FALSE(texttests::inkof(back, dpi, 128, 0, 0, 4, 4).any);
        auto frontcell = texttests::inkof(front, dpi, 128, 4.5, 3.5, 25.5, 16.5);
        auto backcell = texttests::inkof(back, dpi, 128, 27.5, 3.5, 48.5, 16.5);
        if (overprint) {
            EXPECT_FALSE(frontcell.any);
            EXPECT_FALSE(backcell.any);
        } else {
            near(frontcell, 5, 4, 15, 10);
            near(backcell, 38, 10, 48, 16);
        }
        // Empty cells get no label background.
        EXPECT_FALSE(texttests::inkof(front, dpi, 128, 27.5, 3.5, 48.5, 16.5).any);
        EXPECT_FALSE(texttests::inkof(back, dpi, 128, 4.5, 3.5, 25.5, 16.5).any);
    }
}

// A PPML job's backgrounds are its static pages: stem_tmp.pdf shows, per
// side, the sheet background and the side's label background in every cell
// position; the variable pages carry none of them.
TEST(JobBackgrounds, PpmlStaticPagesCarryTheBackgrounds)
{
    BackgroundJob j;
    j.job.snap.ppml = 1;
    j.run();
    ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
    const std::string stem = j.dir + "/out";
    expectvalid(stem + "_tmp.pdf");
    ASSERT_EQ(pagecount(stem + "_tmp.pdf"), 2);
    ASSERT_EQ(pagecount(stem + ".pdf"), 2);
    const int dpi = 100;
    auto front = testsupport::renderPdfPageGray(stem + "_tmp.pdf", 0, dpi);
    auto back = testsupport::renderPdfPageGray(stem + "_tmp.pdf", 1, dpi);
    near(texttests::inkof(front, dpi, 128, 0, 0, 4, 4), 0, 0, 3, 3);
    near(texttests::inkof(back, dpi, 128, 46, 16, 50, 20), 47, 17, 50, 20);
    EXPECT_FALSE(texttests::inkof(front, dpi, 128, 46, 16, 50, 20).any);
    EXPECT_FALSE(texttests::inkof(back, dpi, 128, 0, 0, 4, 4).any);
    // Both cell positions, filled or not in the grid.
    near(texttests::inkof(front, dpi, 128, 4.5, 3.5, 25.5, 16.5), 5, 4, 15, 10);
    near(texttests::inkof(front, dpi, 128, 27.5, 3.5, 48.5, 16.5), 28, 4, 38, 10);
    near(texttests::inkof(back, dpi, 128, 4.5, 3.5, 25.5, 16.5), 15, 10, 25, 16);
    near(texttests::inkof(back, dpi, 128, 27.5, 3.5, 48.5, 16.5), 38, 10, 48, 16);
    for (int page : {0, 1})
        EXPECT_FALSE(texttests::inkof(testsupport::renderPdfPageGray(stem + ".pdf", page, dpi), dpi, 128, 0, 0, 50, 20).any)
            << "variable page " << page;
    EXPECT_TRUE(j.tempfiles().empty());
}

// A PDF of the given objects (numbered from 1, the first the catalogue)
// with a correct cross-reference table.
std::string rawpdf(const std::string& path, const std::vector<std::string>& objects)
{
    std::string b = "%PDF-1.4\n";
    std::vector<size_t> at;
    for (size_t i = 0; i < objects.size(); ++i) {
        at.push_back(b.size());
        b += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = b.size();
    b += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t a : at) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", a);
        b += line;
    }
    b += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
    std::ofstream(path, std::ios::binary) << b;
    return path;
}

// A background that is missing stops the job before anything is written
// with the message for a missing file; one that is there but cannot be used
// (no PDF, cut short, protected, a looping page tree, more pages than the
// settings allow) stops it with that file's name and the reason.
TEST(JobBackgrounds, MissingOrBrokenBackgroundStopsTheJob)
{
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 50] >>";
    struct Case {
        const char* name;
        bool label;  // the label's background is the bad one, else the sheet's
        std::function<void(const std::string& bad, const std::string& good)> make;  // none: no file
        int overprint;
        const char* error;   // the message, or its start when `reason` is set; null: the job runs
        const char* reason = nullptr;  // a part of the reason after the file's name
    } cases[] = {
        {"label background missing", true, nullptr, 0, "背景pdf不存在！"},
        {"label background no PDF", true, [](auto& bad, auto&) { std::ofstream(bad) << "not a PDF\n"; }, 0,
         "背景pdf无法使用：", ""},
        {"sheet background missing", false, nullptr, 0, "pdf大版背景文件不存在！"},
        {"sheet background of random bytes", false,
         [](auto& bad, auto&) {
             std::string r(4096, '\0');
             unsigned x = 12345;
             for (char& c : r) c = char((x = x * 1103515245u + 12345u) >> 16);
             std::ofstream(bad, std::ios::binary) << r;
         },
         0, "pdf大版背景文件无法使用：", ""},
        {"sheet background cut short", false,
         [](auto& bad, auto& good) {
             std::ifstream in(good, std::ios::binary);
             std::string all((std::istreambuf_iterator<char>(in)), {});
             std::ofstream(bad, std::ios::binary) << all.substr(0, 60);
         },
         0, "pdf大版背景文件无法使用：", ""},
        {"sheet background protected by a password", false,
         [](auto& bad, auto& good) {
             auto r = testsupport::runTool({"qpdf", "--encrypt", "user", "owner", "256", "--", good, bad});
             ASSERT_EQ(r.exitCode, 0) << r.output;
         },
         0, "pdf大版背景文件无法使用：", "password"},
        {"sheet background whose page tree loops", false,
         [&](auto& bad, auto&) {
             rawpdf(bad, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>"});
         },
         0, "pdf大版背景文件无法使用：", "loops"},
        {"sheet background that says it has a million pages", false,
         [&](auto& bad, auto&) {
             rawpdf(bad, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1000000 >>", page});
         },
         0, "pdf大版背景文件无法使用：", "1000000 pages, more than the limit of 3"},
        {"sheet background of four pages that says one", false,
         [&](auto& bad, auto&) {
             rawpdf(bad, {"<< /Type /Catalog /Pages 2 0 R >>",
                          "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 1 >>", page, page, page, page});
         },
         0, "pdf大版背景文件无法使用：", "more than the limit of 3"},
        {"label background unused by register printing", true, nullptr, 1, nullptr},
    };
    for (int ppml : {0, 1})
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.name << (ppml ? ", PPML" : ""));
        BackgroundJob j;
        j.job.snap.ppml = ppml;
        j.job.overprint = k.overprint;
        j.job.snap.design.backgroundpages = 3;
        const std::string bad = j.dir + "/bad.pdf";
        if (k.make) k.make(bad, (k.label ? j.job.pdfname : j.job.mergefilename).toStdString());
        (k.label ? j.job.pdfname : j.job.mergefilename) = String(bad);
        j.run();
        if (!k.error) {
            EXPECT_TRUE(j.job.errors.empty());
            EXPECT_TRUE(fs::exists(j.dir + "/out.pdf"));
            continue;
        }
        ASSERT_FALSE(j.job.errors.empty());
        const std::string said = j.job.errors.front().toStdString();
        if (k.reason) {
            const std::string head = k.error + bad + "：";
            EXPECT_EQ(said.substr(0, head.size()), head);
            EXPECT_GT(said.size(), head.size()) << "a reason follows the name";
            EXPECT_NE(said.find(k.reason, head.size()), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, k.error);
        }
        EXPECT_EQ(j.job.errorstr.toStdString(), said);
        EXPECT_FALSE(fs::exists(j.dir + "/out.pdf"));
        EXPECT_TRUE(j.tempfiles().empty());
        EXPECT_EQ(threadalivecnt.load(), 0);
    }
    // Within the limit a background of several pages serves as before.
    BackgroundJob j;
    j.job.snap.design.backgroundpages = 2;
    j.run();
    EXPECT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
}

// A job killed while it wrote leaves its output's ".part" files; the next job
// for that output removes them: the finished part it never renamed and the
// document a process that is gone was writing, but no file of another name
// and none a running process may still be writing.
TEST(JobBackgrounds, TheNextJobRemovesWhatAKilledJobLeftOfItsOutput)
{
    BackgroundJob j;
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string out = j.dir + "/out.pdf";
    const std::string d = std::to_string(dead);
    const std::vector<std::string> gone = {out + ".part", out + ".part.part" + d + "-0", out + ".part.part" + d + "-17"};
    const std::vector<std::string> stay = {out + ".partial", out + ".part.part1-0", out + ".part.part" + d + "-x",
                                           out + ".part.part" + d, j.dir + "/other.pdf.part",
                                           j.dir + "/other.pdf.part.part" + d + "-0"};
    for (const auto& f : gone) std::ofstream(f) << "168 MB of a killed job";
    for (const auto& f : stay) std::ofstream(f) << "not the job's";
    j.run();
    ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
    EXPECT_TRUE(fs::exists(out));
    for (const auto& f : gone) EXPECT_FALSE(fs::exists(f)) << f;
    for (const auto& f : stay) EXPECT_TRUE(fs::exists(f)) << f;
}

// With the die-line twin on, every element is drawn into both documents
// (the random QR once: it draws its own code into the twin), the twin has
// the sheet's pages and backgrounds but no cut marks, and both outputs and
// their parts are merged; a preview writes no twin.
TEST(JobBackgrounds, DieLineTwinBesideTheOutput)
{
    for (int previewchk : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "previewchk " << previewchk);
        BackgroundJob j;
        j.job.previewchk = previewchk;
        j.job.snap.design.xz = 1;
        j.job.snap.opercnt = 1;
        j.job.cut = 1;
        j.job.offset = 0.5;
        j.job.lineLen = 2;
        std::map<PDF*, int> shapes, randqrs;
        j.job.operations["shape"] = [&](PDF* p, double x, double y, hobject* e) {
            ++shapes[p];
            return fillbox(p, x, y, e);
        };
        j.job.operations["randqr"] = [&](PDF* p, double, double, hobject*) {
            ++randqrs[p];
            return 0;
        };
        for (int side : {0, 1}) {
            j.add<hshape>(side, "shape", 4, 4);
            j.add<hrandqr>(side, "randqr");
        }
        j.run();
        ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
        EXPECT_EQ(randqrs.size(), 1u);
        EXPECT_EQ(randqrs.begin()->second, 2);
        if (previewchk) {
            EXPECT_EQ(shapes.size(), 1u);
            EXPECT_FALSE(fs::exists(j.dir + "/temp/print0_刀版.pdf"));
            EXPECT_EQ(j.job.outputs.size(), 1u);
            continue;
        }
        ASSERT_EQ(shapes.size(), 2u);
        for (auto& [p, n] : shapes) EXPECT_EQ(n, 2);
        // Two parts of one page each, and their twins.
        std::vector<std::string> expected = {j.dir + "/out.pdf", j.dir + "/out1.pdf", j.dir + "/out_刀版.pdf",
                                             j.dir + "/out1_刀版.pdf"};
        std::vector<std::string> got = j.job.outputs;
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
        for (const std::string& o : expected) {
            expectvalid(o);
            EXPECT_EQ(pagecount(o), 1) << o;
        }
        EXPECT_TRUE(j.tempfiles().empty());
        const int dpi = 100;
        auto sheet = testsupport::renderPdfPageGray(j.dir + "/out.pdf", 0, dpi);
        auto twin = testsupport::renderPdfPageGray(j.dir + "/out_刀版.pdf", 0, dpi);
        // Both hold the element (centre of cell 0), the label and the sheet
        // backgrounds; only the sheet has the marks above the cells.
        for (auto* img : {&sheet, &twin}) {
            EXPECT_TRUE(texttests::inkof(*img, dpi, 128, 14, 9, 16, 11).any);
            EXPECT_TRUE(texttests::inkof(*img, dpi, 128, 5.5, 4.5, 9, 8).any);
            EXPECT_TRUE(texttests::inkof(*img, dpi, 128, 0, 0, 2.5, 2.5).any);
        }
        EXPECT_TRUE(texttests::inkof(sheet, dpi, 200, 4, 0, 49, 3.4).any);
        EXPECT_FALSE(texttests::inkof(twin, dpi, 200, 4, 0, 49, 3.4).any);
    }
}

// Express mid-job, from the job's own drawing operation and from the window's
// thread while the job runs: each is served, the job goes on to its end, no
// sheet is lost, and the worker is gone at the end.
TEST(JobThreads, ExpressMidJob)
{
    EngineJob j("express", 20, 10, 30, 20, 1, 1);
    vcl::EnsureGlobals();
    // The window works in its program folder; the tests after this one go
    // on in the folder they started in.
    struct KeepFolder {
        fs::path at = fs::current_path();
        ~KeepFolder() { fs::current_path(at); }
    } keep;
    testsupport::ProgramFolder folder;
    TSmartForm form(nullptr);
    std::atomic<int> served{0};
    j.job.operations["shape"] = [&](PDF* p, double x, double y, hobject* e) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (j.job.pageno == 3) {
            // The worker asks the window, which is serving messages meanwhile.
            SmartForm->expstr = "(20+1);";
            SendMessage(SmartForm, WM_EXPRESS, 0, 0);
            if (SmartForm->expret.toStdString() == "21") ++served;
        }
        return fillbox(p, x, y, e);
    };
    j.add<hshape>(0, "shape", 4, 4);
    j.setgrid(40, [](int s, int, int) { return s; });
    printover = 0;
    threadalivecnt = 1;
    hThreads[0] = &j.job;
    j.job.Resume();
    bool fromwindow = false;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!j.job.Finished() && std::chrono::steady_clock::now() < until) {
        CheckSynchronize();
        Application->ProcessMessages();
        if (!fromwindow && j.job.sheetswritten >= 10) {
            // The window's own evaluation holds the worker at its next sheet.
            form.expstr = "(2*3);";
            SendMessage(&form, WM_EXPRESS, 0, 0);
            EXPECT_EQ(form.expret.toStdString(), "6");
            fromwindow = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(j.job.WaitFor(10000u));
    CheckSynchronize();
    Application->ProcessMessages();
    EXPECT_TRUE(fromwindow);
    EXPECT_EQ(served.load(), 1);
    EXPECT_EQ(threadalivecnt.load(), 0);
    EXPECT_EQ(hThreads[0], nullptr);
    EXPECT_EQ(j.job.sheetswritten.load(), 40);
    ASSERT_EQ(j.job.outputs.size(), 1u);
    EXPECT_EQ(pagecount(j.job.outputs[0]), 40);
    EXPECT_TRUE(j.job.errors.empty());
}

// A layout job walks every layout in turn, each with its own grid, cells
// and gaps, on the job's sheet; its cells draw their layout with the
// layout's own records; page numbers run on across layouts.
TEST(JobLayouts, EveryLayoutWithItsOwnGrid)
{
    EngineJob j("layouts", 20, 10, 30, 20, 1, 1, 2);
    j.pages.type = 1;
    j.pages.width = 50;
    j.pages.height = 30;
    j.pages.lmargin = 2;
    j.pages.tmargin = 3;
    j.records({"id"}, {{"a1"}, {"a2"}, {"a3"}}, 0);
    j.records({"id"}, {{"b1"}, {"b2"}}, 1);
    j.pages.page[0]->colnum = 2;
    j.pages.page[0]->hspace = 4;
    j.pages.page[1]->colnum = 1;
    // Layout 0: three records on two cells; layout 1: two on one.
    j.job.layoutgrids = {JobGrid({1, 2, 3, 0}, 2), JobGrid({1, 2}, 1)};
    struct Seen {
        int pageno, layout;
        String value;
        double x;
    };
    std::vector<Seen> seen;
    j.job.operations["shape"] = [&](PDF*, double x, double, hobject*) {
        String v;
        j.job.recordvalue(0, v);
        seen.push_back({j.job.pageno, j.job.smallpage, v, x});
        return 0;
    };
    j.add<hshape>(0, "shape");
    j.add<hshape>(1, "shape");
    j.run();
    ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
    ASSERT_EQ(seen.size(), 5u);
    const Seen expected[] = {{1, 0, "a1", 0}, {1, 0, "a2", -24}, {2, 0, "a3", 0}, {3, 1, "b1", 0}, {4, 1, "b2", 0}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].pageno, expected[i].pageno);
        EXPECT_EQ(seen[i].layout, expected[i].layout);
        EXPECT_EQ(seen[i].value, expected[i].value);
        EXPECT_NEAR(seen[i].x, expected[i].x, 1e-9);
    }
    const std::string out = j.dir + "/out.pdf";
    expectvalid(out);
    ASSERT_EQ(pagecount(out), 4);
    auto size = testsupport::pdfPageSize(out, 3);
    EXPECT_NEAR(size.width / kPt, 50, 0.05);
    EXPECT_NEAR(size.height / kPt, 30, 0.05);
    EXPECT_EQ(j.pages.page[1]->pagecontainer, nullptr) << "the layouts keep no pointer into the job's grids";
}

// A layout of imported page files shows page side + 1 of its file in each
// filled cell, under its own elements; a file that cannot be opened stops
// the job before anything is written, a side past the file's pages is listed.
TEST(JobLayouts, ImportedPageFilesUnderTheLayoutsElements)
{
    struct Case {
        const char* name;
        const char* file;  // null: the two-page file below
        std::vector<std::int32_t> grid;
        const char* error;
        int limit = 100000;           // [LIMITS] importpages
        const char* reason = nullptr;  // after the file's name, for a file that is there
    } cases[] = {
        {"two pages, one per side", nullptr, {1, 6553600 + 1}, nullptr},
        {"file missing", "missing.pdf", {1, 6553600 + 1}, "导入页面文件无法打开："},
        {"side past the pages", nullptr, {1, 2 * 6553600 + 1}, "导入页面不存在："},
        {"more pages than the limit", nullptr, {1, 6553600 + 1}, "导入页面文件无法打开：", 1,
         "2 pages, more than the limit of 1"},
        {"not a PDF", "words.pdf", {1, 6553600 + 1}, "导入页面文件无法打开：", 100000, "words.pdf"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EngineJob j("imported", 20, 12, 50, 20, 1, 1, 1);
        j.pages.type = 1;
        j.pages.width = 50;
        j.pages.height = 20;
        j.pages.lmargin = 5;
        j.pages.tmargin = 4;
        hpage* L = j.pages.page[0];
        L->colnum = 2;
        L->hspace = 3;
        L->pagecnt = 2;
        L->filename = k.file ? String(j.dir + "/" + k.file)
                             : String(boxpdf(j.dir + "/art.pdf", 20, 12, {{{0, 0, 10, 6}}, {{10, 6, 10, 6}}}));
        if (k.file && std::string(k.file) == "words.pdf") std::ofstream(j.dir + "/words.pdf") << "words, no PDF";
        j.job.snap.design.importpages = k.limit;
        j.job.layoutgrids = {JobGrid(k.grid, 2)};
        // The layout's own element: a box in the label's centre, drawn over the page.
        j.add<hshape>(0, "shape", 4, 2);
        j.job.operations["shape"] = [](PDF* p, double, double, hobject* e) {
            PDF_setcolor(p, "fill", "rgb", 1, 1, 1, 0);
            PDF_rect(p, -e->w / 2, -e->h / 2, e->w, e->h);
            PDF_fill(p);
            return 0;
        };
        j.run();
        const std::string out = j.dir + "/out.pdf";
        if (k.error && std::string(k.error) == "导入页面文件无法打开：") {
            ASSERT_FALSE(j.job.errors.empty());
            const std::string said = j.job.errors.front().toStdString();
            const std::string head = k.error + L->filename.toStdString();
            EXPECT_EQ(said.rfind(head, 0), 0u) << said;
            if (k.reason) {
                EXPECT_EQ(said.substr(head.size(), 3), "：") << said;
                EXPECT_NE(said.find(k.reason, head.size()), std::string::npos) << said;
            } else {
                EXPECT_EQ(said, head);
            }
            EXPECT_FALSE(fs::exists(out));
            continue;
        }
        expectvalid(out);
        ASSERT_EQ(pagecount(out), 1);
        const int dpi = 100;
        auto sheet = testsupport::renderPdfPageGray(out, 0, dpi);
        near(texttests::inkof(sheet, dpi, 128, 4.5, 3.5, 25.5, 16.5), 5, 4, 15, 10);
        if (k.error) {
            ASSERT_EQ(j.job.errors.size(), 1u);
            EXPECT_EQ(j.job.errors.front().toStdString().rfind(k.error, 0), 0u) << j.job.errors.front().toStdString();
            EXPECT_FALSE(texttests::inkof(sheet, dpi, 128, 27.5, 3.5, 48.5, 16.5).any);
            continue;
        }
        ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
        near(texttests::inkof(sheet, dpi, 128, 27.5, 3.5, 48.5, 16.5), 38, 10, 48, 16);
        // The element's white box lies over the page's ink at the label's centre.
        EXPECT_FALSE(texttests::inkof(sheet, dpi, 128, 13.3, 9.3, 14.7, 9.7).any);
        EXPECT_TRUE(texttests::inkof(sheet, dpi, 128, 5.5, 4.5, 10, 6).any);
    }
}

namespace {

long residentkb()
{
    std::ifstream in("/proc/self/statm");
    long pages = 0, rss = 0;
    in >> pages >> rss;
    return rss * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

TEST(JobJet, EachLabelsPlatesReachTheLinkAsOftenAsItsCopies)
{
    testsupport::TcpServer server;
    TIdTCPClient link;
    link.Port = server.port();
    link.Connect();
    std::mutex lock;
    JetJob j("jet");
    j.job.link = &link;
    j.job.linklock = &lock;
    j.job.copies = 2;
    TPreviewForm preview(nullptr);
    PreviewForm = &preview;
    j.run();
    ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
    ASSERT_TRUE(server.waitfor([&] { return server.received().size() >= 6 * kLabelBytes; }));
    const std::string all = server.received();
    ASSERT_EQ(all.size(), 6 * kLabelBytes);
    EXPECT_EQ(j.job.labelno, 3);
    const std::string rec = all.substr(0, kLabelBytes);
    const unsigned char header[] = {'T', 'V', 'P', 'R', 'N', '1', 22, 0, 0, 0, 11, 0, 0, 0, 1, 4};
    EXPECT_EQ(rec.substr(0, 16), std::string(reinterpret_cast<const char*>(header), 16));
    for (size_t i = 1; i < 6; ++i) EXPECT_EQ(all.substr(i * kLabelBytes, kLabelBytes), rec) << i;
    // Cyan inside the square (2..5 mm across, 1..3 mm down: pixels 5..14
    // and 2..8), nothing outside it and nothing on the other plates.
    int cyan = 0;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 22; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            if (inked(rec, 0, x, y)) {
                ++cyan;
                EXPECT_TRUE(x >= 5 && x <= 14 && y >= 2 && y <= 8);
            }
            for (int k = 1; k < 4; ++k) EXPECT_FALSE(inked(rec, k, x, y)) << "plate " << k;
        }
    EXPECT_TRUE(inked(rec, 0, 9, 5));
    EXPECT_GE(cyan, 9 * 6);
    // The last label is what the preview window shows.
    ASSERT_TRUE(PreviewForm && PreviewForm->bitmap);
    EXPECT_EQ(PreviewForm->bitmap->Width, 22);
    EXPECT_EQ(PreviewForm->bitmap->Height, 11);
    PreviewForm = nullptr;
    // The sheets are still written; the jet labels carry no cut marks.
    ASSERT_EQ(j.job.outputs.size(), 1u);
    EXPECT_EQ(pagecount(j.job.outputs[0]), 3);
    EXPECT_FALSE(fs::exists(j.dir + "/hot"));
}

TEST(JobJet, LabelsGoToTheHotFolderWhileTheLinkIsDown)
{
    TIdTCPClient link;  // never connected
    std::mutex lock;
    JetJob j("jetdown");
    j.job.link = &link;
    j.job.linklock = &lock;
    j.job.jetwaitms = 300;
    auto t = std::chrono::steady_clock::now();
    j.run();
    // Only the first label waits for the link.
    EXPECT_LT(std::chrono::steady_clock::now() - t, std::chrono::milliseconds(3000));
    ASSERT_EQ(j.job.errors.size(), 1u);
    EXPECT_EQ(j.job.errors[0], "喷码机脱机，标签已写入：" + String(j.dir + "/hot"));
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(j.dir + "/hot")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"out_000001.prn", "out_000002.prn", "out_000003.prn"}));
    EXPECT_EQ(fs::file_size(j.dir + "/hot/out_000002.prn"), kLabelBytes);

    // A label too large for any plate is refused before anything is drawn.
    JetJob big("jetbig");
    big.job.PageWidth = 20000;
    big.run();
    ASSERT_FALSE(big.job.errors.empty());
    EXPECT_EQ(big.job.errors[0], "喷码图像尺寸无效！");
    EXPECT_TRUE(big.job.outputs.empty());
}

// Each label starts from the background's plates: a black bar on the right
// of the label background is on the black plate of every label, under the
// cyan square, on one-bit and on eight-bit plates; Ghostscript's files are
// gone after.
TEST(JobJet, EveryLabelStartsFromTheBackgroundsPlates)
{
    for (int gray : {1, 0}) {
        SCOPED_TRACE(gray);
        testsupport::TcpServer server;
        TIdTCPClient link;
        link.Port = server.port();
        link.Connect();
        std::mutex lock;
        JetJob j(gray ? "jetback1" : "jetback8");
        j.window.gray = gray;
        j.job.takesnapshot(j.window);
        j.job.link = &link;
        j.job.linklock = &lock;
        // 8 x 4 mm, black from 5 mm to the right edge.
        j.job.pdfname = String(boxpdf(j.dir + "/back.pdf", 8, 4, {{{5, 0, 3, 4}}}));
        j.job.tiffwaitms = 2000;
        j.run();
        for (auto& e : j.job.errors) ADD_FAILURE() << e.toStdString();
        ASSERT_TRUE(j.job.errors.empty());
        const size_t row = gray ? 3 : 22, label = 16 + 4 * 11 * row;
        ASSERT_TRUE(server.waitfor([&] { return server.received().size() >= 3 * label; }));
        const std::string all = server.received();
        ASSERT_EQ(all.size(), 3 * label);
        auto ink = [&](const std::string& rec, int plane, int x, int y) {
            const size_t at = 16 + size_t(plane) * 11 * row + size_t(y) * row;
            if (gray) return (static_cast<unsigned char>(rec[at + size_t(x / 8)]) & (0x80 >> (x % 8))) != 0;
            return static_cast<unsigned char>(rec[at + size_t(x)]) < 128;
        };
        for (int n = 0; n < 3; ++n) {
            SCOPED_TRACE(n);
            const std::string rec = all.substr(size_t(n) * label, label);
            EXPECT_TRUE(ink(rec, 3, 19, 5)) << "the background's bar";
            EXPECT_FALSE(ink(rec, 3, 3, 5)) << "no background ink left of it";
            EXPECT_TRUE(ink(rec, 0, 9, 5)) << "the label's own square";
            EXPECT_FALSE(ink(rec, 0, 19, 5));
            EXPECT_FALSE(ink(rec, 1, 19, 5));
        }
        for (auto& e : fs::directory_iterator(j.dir + "/temp"))
            EXPECT_EQ(e.path().filename().string().rfind("back", 0), std::string::npos) << e.path();
    }
}

// Opt-in (--gtest_also_run_disabled_tests; a minute or more): 1,000,000
// labels streamed past the 50,000 records held in memory, each reading its
// record, written and merged with flat memory: what the engine holds at the
// 100,000th label it still holds at the last, within 10 MB.
TEST(JobMemory, DISABLED_MillionLabelsWithFlatMemory)
{
    const int total = 1000000, held = 50000;
    EngineJob j("million", 20, 10, 20, 10, 1, 1);
    j.job.percnt = 1020;  // design.ini's sheets per temporary document
    j.job.snap.opercnt = total;
    std::vector<std::vector<String>> rows;
    for (int i = 1; i <= held; ++i) rows.push_back({IntToStr(i), "R" + IntToStr(i)});
    j.records({"id", "name"}, rows);
    j.pages.page[0]->recordcnt = total;
    j.streamfrom(held, csvfile(j.dir, total, true));
    long at100k = 0, last = 0;
    bool inorder = true;
    j.job.operations["shape"] = [&](PDF* p, double x, double y, hobject* e) {
        String id;
        inorder = inorder && j.job.recordvalue(0, id) && id == IntToStr(j.job.recno);
        if (j.job.recno == 100000) at100k = residentkb();
        if (j.job.recno == total) last = residentkb();
        return fillbox(p, x, y, e);
    };
    j.add<hshape>(0, "shape", 4, 4);
    j.setgrid(total, [](int s, int, int) { return s; });
    j.run();
    ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
    EXPECT_TRUE(inorder);
    ASSERT_GT(at100k, 0);
    std::printf("resident at label 100,000: %ld kB, at 1,000,000: %ld kB\n", at100k, last);
    EXPECT_LT(last - at100k, 10 * 1024);
    EXPECT_LT(last, 100 * 1024);
    EXPECT_EQ(pagecount(j.dir + "/out.pdf"), total);
    fs::remove_all(j.dir);  // half a gigabyte of output
}

namespace {

// A job of `sheets` sheets of 2 x 3 cells on two sides (fronts and backs),
// every cell a record; the drawing shows the record, page number and
// "COUNT(" page of each cell as boxes of those sizes.
struct TeamJob : EngineJob {
    explicit TeamJob(const std::string& name, int sheets) : EngineJob(name, 20, 10, 70, 40, 2, 3, 2)
    {
        std::vector<std::vector<String>> rows;
        for (int i = 1; i <= sheets * 6; ++i) rows.push_back({IntToStr(i)});
        records({"n"}, rows, 0);
        records({"n"}, rows, 1);
        std::vector<std::int32_t> cells(size_t(sheets) * 6, 0);
        for (int s = 0; s < sheets; ++s)
            for (int k = 0; k < 6; ++k) cells[size_t(s) * 6 + k] = (s % 2) * 6553600 + s * 6 + k + 1;
        usegrid(std::move(cells));
        job.percnt = 3;
        job.copies = 2;
        job.prepareworker = [this](PDFThread& w) { draw(w); };
        draw(job);
        add<hshape>(0, "mark", 2, 1);
        add<hshape>(1, "mark", 3, 1);
    }
    void draw(PDFThread& w)
    {
        w.operations["mark"] = [&w](PDF* p, double, double, hobject* e) {
            mark(p, w, *e);
            return 0;
        };
    }
    // The box of a cell's mark.
    static void mark(PDF* p, const PDFThread& w, const hobject& e)
    {
        PDF_setcolor(p, "fill", "cmyk", 0, 0, 0, 1);
        PDF_rect(p, 0, 0, e.w + w.recno * 0.01, w.pageno * 0.01 + jobpage() * 0.001);
        PDF_fill(p);
    }
    // Starts the job on its own thread, as the window does.
    void start()
    {
        printover = 0;
        threadalivecnt = 1;
        hThreads[0] = &job;
        job.Resume();
    }
    static bool waitfor(const std::function<bool()>& done)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return done();
    }
    // The page streams of every output in turn, each output checked.
    std::vector<std::string> outputstreams() const
    {
        std::vector<std::string> all;
        for (const auto& out : job.outputs) {
            expectvalid(out);
            auto s = testsupport::pdfStreams(out);
            all.insert(all.end(), s.begin(), s.end());
        }
        return all;
    }
};

}  // namespace

// Four workers give the pages one gives: records in their cells, sides,
// page numbers, "COUNT(" pages and copies, in one output of the same parts.
TEST(JobWorkers, FourWorkersWriteTheOneWorkerPages)
{
    std::vector<std::vector<std::string>> runs;
    for (int n : {1, 4}) {
        SCOPED_TRACE(n);
        TeamJob j("team" + std::to_string(n), 20);
        j.job.workers = n;
        j.job.snap.opercnt = 7;  // parts that do not end with the documents
        EXPECT_EQ(j.job.workercount(20), n);
        j.run();
        ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
        EXPECT_EQ(j.job.sheetswritten, 20);
        ASSERT_EQ(j.job.outputs.size(), 3u);  // 40 pages with their copies, 14 a part
        runs.push_back(j.outputstreams());
        EXPECT_EQ(pagecount(j.job.outputs[2]), 12);
        EXPECT_TRUE(j.tempfiles().empty());
    }
    EXPECT_EQ(runs[0], runs[1]);
}

// The kinds of job that write in one sequence keep one worker; the others
// get at most one worker per temporary document.
TEST(JobWorkers, WorkerCountFollowsTheJob)
{
    TeamJob j("teamcount", 20);
    j.job.workers = 16;
    EXPECT_EQ(j.job.workercount(20), 7);  // 7 documents of 3 sheets
    EXPECT_EQ(j.job.workercount(3), 1);
    {
        // 0: one worker per core this process may run on, not per core of
        // the machine.
        cpu_set_t saved, two;
        ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
        CPU_ZERO(&two);
        for (int c = 0, n = 0; c < CPU_SETSIZE && n < 2; ++c)
            if (CPU_ISSET(c, &saved)) CPU_SET(c, &two), ++n;
        ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
        j.job.workers = 0;
        const int zero = j.job.workercount(20);
        j.job.workers = 16;
        sched_setaffinity(0, sizeof saved, &saved);
        EXPECT_EQ(zero, CPU_COUNT(&two));
    }
    struct Case {
        const char* what;
        std::function<void(PDFThread&)> set;
    } cases[] = {
        {"preview", [](PDFThread& t) { t.previewchk = 2; }},
        {"jet", [](PDFThread& t) { t.snap.design.tiff = 2; }},
        {"ppml", [](PDFThread& t) { t.snap.ppml = 1; }},
        {"colour export", [](PDFThread& t) { t.snap.design.excelexport = 1; }},
        {"layout job", [](PDFThread& t) { t.type = 1; }},
    };
    for (const Case& c : cases) {
        TeamJob k("teamcount", 20);
        k.job.workers = 16;
        c.set(k.job);
        EXPECT_EQ(k.job.workercount(20), 1) << c.what;
    }
}

// Random QR codes of four workers: each record's code traced once, in
// record order, and the codes the same as one worker draws.
TEST(JobWorkers, RandomCodeTraceInRecordOrder)
{
    const int sheets = 24;
    EngineJob j("teamtrace", 50, 50, 60, 60, 1, 1);
    j.window.outsql = 1;
    j.window.loctype = 1;
    j.window.pmaskno = -1;
    j.job.takesnapshot(j.window);
    std::vector<std::vector<String>> rows;
    for (int i = 1; i <= sheets; ++i) rows.push_back({"https://t.example/CODE-" + IntToStr(1000 + i)});
    j.records({"code"}, rows);
    j.setgrid(sheets, [](int s, int, int) { return s; });
    const std::string trace = j.dir + "/trace.sql";
    j.job.pfile = std::fopen(trace.c_str(), "wb");
    j.job.batchid = "42";
    j.job.corpid = "7";
    j.job.packno = "P1";
    j.job.token = "tok";
    j.job.spid = "sp";
    j.job.qrurl = "https://t.example";
    auto* q = j.add<hrandqr>(0, "randqr", 40, 40);
    q->colname = "code";
    q->l = 5;
    q->t = 5;
    q->level = 1;
    q->qrtype = 3;
    q->randomnum = 3;
    q->rows = q->cols = 2;
    q->crosscolor = "192_0_0:0_128_0:0_0_192:128_0_128";
    for (int k = 0; k < 4; ++k) q->crosscolorarr[k] = TColor(0x400000 * (k + 1));
    j.job.percnt = 2;
    j.job.workers = 4;
    ASSERT_EQ(j.job.workercount(sheets), 4);
    j.run();
    std::fclose(j.job.pfile);
    j.job.pfile = nullptr;
    ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
    std::ifstream in(trace);
    std::vector<std::string> codes;
    for (std::string line; std::getline(in, line);) {
        auto at = line.find("'CODE-");
        ASSERT_NE(at, std::string::npos) << line;
        codes.push_back(line.substr(at + 1, 9));
    }
    ASSERT_EQ(codes.size(), size_t(sheets));
    for (int i = 0; i < sheets; ++i) EXPECT_EQ(codes[size_t(i)], "CODE-" + std::to_string(1001 + i));
    ASSERT_EQ(j.job.outputs.size(), 1u);
    const auto last = testsupport::decode(testsupport::renderPdfPageGray(j.job.outputs[0], sheets - 1, 300), "QRCode");
    ASSERT_TRUE(last.ok) << last.error;
    EXPECT_EQ(last.bytes, "https://t.example/CODE-" + std::to_string(1000 + sheets));
}

// A stop while four workers draw: the output holds the sheets written from
// the first without a gap, whole; no part file, no temporary document is
// left, and the pause held every worker.
TEST(JobWorkers, StopAndPauseHoldEveryWorker)
{
    TeamJob j("teamstop", 400);
    j.job.workers = 4;
    auto slow = [](PDFThread& w) {
        w.operations["mark"] = [&w](PDF* p, double, double, hobject* e) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            PDF_rect(p, 0, 0, e->w + w.recno * 0.01, 1);
            PDF_fill(p);
            return 0;
        };
    };
    j.job.prepareworker = slow;
    slow(j.job);
    j.start();
    ASSERT_TRUE(j.waitfor([&] { return j.job.sheetswritten >= 20; }));
    j.job.Suspend();
    ASSERT_TRUE(j.waitfor([&] { return j.job.Suspended(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the others reach their sheet's end
    const int held = j.job.sheetswritten;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(j.job.sheetswritten, held);
    printover = 1;
    j.job.Resume();
    ASSERT_TRUE(j.job.WaitFor(20000u));
    printover = 0;
    EXPECT_EQ(threadalivecnt.load(), 0);
    EXPECT_LT(j.job.sheetswritten, 400);
    ASSERT_EQ(j.job.outputs.size(), 1u);
    expectvalid(j.job.outputs[0]);
    const int pages = pagecount(j.job.outputs[0]);
    EXPECT_GT(pages, 0);
    EXPECT_EQ(pages % 2, 0);  // whole sheets with their copies
    for (auto& e : fs::directory_iterator(j.dir))
        EXPECT_EQ(e.path().extension(), e.is_directory() ? "" : ".pdf") << e.path();
    EXPECT_TRUE(j.tempfiles().empty()) << j.tempfiles().front();
}

namespace {


// Records of every barcode kind the window's barcode dialog draws, four
// workers drawing them at once; `code39colours` gives the Code 39 a colour
// list, whose bars take random colours.
struct BarcodeTeam : EngineJob {
    BarcodeTeam(const std::string& name, int sheets, bool code39colours) : EngineJob(name, 100, 80, 100, 80, 1, 1)
    {
        std::vector<std::vector<String>> rows;
        for (int i = 1; i <= sheets; ++i) {
            const String n = IntToStr(100000 + i);
            rows.push_back({"400638" + n, "CODE-" + n, "0123456789" + IntToStr(1000000000 + i)});
        }
        records({"ean", "id", "mon"}, rows);
        setgrid(sheets, [](int s, int, int) { return s; });
        boundcode(*this, 0, "ean", 5, 5, 40, 20);    // EAN-13
        boundcode(*this, 8, "id", 55, 5, 40, 20);    // Code 128
        hcode* c39 = boundcode(*this, 6, "id", 5, 30, 40, 20);
        if (code39colours) {
            c39->codecolor = "100_0_0_0:0_100_0_0:0_0_100_0";
            c39->rows = 1;
            c39->cols = 3;
        }
        boundcode(*this, 25, "id", 55, 30, 40, 20)->rows = 6;  // PDF417
        auto* m = add<hmoncode>(0, "moncode", 80, 22);
        m->colname = "mon";
        m->l = 10;
        m->t = 55;
        m->fontname = "Arial";
        m->fontsize = "8";
        m->autothin = 1;
        m->thin = 0.3;
        job.percnt = 2;
    }
};

}  // namespace

// The barcode dialog's drawing serves every worker at once: four workers
// draw the pages one worker draws, and every symbol reads back.
TEST(JobWorkers, BarcodesOfFourWorkersAreTheOneWorkerPages)
{
    const int sheets = 16;
    std::vector<std::vector<std::string>> runs;
    for (int n : {1, 4}) {
        SCOPED_TRACE(n);
        BarcodeTeam j("teamcodes" + std::to_string(n), sheets, false);
        j.job.workers = n;
        ASSERT_EQ(j.job.workercount(sheets), n);
        j.run();
        ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
        ASSERT_EQ(j.job.outputs.size(), 1u);
        expectvalid(j.job.outputs[0]);
        const std::string out = j.job.outputs[0];
        const auto ean = testsupport::decode(testsupport::renderPdfPageGray(out, sheets - 1, 300), "EAN13");
        ASSERT_TRUE(ean.ok) << ean.error;
        EXPECT_EQ(ean.bytes.substr(0, 12), "400638" + std::to_string(100000 + sheets));
        runs.push_back(testsupport::pdfStreams(out));
    }
    EXPECT_EQ(runs[0], runs[1]);
    // Bars in random colours of a list: the memory of the last symbol's
    // colours is the one thing the workers' barcode drawing shares.
    BarcodeTeam j("teamcolours", sheets, true);
    j.job.workers = 4;
    j.run();
    ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
    EXPECT_EQ(pagecount(j.job.outputs.at(0)), sheets);
}

namespace {

// One label a sheet, every sheet a temporary document of its own: a static
// Code 39 on the first design page, one bound to a field whose value repeats
// for four records in a row on the second, both in random colours of a
// list; beside the bound one a plain Code 39, which has no colours to
// remember. The sheets: `kStatic` static labels, `kBound` bound ones,
// `kStatic` static ones again. The tenth bound record cannot be drawn.
struct ColourListJob : EngineJob {
    static constexpr int kStatic = 6, kBound = 32, kSheets = 2 * kStatic + kBound, kBad = 9;
    std::vector<std::string> values;  // the coloured symbol's data on each sheet
    ColourListJob(const std::string& name, int workers) : EngineJob(name, 80, 60, 80, 60, 1, 1, 2)
    {
        std::vector<std::vector<String>> rows;
        for (int i = 0; i < kBound; ++i) rows.push_back({i == kBad ? String("bad") : "RUN-" + IntToStr(i / 4)});
        records({"v"}, rows, 1);
        std::vector<std::int32_t> cells;
        for (int s = 0; s < kSheets; ++s) {
            const bool bound = s >= kStatic && s < kStatic + kBound;
            cells.push_back(bound ? 6553600 + (s - kStatic) + 1 : 1);
            values.push_back(bound ? rows[size_t(s - kStatic)][0].toStdString() : "TAVIK");
        }
        usegrid(std::move(cells));
        auto code = [&](int side, const char* field, double t, const char* colours) {
            auto* c = add<hcode>(side, "code", 70, 20);
            c->BarcodeType = 6;
            c->colname = field;
            c->caption = "TAVIK";
            c->l = 5;
            c->t = t;
            c->fontname = "Arial";
            c->fontsize = "8";
            c->hasText = false;
            c->autothin = 1;
            c->BarcodeAlign = 1;
            c->codecolor = colours;
            c->rows = c->cols = 2;
            c->horizscaling = 100;
        };
        const char* list = "100_0_0_50:0_100_0_50:0_0_100_70:0_0_0_100";  // dark enough to read
        code(0, "", 5, list);
        code(1, "v", 5, list);
        code(1, "", 35, "0_0_0_100");
        job.percnt = 1;
        job.workers = workers;
        // The same colours from the same start: the dialog's memory and the
        // generator as a fresh program has them.
        std::lock_guard<std::mutex> g(BardataBind->colorMemory.lock);
        BardataBind->colorMemory.oldstr.clear();
        BardataBind->colorMemory.oldcolor.clear();
        BardataBind->colorMemory.random.seed(12345u);
    }
    // The colour operators of each page's content stream, in page order.
    std::vector<std::vector<std::string>> pagecolours() const
    {
        std::vector<std::vector<std::string>> pages;
        for (const std::string& stream : testsupport::pdfStreams(job.outputs.at(0))) {
            std::vector<std::string> colours;
            std::istringstream in(stream);
            for (std::string line; std::getline(in, line);) {
                const auto blank = line.rfind(' ');
                const std::string op = blank == std::string::npos ? "" : line.substr(blank + 1);
                if (op == "k" || op == "K" || op == "rg" || op == "RG") colours.push_back(line);
            }
            if (!colours.empty()) pages.push_back(std::move(colours));
        }
        return pages;
    }
};

}  // namespace

// Code 39 bars in random colours of a list: a symbol drawn again right after
// itself takes the colours of the one before, in the order of the document,
// wherever the workers' documents begin, past a plain symbol and a symbol
// that cannot be drawn; eight workers print the colours one worker prints
// and leave the dialog the memory one worker leaves.
TEST(JobWorkers, Code39ColourListsOfEightWorkersAreTheOneWorkerColours)
{
    if (!BardataBind) BardataBind = new TBardataBind(nullptr);
    std::vector<std::vector<std::vector<std::string>>> runs;
    std::vector<std::pair<std::string, std::vector<std::string>>> left;
    for (int n : {1, 8}) {
        SCOPED_TRACE(n);
        ColourListJob j("teamlists" + std::to_string(n), n);
        ASSERT_EQ(j.job.workercount(ColourListJob::kSheets), n);
        j.run();
        ASSERT_EQ(j.job.errors.size(), 1u);
        EXPECT_NE(j.job.errors[0].toStdString().find("记录10 "), std::string::npos) << j.job.errors[0].toStdString();
        expectvalid(j.job.outputs.at(0));
        const auto pages = j.pagecolours();
        ASSERT_EQ(pages.size(), size_t(ColourListJob::kSheets));
        EXPECT_EQ(testsupport::decode(testsupport::renderPdfPageGray(j.job.outputs[0], 0, 300), "Code39").text,
                  "TAVIK");
        int before = 0;
        for (int s = 1; s < ColourListJob::kSheets; ++s) {
            if (j.values[size_t(s)] == "bad") continue;
            if (j.values[size_t(s)] == j.values[size_t(before)]) {
                EXPECT_EQ(pages[size_t(s)], pages[size_t(before)]) << "sheet " << s + 1 << " replays sheet " << before + 1;
            }
            before = s;
        }
        // After other symbols the static one takes colours afresh.
        EXPECT_NE(pages[ColourListJob::kStatic + ColourListJob::kBound], pages[0]);
        runs.push_back(pages);
        std::lock_guard<std::mutex> g(BardataBind->colorMemory.lock);
        left.emplace_back(BardataBind->colorMemory.oldstr, BardataBind->colorMemory.oldcolor);
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t s = 0; s < runs[0].size(); ++s) EXPECT_EQ(runs[0][s], runs[1][s]) << "sheet " << s + 1;
    EXPECT_EQ(left[0].first, barcodes::encodeElement(6, "TAVIK").symbol.modules);
    EXPECT_FALSE(left[0].second.empty());
    EXPECT_EQ(left[0], left[1]);
}

namespace {

// A team job whose sheet `held` (from 0) waits in its first cell until
// `release` is set, so that the documents around it close in another order
// than the records'.
struct HeldTeamJob : TeamJob {
    std::atomic<bool> release{false}, reached{false};
    HeldTeamJob(const std::string& name, int sheets, int held) : TeamJob(name, sheets)
    {
        job.workers = 4;
        auto hold = [this, held](PDFThread& w) {
            w.operations["mark"] = [this, held, &w](PDF* p, double, double, hobject* e) {
                if (w.pageno == held + 1) {
                    reached = true;
                    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                mark(p, w, *e);
                return 0;
            };
        };
        job.prepareworker = hold;
        hold(job);
    }
};

// The page streams of a one-worker run of the same job.
std::vector<std::string> oneworkerstreams(const std::string& name, int sheets, int opercnt)
{
    TeamJob one(name, sheets);
    one.job.snap.opercnt = opercnt;
    one.run();
    return one.outputstreams();
}

}  // namespace

// A worker that the system gives no thread (its engine's or its own) is
// not started, nor any after it: the job is drawn by those that started,
// or by its first worker alone when none did, and its output is the
// one-worker output, whole, with no error.
TEST(JobWorkers, WorkersThatCannotStartLeaveTheJobToTheOthers)
{
    const int sheets = 20;  // 7 documents of 3 sheets
    const std::vector<std::string> one = oneworkerstreams("teamfail1", sheets, 7);
    for (int failing : {3, 1, 0}) {
        SCOPED_TRACE(failing);
        TeamJob j("teamfail", sheets);
        j.job.workers = 4;
        j.job.snap.opercnt = 7;
        std::atomic<int> drew{0};
        j.job.prepareworker = [&j, &drew, failing](PDFThread& w) {
            if (w.id % 100 > failing) throw std::system_error(EAGAIN, std::generic_category());
            j.draw(w);
            w.operations["mark"] = [&w, &drew](PDF* p, double, double, hobject* e) {
                ++drew;
                TeamJob::mark(p, w, *e);
                return 0;
            };
        };
        j.run();
        ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
        EXPECT_EQ(j.job.sheetswritten, sheets);
        EXPECT_EQ(j.outputstreams(), one);
        EXPECT_EQ(drew.load() > 0, failing > 0) << "the started workers drew";
        EXPECT_TRUE(j.tempfiles().empty()) << j.tempfiles().front();
    }
}

// A worker that ends before drawing its part, without a stop, fails the
// job: no output under a final name holds the sheets before its part as if
// they were the job.
TEST(JobWorkers, AWorkerThatEndsBeforeItsPartFailsTheJob)
{
    TeamJob j("teamgone", 20);
    j.job.workers = 4;
    j.job.prepareworker = [&j](PDFThread& w) {
        j.draw(w);
        if (w.id % 100 == 2) w.colnum = 0;  // its job check fails before it draws
    };
    j.run();
    ASSERT_FALSE(j.job.errors.empty());
    EXPECT_TRUE(j.job.outputs.empty());
    for (auto& e : fs::directory_iterator(j.dir))
        EXPECT_FALSE(e.path().filename().string().rfind("out", 0) == 0 && e.path().extension() == ".pdf") << e.path();
}

// A worker slowed down (a busy core) draws fewer documents: each worker
// takes the next document nobody has taken, so the others draw the rest,
// and the output is still the one worker's.
TEST(JobWorkers, ASlowWorkerLeavesItsShareToTheOthers)
{
    const int sheets = 48;  // 16 documents of 3 sheets
    TeamJob j("teamslow", sheets);
    j.job.workers = 4;
    j.job.snap.opercnt = 7;
    std::mutex lock;
    std::map<int, std::set<int>> drawn;  // worker id: its documents
    j.job.prepareworker = [&](PDFThread& w) {
        w.operations["mark"] = [&w, &lock, &drawn](PDF* p, double, double, hobject* e) {
            if (w.id % 100 == 1) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            {
                std::lock_guard<std::mutex> g(lock);
                drawn[w.id % 100].insert((w.pageno - 1) / 3);
            }
            TeamJob::mark(p, w, *e);
            return 0;
        };
    };
    j.run();
    ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
    EXPECT_EQ(j.job.sheetswritten, sheets);
    size_t documents = 0;
    for (const auto& [worker, docs] : drawn) documents += docs.size();
    EXPECT_EQ(documents, 16u) << "each document drawn by one worker";
    // Its even share would be 4; at 20 ms a cell (120 ms a sheet) it
    // draws its first while the others draw the rest.
    EXPECT_LE(drawn[1].size(), 2u);
    EXPECT_EQ(j.outputstreams(), oneworkerstreams("teamslow1", sheets, 7));
}

// The documents before a slow one are merged while it is drawn, under the
// part's working name only; the output in the end is the one-worker output.
TEST(JobWorkers, DocumentsMergeWhileLaterOnesAreDrawn)
{
    const int sheets = 24;  // 8 documents of 3 sheets
    HeldTeamJob j("teamlate", sheets, 21);
    j.job.snap.opercnt = 7;
    j.start();
    ASSERT_TRUE(j.waitfor([&] { return j.reached && fs::exists(j.dir + "/out1.pdf.part"); }));
    EXPECT_FALSE(fs::exists(j.dir + "/out.pdf"));  // no final name before the job has ended
    EXPECT_TRUE(fs::exists(j.dir + "/out.pdf.part"));
    j.release = true;
    ASSERT_TRUE(j.job.WaitFor(20000u));
    ASSERT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
    EXPECT_EQ(j.job.outputs.size(), 4u);  // 48 pages with their copies, 14 a part
    EXPECT_EQ(j.outputstreams(), oneworkerstreams("teamlate1", sheets, 7));
    EXPECT_TRUE(j.tempfiles().empty()) << j.tempfiles().front();
}

// A stop while the first document is still drawn and later ones wait,
// closed, to be merged: the output holds the first document's sheets
// written before the stop and nothing of the later ones, which are deleted.
TEST(JobWorkers, StopWhileLaterDocumentsWaitMergesOnlyTheGaplessSheets)
{
    const int sheets = 60;
    HeldTeamJob j("teamgap", sheets, 0);
    j.start();
    ASSERT_TRUE(j.waitfor([&] { return j.reached && j.job.sheetswritten >= 9; }));
    for (auto& e : fs::directory_iterator(j.dir)) EXPECT_NE(e.path().extension(), ".part") << e.path();
    printover = 1;
    j.release = true;
    ASSERT_TRUE(j.job.WaitFor(20000u));
    printover = 0;
    EXPECT_EQ(threadalivecnt.load(), 0);
    ASSERT_EQ(j.job.outputs.size(), 1u);
    EXPECT_TRUE(j.tempfiles().empty()) << j.tempfiles().front();
    for (auto& e : fs::directory_iterator(j.dir))
        EXPECT_EQ(e.path().extension(), e.is_directory() ? "" : ".pdf") << e.path();
    expectvalid(j.job.outputs[0]);
    // The held sheet and its copy: the stop came before the next sheet.
    EXPECT_EQ(pagecount(j.job.outputs[0]), 2);
    EXPECT_EQ(testsupport::pdfStreams(j.job.outputs[0]), oneworkerstreams("teamgap1", 1, 0));
}

namespace {

// The files directly in `dir`, by name.
std::set<std::string> filesof(const std::string& dir)
{
    std::set<std::string> all;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory()) all.insert(it->path().filename().string());
    return all;
}

// The output files of a job that failed: nothing under the output's names
// (out.pdf, out<n>.pdf) or their working names; the parts kept under their
// unfinished names follow one another from the first, each whole with
// `perpart` pages. How many were kept.
int expectonlyunfinished(const std::string& dir, int perpart)
{
    int unfinished = 0;
    for (const std::string& f : filesof(dir)) {
        EXPECT_EQ(f.find(".part"), std::string::npos) << f;
        const bool marked = f.find("_作业未完成.pdf") != std::string::npos;
        EXPECT_FALSE(f.rfind("out", 0) == 0 && !marked) << f;
        unfinished += marked ? 1 : 0;
    }
    int kept = 0;
    for (;; ++kept) {
        const std::string f = unfinishedname(partname(dir + "/out.pdf", kept));
        if (!fs::exists(f)) break;
        expectvalid(f);
        EXPECT_EQ(pagecount(f), perpart) << f;
    }
    EXPECT_EQ(kept, unfinished) << "the kept parts follow one another from the first";
    return kept;
}

}  // namespace

// A job whose drawing ends early on a document that cannot be begun writes
// nothing under the output's names: one worker merges nothing (its
// documents stay for the log), several keep the parts that were whole
// before the gap under their unfinished names, and the errors say why.
TEST(JobWorkers, ADocumentThatCannotBeBegunLeavesNothingUnderTheOutputsName)
{
    struct Case {
        const char* name;
        int workers;
        int blocked;  // a folder stands where this document (from 0) is to go
        // The workers wait at the first sheet of the documents from `held`
        // to the blocked one until the documents before `held` are closed:
        // whoever takes the blocked document then finds them all closed.
        int held;
        int kept;  // parts kept at least
    } cases[] = {
        {"one worker, its third document", 1, 2, 2, 0},
        {"four workers, the seventh document", 4, 6, 3, 3},
        {"four workers, the last document", 4, 7, 4, 4},
    };
    int c = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TeamJob j("teamcut" + std::to_string(c++), 24);  // 8 documents of 3 sheets
        j.job.workers = k.workers;
        j.job.snap.opercnt = 3;  // a part: one document with its copies
        const std::string temp = j.dir + "/temp/";
        // A team's documents are named by their place in the job, in the
        // folder of whichever worker draws them.
        auto name = [temp](int worker, int doc) {
            const std::string n = std::to_string(worker);
            return temp + (worker > 0 ? "w" + n + "/" : "") + "print" + n + "_" + std::to_string(doc) + ".pdf";
        };
        if (k.workers == 1) fs::create_directories(name(0, k.blocked));
        for (int w = 1; k.workers > 1 && w <= k.workers; ++w) fs::create_directories(name(w, k.blocked));
        auto closed = [&k, name](int doc) {
            for (int w = 1; w <= k.workers; ++w)
                if (fs::is_regular_file(name(w, doc))) return true;
            return false;
        };
        j.job.prepareworker = [&j, &k, closed](PDFThread& w) {
            j.draw(w);
            w.operations["mark"] = [&w, &k, closed](PDF* p, double, double, hobject* e) {
                const int doc = (w.pageno - 1) / 3;
                if ((w.pageno - 1) % 3 == 0 && doc >= k.held && doc < k.blocked)
                    for (int i = 0; i < 20000; ++i) {
                        bool all = true;
                        for (int d = 0; d < k.held && all; ++d) all = closed(d);
                        if (all) break;
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                TeamJob::mark(p, w, *e);
                return 0;
            };
        };
        j.run();
        ASSERT_FALSE(j.job.errors.empty());
        EXPECT_NE(j.job.errors.front().toStdString().find("_" + std::to_string(k.blocked) + ".pdf"), std::string::npos)
            << j.job.errors.front().toStdString();
        EXPECT_TRUE(j.job.outputs.empty());
        const int kept = expectonlyunfinished(j.dir, 6);
        EXPECT_GE(kept, k.kept) << "the documents closed before the failure are whole parts";
        EXPECT_LE(kept, k.blocked);
        if (k.workers == 1) EXPECT_FALSE(j.tempfiles().empty()) << "the documents stay for the log";
        EXPECT_EQ(std::any_of(j.job.errors.begin(), j.job.errors.end(),
                              [](const String& e) { return e.Pos("改名保留") > 0; }),
                  kept > 0);
    }
}

namespace {

// Runs this program's test `test` (a DISABLED_ one) in a process with a
// mount namespace of its own, FULL_DIR set to `dir`. Started through
// unshare(1): as the user mapped to root where the kernel allows it, else,
// for root, with the namespace alone.
testsupport::ToolResult inownmounts(const std::string& test, const std::string& dir)
{
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    self[n] = 0;
    ::setenv("TAVIK_FULL_DIR", dir.c_str(), 1);
    testsupport::ToolResult r;
    for (const char* how : {"-Urm", "-m"}) {
        r = testsupport::runTool({"unshare", how, "--wd=" + dir, "--", self, "--gtest_also_run_disabled_tests",
                                  "--gtest_filter=" + test});
        if (fs::exists(dir + "/started")) break;  // the namespace was made; its result stands
    }
    ::unsetenv("TAVIK_FULL_DIR");
    return r;
}

}  // namespace

// The other half of the next test, in a namespace of its own: the job's
// output folder (or its whole folder, temporary documents and all) is a
// small file system, which the job fills.
TEST(JobFullDisk, DISABLED_InASmallFileSystem)
{
    const char* where = std::getenv("TAVIK_FULL_DIR");
    ASSERT_NE(where, nullptr);
    const std::string dir = where;
    std::ofstream(dir + "/started") << "started";
    struct Case {
        const char* name;
        int workers;
        bool all;  // the temporary documents on it too
    } cases[] = {{"the output's folder full, one worker", 1, false},
                 {"the output's folder full, four workers", 4, false},
                 {"one disk for all, four workers", 4, true}};
    int c = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TeamJob j("fulldisk" + std::to_string(c), 200);
        const std::string small = dir + "/small" + std::to_string(c++);
        fs::create_directories(small);
        // Room for a few parts; with the temporary documents on it, for
        // those the workers write ahead of the merge too.
        if (::mount("tmpfs", small.c_str(), "tmpfs", 0, k.all ? "size=320k" : "size=96k") != 0) {
            std::ofstream(dir + "/nomount") << std::strerror(errno);
            GTEST_SKIP() << "no small file system: " << std::strerror(errno);
        }
        j.job.workers = k.workers;
        j.job.snap.opercnt = 15;  // 30 pages a part
        if (k.all) j.job.tempdir = String(small + "/temp/");
        j.job.snap.outfile = String(small + "/out.pdf");
        j.run();
        ASSERT_FALSE(j.job.errors.empty());
        const std::string first = j.job.errors.front().toStdString();
        EXPECT_NE(first.find("No space left on device"), std::string::npos) << first;
        if (!k.all) {
            EXPECT_EQ(first.rfind("无法", 0), 0u) << first;
            EXPECT_NE(first.find(small + "/out"), std::string::npos) << "names the output first: " << first;
        }
        EXPECT_TRUE(j.job.outputs.empty());
        const int kept = expectonlyunfinished(small, 30);
        EXPECT_GT(kept, 0) << "the parts written before the disk was full stay, under names that say so";
        const std::set<std::string> work = filesof(j.job.tempdir.toStdString());
        EXPECT_TRUE(std::none_of(work.begin(), work.end(), [](const std::string& f) { return f.rfind("parts-", 0) == 0; }))
            << "the notes of the parts go with the job";
        ::umount(small.c_str());
    }
}

// A disk that fills while a job merges its parts: the message names the
// output and the reason first, no file takes the output's names, and the
// parts that were written whole keep names that say their job failed.
TEST(JobFullDisk, NoOutputLooksFinished)
{
    const std::string dir = freshdir("fulldisk");
    const testsupport::ToolResult r = inownmounts("JobFullDisk.DISABLED_InASmallFileSystem", dir);
    if (!fs::exists(dir + "/started")) GTEST_SKIP() << "no mount namespace here: " << r.output;
    if (fs::exists(dir + "/nomount")) GTEST_SKIP() << "no small file system here: " << r.output;
    EXPECT_EQ(r.exitCode, 0) << r.output;
}
