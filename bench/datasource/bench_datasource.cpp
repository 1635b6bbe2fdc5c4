// bench_datasource [csv rows] [xlsx rows] [folder]: writes a CSV file (default
// 1,000,000 records) and a workbook (default 100,000 rows) of six fields, then
// reads every field of every record through TADOQuery's forward-only cursor as
// the job engine does (AsString), and the same files with Python's csv module
// and openpyxl (read-only mode, the fastest it has). Each reader runs in a
// child process, so that each peak memory figure is its own; the CSV is read
// at a tenth and at the full size to show that memory does not grow with it.
// Every reader reports the records and characters it saw, and the figures
// must agree.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "ado.h"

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

// Our cursor: every field of every record as text. Prints "records chars".
int readOurs(const std::string& connection, const std::string& table)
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
    std::printf("%ld %ld\n", records, chars);
    return 0;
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

struct Run {
    double secs = 0, peakMb = 0;
    std::string out;
    bool ok = false;
};

// Runs f in a child with its output in a file; the child's time and peak memory.
Run measure(const std::string& outFile, const std::function<int()>& f)
{
    std::fflush(stdout);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen(outFile.c_str(), "w", stdout))
            _exit(2);
        int rc = 1;
        try {
            rc = f();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        std::fflush(stdout);
        _exit(rc);
    }
    int status = 0;
    rusage ru {};
    wait4(pid, &status, 0, &ru);
    Run r;
    r.secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.peakMb = double(ru.ru_maxrss) / 1024.0;
    std::ifstream in(outFile);
    std::getline(in, r.out);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !r.out.empty();
    return r;
}

Run python(const std::string& script, const std::string& file, const std::string& outFile)
{
    return measure(outFile, [&] {
        execl("/usr/bin/python3", "python3", "-c", script.c_str(), file.c_str(), static_cast<char*>(nullptr));
        return 127;
    });
}

void print(const char* name, long rows, const Run& r)
{
    std::printf("%-16s %9ld rows %8.2f s %12.0f rows/s %8.1f MB peak  saw: %s%s\n", name, rows, r.secs, rows / r.secs,
                r.peakMb, r.out.c_str(), r.ok ? "" : "  FAILED");
}

}  // namespace

int main(int argc, char** argv)
{
    const long csvRows = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long xlsxRows = argc > 2 ? std::atol(argv[2]) : 100000;
    const std::filesystem::path dir = argc > 3 ? argv[3] : std::filesystem::temp_directory_path() / "bench_datasource";
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "out.txt").string();
    bool agree = true;
    double worst = 1e9;

    for (long n : {csvRows / 10, csvRows}) {
        const std::string csv = (dir / ("da" + std::to_string(n) + ".csv")).string();
        if (!writeCsv(csv, n)) {
            std::fprintf(stderr, "cannot write %s\n", csv.c_str());
            return 1;
        }
        const std::string conn = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.string() +
                                 ";Extended Properties=\"text;HDR=Yes;FMT=Delimited\"";
        const Run ours = measure(out, [&] { return readOurs(conn, "da" + std::to_string(n) + "#csv"); });
        const Run peer = python(kPythonCsv, csv, out);
        print("tavik csv", n, ours);
        print("python csv", n, peer);
        agree = agree && ours.ok && peer.ok && ours.out == peer.out;
        if (n == csvRows && ours.ok && peer.ok)
            worst = std::min(worst, peer.secs / ours.secs);
        std::filesystem::remove(csv);
    }

    const std::string xlsx = (dir / "da.xlsx").string();
    if (!writeXlsx(xlsx, xlsxRows)) {
        std::fprintf(stderr, "cannot write %s\n", xlsx.c_str());
        return 1;
    }
    const Run ours = measure(out, [&] {
        return readOurs("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + xlsx + ";Extended Properties=\"Excel 12.0 Xml;HDR=Yes\"",
                        "data$");
    });
    const Run peer = python(kPythonXlsx, xlsx, out);
    print("tavik xlsx", xlsxRows, ours);
    print("openpyxl", xlsxRows, peer);
    agree = agree && ours.ok && peer.ok && ours.out == peer.out;
    if (ours.ok && peer.ok)
        worst = std::min(worst, peer.secs / ours.secs);

    std::printf("slowest speed-up over the peer: %.1fx (goal 5x); readers %s\n", worst, agree ? "agree" : "DISAGREE");
    return agree ? 0 : 1;
}
