// Page import: a source document made by MuPDF's "mutool create", placed
// with the fitting options, rendered with MuPDF and read back with qpdf.
#include "pdf_readback.h"

#include <sys/stat.h>

#include <future>
#include <set>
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

namespace {

// A document of this writer like a job's temporary document: `pages` pages of
// three sizes over two leaves of the page tree from 257 pages on, each with a
// text line in an embedded font and a bar as long as its number.
std::string ownDocument(const std::string& name, int pages) { return numberedPages(tempFile(name), pages); }

// The same bytes under another producer (where they still name one), which
// the import reads through qpdf's page tree as any PDF.
std::string asForeign(const std::string& bytes, const std::string& name) {
    const size_t at = bytes.rfind("/Producer (Tavik)");
    std::string other = bytes;
    if (at != std::string::npos) other[at + 15] = 'x';
    const std::string path = tempFile(name);
    writeBytes(path, other);
    return path;
}

struct Imported {
    bool opened = false, placed = false;
    int pages = 0;
    std::vector<std::pair<double, double>> sizes;
    std::string error;
};

// Every page of `in` placed as the merge places it, each on a page of its size.
Imported importAll(const std::string& in, const std::string& out) {
    Imported r;
    PDF* p = PDF_new();
    EXPECT_EQ(PDF_begin_document(p, out.c_str(), 0, ""), 1);
    const int doc = PDF_open_pdi_document(p, in.c_str(), 0, "");
    r.opened = doc > 0;
    r.placed = r.opened;
    if (!r.opened) r.error = PDF_get_errmsg(p);
    if (r.opened) r.pages = int(PDF_pcos_get_number(p, doc, "length:pages"));
    for (int j = 0; j < r.pages && r.placed; ++j) {
        const double w = PDF_pcos_get_number(p, doc, "pages[%d]/width", j);
        const double h = PDF_pcos_get_number(p, doc, "pages[%d]/height", j);
        r.sizes.emplace_back(w, h);
        const int page = PDF_open_pdi_page(p, doc, j + 1, "");
        PDF_begin_page_ext(p, w, h, "");
        const std::string fit = "boxsize={" + std::to_string(w) + " " + std::to_string(h) + "} fitmethod=entire";
        PDF_fit_pdi_page(p, page, 0, 0, fit.c_str());
        r.placed = PDF_get_errnum(p) == 0;
        if (!r.placed) r.error = PDF_get_errmsg(p);
        PDF_end_page_ext(p, "");
        PDF_close_pdi_page(p, page);
    }
    if (r.opened) PDF_close_pdi_document(p, doc);
    if (r.placed) {
        PDF_end_document(p, "");
        r.placed = PDF_get_errnum(p) == 0;
    }
    PDF_delete(p);
    return r;
}

int fontDescriptors(const std::string& path) {
    QPDF q;
    q.processFile(path.c_str());
    int n = 0;
    for (QPDFObjectHandle& o : q.getAllObjects())
        if (o.isDictionary() && o.getKey("/Type").isNameAndEquals("/FontDescriptor")) ++n;
    return n;
}

} // namespace

