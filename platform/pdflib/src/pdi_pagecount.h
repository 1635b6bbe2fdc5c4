// The page count a PDF states at the root of its page tree, read from the
// file's own bytes before qpdf reads its whole cross-reference and builds the
// objects of the page tree's root.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pdflib {

// The /Count of the page tree's root, found through the last cross-reference
// section (a table or a stream, and the sections before it by /Prev) and, for
// an object kept in an object stream, that stream. Nothing when any step
// finds other than it expects (a damaged file, a hybrid one, an encrypted
// object stream): the caller leaves that file to the full reader.
std::optional<int64_t> statedPageCount(const std::string& path);

// What reading the file's cross-reference asks of a full reader, which
// follows every section (by /Prev, and /XRefStm in a hybrid file) and keeps
// an entry for each object they list: the sections and the entries, as they
// state them. Counting stops once either passes its bound, and quietly at
// anything it does not understand (the full reader then repairs the file
// or refuses it on its own, at the cost of reading the file once).
struct XrefLoad {
    int64_t sections = 0;
    int64_t entries = 0;
};
XrefLoad xrefLoad(const std::string& path, int64_t mostSections, int64_t mostEntries);

} // namespace pdflib
