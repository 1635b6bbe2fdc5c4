// .xlsx writing through libxlsxwriter: the book in memory is replayed into a
// libxlsxwriter workbook in one go, each of our formats becoming one of its
// formats however many cells share it.
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "book_impl.h"

namespace libxl::impl {

namespace {

// libxlsxwriter reads colour 0 as "not set", so a plain 0 for black would be lost. Its own black
// constant lies outside the 24-bit RGB range, and other values pass through unchanged.
lxw_color_t lxwColor(Color c) { return c == 0 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(c); }

// A style without a case here is written as no border.
std::uint8_t lxwBorder(BorderStyle s)
{
    switch (s) {
    case BORDERSTYLE_THIN: return LXW_BORDER_THIN;
    case BORDERSTYLE_MEDIUM: return LXW_BORDER_MEDIUM;
    case BORDERSTYLE_DASHED: return LXW_BORDER_DASHED;
    case BORDERSTYLE_THICK: return LXW_BORDER_THICK;
    case BORDERSTYLE_DOUBLE: return LXW_BORDER_DOUBLE;
    default: return LXW_BORDER_NONE;
    }
}

// Owns the libxlsxwriter workbook from construction until close() or the destructor. The formats
// handed out belong to that workbook and die with it.
class Writer {
public:
    explicit Writer(const std::string& tmp)
    {
        // The options start zeroed, which leaves constant_memory off: rows stay in memory until
        // the close, so cells may be written in any order and may overwrite the blanks of a merge.
        // Zip64 lets the package grow past 4 GB.
        lxw_workbook_options opt {};
        opt.use_zip64 = LXW_TRUE;
        wb_ = workbook_new_opt(tmp.c_str(), &opt);
        if (!wb_)
            throw Failure("cannot create the workbook file");
    }
    ~Writer()
    {
        if (wb_)
            workbook_close(wb_);  // only on a failure path: the file is removed afterwards
    }
    // Looks formats up by address, so two equal formats at different addresses get one entry each.
    // A null result is valid and means default formatting to libxlsxwriter.
    lxw_format* format(const FormatImpl* f)
    {
        if (!f)
            return nullptr;
        const auto it = formats_.find(f);
        if (it != formats_.end())
            return it->second;
        lxw_format* x = workbook_add_format(wb_);
        if (const auto* font = static_cast<const FontImpl*>(f->font_)) {
            format_set_font_name(x, font->name_.c_str());
            format_set_font_size(x, font->size_);
            if (font->bold_) format_set_bold(x);
            if (font->italic_) format_set_italic(x);
            if (font->hasColor_) format_set_font_color(x, lxwColor(font->color_));
        }
        if (f->numFormat_ != NUMFORMAT_GENERAL)
            format_set_num_format_index(x, std::uint8_t(f->numFormat_));
        switch (f->alignH_) {
        case ALIGNH_LEFT: format_set_align(x, LXW_ALIGN_LEFT); break;
        case ALIGNH_CENTER: format_set_align(x, LXW_ALIGN_CENTER); break;
        case ALIGNH_RIGHT: format_set_align(x, LXW_ALIGN_RIGHT); break;
        default: break;
        }
        // Horizontal and vertical alignment are separate properties inside an lxw_format, so this
        // call does not undo the one above.
        if (f->alignV_ == ALIGNV_TOP) format_set_align(x, LXW_ALIGN_VERTICAL_TOP);
        if (f->alignV_ == ALIGNV_CENTER) format_set_align(x, LXW_ALIGN_VERTICAL_CENTER);
        if (f->wrap_) format_set_text_wrap(x);
        // In a solid pattern the visible colour is the foreground one.
        if (f->fill_ == FILLPATTERN_SOLID) {
            format_set_pattern(x, LXW_PATTERN_SOLID);
            format_set_fg_color(x, lxwColor(f->fg_));
        }
        format_set_left(x, lxwBorder(f->left_));
        format_set_right(x, lxwBorder(f->right_));
        format_set_top(x, lxwBorder(f->top_));
        format_set_bottom(x, lxwBorder(f->bottom_));
        formats_[f] = x;
        return x;
    }
    void check(lxw_error e, const char* what)
    {
        if (e != LXW_NO_ERROR)
            throw Failure(std::string(what) + ": " + lxw_strerror(e));
    }
    // workbook_close assembles and writes the package, so a full disk shows up here. It frees the
    // workbook even when it fails, hence wb_ is cleared first: otherwise the throw from check()
    // would lead the destructor to close it again.
    void close()
    {
        lxw_workbook* wb = wb_;
        wb_ = nullptr;
        check(workbook_close(wb), "cannot write the workbook");
    }
    lxw_workbook* wb_ = nullptr;

private:
    std::map<const FormatImpl*, lxw_format*> formats_;
};

}  // namespace

void writeXlsx(const BookImpl& constBook, const std::string& path)
{
    auto& book = const_cast<BookImpl&>(constBook);
    // Tested before any file is created. Left to itself, libxlsxwriter would add an empty sheet
    // when closing.
    if (book.sheetCount() == 0)
        throw Failure("a workbook needs at least one sheet");

    // A temporary name beside the target, renamed over it when complete.
    std::string tmp = path + ".XXXXXX";
    // mkstemp fills in the X's within tmp, so tmp then holds the real name. Being in the target's
    // directory keeps the later rename on one file system. With a umask of 022 the file ends up as
    // 0644.
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        throw Failure("cannot write beside " + path + ": " + std::strerror(errno));
    // mkstemp makes the file private; the workbook is an ordinary file of
    // the user and gets what the umask leaves of 0666.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    try {
        // Declared inside the try so that unwinding closes the workbook before the handler removes
        // the file; closing afterwards would create it again.
        Writer w(tmp);
        for (int i = 0; i < book.sheetCount(); ++i) {
            const auto* sheet = static_cast<const SheetImpl*>(book.getSheet(i));
            // Null comes back for names over 31 characters, with characters such as [ ] : * ? / \,
            // or repeated without regard to case.
            lxw_worksheet* ws = workbook_add_worksheet(w.wb_, sheet->utf8Name().c_str());
            if (!ws)
                throw Failure("the sheet name \"" + sheet->utf8Name() + "\" is not allowed in a workbook");
            for (const auto& [c, info] : sheet->cols()) {
                lxw_row_col_options opt {};
                opt.hidden = info.hidden;
                w.check(worksheet_set_column_opt(ws, lxw_col_t(c), lxw_col_t(c), info.width, w.format(info.format), &opt),
                        "cannot set a column width");
            }
            for (const auto& [r, info] : sheet->rows()) {
                lxw_row_col_options opt {};
                opt.hidden = info.hidden;
                w.check(worksheet_set_row_opt(ws, lxw_row_t(r), info.height, w.format(info.format), &opt),
                        "cannot set a row height");
            }
            // Merges first: libxlsxwriter fills a merged range with blanks, and
            // the cells written after it keep their values and formats.
            for (const auto& m : sheet->merges())
                w.check(worksheet_merge_range(ws, lxw_row_t(m.r0), lxw_col_t(m.c0), lxw_row_t(m.r1), lxw_col_t(m.c1), "",
                                              nullptr),
                        "cannot merge a range");
            for (const CellRec& c : sheet->cells()) {
                lxw_format* f = w.format(c.format);
                lxw_error e = LXW_NO_ERROR;
                switch (c.type) {
                case CELLTYPE_STRING: {
                    const std::string& s = book.string(c.str);
                    // An empty string becomes a blank, which keeps only the format; libxlsxwriter
                    // drops a blank that has none.
                    e = s.empty() ? worksheet_write_blank(ws, c.row, c.col, f)
                                  : worksheet_write_string(ws, c.row, c.col, s.c_str(), f);
                    break;
                }
                case CELLTYPE_NUMBER: e = worksheet_write_number(ws, c.row, c.col, c.num, f); break;
                case CELLTYPE_BOOLEAN: e = worksheet_write_boolean(ws, c.row, c.col, c.num != 0, f); break;
                case CELLTYPE_BLANK: e = worksheet_write_blank(ws, c.row, c.col, f); break;
                default: break;
                }
                // One refused cell ends the whole write, for example a string over 32,767
                // characters.
                w.check(e, "cannot write a cell");
            }
        }
        // Must come before the rename, since the package is complete only after it.
        w.close();
        if (std::rename(tmp.c_str(), path.c_str()) != 0)
            throw Failure("cannot replace " + path + ": " + std::strerror(errno));
    } catch (...) {
        // Reached from a failed rename too; whatever stood at path before is still there.
        std::remove(tmp.c_str());
        throw;
    }
}

}  // namespace libxl::impl
