// Page import: a source document made by MuPDF's "mutool create", placed
// with the fitting options, rendered with MuPDF and read back with qpdf.
#include "pdf_readback.h"

#include <thread>

using namespace readback;

namespace {

// Two pages of 100 x 50 points whose left half is black, with a font; the
// second page carries /Rotate 90.
const std::string& sourcePdf() {
    static std::string path = [] {
        std::string p1 = tempFile("page1.txt"), p2 = tempFile("page2.txt"), out = tempFile("source.pdf");
        const char* body = "%%MediaBox 0 0 100 50\n%%Font Helv Helvetica\n"
                           "0 g 0 0 50 50 re f\nBT /Helv 12 Tf 60 20 Td (A) Tj ET\n";
        writeBytes(p1, body);
        writeBytes(p2, std::string("%%Rotate 90\n") + body);
        testsupport::ToolResult r = testsupport::runTool({"mutool", "create", "-o", out, p1, p2});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return out;
    }();
    return path;
}

struct Out {
    PDF* p = PDF_new();
    std::string path;
    explicit Out(const char* name) : path(tempFile(name)) {
        EXPECT_EQ(PDF_begin_document(p, path.c_str(), 0, ""), 1) << PDF_get_errmsg(p);
    }
    ~Out() { PDF_delete(p); }
};

// Page n of an open import document placed at the origin of a w x h page,
// and the document ended; the writer's error number after it.
int placePage(Out& o, int doc, int n, double w, double h) {
    PDF_begin_page_ext(o.p, w, h, "");
    int page = PDF_open_pdi_page(o.p, doc, n, "");
    PDF_fit_pdi_page(o.p, page, 0, 0, "");
    PDF_end_page_ext(o.p, "");
    PDF_end_document(o.p, "");
    return PDF_get_errnum(o.p);
}

int forms(const std::string& path) {
    QPDF q;
    q.processFile(path.c_str());
    int n = 0;
    for (QPDFObjectHandle& o : q.getAllObjects())
        if (o.isStream() && o.getDict().getKey("/Subtype").isName() &&
            o.getDict().getKey("/Subtype").getName() == "/Form")
            ++n;
    return n;
}

} // namespace

TEST(Import, FitMethodsOrientationAndMirrorPlaceThePage) {
    struct Case {
        const char* opts;
        Box expect;  // ink box of the black half at 72 dpi on a 200 x 200 page, placed at (0, 0)
    };
    const Case cases[] = {
        {"boxsize={200 100} fitmethod=entire", {0, 100, 99, 199}},
        {"boxsize={200 200} fitmethod=meet position={center}", {0, 50, 99, 149}},
        {"boxsize={50 100} fitmethod=entire orientate=west", {0, 150, 49, 199}},
        {"boxsize={100 50} fitmethod=entire scale={-1 1}", {50, 150, 99, 199}},
        {"boxsize={100 200} fitmethod=entire orientate=south", {50, 0, 99, 199}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opts);
        Out o("placed.pdf");
        int doc = PDF_open_pdi_document(o.p, sourcePdf().c_str(), 0, "");
        ASSERT_GT(doc, 0) << PDF_get_errmsg(o.p);
        PDF_begin_page_ext(o.p, 200, 200, "");
        int page = PDF_open_pdi_page(o.p, doc, 1, "");
        ASSERT_GT(page, 0) << PDF_get_errmsg(o.p);
        PDF_fit_pdi_page(o.p, page, 0, 0, c.opts);
        EXPECT_EQ(PDF_get_errnum(o.p), 0) << PDF_get_errmsg(o.p);
        PDF_close_pdi_page(o.p, page);
        PDF_end_page_ext(o.p, "");
        PDF_end_document(o.p, "");
        PDF_close_pdi_document(o.p, doc);
        EXPECT_EQ(PDF_get_errnum(o.p), 0) << PDF_get_errmsg(o.p);
        expectValid(o.path);
        testsupport::GrayImage img = testsupport::renderPdfPageGray(o.path, 0, 72);
        // the letter is thin: a filled area is where most pixels of a 5 x 5 cell are black
        testsupport::GrayImage solid(img.width, img.height, 255);
        for (int y = 2; y + 2 < img.height; ++y)
            for (int x = 2; x + 2 < img.width; ++x)
                if (mean(img, x - 2, y - 2, x + 3, y + 3) < 20) solid.at(x, y) = 0;
        Box b = inkBox(solid);
        EXPECT_NEAR(b.x0, c.expect.x0, 3);
        EXPECT_NEAR(b.y0, c.expect.y0, 3);
        EXPECT_NEAR(b.x1, c.expect.x1, 3);
        EXPECT_NEAR(b.y1, c.expect.y1, 3);
    }
}

