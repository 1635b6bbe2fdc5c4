#pragma once
// Readers of data files that nobody here wrote, run as outside programs:
// openpyxl for workbooks and Python's csv module for delimited text. Each
// returns what the outside reader saw, or sets *error (with its output) when
// it could not read the file.
#include <string>
#include <vector>

namespace testsupport {

struct OracleCell {
    std::string sheet;
    int row = 0, col = 0;   // 0-based
    char kind = 's';        // s text, n number, b boolean, d date-time, D date, t time of day
    std::string value;      // text; number as Python's repr; dates in ISO form
};

// Every cell with a value, sheet by sheet, row by row (openpyxl, data_only).
std::vector<OracleCell> openpyxlCells(const std::string& path, std::string* error);

// Runs a Python snippet with openpyxl imported and the workbook loaded as `wb`
// (path in sys.argv[1]); returns what it printed on the lines it began with
// "R\t" (the marker dropped), so that warnings do not mix in.
std::vector<std::string> openpyxlQuery(const std::string& path, const std::string& snippet, std::string* error);

// The records of a delimited text file as Python's csv module reads them.
std::vector<std::vector<std::string>> pythonCsvRows(const std::string& path, const std::string& encoding,
                                                    char delimiter, std::string* error);

// Writes the UTF-8 text `utf8` to `path` encoded by Python's codec
// `encoding` ("utf-8", "gb18030", "utf-16-le", ...), after a byte-order mark
// when `bom`; false with *error when Python could not.
bool pythonWriteText(const std::string& path, const std::string& utf8, const std::string& encoding, bool bom,
                     std::string* error);

}  // namespace testsupport
