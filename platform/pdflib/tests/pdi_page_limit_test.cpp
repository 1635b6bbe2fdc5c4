// The page limit of an import document: the count a file states is read
// before qpdf reads the whole file, through each way a PDF can keep its
// cross-reference and objects, and the latest update's word counts.
#include "pdi_pagecount.h"
#include "pdf_readback.h"
#include "testsupport/raw_pdf.h"

#include <fstream>

using namespace readback;
using testsupport::RawPdf;

namespace {

std::string pageTree(int stated, int pages)
{
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += std::to_string(10 + i) + " 0 R ";
    return "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(stated) + " >>";
}

void addPages(RawPdf& w, int pages)
{
    for (int i = 0; i < pages; ++i) w.obj(10 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
}

const std::string kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";

struct Layout {
    const char* name;
    int stated;                         // what the file says its newest root holds
    std::optional<int64_t> read;        // what the quick reading finds
    std::function<void(RawPdf&)> make;  // the file, 2 pages in all
};

std::string write(const Layout& k)
{
    RawPdf w;
    k.make(w);
    const std::string path = tempFile("limit.pdf");
    std::ofstream(path, std::ios::binary) << w.out;
    return path;
}

// The catalog, a root that states `stated` pages and the 2 pages, each at an
// offset.
void start(RawPdf& w, int stated)
{
    w.obj(1, kCatalog);
    w.obj(2, pageTree(stated, 2));
    addPages(w, 2);
}

// A table, then an update that rewrites the root to state `after` pages,
// behind a table or a predicted stream.
std::function<void(RawPdf&)> updated(int before, int after, bool stream)
{
    return [=](RawPdf& w) {
        start(w, before);
        w.table();
        w.obj(2, pageTree(after, 2));
        if (stream) w.xrefstream(20, true);
        else w.table(2);
    };
}

const std::vector<Layout>& layouts()
{
    static const std::vector<Layout> all = {
        {"table", 500, 500, [](RawPdf& w) {
             start(w, 500);
             w.table();
         }},
        {"stream", 500, 500, [](RawPdf& w) {
             start(w, 500);
             w.xrefstream(5, false);
         }},
        {"predicted stream, objects in a stream", 500, 500, [](RawPdf& w) {
             addPages(w, 2);
             w.objstream(3, {{1, kCatalog}, {2, pageTree(500, 2)}});
             w.xrefstream(4, true);
         }},
        {"update raises the count", 500, 500, updated(2, 500, false)},
        {"update lowers the count", 2, 2, updated(500, 2, false)},
        {"stream update over a table", 500, 500, updated(2, 500, true)},
        {"offsets that miss their objects", 500, std::nullopt, [](RawPdf& w) {
             start(w, 500);
             w.table();
             w.out.insert(9, "% shifted\n");
         }},
    };
    return all;
}

// An unfiltered cross-reference stream of 1-byte fields whose /Index puts
// so many rows before the part of the catalog that its row's offset, taken
// round the machine's numbers, lands just before the rows.
std::string wrappingIndex()
{
    std::string out = "%PDF-1.5\n";
    const size_t catalog = out.size();
    out += "1 0 obj\n" + kCatalog + "\nendobj\n";
    const size_t tree = out.size();
    out += "2 0 obj\n" + pageTree(500, 0) + "\nendobj\n";
    std::string rows(18, '\0');  // past the short-string buffer, so a sanitizer sees a stray read
    rows[3] = 1;
    rows[4] = char(catalog);
    rows[6] = 1;
    rows[7] = char(tree);
    const size_t at = out.size();
    out += "3 0 obj\n<< /Type /XRef /Size 4 /W [1 1 1] /Index [2 6148914691236517204 0 6] /Root 1 0 R /Length 18 >>\n"
           "stream\n" + rows + "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
    return out;
}

}  // namespace

// Each layout is read for its stated count as qpdf reads it; a file whose
// cross-reference misses is left to qpdf (which repairs it) and refused
// there all the same.
TEST(ImportPageLimit, TheStatedCountIsFoundInEveryLayoutAndRefusedAboveTheLimit)
{
    for (const Layout& k : layouts()) {
        SCOPED_TRACE(k.name);
        const std::string path = write(k);
        EXPECT_EQ(pdflib::statedPageCount(path), k.read);
        PDF* p = PDF_new();
        const int doc = PDF_open_pdi_document(p, path.c_str(), 0, "maxpages=3");
        if (k.stated > 3) {
            EXPECT_EQ(doc, -1);
            EXPECT_NE(std::string(PDF_get_errmsg(p)).find(std::to_string(k.stated) + " pages, more than the limit of 3"),
                      std::string::npos)
                << PDF_get_errmsg(p);
        } else {
            EXPECT_GE(doc, 0) << PDF_get_errmsg(p);
            EXPECT_EQ(PDF_pcos_get_number(p, doc, "length:pages"), 2);
        }
        PDF_delete(p);
    }
}

// Bytes that are not a PDF, or stop short, or lead a reader astray, give no
// count and no crash.
TEST(ImportPageLimit, DamagedTailsGiveNoCount)
{
    RawPdf w;
    start(w, 500);
    w.xrefstream(5, true);
    const std::string whole = w.out;
    const std::string path = tempFile("tail.pdf");
    for (const std::string& bytes :
         {std::string("startxref\n0\n%%EOF"), std::string("not a pdf"), whole.substr(0, whole.size() - 40),
          whole.substr(0, whole.find("stream\n") + 20) + whole.substr(whole.rfind("endstream")),
          std::string("%PDF-1.4\n1 0 obj\n<< /A [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[") + std::string(100000, '[') +
              "\nxref\n0 1\n0000000000 65535 f \ntrailer\n<< /Root 1 0 R >>\nstartxref\n9\n%%EOF\n",
          wrappingIndex()}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_EQ(pdflib::statedPageCount(path), std::nullopt);
    }
}
