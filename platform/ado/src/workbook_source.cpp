// Workbook sheets as tables, through libxl: each sheet "name$", its used range
// the table, the first row the field names when the source has a header.
#include <QFileInfo>

#include <cstdio>

#include "libxl.h"
#include "provider.h"

// A date with a time of day keeps it ("1999-12-31 23:59"), and a time with
// seconds its seconds, so that no part the cell holds is lost.
String WorkbookCellText(libxl::Book* book, libxl::Sheet* s, int r, int c)
{
    // Text cells are answered here, before the type is looked at; only a cell without text goes on
    // to the switch.
    if (const char* t = s->readStr(r, c))
        return String(t);
    switch (s->cellType(r, c)) {
    case libxl::CELLTYPE_NUMBER: {
        const double v = s->readNum(r, c);
        if (s->isDate(r, c)) {
            int y = 0, m = 0, d = 0, h = 0, mi = 0, sec = 0;
            if (book->dateUnpack(v, &y, &m, &d, &h, &mi, &sec)) {
                char date[24] = "", time[16] = "";
                // A year of 0 stands for a time without a date. With y 0, h 9, mi 5 the text is
                // "09:05"; with 2024, 3, 5 and no time it is "2024-03-05".
                if (y != 0)
                    std::snprintf(date, sizeof date, "%d-%02d-%02d", y, m, d);
                // The y == 0 test keeps a bare midnight from becoming empty text: it reads
                // "00:00".
                if (y == 0 || h != 0 || mi != 0 || sec != 0) {
                    if (sec != 0)
                        std::snprintf(time, sizeof time, "%02d:%02d:%02d", h, mi, sec);
                    else
                        std::snprintf(time, sizeof time, "%02d:%02d", h, mi);
                }
                // The blank goes in only when both parts are there, so neither part alone has one
                // at its edge.
                return String(date) + (y != 0 && time[0] ? " " : "") + String(time);
            }
        }
        // Also reached by a date cell whose number dateUnpack() refuses; the plain number is shown
        // then.
        return FloatToStr(v);
    }
    case libxl::CELLTYPE_BOOLEAN: return s->readBool(r, c) ? "TRUE" : "FALSE";
    // Empty, blank and error cells all give empty text here. SheetCursor::value() tells the empty
    // ones apart by the cell type.
    default: return String();
    }
}