// A document of this writer is read from its own bytes, any other through
// qpdf's page tree: both give the same pages, sizes and renders, and the
// font comes along once per output document however many pages use it.
TEST(Import, OwnDocumentImportsAsAnyOtherDoes) {
    const std::string own = ownDocument("own.pdf", 300);
    ASSERT_NE(readBytes(own).rfind("/Producer (Tavik)"), std::string::npos);
    const std::string foreign = asForeign(readBytes(own), "foreign.pdf");
    const std::string outOwn = tempFile("own_placed.pdf"), outForeign = tempFile("foreign_placed.pdf");
    const Imported a = importAll(own, outOwn), b = importAll(foreign, outForeign);
    ASSERT_TRUE(a.placed) << a.error;
    ASSERT_TRUE(b.placed) << b.error;
    EXPECT_EQ(a.pages, 300);
    EXPECT_EQ(a.sizes, b.sizes);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(a.sizes[size_t(i)].first, 100 + (i % 3) * 20) << i;
        EXPECT_EQ(a.sizes[size_t(i)].second, 50 + (i % 2) * 30) << i;
    }
    expectValid(outOwn);
    expectValid(outForeign);
    EXPECT_EQ(testsupport::pdfPageCount(outOwn), 300);
    EXPECT_EQ(fontDescriptors(outOwn), fontDescriptors(own));
    EXPECT_EQ(fontDescriptors(outOwn), 1);
    for (int i : {0, 1, 2, 89, 255, 256, 299}) {
        SCOPED_TRACE(i);
        testsupport::GrayImage src = testsupport::renderPdfPageGray(own, i, 144);
        testsupport::GrayImage mine = testsupport::renderPdfPageGray(outOwn, i, 144);
        testsupport::GrayImage theirs = testsupport::renderPdfPageGray(outForeign, i, 144);
        ASSERT_EQ(mine.width, src.width);
        ASSERT_EQ(mine.height, src.height);
        ASSERT_EQ(theirs.width, src.width);
        ASSERT_EQ(theirs.height, src.height);
        int differ = 0, ink = 0;
        for (int y = 0; y < src.height; ++y)
            for (int x = 0; x < src.width; ++x) {
                differ += mine.at(x, y) != src.at(x, y) || theirs.at(x, y) != src.at(x, y);
                ink += src.at(x, y) < 128;
            }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(ink, 100);
    }
}

