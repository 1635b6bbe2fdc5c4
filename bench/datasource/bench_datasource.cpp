// bench_datasource [csv rows] [xlsx rows] [folder]: writes a CSV file (default
// 1,000,000 records) and a workbook (default 100,000 rows) of six fields, then
// reads every field of every record through TADOQuery's forward-only cursor as
// the job engine does (AsString), and the same files with Python's csv module
// and openpyxl (read-only mode, the fastest it has). Each reader runs in a
// child process of its own, so that each peak memory figure is its own, and
// rounds alternate the order; the CSV is read at a tenth and at the full size
// to show that memory does not grow with it. Every reader writes the records
// and characters it saw to its output file: ours must have seen every record,
// and the peer the same figures as ours, before the figures count.
//
//   bench_datasource [csv rows] [xlsx rows] [folder] [rounds]
#include <unistd.h>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ado.h"
#include "bench/support/bench_support.h"

namespace {

const char* kHeader = "id,name,qty,price,made,note";

std::string csvLine(long i)
{
    char buf[200];
    std::snprintf(buf, sizeof buf, "%ld,\xE4\xBA\xA7\xE5\x93\x81%ld,%ld,%ld.%02ld,2024-%02ld-%02ld,\"lot %ld, box %ld\"", i,
                  i % 997, i % 50, i % 1000, i % 100, i % 12 + 1, i % 28 + 1, i % 31, i % 7);  // 产品
    return buf;
}

bool writeCsv(const std::string& path, long rows)
{
    std::ofstream out(path, std::ios::binary);
    out << kHeader << "\r\n";
    for (long i = 0; i < rows; ++i)
        out << csvLine(i) << "\r\n";
    return bool(out);
}

bool writeXlsx(const std::string& path, long rows)
{
    lxw_workbook_options opt {};
    opt.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &opt);
    if (!wb)
        return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "data");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    const char* names[] = {"id", "name", "qty", "price", "made", "note"};
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), names[c], nullptr);
    for (long i = 0; i < rows; ++i) {
        const lxw_row_t r = lxw_row_t(i + 1);
        char buf[64];
        worksheet_write_number(ws, r, 0, double(i), nullptr);
        std::snprintf(buf, sizeof buf, "\xE4\xBA\xA7\xE5\x93\x81%ld", i % 997);
        worksheet_write_string(ws, r, 1, buf, nullptr);
        worksheet_write_number(ws, r, 2, double(i % 50), nullptr);
        worksheet_write_number(ws, r, 3, double(i % 1000) + double(i % 100) / 100, nullptr);
        lxw_datetime dt = {2024, int(i % 12 + 1), int(i % 28 + 1), 0, 0, 0};
        worksheet_write_datetime(ws, r, 4, &dt, date);
        std::snprintf(buf, sizeof buf, "lot %ld, box %ld", i % 31, i % 7);
        worksheet_write_string(ws, r, 5, buf, nullptr);
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Our cursor: every field of every record as text. Writes "records chars".
std::string readOurs(const std::string& connection, const std::string& table, const std::string& out)
{
    TADOConnection conn;
    conn.ConnectionString = String(connection.c_str());
    TADOQuery q;
    q.Connection = &conn;
    q.SQL->Text = String(("select * from [" + table + "]").c_str());
    q.Open();
    long records = 0, chars = 0;
    const int n = q.FieldCount;
    for (; !q.Eof; q.Next()) {
        for (int i = 0; i < n; ++i)
            chars += q.Fields->Fields[i]->AsString().Length();
        ++records;
    }
    std::ofstream(out) << records << ' ' << chars << '\n';
    return "";
}

const char* kPythonCsv = R"PY(
import csv, sys
records = chars = 0
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    r = csv.reader(f)
    next(r)
    for rec in r:
        records += 1
        for v in rec:
            chars += len(v)
print(records, chars)
)PY";

const char* kPythonXlsx = R"PY(
import sys, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
ws = wb.worksheets[0]
records = chars = 0
first = True
for row in ws.iter_rows(values_only=True):
    if first:
        first = False
        continue
    records += 1
    for v in row:
        if isinstance(v, datetime.datetime):
            v = v.strftime('%Y-%m-%d')
        elif isinstance(v, float) and v == int(v):
            v = int(v)
        chars += len(str(v))
print(records, chars)
)PY";

// The peer: python3 running script on file, its "records chars" line to out.
std::string readPython(const char* script, const std::string& file, const std::string& out)
{
    if (!std::freopen(out.c_str(), "w", stdout)) return "cannot write " + out;
    execl("/usr/bin/python3", "python3", "-c", script, file.c_str(), static_cast<char*>(nullptr));
    return "cannot start python3";
}

std::string firstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Ours and the peer reading one file, checked as the header says.
bool compare(const char* what, long rows, const std::string& dir, const std::function<std::string(const std::string&)>& ours,
             const char* peerName, const char* script, const std::string& file, int rounds)
{
    const std::string oursOut = dir + "/ours.txt", peerOut = dir + "/peer.txt";
    std::printf("%s: %ld records, %d rounds\n", what, rows, rounds);
    std::vector<bench::Writer> readers = {
        {"tavik", oursOut, [&] { return ours(oursOut); },
         [&] {
             const std::string saw = firstLine(oursOut);
             return saw.rfind(std::to_string(rows) + " ", 0) == 0 ? "" : "saw " + saw;
         },
         false},
        {peerName, peerOut, [&] { return readPython(script, file, peerOut); },
         [&] {
             const std::string saw = firstLine(peerOut), oursSaw = firstLine(oursOut);
             return saw == oursSaw ? "" : "saw " + saw + ", ours " + oursSaw;
         },
         false},
    };
    return bench::runRounds(readers, rounds, double(rows), "rows");
}

}  // namespace

int main(int argc, char** argv)
{
    const long csvRows = bench::countArg(argc, argv, 1, 1000000);
    const long xlsxRows = bench::countArg(argc, argv, 2, 100000);
    const std::filesystem::path dir = argc > 3 ? argv[3] : std::filesystem::temp_directory_path() / "bench_datasource";
    const int rounds = int(bench::countArg(argc, argv, 4, 3));
    std::filesystem::create_directories(dir);
    bool ok = true;

    for (long n : {std::max(1L, csvRows / 10), csvRows}) {
        const std::string name = "da" + std::to_string(n);
        const std::string csv = (dir / (name + ".csv")).string();
        if (!writeCsv(csv, n)) {
            std::fprintf(stderr, "cannot write %s\n", csv.c_str());
            return 1;
        }
        const std::string conn = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.string() +
                                 ";Extended Properties=\"text;HDR=Yes;FMT=Delimited\"";
        ok = compare("CSV", n, dir.string(), [&](const std::string& out) { return readOurs(conn, name + "#csv", out); },
                     "python csv", kPythonCsv, csv, rounds) && ok;
        std::filesystem::remove(csv);
    }

    const std::string xlsx = (dir / "da.xlsx").string();
    if (!writeXlsx(xlsx, xlsxRows)) {
        std::fprintf(stderr, "cannot write %s\n", xlsx.c_str());
        return 1;
    }
    const std::string conn = "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + xlsx + ";Extended Properties=\"Excel 12.0 Xml;HDR=Yes\"";
    ok = compare("workbook", xlsxRows, dir.string(), [&](const std::string& out) { return readOurs(conn, "data$", out); },
                 "openpyxl", kPythonXlsx, xlsx, rounds) && ok;
    std::filesystem::remove(xlsx);
    return ok ? 0 : 1;
}