TEST(Import, RotatedPageIsPlacedAsAReaderShowsIt) {
    Out o("rotated.pdf");
    int doc = PDF_open_pdi_document(o.p, sourcePdf().c_str(), 0, "");
    ASSERT_GT(doc, 0) << PDF_get_errmsg(o.p);
    EXPECT_EQ(PDF_pcos_get_number(o.p, doc, "length:pages"), 2);
    EXPECT_EQ(PDF_pcos_get_number(o.p, doc, "pages[0]/width"), 100);
    EXPECT_EQ(PDF_pcos_get_number(o.p, doc, "pages[%d]/height", 0), 50);
    EXPECT_EQ(PDF_pcos_get_number(o.p, doc, "pages[1]/width"), 50);  // turned by /Rotate
    EXPECT_EQ(PDF_pcos_get_number(o.p, doc, "pages[1]/height"), 100);
    EXPECT_EQ(PDF_pcos_get_number(o.p, doc, "pages[2]/width"), 0);
    EXPECT_GT(PDF_get_errnum(o.p), 0);
    EXPECT_EQ(PDF_open_pdi_page(o.p, doc, 3, ""), -1);
    EXPECT_EQ(PDF_open_pdi_page(o.p, -1, 1, ""), -1);  // a failed open passed on
    EXPECT_EQ(placePage(o, doc, 2, 50, 100), 0) << PDF_get_errmsg(o.p);
    expectValid(o.path);
    testsupport::GrayImage mine = testsupport::renderPdfPageGray(o.path, 0, 72);
    testsupport::GrayImage theirs = testsupport::renderPdfPageGray(sourcePdf(), 1, 72);
    ASSERT_EQ(mine.width, theirs.width);
    ASSERT_EQ(mine.height, theirs.height);
    double diff = 0;
    for (int y = 0; y < mine.height; ++y)
        for (int x = 0; x < mine.width; ++x) diff += std::abs(mine.at(x, y) - theirs.at(x, y));
    EXPECT_LT(diff / (mine.width * mine.height), 2.0);
    EXPECT_LT(mean(mine, 5, 5, 45, 45), 20);     // the black half is on top as shown
    EXPECT_GT(mean(mine, 5, 55, 45, 95), 200);
}