// A damaged or cut-off document of this writer fails (or is read) exactly as
// the same bytes under another producer: the fast reading never passes over
// damage that qpdf would report, and a document cut short is refused.
TEST(Import, DamagedOwnDocumentFailsAsAnyOtherDoes) {
    const std::string bytes = readBytes(ownDocument("whole.pdf", 5));
    const size_t xref = bytes.rfind("\nxref\n") + 1;
    const size_t stream = bytes.find("stream\n") + 7;
    const size_t length = bytes.find("/Length ") + 8;
    struct Case {
        const char* name;
        std::string bytes;
        bool mustFail;
    };
    std::string badLength = bytes, badEntry = bytes, zeroed = bytes;
    badLength[length] = badLength[length] == '9' ? '1' : char(badLength[length] + 1);
    const size_t entry2 = bytes.find('\n', xref + 5) + 1 + 2 * 20 + 9;  // last digit of object 2's offset
    badEntry[entry2] = badEntry[entry2] == '9' ? '0' : char(badEntry[entry2] + 1);
    for (size_t k = stream; k < stream + 20; ++k) zeroed[k] = 0;
    std::string hugeCount = bytes;
    hugeCount.replace(xref, hugeCount.find('\n', xref + 5) - xref, "xref\n0 99999999999");
    const Case cases[] = {
        {"cut in half", bytes.substr(0, bytes.size() / 2), true},
        {"cut in the first page's content", bytes.substr(0, stream + 5), true},
        {"cut before the cross-reference table", bytes.substr(0, xref), false},
        {"last line end lost", bytes.substr(0, bytes.size() - 1), false},
        {"wrong stream length", badLength, false},
        {"wrong cross-reference entry", badEntry, false},
        {"content bytes zeroed", zeroed, false},
        {"empty", "", true},
        {"cross-reference table far longer than the file", hugeCount, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string own = tempFile("damaged_own.pdf");
        writeBytes(own, c.bytes);
        const Imported a = importAll(own, tempFile("damaged_own_out.pdf"));
        const Imported b = c.bytes.empty() ? a : importAll(asForeign(c.bytes, "damaged_foreign.pdf"),
                                                            tempFile("damaged_foreign_out.pdf"));
        EXPECT_EQ(a.opened, b.opened) << a.error << " | " << b.error;
        EXPECT_EQ(a.placed, b.placed) << a.error << " | " << b.error;
        EXPECT_EQ(a.pages, b.pages);
        EXPECT_EQ(a.sizes, b.sizes);
        if (c.mustFail) {
            EXPECT_FALSE(a.placed);
            EXPECT_FALSE(a.error.empty());
        }
    }
}

// One open document of this writer placed into several outputs, of one
// writer and of another: each output gets the font objects its pages name,
// whatever the outputs before it were given.
TEST(Import, OwnDocumentServesSeveralOutputs) {
    const std::string own = ownDocument("own_shared.pdf", 4);
    PDF* opener = PDF_new();
    const int doc = PDF_open_pdi_document(opener, own.c_str(), 0, "");
    ASSERT_GT(doc, 0) << PDF_get_errmsg(opener);
    PDF* other = PDF_new();
    std::vector<std::string> outputs;
    for (PDF* w : {opener, opener, other, opener}) {
        outputs.push_back(tempFile("own_shared_out.pdf"));
        ASSERT_EQ(PDF_begin_document(w, outputs.back().c_str(), 0, ""), 1);
        for (int n : {2, 1, 2}) {
            PDF_begin_page_ext(w, 120, 80, "");
            const int page = PDF_open_pdi_page(w, doc, n, "");
            PDF_fit_pdi_page(w, page, 0, 0, "");
            EXPECT_EQ(PDF_get_errnum(w), 0) << PDF_get_errmsg(w);
            PDF_close_pdi_page(w, page);
            PDF_end_page_ext(w, "");
        }
        PDF_end_document(w, "");
        EXPECT_EQ(PDF_get_errnum(w), 0) << PDF_get_errmsg(w);
    }
    PDF_close_pdi_document(opener, doc);
    PDF_delete(opener);
    PDF_delete(other);
    for (const std::string& out : outputs) {
        SCOPED_TRACE(out);
        expectValid(out);
        EXPECT_EQ(forms(out), 2);
        EXPECT_EQ(fontDescriptors(out), 1);
        Doc d(out);
        for (size_t page = 0; page < 3; ++page) {
            QPDFObjectHandle form = d.resourceList(page, "/XObject").at(0);
            std::vector<QPDFObjectHandle> fonts;
            for (auto& [k, v] : form.getDict().getKey("/Resources").getKey("/Font").getDictAsMap()) fonts.push_back(v);
            ASSERT_EQ(fonts.size(), 1u);
            EXPECT_TRUE(fonts[0].isDictionaryOfType("/Font")) << fonts[0].unparse();
            EXPECT_TRUE(fonts[0].getKey("/DescendantFonts").isArray() || fonts[0].getKey("/FontDescriptor").isDictionary());
        }
    }
}

// pCOS paths as callers write them: numbers filled in by "%d" or any other
// conversion, the same answers for a document of this writer as for another.
TEST(Import, PcosPathsAnswerAlikeForEveryDocument) {
    const std::string own = ownDocument("own_pcos.pdf", 3);
    for (const std::string& path : {own, sourcePdf()}) {
        SCOPED_TRACE(path);
        PDF* p = PDF_new();
        const int doc = PDF_open_pdi_document(p, path.c_str(), 0, "");
        ASSERT_GT(doc, 0) << PDF_get_errmsg(p);
        const bool mine = path == own;
        const double w1 = mine ? 120 : 50, h1 = mine ? 80 : 100;  // page 2 (the other one is turned)
        EXPECT_EQ(PDF_pcos_get_number(p, doc, "pages[%d]/width", 1), w1);
        EXPECT_EQ(PDF_pcos_get_number(p, doc, "pages[%s]/height", "1"), h1);
        EXPECT_EQ(PDF_pcos_get_number(p, doc, "pages[%u]/width", 1u), w1);
        EXPECT_EQ(PDF_pcos_get_number(p, doc, "pages[+1]/height"), h1);
        EXPECT_EQ(PDF_pcos_get_number(p, doc, "pages[1]/rotate"), mine ? 0 : 90);
        EXPECT_EQ(PDF_pcos_get_number(p, doc, "%s:pages", "length"), mine ? 3 : 2);
        EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
        for (const char* bad : {"pages[-1]/width", "pages[9]/width", "pages[0]/depth", "pages[x]/width", "pages[0]",
                                "pages[%d]/width%%"}) {
            SCOPED_TRACE(bad);
            EXPECT_EQ(PDF_pcos_get_number(p, doc, bad, 0), 0);
            EXPECT_GT(PDF_get_errnum(p), 0);
            EXPECT_NE(std::string(PDF_get_errmsg(p)).find("pCOS path"), std::string::npos) << PDF_get_errmsg(p);
        }
        PDF_delete(p);
    }
}

// A name that is not a regular file (a FIFO nobody writes to, a folder) is
// refused at once instead of being read for ever.
TEST(Import, FifoOrFolderIsRefused) {
    const std::string fifo = tempFile("pipe.pdf");
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = tempFile("folder.pdf");
    std::filesystem::create_directories(folder);
    for (const std::string& path : {fifo, folder}) {
        SCOPED_TRACE(path);
        auto done = std::make_shared<std::promise<std::string>>();
        std::future<std::string> result = done->get_future();
        std::thread([path, done] {
            PDF* p = PDF_new();
            const int doc = PDF_open_pdi_document(p, path.c_str(), 0, "");
            done->set_value(doc == -1 ? PDF_get_errmsg(p) : "opened");
            PDF_delete(p);
        }).detach();  // a reader stuck on the FIFO must not hold the test up
        ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_NE(result.get().find("not a regular file"), std::string::npos);
    }
}

// A page whose content is a Flate stream of no bytes at all (qpdf hands its
// data over as no buffer): the page is placed as an empty form, and the
// output is a sound document.
TEST(Import, PageOfAnEmptyFlateStreamIsPlacedEmpty) {
    const std::string source = tempFile("empty-flate.pdf");
    writeBytes(source, "%PDF-1.4\n"
                       "1 0 obj<</Pages 2 0 R>>endobj\n"
                       "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                       "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 9 9]/Contents 4 0 R>>endobj\n"
                       "4 0 obj<</Length 0/Filter/FlateDecode>>stream\nendstream endobj\n"
                       "trailer<</Root 1 0 R>>\n");
    Out o("empty-flate-out.pdf");
    const int doc = PDF_open_pdi_document(o.p, source.c_str(), 0, "");
    ASSERT_GE(doc, 0) << PDF_get_errmsg(o.p);
    EXPECT_EQ(placePage(o, doc, 1, 20, 20), 0) << PDF_get_errmsg(o.p);
    expectValid(o.path);
    EXPECT_EQ(forms(o.path), 1);
    const testsupport::GrayImage img = testsupport::renderPdfPageGray(o.path, 0, 72);
    ASSERT_GT(img.width, 0);
    EXPECT_EQ(inkBox(img).x1, -1);  // nothing drawn
}