namespace ado::impl {

namespace {

// Walks one sheet from top to bottom. It borrows the book and the sheet from WorkbookProvider,
// whose destructor releases the book, so a cursor must not be used after its provider is gone.
class SheetCursor final : public Cursor {
public:
    SheetCursor(libxl::Book* book, libxl::Sheet* s, bool header, bool noRows) : book_(book), s_(s)
    {
        c0_ = s->firstCol();
        c1_ = s->lastCol();
        // One row before the first, because next() steps before it tests. With a header in row 0
        // the constructor moves this from -1 to 0, and the first next() lands on row 1.
        row_ = s->firstRow() - 1;
        // lastRow() and lastCol() are one past the end, so they serve as exclusive bounds.
        last_ = s->lastRow();
        for (int c = c0_; c < c1_; ++c) {
            QString name = header ? WorkbookCellText(book, s, s->firstRow(), c).qt().trimmed() : QString();
            // A blank heading is named by its position in the used range, not in the sheet: if the
            // range starts at column C, a blank heading there is "F1". Without a header every
            // column is named this way.
            if (name.isEmpty())
                name = QStringLiteral("F%1").arg(c - c0_ + 1);
            columns.push_back({String(name), ftWideString});
        }
        if (header)
            ++row_;
        // The columns are already filled, so a caller still gets the field names, while the first
        // next() returns false.
        if (noRows)
            row_ = last_;
    }
    bool next() override { return ++row_ < last_; }
    bool value(int i, String& out) const override
    {
        if (i < 0 || i >= int(columns.size()) || row_ >= last_) {
            out = String();
            return false;
        }
        out = WorkbookCellText(book_, s_, row_, c0_ + i);
        // False means null, and only a truly empty cell is null. A blank or error cell gives empty
        // text that is not null.
        return s_->cellType(row_, c0_ + i) != libxl::CELLTYPE_EMPTY;
    }
    // A text cell's bytes as the sheet holds them (UTF-8), without the trip
    // through UTF-16 that value() takes; other cells as value() gives them.
    bool utf8(int i, std::string& scratch, std::string_view& out) const override
    {
        if (i >= 0 && i < int(columns.size()) && row_ < last_)
            if (const char* t = s_->readStr(row_, c0_ + i)) {
                const auto* b = reinterpret_cast<const unsigned char*>(t);
                // The tests stop at the first byte that differs, so a text shorter than three
                // bytes is not read past its ending zero.
                if (!(b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)) {  // a leading mark: value() drops it
                    out = t;
                    return true;
                }
            }
        return Cursor::utf8(i, scratch, out);
    }

private:
    libxl::Book* book_;
    libxl::Sheet* s_;
    int c0_ = 0, c1_ = 0, row_ = 0, last_ = 0;
};

// Owns the libxl book from construction to destruction; a constructed provider holds a loaded
// book.
class WorkbookProvider final : public Provider {
public:
    WorkbookProvider(const String& file, bool header, const TTextLimits& limits) : header_(header), limits_(limits)
    {
        QString path = file.qt();
        path.replace(u'\\', u'/');
        const QFileInfo fi(path);
        if (!fi.isFile())
            throw EADOError("the workbook " + file + " does not exist or is not a regular file");
        // The kind by the file's contents, so that ".XLSX" or a misnamed file reads.
        bool xml = fi.suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
        if (std::FILE* f = std::fopen(path.toUtf8().constData(), "rb")) {
            char magic[2] = {};
            // The first two bytes of a zip archive, which an .xlsx file is, override the suffix.
            // The suffix decides only when two bytes cannot be read.
            if (std::fread(magic, 1, 2, f) == 2)
                xml = magic[0] == 'P' && magic[1] == 'K';
            std::fclose(f);
        }
        book_ = xml ? xlCreateXMLBookW() : xlCreateBookW();
        if (!book_->load(path.toUtf8().constData())) {
            // The message is fetched before release() because it comes from the book. The release
            // is done here since a constructor that throws never gets its destructor run.
            const String why = book_->errorMessage();
            book_->release();
            book_ = nullptr;
            throw EADOError("the workbook " + file + " cannot be read: " + why);
        }
    }
    ~WorkbookProvider() override
    {
        if (book_)
            book_->release();
    }
    String kind() const override { return "workbook"; }
    std::vector<String> tableNames(bool) override
    {
        std::vector<String> names;
        for (int i = 0; i < book_->sheetCount(); ++i)
            names.push_back(String(book_->getSheet(i)->name()) + "$");
        return names;
    }
    std::vector<String> fieldNames(const String& table) override
    {
        // Opened without rows, the cursor reads just the heading cells.
        SheetCursor c(book_, sheet(table), header_, true);
        return columnNames(c);
    }
    String quoteIdent(const String& name) const override { return bracketIdent(name); }
    std::unique_ptr<Cursor> open(const String& sql, const std::vector<const TParameter*>& params) override
    {
        if (!params.empty())
            throw EADOError("a workbook source takes no parameters");
        const LocalSelect sel = parseLocalSelect(sql);
        // A plain select of one sheet streams straight from the cursor; a join, filter, order or
        // count goes through runLocalSelect() with the limits.
        if (sel.tables.size() == 1 && sel.where.empty() && sel.order.empty() && !sel.count)
            return std::make_unique<SheetCursor>(book_, sheet(sel.tables[0]), header_, sel.noRows);
        return runLocalSelect(sel, [&](const String& t) -> std::unique_ptr<Cursor> {
            return std::make_unique<SheetCursor>(book_, sheet(t), header_, false);
        }, limits_);
    }

private:
    // "Sheet1$", "[Sheet1$]", "Sheet1": the sheet of that name.
    libxl::Sheet* sheet(const String& table) const
    {
        QString t = unquoteName(table).qt();
        // The first pass tries the name as given, the second without one trailing "$". "Sales$"
        // thus finds a sheet really named "Sales$" first, then "Sales". Case is ignored, and the
        // first match in book order wins.
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < book_->sheetCount(); ++i)
                if (QString::fromUtf8(book_->getSheet(i)->name()).compare(t, Qt::CaseInsensitive) == 0)
                    return book_->getSheet(i);
            if (!t.endsWith(u'$'))
                break;
            t.chop(1);
        }
        throw EADOError("the workbook has no sheet " + table);
    }

    libxl::Book* book_ = nullptr;
    bool header_;
    TTextLimits limits_;
};

}  // namespace

// Throws EADOError when the file is missing or cannot be loaded, so a returned provider is ready
// to use.
std::unique_ptr<Provider> makeWorkbookProvider(const String& file, bool header, const TTextLimits& limits)
{
    return std::make_unique<WorkbookProvider>(file, header, limits);
}

}  // namespace ado::impl
