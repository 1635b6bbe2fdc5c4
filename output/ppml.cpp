/*
 * Turns a finished merge job into a PPML package: static pages in one PDF, record data in another,
 * and an XML file that lays the two over each other page by page. finishppml drives it: it works
 * out which side each merged page shows, moves the static PDF beside the output, then has the XML
 * written and the three files zipped. All names come from one stem, the output path without its
 * extension, and the XML and the archive use bare file names, so the files must stay together in
 * one folder. Failures end up in job.errors.
 */
#include "output/ppml.h"

#include <QByteArray>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "base/log.h"
#include "model/pages.h"
#include "base/text_bytes.h"
#include "output/zip.h"
#include "pdf/pdf_thread.h"
#include "pdflib.h"
#include "template/savexml.h"

namespace fs = std::filesystem;

namespace {

constexpr double k = 2.83465;  // points per millimetre

// Used both for the references in the XML and for the names inside the archive; the two must agree
// or the unpacked XML would not find its PDFs.
std::string barename(const std::string& path) { return fs::path(path).filename().string(); }

// Attribute text: the five characters XML reserves, escaped.
std::string attr(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string number(double v)
{
    // The default of 6 digits would turn a width of 595.2765 points (210 mm) into 595.277.
    std::ostringstream s;
    s.precision(10);
    s << v;
    return s.str();
}

// A move that also works across file systems.
bool movefile(const fs::path& from, const fs::path& to, std::string& error)
{
    std::error_code ec;
    fs::remove(to, ec);
    fs::rename(from, to, ec);
    if (!ec) return true;
    ec.clear();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    fs::remove(from, ec);
    return true;
}

}  // namespace

// Each side is defined once as a reusable object and then referred to by name, so the static
// content is not repeated per page. Sides are named from 0 but PDF pages are indexed from 1: with
// pageside 0, 1, 0 the third page refers to side0 and takes page 3 of the variable PDF.
std::string ppmltext(const PpmlDocument& doc)
{
    const std::string dims = number(doc.width) + " " + number(doc.height);
    const std::string statics = attr(barename(doc.stem + "_tmp.pdf"));
    const std::string variable = attr(barename(doc.stem + ".pdf"));
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    x << "<PPML xmlns=\"urn://www.podi.org/ppml/ppml3\" Version=\"3.0\">\n";
    x << "  <PAGE_DESIGN TrimBox=\"0 0 " << dims << "\"/>\n";
    for (int p = 0; p < doc.sides; ++p) {
        x << "  <REUSABLE_OBJECT>\n"
          << "    <OCCURRENCE_LIST>\n"
          << "      <OCCURRENCE Name=\"side" << p << "\" Scope=\"Job\">\n"
          << "        <VIEW>\n"
          << "          <MARK Position=\"0 0\">\n"
          << "            <OBJECT Position=\"0 0\">\n"
          << "              <SOURCE Format=\"application/pdf\" Dimensions=\"" << dims << "\">\n"
          << "                <EXTERNAL_DATA_ARRAY Src=\"" << statics << "\" Index=\"" << p + 1 << "\"/>\n"
          << "              </SOURCE>\n"
          << "            </OBJECT>\n"
          << "          </MARK>\n"
          << "        </VIEW>\n"
          << "      </OCCURRENCE>\n"
          << "    </OCCURRENCE_LIST>\n"
          << "  </REUSABLE_OBJECT>\n";
    }
    x << "  <JOB>\n    <DOCUMENT>\n";
    for (size_t n = 0; n < doc.pageside.size(); ++n) {
        int side = doc.pageside[n];
        // Falls back to the first side, because a reference must name an occurrence defined above.
        if (side < 0 || side >= doc.sides) side = 0;
        // The static side is marked first and the record data second, so the data lies on top.
        x << "      <PAGE>\n"
          << "        <MARK Position=\"0 0\">\n"
          << "          <OCCURRENCE_REF Ref=\"side" << side << "\"/>\n"
          << "        </MARK>\n"
          << "        <MARK Position=\"0 0\">\n"
          << "          <OBJECT Position=\"0 0\">\n"
          << "            <SOURCE Format=\"application/pdf\" Dimensions=\"" << dims << "\">\n"
          << "              <EXTERNAL_DATA_ARRAY Src=\"" << variable << "\" Index=\"" << n + 1 << "\"/>\n"
          << "            </SOURCE>\n"
          << "          </OBJECT>\n"
          << "        </MARK>\n"
          << "      </PAGE>\n";
    }
    x << "    </DOCUMENT>\n  </JOB>\n</PPML>\n";
    return x.str();
}

// Turns an exception from the atomic write into false and a message with the path, so that callers
// deal with return values only.
bool writeppml(const PpmlDocument& doc, String& error)
{
    const std::string text = ppmltext(doc);
    try {
        tplwrite::writeatomic(String(doc.stem + ".ppml"), QByteArray(text.data(), qsizetype(text.size())));
    } catch (const std::exception& e) {
        error = "无法创建文件：" + String(doc.stem + ".ppml") + " " + String(e.what());
        return false;
    }
    return true;
}

// The archive is built under a ".part" name and moved to its final name once it is complete. If
// zipping fails, the partial file is removed and an earlier archive is left alone. The three input
// files must exist by then and are kept.
bool packppml(const std::string& stem, String& error)
{
    const std::string files[] = {stem + ".ppml", stem + "_tmp.pdf", stem + ".pdf"};
    const std::string archive = stem + ".zip";
    const std::string part = archive + ".part";
    auto fail = [&](ZRESULT r) {
        char text[256] = {};
        FormatZipMessageZ(r, text, sizeof text);
        error = "ZIP打包失败：" + String(text);
        std::error_code ec;
        fs::remove(part, ec);
        return false;
    };
    HZIP z = CreateZip(part.c_str(), nullptr);
    // Without a handle there is no result of a call to pass on, so the library's most recent one
    // is reported.
    if (!z) return fail(ZipResultRecent);
    for (const std::string& f : files) {
        ZRESULT r = ZipAdd(z, barename(f).c_str(), f.c_str());
        if (r != ZipResultOk) {
            // Closed before fail removes the file; the result of closing is dropped so that the
            // message names the error that came first.
            CloseZipZ(z);
            return fail(r);
        }
    }
    // Closing writes the archive's directory, so it can fail even when every file was added.
    ZRESULT r = CloseZipZ(z);
    if (r != ZipResultOk) return fail(r);
    std::string why;
    if (!movefile(part, archive, why)) {
        error = "ZIP打包失败：" + String(why);
        return false;
    }
    return true;
}

void finishppml(PDFThread& job)
{
    if (job.outputs.empty()) return;
    fs::path out(job.outputs.front());
    // Only the last extension goes: /out/cards.pdf gives /out/cards, and the output itself is then
    // stem + ".pdf", the variable PDF of the package.
    const std::string stem = (out.parent_path() / out.stem()).string();
    // At least 1, which keeps the modulo below valid and defines a side for the pages to refer to.
    const int sides = job.pages && job.pages->count > 0 ? job.pages->count : 1;

    // The side of every merged page: a sheet shows the side of its first
    // filled cell (a sheet of empty cells keeps the side before it); each
    // sheet stands `copies` times in the merged file.
    PpmlDocument doc;
    doc.stem = stem;
    doc.width = job.width * k;
    doc.height = job.height * k;
    doc.sides = sides;
    // Without a page container there are no cells to ask, so the sheets simply cycle through the
    // sides: 0, 1, 0, 1 for two sides.
    const bool nodata = !job.pages || !job.pages->page[0]->pagecontainer;
    // Declared outside the loop so that a sheet without a filled cell can keep the value of the
    // sheet before it.
    int side = 0;
    for (int i = 0; i < job.sheetswritten; ++i) {
        if (nodata) {
            side = i % sides;
        } else {
            bool found = false;
            // Cells are searched row by row, and both loops stop at the first hit.
            for (int r = 0; r < job.rownum && !found; ++r)
                for (int c = 0; c < job.colnum && !found; ++c) {
                    int s = 0, rec = 0;
                    if (job.findpageno(0, job.Start + i, r, c, s, rec)) {
                        side = s;
                        found = true;
                    }
                }
        }
        // Two sheets showing sides 0 and 1 with 3 copies give 0, 0, 0, 1, 1, 1. The entries must
        // match the merged PDF page for page, because ppmltext uses their position as the page
        // index. A copies value below 1 counts as 1.
        for (int copy = 0; copy < std::max(job.copies, 1); ++copy) doc.pageside.push_back(side);
    }

    // The static pages were written before the first temporary document;
    // they move beside the output.
    const std::string temp = job.templatefile().toStdString();
    std::string why;
    // Has to come before packing, which reads the static pages under this name.
    if (!movefile(temp, stem + "_tmp.pdf", why)) {
        job.errors.push_back("无法创建文件：" + String(stem + "_tmp.pdf") + " " + String(why));
        return;
    }
    String error;
    // The order matters: packppml reads the file writeppml has just written, and is skipped when
    // that failed.
    if (!writeppml(doc, error) || !packppml(stem, error)) {
        job.errors.push_back(error);
        return;
    }
    ::WriteLog("PPML: " + String(stem + ".ppml") + ", " + IntToStr(int(doc.pageside.size())) + " pages");
}