namespace {

// Every page of `in` appended as a page of its own, the first one twice
// more at the end; the writer's last message, empty when all went well.
std::string appendAll(const std::string& in, const std::string& out, int& pages) {
    PDF* p = PDF_new();
    std::string error;
    EXPECT_EQ(PDF_begin_document(p, out.c_str(), 0, ""), 1);
    const int doc = PDF_open_pdi_document(p, in.c_str(), 0, "");
    pages = doc > 0 ? int(PDF_pcos_get_number(p, doc, "length:pages")) : 0;
    std::vector<int> order;
    for (int j = 1; j <= pages; ++j) order.push_back(j);
    order.insert(order.end(), {1, 1});
    for (int j : order) {
        const int page = PDF_open_pdi_page(p, doc, j, "");
        PDF_append_pdi_page(p, page, "");
        if (PDF_get_errnum(p) != 0 && error.empty()) error = PDF_get_errmsg(p);
        PDF_close_pdi_page(p, page);
    }
    if (doc > 0) PDF_close_pdi_document(p, doc);
    PDF_end_document(p, "");
    if (PDF_get_errnum(p) != 0 && error.empty()) error = PDF_get_errmsg(p);
    if (doc <= 0) error = "not opened";
    PDF_delete(p);
    return error;
}

int contentStreams(const std::string& path) {
    Doc d(path);
    std::set<QPDFObjGen> seen;
    for (QPDFPageObjectHelper& ph : d.pages) seen.insert(ph.getObjectHandle().getKey("/Contents").getObjGen());
    return int(seen.size());
}

}  // namespace

