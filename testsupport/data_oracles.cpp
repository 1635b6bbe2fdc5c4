/*
 * Runs short Python scripts through runTool and turns their printed lines back into C++ values.
 * runPython puts kPrelude in front of a script, so that it can print records with out(), and keeps
 * the output lines that begin with the marker. Fields travel escaped and tab-separated; splitTabs
 * cuts them apart and unescape restores them. A failed script gives an empty result with *error
 * set, so an empty result alone does not tell a failure from an empty file.
 */
#include "testsupport/data_oracles.h"

#include <fstream>
#include <sstream>

#include "testsupport/tool_run.h"

namespace testsupport {

namespace {

// Python side: values are printed with \, tab, CR and LF escaped, each line
// behind the marker "R\t".
const char* kPrelude = R"PY(
import sys
def esc(v):
    return str(v).replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n').replace('\r', '\\r')
def out(*fields):
    sys.stdout.write('R\t' + '\t'.join(esc(f) for f in fields) + '\n')
)PY";

// Undoes the prelude's esc() in one pass from left to right. A value of backslash and t is sent as
// two backslashes and t: the pair gives one backslash, and the t is then copied as it is. A
// backslash at the very end stays.
std::string unescape(const std::string& s)
{
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char c = s[++i];
            r += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            r += s[i];
        }
    }
    return r;
}

// Cuts before it unescapes: a tab inside a value arrives as backslash and t, so a real tab is a
// border between fields. An empty line gives one empty field, so the result has at least one
// element.
std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> f;
    size_t start = 0;
    for (;;) {
        const size_t t = line.find('\t', start);
        f.push_back(unescape(line.substr(start, t == std::string::npos ? std::string::npos : t - start)));
        if (t == std::string::npos)
            break;
        start = t + 1;
    }
    return f;
}

std::vector<std::string> runPython(const std::string& script, const std::vector<std::string>& args, std::string* error)
{
    // Debian's interpreter, which has the python3-* packages that install-deps
    // adds; a python3 earlier in PATH (pyenv, a virtualenv) may lack them.
    std::vector<std::string> argv = {"/usr/bin/python3", "-c", std::string(kPrelude) + script};
    // With -c, these begin at sys.argv[1].
    argv.insert(argv.end(), args.begin(), args.end());
    const ToolResult r = runTool(argv);
    std::vector<std::string> lines;
    if (r.exitCode != 0) {
        if (error)
            *error = "python3 failed (" + std::to_string(r.exitCode) + "): " + r.output;
        return lines;
    }
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 2, "R\t") == 0)
            lines.push_back(line.substr(2));
    return lines;
}

}  // namespace

std::vector<std::string> openpyxlQuery(const std::string& path, const std::string& snippet, std::string* error)
{
    const std::string script = "import openpyxl\nwb = openpyxl.load_workbook(sys.argv[1], data_only=True)\n" + snippet;
    return runPython(script, {path}, error);
}

std::vector<OracleCell> openpyxlCells(const std::string& path, std::string* error)
{
    // The order of the tests matters: in Python a bool is also an int and a datetime is also a
    // date, so the narrower type comes first. Numbers pass through float, so 3 arrives as 3.0.
    static const char* snippet = R"PY(
import datetime
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for c in row:
            v = c.value
            if v is None:
                continue
            if isinstance(v, bool): k = 'b'
            elif isinstance(v, (int, float)): k = 'n'; v = repr(float(v))
            elif isinstance(v, datetime.datetime): k = 'd'; v = v.isoformat()
            elif isinstance(v, datetime.date): k = 'D'; v = v.isoformat()
            elif isinstance(v, datetime.time): k = 't'; v = v.isoformat()
            else: k = 's'
            out(ws.title, c.row - 1, c.column - 1, k, v)
)PY";
    std::vector<OracleCell> cells;
    for (const std::string& line : openpyxlQuery(path, snippet, error)) {
        const auto f = splitTabs(line);
        if (f.size() != 5)
            continue;
        cells.push_back({f[0], std::stoi(f[1]), std::stoi(f[2]), f[3].empty() ? 's' : f[3][0], f[4]});
    }
    return cells;
}

std::vector<std::vector<std::string>> pythonCsvRows(const std::string& path, const std::string& encoding,
                                                    char delimiter, std::string* error)
{
    static const char* script = R"PY(
import csv
with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:
    for rec in csv.reader(f, delimiter=sys.argv[3]):
        out(len(rec), *rec)
)PY";
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : runPython(script, {path, encoding, std::string(1, delimiter)}, error)) {
        auto f = splitTabs(line);
        // The count in front tells a blank record, sent as 0, from a record of one empty field,
        // sent as 1 and an empty field.
        const size_t n = size_t(std::stoul(f[0]));
        f.erase(f.begin());
        f.resize(n);  // an empty record prints no field at all
        rows.push_back(std::move(f));
    }
    return rows;
}

// Uses path twice: first for the UTF-8 text, then for the result, which Python writes over it
// after reading it whole. When the codec cannot encode a character the script fails, and path does
// not hold the wanted file.
bool pythonWriteText(const std::string& path, const std::string& utf8, const std::string& encoding, bool bom,
                     std::string* error)
{
    // The text goes through a file, as it may be longer than a command line.
    if (!(std::ofstream(path, std::ios::binary) << utf8)) {
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    static const char* script = R"PY(
with open(sys.argv[1], encoding='utf-8', newline='') as f:
    t = f.read()
if sys.argv[3] == '1':
    t = '\ufeff' + t
with open(sys.argv[1], 'w', encoding=sys.argv[2], newline='') as f:
    f.write(t)
out('ok')
)PY";
    const std::vector<std::string> lines = runPython(script, {path, encoding, bom ? "1" : "0"}, error);
    return lines.size() == 1 && lines[0] == "ok";
}

}  // namespace testsupport
