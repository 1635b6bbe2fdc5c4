// Workbooks for the tests, header-only (a test that includes it links
// xlsxwriter and minizip): written by libxlsxwriter (not by our writer), and
// raw zip containers for files no spreadsheet program would write.
#pragma once

#include <xlsxwriter.h>
#include <zip.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace wbtest {

// The table both the libxlsxwriter book and the ssconvert .xls hold on their
// first sheet "数据": data from column C, an empty middle row, a date and a
// time column.
struct Expect {
    int row, col;
    char kind;         // s text, n number, D date, t time
    const char* text;  // text, number ("%g"), date "YYYY-MM-DD", time "HH:MM"
};
inline const std::vector<Expect>& table()
{
    static const std::vector<Expect> t = {
        {1, 2, 's', "名称"}, {1, 3, 's', "数量"}, {1, 4, 's', "日期"}, {1, 5, 's', "时间"},
        {2, 2, 's', "苹果"}, {2, 3, 'n', "3"}, {2, 4, 'D', "2024-03-05"}, {2, 5, 't', "09:05"},
        {4, 2, 's', "6\" ruler"}, {4, 3, 'n', "12.5"}, {4, 4, 'D', "1999-12-31"}, {4, 5, 't', "23:59"},
    };
    return t;
}

// Writes the table with libxlsxwriter; constantMemory makes it write inline
// strings instead of the shared-string table. A second sheet "Second" holds
// "x" in A1, a boolean, a number formula and a text formula in row 2.
inline bool writeTableXlsx(const std::string& path, bool constantMemory)
{
    lxw_workbook_options opt {};
    opt.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &opt);
    if (!wb)
        return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "数据");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format* time = workbook_add_format(wb);
    format_set_num_format(time, "hh:mm");
    for (const Expect& e : table()) {
        int y, m, d, h, mi;
        switch (e.kind) {
        case 's': worksheet_write_string(ws, e.row, e.col, e.text, nullptr); break;
        case 'n': worksheet_write_number(ws, e.row, e.col, std::stod(e.text), nullptr); break;
        case 'D': {
            std::sscanf(e.text, "%d-%d-%d", &y, &m, &d);
            lxw_datetime dt = {y, m, d, 0, 0, 0};
            worksheet_write_datetime(ws, e.row, e.col, &dt, date);
            break;
        }
        case 't': {
            std::sscanf(e.text, "%d:%d", &h, &mi);
            lxw_datetime dt = {0, 0, 0, h, mi, 0};
            worksheet_write_datetime(ws, e.row, e.col, &dt, time);
            break;
        }
        }
    }
    lxw_worksheet* s2 = workbook_add_worksheet(wb, "Second");
    worksheet_write_string(s2, 0, 0, "x", nullptr);
    worksheet_write_boolean(s2, 1, 0, 1, nullptr);
    worksheet_write_formula_num(s2, 1, 1, "=2*3", nullptr, 6);
    worksheet_write_formula_str(s2, 1, 2, "=\"a\"&\"b\"", nullptr, "ab");
    return workbook_close(wb) == LXW_NO_ERROR;
}

// A zip with the given parts; a part's content may come from a generator that
// is called until it returns false (for parts too large to build in memory).
struct ZipPart {
    std::string name;
    std::string content;
    std::function<bool(std::string&)> more;  // optional: appends the next chunk
};
inline bool writeZip(const std::string& path, const std::vector<ZipPart>& parts, int level = Z_BEST_SPEED)
{
    zipFile z = zipOpen64(path.c_str(), 0);
    if (!z)
        return false;
    bool ok = true;
    for (const ZipPart& p : parts) {
        zip_fileinfo zi {};
        ok = ok && zipOpenNewFileInZip64(z, p.name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                         level, 1) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(z, p.content.data(), unsigned(p.content.size())) == ZIP_OK;
        if (p.more) {
            std::string chunk;
            while (ok && p.more(chunk)) {
                ok = zipWriteInFileInZip(z, chunk.data(), unsigned(chunk.size())) == ZIP_OK;
                chunk.clear();
            }
        }
        ok = ok && zipCloseFileInZip(z) == ZIP_OK;
    }
    return zipClose(z, nullptr) == ZIP_OK && ok;
}

// The parts of a minimal workbook around one sheet part (and optional shared strings).
inline std::vector<ZipPart> minimalBook(ZipPart sheet, std::string sharedStrings = "")
{
    std::vector<ZipPart> parts = {
        {"_rels/.rels",
         R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)",
         {}},
        {"xl/workbook.xml",
         R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
         R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)",
         {}},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
         R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)",
         {}},
    };
    sheet.name = "xl/worksheets/sheet1.xml";
    parts.push_back(std::move(sheet));
    if (!sharedStrings.empty())
        parts.push_back({"xl/sharedStrings.xml", std::move(sharedStrings), {}});
    return parts;
}

inline std::string sheetXml(const std::string& inner, const std::string& dimension = "")
{
    return R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
           (dimension.empty() ? std::string() : "<dimension ref=\"" + dimension + "\"/>") + "<sheetData>" + inner +
           "</sheetData></worksheet>";
}

}  // namespace wbtest