// A page appended as a page of its own shows what the same page placed on
// a page of its size shows (the merge's way before), whether read from this
// writer's bytes, through qpdf's page tree or turned by /Rotate: the same
// sizes, pixels and words, the font once; a page appended again shares its
// content stream.
TEST(Import, AppendedPageShowsWhatThePlacedPageShows) {
    const std::string own = ownDocument("append_own.pdf", 300);
    const std::string foreign = asForeign(readBytes(own), "append_foreign.pdf");
    for (const std::string& in : {own, foreign, sourcePdf()}) {
        SCOPED_TRACE(in);
        const std::string placed = tempFile("append_placed.pdf"), appended = tempFile("append_out.pdf");
        const Imported a = importAll(in, placed);
        ASSERT_TRUE(a.placed) << a.error;
        int pages = 0;
        const std::string error = appendAll(in, appended, pages);
        ASSERT_EQ(error, "");
        ASSERT_EQ(pages, a.pages);
        expectValid(appended);
        ASSERT_EQ(testsupport::pdfPageCount(appended), pages + 2);
        EXPECT_EQ(contentStreams(appended), pages);
        EXPECT_EQ(forms(appended), 0);
        EXPECT_EQ(fontDescriptors(appended), fontDescriptors(in));
        const auto placedWords = testsupport::pdfWords(placed), appendedWords = testsupport::pdfWords(appended);
        ASSERT_EQ(appendedWords.size(), size_t(pages + 2));
        ASSERT_EQ(placedWords.size(), size_t(pages));
        for (int i = 0; i < pages + 2; ++i) {
            SCOPED_TRACE(i);
            const int from = i < pages ? i : 0;
            const auto& x = appendedWords[size_t(i)];
            const auto& y = placedWords[size_t(from)];
            ASSERT_EQ(x.size(), y.size());
            ASSERT_FALSE(x.empty());
            for (size_t w = 0; w < x.size(); ++w) {
                EXPECT_EQ(x[w].text, y[w].text);
                EXPECT_NEAR(x[w].xMin, y[w].xMin, 0.01);
                EXPECT_NEAR(x[w].yMax, y[w].yMax, 0.01);
            }
        }
        for (int i : std::set<int>{0, 1, 89, 255, 256, pages - 1, pages, pages + 1}) {
            if (i >= pages + 2) continue;
            SCOPED_TRACE(i);
            const int from = i < pages ? i : 0;
            const testsupport::GrayImage mine = testsupport::renderPdfPageGray(appended, i, 144);
            const testsupport::GrayImage theirs = testsupport::renderPdfPageGray(placed, from, 144);
            ASSERT_EQ(mine.width, theirs.width);
            ASSERT_EQ(mine.height, theirs.height);
            int differ = 0, ink = 0;
            for (int y = 0; y < mine.height; ++y)
                for (int x = 0; x < mine.width; ++x) {
                    differ += mine.at(x, y) != theirs.at(x, y);
                    ink += mine.at(x, y) < 128;
                }
            EXPECT_EQ(differ, 0);
            EXPECT_GT(ink, 100);
        }
    }
}

// The append is a call of the document, not of a page, and wants a page
// that is open.
TEST(Import, AppendOutsideItsScopeIsRefused) {
    Out o("append_scope.pdf");
    const int doc = PDF_open_pdi_document(o.p, sourcePdf().c_str(), 0, "");
    ASSERT_GT(doc, 0) << PDF_get_errmsg(o.p);
    const int page = PDF_open_pdi_page(o.p, doc, 1, "");
    PDF_begin_page_ext(o.p, 100, 50, "");
    PDF_append_pdi_page(o.p, page, "");
    EXPECT_EQ(PDF_get_errnum(o.p), 2100) << PDF_get_errmsg(o.p);
    PDF_end_page_ext(o.p, "");
    PDF_append_pdi_page(o.p, page, "copies=2");
    EXPECT_EQ(PDF_get_errnum(o.p), 1100) << PDF_get_errmsg(o.p);
    PDF_close_pdi_page(o.p, page);
    PDF_append_pdi_page(o.p, page, "");
    EXPECT_EQ(PDF_get_errnum(o.p), 1300) << PDF_get_errmsg(o.p);
    PDF_end_document(o.p, "");
    EXPECT_EQ(PDF_get_errnum(o.p), 0) << PDF_get_errmsg(o.p);
    expectValid(o.path);
    EXPECT_EQ(testsupport::pdfPageCount(o.path), 1);
}
