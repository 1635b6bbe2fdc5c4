// The .xlsx reader on arbitrary bytes: the zip directory, the inflater and
// the XML of the workbook, its relations, shared strings, styles and sheets.
// A load may refuse the file; a loaded book must keep its promises: bounds in
// order, a string cell gives its text, other cells none, dates unpack.
#include "fuzz_support.h"
#include "libxl.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzzsupport::writeTemp("book.xlsx", data, size);
    libxl::Book* book = xlCreateXMLBookW();
    // Small enough that a bomb is refused long before the fuzzer's memory limit.
    libxl::Limits limits;
    limits.maxPartBytes = 64ull << 20;
    limits.maxCells = 1'000'000;
    limits.maxTextBytes = 64ull << 20;
    book->setLimits(limits);
    if (book->load(path.c_str())) {
        for (int i = 0; i < book->sheetCount(); ++i) {
            libxl::Sheet* s = book->getSheet(i);
            if (!s || !s->name())
                std::abort();
            const int r0 = s->firstRow(), r1 = s->lastRow(), c0 = s->firstCol(), c1 = s->lastCol();
            if (r0 < 0 || c0 < 0 || r1 < r0 || c1 < c0)
                std::abort();
            for (int r = r0; r < r1 && r < r0 + 2000; ++r)
                for (int c = c0; c < c1 && c < c0 + 200; ++c) {
                    const libxl::CellType t = s->cellType(r, c);
                    const char* str = s->readStr(r, c);
                    if ((t == libxl::CELLTYPE_STRING) != (str != nullptr))
                        std::abort();
                    const double v = s->readNum(r, c);
                    int y = 0, m = 0, d = 0, h = 0, mi = 0, sec = 0;
                    if (s->isDate(r, c) && book->dateUnpack(v, &y, &m, &d, &h, &mi, &sec) &&
                        (y < 0 || y > 9999 || m < 0 || m > 12 || d < 0 || d > 31 || h > 23 || mi > 59 || sec > 59))
                        std::abort();
                }
        }
    } else if (!book->errorMessage() || !*book->errorMessage()) {
        std::abort();  // a refusal says why
    }
    book->release();
    return 0;
}
