// Reading written files back through qpdf, and small fixture helpers.
#pragma once

// Gives tests scratch paths and raw file bytes, then two ways to judge a written PDF: its
// structure as qpdf parses it, and the grey pixels of a rendered page. The macro sets how qpdf's
// headers treat their pointer type, so it has to stand before the first of them is included.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "testsupport/scratch.h"
#include "testsupport/mupdf_render.h"
#include "pdflib.h"
#include "testsupport/tool_run.h"
#include "numbered_pages.h"

namespace readback {

inline std::string tempFile(const std::string& name) {
    // One counter serves the whole process and is atomic, so threads asking for the same name
    // still get different files: "0-a.pdf", then "1-a.pdf".
    static std::atomic<int> n{0};
    return testsupport::scratchPath(std::to_string(n++) + "-" + name);
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string readBytes(const std::string& path) {
    // A file that can't be opened yields an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Doc {
    explicit Doc(const std::string& path) {
        q.processFile(path.c_str());
        pages = QPDFPageDocumentHelper(q).getAllPages();
    }
    // The page handles refer to objects of this QPDF, so it is declared first and destroyed last.
    QPDF q;
    std::vector<QPDFPageObjectHelper> pages;

    std::string content(size_t page) {
        Pl_Buffer b("content");
        pages.at(page).pipeContents(&b);
        // getBuffer hands over ownership, hence the unique_ptr.
        std::unique_ptr<Buffer> buf(b.getBuffer());
        return std::string(reinterpret_cast<const char*>(buf->getBuffer()), buf->getSize());
    }
    QPDFObjectHandle resources(size_t page) { return pages.at(page).getObjectHandle().getKey("/Resources"); }
    // The one entry of a resource category (e.g. the only ExtGState).
    std::vector<QPDFObjectHandle> resourceList(size_t page, const std::string& kind) {
        std::vector<QPDFObjectHandle> r;
        QPDFObjectHandle d = resources(page).getKey(kind);
        // A missing category is no dictionary and leaves the list empty; otherwise entries come in
        // key order.
        if (d.isDictionary())
            for (auto& [k, v] : d.getDictAsMap()) r.push_back(v);
        return r;
    }
};

// qpdf --check must pass; the report is shown otherwise.
inline void expectValid(const std::string& path) {
    std::string report;
    EXPECT_TRUE(testsupport::qpdfCheck(path, &report)) << report;
}

inline size_t count(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    // Stepping by one counts overlapping matches: "aa" occurs twice in "aaa".
    for (size_t i = hay.find(needle); i != std::string::npos; i = hay.find(needle, i + 1)) ++n;
    return n;
}

// Mean grey value of a rectangle of pixels (x0..x1, y0..y1 exclusive).
inline double mean(const testsupport::GrayImage& img, int x0, int y0, int x1, int y1) {
    double s = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) s += img.at(x, y), ++n;
    // An empty rectangle gives -1 instead of dividing by zero.
    return n ? s / n : -1;
}

// An ink bounding box: the smallest rectangle holding every pixel darker than `below`.
struct Box {
    // Starts inside out so the first dark pixel sets all four edges; without ink x1 stays -1.
    // Edges are inclusive: ink in columns 0 to 99 gives x1 = 99.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
inline Box inkBox(const testsupport::GrayImage& img, int below = 128) {
    Box b;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.at(x, y) < below) {
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
            }
    return b;
}

} // namespace readback