TEST(Import, PageIsWrittenOncePerOutputDocumentAndServesSeveralWriters) {
    PDF* opener = PDF_new();
    int doc = PDF_open_pdi_document(opener, sourcePdf().c_str(), 0, "");
    ASSERT_GT(doc, 0) << PDF_get_errmsg(opener);
    std::vector<std::string> outputs;
    // two documents of the opening writer and one of a second writer of the same job
    for (PDF* p : {opener, opener, static_cast<PDF*>(nullptr)}) {
        PDF* w = p ? p : PDF_new();
        outputs.push_back(tempFile("shared.pdf"));
        ASSERT_EQ(PDF_begin_document(w, outputs.back().c_str(), 0, ""), 1);
        for (int record = 0; record < 3; ++record) {
            PDF_begin_page_ext(w, 300, 100, "");
            int page = PDF_open_pdi_page(w, doc, 1, "");  // opened per record
            PDF_fit_pdi_page(w, page, 0, 0, "boxsize={100 50} fitmethod=meet");
            PDF_fit_pdi_page(w, page, 100, 0, "boxsize={100 50} fitmethod=meet");
            PDF_close_pdi_page(w, page);
            PDF_end_page_ext(w, "");
        }
        PDF_end_document(w, "");
        EXPECT_EQ(PDF_get_errnum(w), 0) << PDF_get_errmsg(w);
        if (!p) PDF_delete(w);
    }
    PDF_close_pdi_document(opener, doc);
    EXPECT_EQ(PDF_get_errnum(opener), 0);
    PDF_close_pdi_document(opener, doc);
    EXPECT_GT(PDF_get_errnum(opener), 0);  // closed twice
    PDF_delete(opener);
    for (const std::string& out : outputs) {
        expectValid(out);
        EXPECT_EQ(forms(out), 1);
        EXPECT_EQ(testsupport::pdfPageCount(out), 3);
        Doc d(out);
        // the font came along with new numbers, once
        QPDFObjectHandle form = d.resourceList(2, "/XObject").at(0);
        EXPECT_TRUE(form.getDict().getKey("/Resources").getKey("/Font").isDictionary());
        testsupport::GrayImage img = testsupport::renderPdfPageGray(out, 2, 72);
        EXPECT_LT(mean(img, 5, 55, 45, 95), 20);
        EXPECT_LT(mean(img, 105, 55, 145, 95), 20);
        EXPECT_GT(mean(img, 205, 5, 295, 95), 250);
    }
}

TEST(Import, OneImportDocumentServesWritersOnSeveralThreads) {
    PDF* opener = PDF_new();
    int doc = PDF_open_pdi_document(opener, sourcePdf().c_str(), 0, "");
    ASSERT_GT(doc, 0) << PDF_get_errmsg(opener);
    std::vector<std::string> outputs(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < outputs.size(); ++t) {
        outputs[t] = tempFile("threaded.pdf");
        threads.emplace_back([&, t] {
            PDF* w = PDF_new();
            PDF_begin_document(w, outputs[t].c_str(), 0, "");
            for (int record = 0; record < 20; ++record) {
                PDF_begin_page_ext(w, 100, 50, "");
                int page = PDF_open_pdi_page(w, doc, 1 + record % 2, "");
                PDF_fit_pdi_page(w, page, 0, 0, "boxsize={100 50} fitmethod=meet");
                PDF_close_pdi_page(w, page);
                PDF_end_page_ext(w, "");
            }
            PDF_end_document(w, "");
            EXPECT_EQ(PDF_get_errnum(w), 0) << PDF_get_errmsg(w);
            PDF_delete(w);
        });
    }
    for (auto& t : threads) t.join();
    PDF_delete(opener);
    for (const std::string& out : outputs) {
        expectValid(out);
        EXPECT_EQ(forms(out), 2);  // two source pages, each written once
    }
}

