// .xlsx reading: the zip container through minizip, each part streamed through
// libxml2's pull reader, so no part is ever held inflated in memory.
#include <libxml/xmlreader.h>
#include <unzip.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

#include "book_impl.h"

namespace libxl::impl {

namespace {

constexpr std::uint64_t kMaxEntries = 100000;
// Below this many inflated bytes a part is never taken for a bomb, whatever
// its ratio (tiny parts compress extremely well).
constexpr std::uint64_t kRatioFloor = 16u << 20;
// A workbook cell holds at most 32,767 characters; a text far beyond that
// (in UTF-8 bytes) is no workbook's.
constexpr size_t kMaxCellText = 1u << 20;

// One zip with at most one part open in it, since minizip keeps a single current file. The calls
// run open(), then read() until it gives 0 or -1, then close(); opening another part closes the
// one before. So two Part objects on one Zip must not be in use at the same time.
class Zip {
public:
    explicit Zip(const std::string& path)
    {
        z_ = unzOpen64(path.c_str());
        if (!z_)
            throw Failure(path + " is not an .xlsx workbook (not a zip file)");
        unz_global_info64 gi {};
        if (unzGetGlobalInfo64(z_, &gi) != UNZ_OK || gi.number_entry > kMaxEntries)
            throw Failure(path + " has a damaged or oversized zip directory");
    }
    ~Zip()
    {
        if (open_)
            unzCloseCurrentFile(z_);
        if (z_)
            unzClose(z_);
    }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    // Opens a part for reading; false when the zip has no such part.
    bool open(const std::string& name, const Limits& limits)
    {
        close();
        if (unzLocateFile(z_, name.c_str(), 2 /* case-insensitive */) != UNZ_OK)
            return false;
        unz_file_info64 info {};
        if (unzGetCurrentFileInfo64(z_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw Failure("damaged zip entry " + name);
        // This is the size the zip directory states, and it turns away an openly oversized part
        // early. A false statement is caught in read(), which counts the bytes that really come
        // out.
        if (info.uncompressed_size > limits.maxPartBytes)
            throw Failure("part " + name + " is larger than the limit");
        if (unzOpenCurrentFile(z_) != UNZ_OK)
            throw Failure("cannot open zip entry " + name + " (encrypted or unknown compression)");
        open_ = true;
        name_ = name;
        // The count starts again for each part, so the bound is per part, not per file. Were the
        // ratio 100, 1,000 compressed bytes would allow 100,000, which kRatioFloor raises to
        // 16,777,216, and 1,000,000 would allow 100,000,000; maxPartBytes caps both results.
        read_ = 0;
        // Whatever the directory claims, the inflated stream is bounded by the
        // compressed size times a ratio no real sheet reaches.
        bound_ = std::min<std::uint64_t>(limits.maxPartBytes,
                                         std::max<std::uint64_t>(kRatioFloor, info.compressed_size * limits.maxInflateRatio));
        return true;
    }
    void close()
    {
        if (open_)
            unzCloseCurrentFile(z_);
        open_ = false;
    }
    // libxml2 input callback: bytes read, 0 at the end, -1 on failure.
    int read(char* buf, int len)
    {
        const int n = unzReadCurrentFile(z_, buf, unsigned(len));
        if (n < 0) {
            failure_ = "damaged compressed data in " + name_;
            return -1;
        }
        read_ += std::uint64_t(n);
        if (read_ > bound_) {
            failure_ = "part " + name_ + " inflates beyond the limit (a zip bomb?)";
            return -1;
        }
        return n;
    }
    // The reason behind a -1 from read(). libxml2 learns just that the read failed, so Part::run()
    // looks here and throws this text in place of a message about bad XML.
    std::string failure_;

private:
    unzFile z_ = nullptr;
    bool open_ = false;
    std::string name_;
    std::uint64_t read_ = 0, bound_ = 0;
};

int readCallback(void* ctx, char* buf, int len) { return static_cast<Zip*>(ctx)->read(buf, len); }
// Does nothing because the zip entry is closed by ~Part(), not by libxml2.
int closeCallback(void*) { return 0; }

std::string attrString(const xmlChar* v) { return v ? reinterpret_cast<const char*>(v) : ""; }

// One streamed XML part: calls onStart for each element (with the reader
// on it, its attributes readable), onText for character data, onEnd for each
// element end.
class Part {
public:
    // A part that the zip lacks is no error here: r_ stays null, run() returns without a callback,
    // and the caller decides through found() whether it can go on. The zip and the limits are kept
    // by reference and must outlive the Part.
    Part(Zip& zip, const std::string& name, const Limits& limits) : zip_(zip), limits_(limits), name_(name)
    {
        found_ = zip.open(name, limits);
        if (!found_)
            return;
        r_ = xmlReaderForIO(readCallback, closeCallback, &zip, name.c_str(), nullptr,
                            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!r_)
            throw Failure("cannot read part " + name);
    }
    ~Part()
    {
        // The reader goes first, because its input callback still points at the zip.
        if (r_)
            xmlFreeTextReader(r_);
        zip_.close();
    }
    bool found() const { return found_; }

    // The attribute of the current element with this local name, or "".
    std::string attr(const char* local)
    {
        // Comparing local names ignores a prefix, so "id" finds r:id. The value is copied before
        // the reader moves on, and the reader is put back on the element, where later calls expect
        // it.
        std::string v;
        if (xmlTextReaderMoveToFirstAttribute(r_) == 1) {
            do {
                if (std::strcmp(reinterpret_cast<const char*>(xmlTextReaderConstLocalName(r_)), local) == 0) {
                    v = attrString(xmlTextReaderConstValue(r_));
                    break;
                }
            } while (xmlTextReaderMoveToNextAttribute(r_) == 1);
            xmlTextReaderMoveToElement(r_);
        }
        return v;
    }
    // Visits attributes: f(localName, value).
    template <class F>
    void attrs(F f)
    {
        if (xmlTextReaderMoveToFirstAttribute(r_) == 1) {
            do {
                f(reinterpret_cast<const char*>(xmlTextReaderConstLocalName(r_)),
                  reinterpret_cast<const char*>(xmlTextReaderConstValue(r_)));
            } while (xmlTextReaderMoveToNextAttribute(r_) == 1);
            xmlTextReaderMoveToElement(r_);
        }
    }

    // The loop behind every part: it turns reader nodes into the three callbacks. A text can come
    // in several pieces, for example around a CDATA section, so onText must append, not assign. A
    // callback may throw Failure to stop the load; it is called from this loop and not from inside
    // libxml2, so the exception crosses no C code.
    void run(const std::function<void(const char*)>& onStart, const std::function<void(const char*)>& onText,
             const std::function<void(const char*)>& onEnd)
    {
        if (!r_)
            return;
        int ret;
        while ((ret = xmlTextReaderRead(r_)) == 1) {
            const int type = xmlTextReaderNodeType(r_);
            switch (type) {
            case XML_READER_TYPE_ELEMENT: {
                if (xmlTextReaderDepth(r_) > limits_.maxDepth)
                    throw Failure("part " + name_ + " nests deeper than the limit");
                const char* local = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(r_));
                const bool empty = xmlTextReaderIsEmptyElement(r_) == 1;
                onStart(local);
                // libxml2 sends no end node for a self-closed element, so onEnd is called here.
                // Without this a self-closed c element with a style would not reach finishCell(),
                // and an empty si would not take its place in the string table.
                if (empty)
                    onEnd(local);
                break;
            }
            case XML_READER_TYPE_END_ELEMENT:
                onEnd(reinterpret_cast<const char*>(xmlTextReaderConstLocalName(r_)));
                break;
            case XML_READER_TYPE_TEXT:
            case XML_READER_TYPE_CDATA:
            case XML_READER_TYPE_WHITESPACE:
            case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
                onText(reinterpret_cast<const char*>(xmlTextReaderConstValue(r_)));
                break;
            case XML_READER_TYPE_DOCUMENT_TYPE:
            case XML_READER_TYPE_ENTITY_REFERENCE:
                // Workbook parts never declare a DTD; entity games are refused.
                throw Failure("part " + name_ + " declares a DTD or entities");
            default:
                break;
            }
        }
        // A result of 0 is the normal end of the part and -1 an error. The zip's own failure is
        // tried first, since a stream cut off by read() also fails in the parser.
        if (ret < 0) {
            if (!zip_.failure_.empty())
                throw Failure(zip_.failure_);
            throw Failure("part " + name_ + " is not well-formed XML");
        }
    }

private:
    Zip& zip_;
    const Limits& limits_;
    std::string name_;
    xmlTextReaderPtr r_ = nullptr;
    bool found_ = false;
};

// "xl/workbook.xml" + "worksheets/sheet1.xml" → "xl/worksheets/sheet1.xml";
// an absolute target ("/xl/...") is taken from the root.
std::string resolve(const std::string& base, const std::string& target)
{
    if (!target.empty() && target[0] == '/')
        return target.substr(1);
    std::string dir = base.substr(0, base.find_last_of('/') + 1);
    std::string t = target;
    // Each leading "../" drops one folder. From "xl/worksheets/sheet1.xml", "../media/a.png"
    // starts with dir "xl/worksheets/", loses the trailing slash and then the last name, and ends
    // as "xl/media/a.png". Once dir is empty, a further leading "../" is just removed.
    while (t.compare(0, 3, "../") == 0) {
        t.erase(0, 3);
        if (!dir.empty())
            dir.pop_back();
        dir = dir.substr(0, dir.find_last_of('/') + 1);
    }
    return dir + t;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". The empty part name stands for the package
// itself and gives "_rels/.rels", through which readXlsx() finds the workbook.
std::string relsOf(const std::string& part)
{
    const size_t slash = part.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "" : part.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    return dir + "_rels/" + file + ".rels";
}

struct Rel {
    std::string type, target;
};

// Maps each relationship id to its type and target. Targets stay as written, so callers pass them
// through resolve() with the same part name. A missing .rels part gives an empty map, not an
// error, and a repeated id keeps the last entry.
std::map<std::string, Rel> readRels(Zip& zip, const std::string& part, const Limits& limits)
{
    std::map<std::string, Rel> rels;
    Part p(zip, relsOf(part), limits);
    if (!p.found())
        return rels;
    p.run(
        [&](const char* el) {
            if (std::strcmp(el, "Relationship") != 0)
                return;
            Rel r;
            std::string id;
            p.attrs([&](const char* k, const char* v) {
                if (!std::strcmp(k, "Id")) id = v;
                else if (!std::strcmp(k, "Type")) r.type = v;
                else if (!std::strcmp(k, "Target")) r.target = v;
            });
            if (rels.size() > kMaxEntries)
                throw Failure("too many relationships in " + part);
            rels[id] = r;
        },
        [](const char*) {}, [](const char*) {});
    return rels;
}

bool endsWith(const std::string& s, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// "AB12" → row 11, col 27; false when the text is no cell reference.
bool parseRef(const char* s, int* row, int* col)
{
    // Letters form a base-26 number whose digits run from 1 to 26: in AB, A gives 1 and B gives 1
    // * 26 + 2 = 28, so col is 27. XFD, the last column, gives 16384 and so col 16383. At most
    // three letters and seven digits are accepted, so neither number can overflow before the range
    // test.
    int c = 0, letters = 0;
    while (*s >= 'A' && *s <= 'Z') {
        c = c * 26 + (*s - 'A' + 1);
        ++s;
        if (++letters > 3)
            return false;
    }
    if (letters == 0)
        return false;
    long r = 0;
    int digits = 0;
    while (*s >= '0' && *s <= '9') {
        r = r * 10 + (*s - '0');
        ++s;
        if (++digits > 7)
            return false;
    }
    if (digits == 0 || *s)
        return false;
    *row = int(r) - 1;
    *col = c - 1;
    // The outputs are already written when this test fails, so callers must not use them after
    // false. "A0" gives row -1 and is refused here.
    return *row >= 0 && *row < 1048576 && *col >= 0 && *col < 16384;
}

struct SheetEntry {
    std::string name, part;
};

// The s attribute of a cell is the index into xfDate. Without a styles part the vector is empty,
// and finishCell() takes an index past its end to mean no date.
struct Styles {
    std::vector<bool> xfDate;  // cellXfs index → date format
};

// Reduces the styles to one yes or no for each cell format. An xf is judged as soon as it is met,
// which works because the file format puts the numFmt elements before cellXfs, so customDate is
// filled by then.
Styles readStyles(Zip& zip, const std::string& part, const Limits& limits)
{
    Styles st;
    Part p(zip, part, limits);
    if (!p.found())
        return st;
    std::map<int, bool> customDate;
    // cellStyleXfs holds xf elements as well; taking those in would shift the indexes that cells
    // use.
    bool inCellXfs = false;
    p.run(
        [&](const char* el) {
            if (!std::strcmp(el, "numFmt")) {
                if (customDate.size() > 1000000)
                    throw Failure("too many number formats in " + part);
                const int id = std::atoi(p.attr("numFmtId").c_str());
                customDate[id] = isDateFormatCode(p.attr("formatCode"));
            } else if (!std::strcmp(el, "cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && !std::strcmp(el, "xf")) {
                if (st.xfDate.size() > 1000000)
                    throw Failure("too many cell formats in " + part);
                const int id = std::atoi(p.attr("numFmtId").c_str());
                const auto it = customDate.find(id);
                // A format code given in the workbook wins over the built-in meaning of the same
                // id.
                st.xfDate.push_back(it != customDate.end() ? it->second : isBuiltinDateFormat(id));
            }
        },
        [](const char*) {},
        [&](const char* el) {
            if (!std::strcmp(el, "cellXfs"))
                inCellXfs = false;
        });
    return st;
}

// Shared strings go straight into the book's string table, index for index.
void readSharedStrings(Zip& zip, const std::string& part, BookImpl& book)
{
    Part p(zip, part, book.limits());
    if (!p.found())
        return;
    // One si may hold several t elements, one for each run of rich text; they are joined in cur,
    // so the runs "Hel" and "lo" give "Hello". The t elements inside rPh are pronunciation hints,
    // not cell text, and are left out.
    std::string cur;
    bool inSi = false, inT = false;
    int phonetic = 0;
    std::uint64_t count = 0;
    p.run(
        [&](const char* el) {
            if (!std::strcmp(el, "si")) {
                if (++count > book.limits().maxStrings)
                    throw Failure("the shared-string table is larger than the limit");
                inSi = true;
                cur.clear();
            } else if (!std::strcmp(el, "rPh")) {
                ++phonetic;
            } else if (!std::strcmp(el, "t")) {
                inT = true;
            }
        },
        [&](const char* text) {
            if (inSi && inT && phonetic == 0) {
                cur += text;
                if (cur.size() > kMaxCellText)
                    throw Failure("a shared string holds more text than a workbook cell can");
            }
        },
        [&](const char* el) {
            if (!std::strcmp(el, "si")) {
                // Each si adds one string, even an empty one; skipping any would shift the indexes
                // that cells refer to.
                book.addString(std::move(cur));
                cur.clear();
                inSi = false;
            } else if (!std::strcmp(el, "rPh")) {
                --phonetic;
            } else if (!std::strcmp(el, "t")) {
                inT = false;
            }
        });
}

// Works as a state machine: the start of c resets the cell's fields, v or is marks a value, the
// text callback gathers its text, and the end of c hands it all to finishCell(). row and col
// survive from cell to cell, because a row or cell without an r attribute takes the place after
// the one before it.
void readSheet(Zip& zip, const std::string& part, BookImpl& book, SheetImpl& sheet, const Styles& styles,
               std::uint32_t sharedCount, bool date1904)
{
    Part p(zip, part, book.limits());
    if (!p.found())
        throw Failure("the workbook names a missing sheet part " + part);
    int row = -1, col = -1;
    std::string type, text;
    int style = 0;
    bool inCell = false, inV = false, inIs = false, inT = false, haveValue = false;
    int phonetic = 0;
    std::uint64_t cells = 0;

    auto finishCell = [&]() {
        CellRec c;
        c.row = std::uint32_t(row);
        c.col = std::uint16_t(col);
        const bool dateStyle = style >= 0 && size_t(style) < styles.xfDate.size() && styles.xfDate[size_t(style)];
        if (!haveValue) {
            // A cell without a value is dropped when its style is 0 and kept as a blank when it
            // has another, so formatted empty cells stay present.
            if (style == 0)
                return;  // nothing at all
            c.type = CELLTYPE_BLANK;
        } else if (type == "s") {
            char* end = nullptr;
            const unsigned long i = std::strtoul(text.c_str(), &end, 10);
            // Compared with the count taken before any sheet was read, not with the current table
            // size: inline strings are appended to the same table, and a cell must not reach those
            // by index. The test on end catches a text with no number in it.
            if (end == text.c_str() || i >= sharedCount)
                throw Failure("a cell of " + part + " names a shared string that does not exist");
            c.type = CELLTYPE_STRING;
            c.str = std::uint32_t(i);
        } else if (type == "inlineStr" || type == "str") {
            c.type = CELLTYPE_STRING;
            c.str = book.addString(std::move(text));
        } else if (type == "b") {
            c.type = CELLTYPE_BOOLEAN;
            c.num = (text == "1" || text == "true") ? 1 : 0;
        } else if (type == "e") {
            c.type = CELLTYPE_ERROR;
        } else if (type == "d") {
            double s = 0;
            if (!serialFromIso(text, &s)) {
                c.type = CELLTYPE_ERROR;
            } else {
                c.type = CELLTYPE_NUMBER;
                c.num = s;
                c.date = true;
            }
        } else {
            char* end = nullptr;
            c.num = std::strtod(text.c_str(), &end);
            if (end == text.c_str()) {
                c.type = CELLTYPE_ERROR;
            } else {
                c.type = CELLTYPE_NUMBER;
                c.date = dateStyle;
                // A 0 in a 1904 workbook becomes 1462, which is 1904-01-01 counted from
                // 1899-12-30. Numbers without a date style are plain amounts and stay as they are.
                if (c.date && date1904)
                    c.num += 1462;  // the 1904 system's day 0 is 1904-01-01
            }
        }
        // The book is told in batches while the sheet is still being read: 70,000 cells give one
        // call with 65,536 here and one with the remaining 4,464 at the end of readSheet().
        if (++cells % 65536 == 0)
            book.countCells(65536);
        sheet.add(c);
    };

    p.run(
        [&](const char* el) {
            if (!std::strcmp(el, "row")) {
                const std::string r = p.attr("r");
                if (r.empty()) {
                    if (++row >= 1048576)
                        throw Failure("a row of " + part + " lies outside the sheet");
                } else {
                    const long v = std::strtol(r.c_str(), nullptr, 10);
                    if (v < 1 || v > 1048576)
                        throw Failure("a row number of " + part + " is outside the sheet");
                    row = int(v) - 1;
                }
                // Reset for each row, so that a first cell without a reference lands in column 0.
                col = -1;
            } else if (!std::strcmp(el, "c")) {
                inCell = true;
                haveValue = false;
                type.clear();
                text.clear();
                style = 0;
                std::string ref;
                p.attrs([&](const char* k, const char* v) {
                    if (!std::strcmp(k, "r")) ref = v;
                    else if (!std::strcmp(k, "t")) type = v;
                    else if (!std::strcmp(k, "s")) style = std::atoi(v);
                });
                // A reference sets the row as well as the column, even if the enclosing row
                // element gave another number, and cells without one count on from there.
                if (ref.empty()) {
                    ++col;
                    if (row < 0)
                        row = 0;
                } else {
                    int r = 0;
                    if (!parseRef(ref.c_str(), &r, &col))
                        throw Failure("a cell of " + part + " has a bad reference " + ref);
                    row = r;
                }
                if (col >= 16384)
                    throw Failure("a cell of " + part + " lies outside the sheet");
            } else if (inCell && !std::strcmp(el, "v")) {
                inV = true;
                haveValue = true;
            } else if (inCell && !std::strcmp(el, "is")) {
                inIs = true;
                haveValue = true;
            } else if (inIs && !std::strcmp(el, "rPh")) {
                ++phonetic;
            } else if (inIs && !std::strcmp(el, "t")) {
                inT = true;
            }
        },
        [&](const char* t) {
            // The formula text in f arrives here too; it is ignored because neither flag is set
            // then, so a formula cell keeps just its stored result.
            if (inV || (inT && phonetic == 0)) {
                text += t;
                if (text.size() > kMaxCellText)
                    throw Failure("a cell of " + part + " holds more text than a workbook cell can");
            }
        },
        [&](const char* el) {
            if (!std::strcmp(el, "c")) {
                if (inCell)
                    finishCell();
                inCell = false;
            } else if (!std::strcmp(el, "v")) {
                inV = false;
            } else if (!std::strcmp(el, "is")) {
                inIs = false;
            } else if (!std::strcmp(el, "rPh")) {
                --phonetic;
            } else if (!std::strcmp(el, "t")) {
                inT = false;
            }
        });
    book.countCells(cells % 65536);
}

}  // namespace

// The order matters: styles and shared strings must be complete before the first sheet, since
// cells refer to both by index. The book has to be empty on entry, because shared-string indexes
// are used just as the file states them.
void readXlsx(BookImpl& book, const std::string& path)
{
    const Limits& limits = book.limits();
    Zip zip(path);

    std::string workbookPart = "xl/workbook.xml";
    for (const auto& [id, rel] : readRels(zip, "", limits))
        if (endsWith(rel.type, "/officeDocument"))
            workbookPart = resolve("", rel.target);

    const auto rels = readRels(zip, workbookPart, limits);
    std::string sharedPart = resolve(workbookPart, "sharedStrings.xml");
    std::string stylesPart = resolve(workbookPart, "styles.xml");
    // Only the end of the type is compared, because the transitional and strict forms of the
    // format begin these URIs differently.
    for (const auto& [id, rel] : rels) {
        if (endsWith(rel.type, "/sharedStrings"))
            sharedPart = resolve(workbookPart, rel.target);
        else if (endsWith(rel.type, "/styles"))
            stylesPart = resolve(workbookPart, rel.target);
    }

    std::vector<SheetEntry> entries;
    bool date1904 = false;
    {
        // The sheet list is gathered here and the sheets are read after this block, because p
        // holds the zip's one open part until it goes out of scope.
        Part p(zip, workbookPart, limits);
        if (!p.found())
            throw Failure(path + " is not an .xlsx workbook (no workbook part)");
        p.run(
            [&](const char* el) {
                if (!std::strcmp(el, "workbookPr")) {
                    const std::string d = p.attr("date1904");
                    date1904 = d == "1" || d == "true";
                } else if (!std::strcmp(el, "sheet")) {
                    SheetEntry e;
                    std::string rid;
                    p.attrs([&](const char* k, const char* v) {
                        if (!std::strcmp(k, "name")) e.name = v;
                        else if (!std::strcmp(k, "id")) rid = v;
                    });
                    // rid comes from r:id, matched by its local name; sheetId is a different name
                    // and does not interfere. An unknown id or another type leaves e.part empty,
                    // but the entry is kept so that the sheet order does not change.
                    const auto it = rels.find(rid);
                    if (it != rels.end() && endsWith(it->second.type, "/worksheet"))
                        e.part = resolve(workbookPart, it->second.target);
                    if (entries.size() > 65536)
                        throw Failure("too many sheets");
                    entries.push_back(std::move(e));
                }
            },
            [](const char*) {}, [](const char*) {});
    }

    const Styles styles = readStyles(zip, stylesPart, limits);
    readSharedStrings(zip, sharedPart, book);
    const std::uint32_t sharedCount = book.stringCount();
    for (const SheetEntry& e : entries) {
        SheetImpl* sheet = book.newSheet(e.name);
        if (!e.part.empty())  // chart sheets and the like hold no cells
            readSheet(zip, e.part, book, *sheet, styles, sharedCount, date1904);
    }
}

}  // namespace libxl::impl
