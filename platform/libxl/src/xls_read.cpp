// .xls reading through freexl. freexl gives dates and times as ISO texts; they
// become serial numbers flagged as dates again, as the workbook stored them.
#include <freexl.h>

#include "book_impl.h"

namespace libxl::impl {

namespace {

// Holds one freexl handle and closes it on every way out of the scope, including a Failure thrown
// halfway through a sheet. Copying is forbidden because two owners would close the same handle
// twice.
class Handle {
public:
    Handle(const std::string& path, bool infoOnly)
    {
        // freexl_open_info loads just general information about the workbook, while freexl_open
        // also loads the cells; readXls() relies on that difference to look at the sizes first.
        const int rc = infoOnly ? freexl_open_info(path.c_str(), &h_) : freexl_open(path.c_str(), &h_);
        if (rc != FREEXL_OK) {
            h_ = nullptr;
            throw Failure(path + " is not a readable .xls workbook (freexl error " + std::to_string(rc) + ")");
        }
    }
    ~Handle()
    {
        if (h_)
            freexl_close(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    const void* get() const { return h_; }

private:
    const void* h_ = nullptr;
};

unsigned sheetCount(const void* h)
{
    unsigned n = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &n) != FREEXL_OK)
        throw Failure("the .xls workbook has no readable sheet list");
    return n;
}

}  // namespace

void readXls(BookImpl& book, const std::string& path)
{
    // A sheet's cells are allocated from its stated dimensions, so those are
    // checked first on a handle that reads no cells.
    {
        // This handle lives in its own block, so it is closed before the full open below.
        Handle info(path, true);
        unsigned pwd = 0;
        if (freexl_get_info(info.get(), FREEXL_BIFF_PASSWORD, &pwd) == FREEXL_OK && pwd == FREEXL_BIFF_OBFUSCATED)
            throw Failure(path + " is protected by a password");
        std::uint64_t total = 0;
        const unsigned n = sheetCount(info.get());
        for (unsigned i = 0; i < n; ++i) {
            unsigned rows = 0;
            unsigned short cols = 0;
            if (freexl_select_active_worksheet(info.get(), static_cast<unsigned short>(i)) != FREEXL_OK ||
                freexl_worksheet_dimensions(info.get(), &rows, &cols) != FREEXL_OK)
                continue;
            // Widened before the multiplication, so large stated dimensions cannot wrap a 32-bit
            // product and pass under the limit. The sheets add up: two of 65536 rows by 256
            // columns make 33,554,432 cells.
            total += std::uint64_t(rows) * cols;
        }
        if (total > book.limits().maxCells)
            throw Failure(path + " states sheet dimensions beyond the cell limit");
    }

    Handle h(path, false);
    const unsigned n = sheetCount(h.get());
    for (unsigned i = 0; i < n; ++i) {
        const char* name = nullptr;
        freexl_get_worksheet_name(h.get(), static_cast<unsigned short>(i), &name);
        // The sheet is created before its dimensions are asked for, so one that cannot be selected
        // still appears, empty, and the later ones keep their index. A null name gives "Sheet1"
        // for i = 0.
        SheetImpl* sheet = book.newSheet(name ? name : "Sheet" + std::to_string(i + 1));
        unsigned rows = 0;
        unsigned short cols = 0;
        // Dimensions and cell values are those of the active worksheet, so the selection has to
        // come before both.
        if (freexl_select_active_worksheet(h.get(), static_cast<unsigned short>(i)) != FREEXL_OK ||
            freexl_worksheet_dimensions(h.get(), &rows, &cols) != FREEXL_OK)
            continue;
        std::uint64_t cells = 0;
        for (unsigned r = 0; r < rows && r < 1048576; ++r) {
            for (unsigned c = 0; c < cols; ++c) {
                FreeXL_CellValue v {};
                if (freexl_get_cell_value(h.get(), r, static_cast<unsigned short>(c), &v) != FREEXL_OK)
                    continue;
                CellRec rec;
                rec.row = r;
                rec.col = std::uint16_t(c);
                switch (v.type) {
                case FREEXL_CELL_INT:
                    rec.type = CELLTYPE_NUMBER;
                    rec.num = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    rec.type = CELLTYPE_NUMBER;
                    rec.num = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    rec.type = CELLTYPE_STRING;
                    rec.str = book.addString(v.value.text_value ? v.value.text_value : "");
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: {
                    double s = 0;
                    // "2024-03-05" turns into 45356 with date set. A missing or unparsable text
                    // becomes an error cell, so the position stays occupied instead of vanishing.
                    if (v.value.text_value && serialFromIso(v.value.text_value, &s)) {
                        rec.type = CELLTYPE_NUMBER;
                        rec.num = s;
                        rec.date = true;
                    } else {
                        rec.type = CELLTYPE_ERROR;
                    }
                    break;
                }
                // This continue belongs to the column loop, not the switch, so an empty cell skips
                // both the count and add() and leaves no record.
                default:
                    continue;  // FREEXL_CELL_NULL
                }
                ++cells;
                sheet->add(rec);
            }
        }
        book.countCells(cells);
    }
}

}  // namespace libxl::impl