// A page of one Flate stream (every page this writer makes, the merge's
// input) is copied as stored; a page of any other content is read and
// compressed again. Both show what their source shows.
TEST(Import, PlacedPageShowsItsSourceWhetherCopiedOrReencoded) {
    // Our own writer's page: one Flate content stream.
    const std::string flate = tempFile("flate_source.pdf");
    {
        PDF* p = PDF_new();
        ASSERT_EQ(PDF_begin_document(p, flate.c_str(), 0, ""), 1);
        PDF_begin_page_ext(p, 100, 50, "");
        PDF_setcolor(p, "fill", "gray", 0, 0, 0, 0);
        PDF_rect(p, 0, 0, 50, 50);
        PDF_fill(p);
        PDF_rect(p, 70, 10, 10, 30);
        PDF_fill(p);
        PDF_end_page_ext(p, "");
        PDF_end_document(p, "");
        ASSERT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
        PDF_delete(p);
    }
    auto firstContents = [](const std::string& path) {
        QPDF q;
        q.processFile(path.c_str());
        QPDFObjectHandle c = QPDFPageDocumentHelper(q).getAllPages()[0].getObjectHandle().getKey("/Contents");
        if (c.isArray()) c = c.getArrayItem(0);
        std::shared_ptr<Buffer> raw = c.getRawStreamData();
        return std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
    };
    struct Case {
        const char* name;
        std::string source;
        bool copied;
    };
    // mutool's page, its content stored uncompressed by qpdf.
    const std::string plain = tempFile("plain_source.pdf");
    testsupport::ToolResult r = testsupport::runTool({"qpdf", "--stream-data=uncompress", sourcePdf(), plain});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const Case cases[] = {{"one Flate stream", flate, true}, {"uncompressed", plain, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Out o("copied.pdf");
        int doc = PDF_open_pdi_document(o.p, c.source.c_str(), 0, "");
        ASSERT_GT(doc, 0) << PDF_get_errmsg(o.p);
        ASSERT_EQ(placePage(o, doc, 1, 100, 50), 0) << PDF_get_errmsg(o.p);
        expectValid(o.path);
        // The form's stored bytes are the source page's when copied.
        QPDF q;
        q.processFile(o.path.c_str());
        std::string form;
        for (QPDFObjectHandle& obj : q.getAllObjects())
            if (obj.isStream() && obj.getDict().getKey("/Subtype").isName() &&
                obj.getDict().getKey("/Subtype").getName() == "/Form") {
                std::shared_ptr<Buffer> raw = obj.getRawStreamData();
                form.assign(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
                EXPECT_EQ(obj.getDict().getKey("/Filter").unparse(), "/FlateDecode");
            }
        EXPECT_EQ(form == firstContents(c.source), c.copied);
        testsupport::GrayImage mine = testsupport::renderPdfPageGray(o.path, 0, 72);
        testsupport::GrayImage theirs = testsupport::renderPdfPageGray(c.source, 0, 72);
        ASSERT_EQ(mine.width, theirs.width);
        ASSERT_EQ(mine.height, theirs.height);
        int differ = 0;
        for (int y = 0; y < mine.height; ++y)
            for (int x = 0; x < mine.width; ++x) differ += std::abs(mine.at(x, y) - theirs.at(x, y)) > 8;
        EXPECT_EQ(differ, 0);
    }
}

// qpdf rebuilds a damaged cross-reference table by scanning the file line by
// line: the document's own reader must serve that scan (CR, LF and CR LF
// line ends alike) as it serves a sound file.
TEST(Import, DocumentWithADamagedCrossReferenceIsRepaired) {
    // All text, so that its line ends can be rewritten.
    const std::string plain = tempFile("plain_for_repair.pdf");
    testsupport::ToolResult r = testsupport::runTool({"qpdf", "--stream-data=uncompress", sourcePdf(), plain});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string bytes = readBytes(plain);
    const size_t at = bytes.rfind("startxref");
    ASSERT_NE(at, std::string::npos);
    struct Case {
        const char* name;
        std::string eol;
    };
    for (const Case& c : {Case{"LF", "\n"}, Case{"CR", "\r"}, Case{"CR LF", "\r\n"}}) {
        SCOPED_TRACE(c.name);
        std::string damaged = bytes.substr(0, at) + "startxref" + c.eol + "999999" + c.eol + "%%EOF" + c.eol;
        std::string lines;
        for (char ch : damaged.substr(0, at)) {
            if (ch == '\n') lines += c.eol;
            else lines += ch;
        }
        damaged = lines + damaged.substr(at);
        const std::string path = tempFile("damaged.pdf");
        writeBytes(path, damaged);
        Out o("repaired.pdf");
        int doc = PDF_open_pdi_document(o.p, path.c_str(), 0, "");
        ASSERT_GT(doc, 0) << PDF_get_errmsg(o.p);
        EXPECT_EQ(PDF_pcos_get_number(o.p, doc, "length:pages"), 2);
        ASSERT_EQ(placePage(o, doc, 1, 100, 50), 0) << PDF_get_errmsg(o.p);
        testsupport::GrayImage img = testsupport::renderPdfPageGray(o.path, 0, 72);
        EXPECT_LT(mean(img, 5, 5, 45, 45), 20);     // the black half
        EXPECT_GT(mean(img, 80, 5, 95, 45), 200);  // the white half, beside the letter
    }
}
