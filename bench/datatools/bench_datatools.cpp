// bench_datatools [rows] [folder] [split|sort|join]: writes a CSV of `rows` rows (about 100
// bytes each: numbers, quoted texts with commas and doubled quotes, Chinese)
// and a second table of rows/10 keys, then, at a tenth of the rows and at
// all of them, times in a child process each:
//   split   the splitter at 100,000 rows a part | GNU split -l | Python csv
//   sort    order by name, qty desc, every row walked | GNU sort | Python
//   join    the two tables on their key | GNU join (pre-sorted) | Python
//   join spilled (joinspill alone) the first table with a second of as many
//           rows, held past a bound of 1 MB: through temp/
// and prints rows/s and the child's peak RSS. A third argument times that
// one of ours alone, at all of the rows (for a profiler).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "ado.h"
#include "bench/support/child_run.h"
#include "datatools/splitter.h"

namespace {

using Run = bench::ChildRun;

// The bound of the spilled join: below the wide table's packed size at a tenth of the rows.
constexpr long long kSpillBytes = 1ll << 20;

Run measure(const std::function<int()>& f)
{
    return bench::exitInChild([&] {
        try {
            return f();
        } catch (const Exception& e) {
            std::fprintf(stderr, "%s\n", e.Message.toStdString().c_str());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        return 1;
    });
}

int shell(const std::string& cmd)
{
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    return 127;
}

void print(const char* name, long rows, const Run& r)
{
    std::printf("%-14s %9ld rows %8.2f s %12.0f rows/s %8.1f MB peak%s\n", name, rows, r.secs, rows / r.secs, r.peakMb,
                r.ok ? "" : "  FAILED");
}

bool writeData(const std::string& big, const std::string& small, long n)
{
    std::ofstream b(big, std::ios::binary), s(small, std::ios::binary);
    b << "id,name,qty,price,note\n";
    for (long i = 0; i < n; ++i) {
        const long key = (i * 7919) % (n / 10 + 1);
        b << key << ",\"名称 " << (i % 977) << ", \"\"特\"\"\"," << (i * 31 % 1000) << "," << (i % 100) << ".25,"
          << "\"note number " << i << " with some padding text\"\n";
    }
    s << "id,w\n";
    for (long k = 0; k <= n / 10; ++k) s << k << ",w" << k << "\n";
    return bool(b) && bool(s);
}

// The second table of the spilled join: a row for every key of the first
// table's rows and as many again.
bool writeWide(const std::string& path, long n)
{
    std::ofstream w(path, std::ios::binary);
    w << "id,w\n";
    for (long k = 0; k < n; ++k) w << k << ",w" << k << "\n";
    return bool(w);
}

long walk(const std::string& folder, const std::string& sql, long long joinTableBytes = TTextLimits().joinTableBytes)
{
    TADOConnection conn;
    conn.TextLimits.joinTableBytes = joinTableBytes;
    conn.ConnectionString = String("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder +
                                   ";Extended Properties=\"text;HDR=Yes;FMT=Delimited\"");
    TADOQuery q;
    q.Connection = &conn;
    q.SQL->Text = String(sql);
    q.Open();
    long rows = 0;
    size_t chars = 0;
    for (; !q.Eof; q.Next(), ++rows)
        for (int i = 0; i < q.FieldCount; ++i) chars += size_t(q.Fields->Fields[i]->AsString().Length());
    std::printf("%ld %zu\n", rows, chars);
    return rows;
}

const char* kPySort = R"(
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding='utf-8', newline='')))[1:]
rows.sort(key=lambda r: (r[1], float(r[2])), reverse=True)
print(len(rows))
)";
const char* kPyJoin = R"(
import csv, sys
small = {r[0]: r for r in list(csv.reader(open(sys.argv[2], encoding='utf-8', newline='')))[1:]}
n = 0
for r in list(csv.reader(open(sys.argv[1], encoding='utf-8', newline='')))[1:]:
    if r[0] in small: n += 1
print(n)
)";
const char* kPySplit = R"(
import csv, sys
rows = csv.reader(open(sys.argv[1], encoding='utf-8', newline=''))
part, out, w = 0, None, None
for i, r in enumerate(rows):
    if i % 100000 == 0:
        if out: out.close()
        out = open(sys.argv[2] + str(part) + '.csv', 'w', encoding='utf-8', newline='')
        w = csv.writer(out); part += 1
    w.writerow(r)
out.close()
)";

}  // namespace

int main(int argc, char** argv)
{
    const long total = argc > 1 ? std::atol(argv[1]) : 1000000;
    const std::filesystem::path dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path() / "bench_datatools";
    std::filesystem::create_directories(dir);
    const std::string d = dir.string();
    const std::string only = argc > 3 ? argv[3] : "";
    if (!only.empty()) {
        const std::string big = d + "/big.csv", small = d + "/small.csv";
        if (!writeData(big, small, total) || (only == "joinspill" && !writeWide(d + "/wide.csv", total))) return 1;
        ::sync();
        const auto start = std::chrono::steady_clock::now();
        bool ok = false;
        if (only == "split")
            ok = splitdatafile(String(big), String(d + "/part.csv"), 100000, true).ok;
        else if (only == "sort")
            ok = walk(d, "select * from [big#csv] order by name,qty desc") == total;
        else if (only == "join")
            ok = walk(d, "select * from [big#csv],[small#csv] where big.id=small.id") == total;
        else if (only == "joinspill")
            ok = walk(d, "select * from [big#csv],[wide#csv] where big.id=wide.id", kSpillBytes) == total;
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s ours %ld rows %.2f s %.0f rows/s%s\n", only.c_str(), total, secs, total / secs, ok ? "" : " FAILED");
        return ok ? 0 : 1;
    }
    for (long n : {total / 10, total}) {
        const std::string big = d + "/big.csv", small = d + "/small.csv";
        if (!writeData(big, small, n)) return 1;
        // The data on disk before any timing, so that no command pays for
        // writing back what the one before it (or the generator) left.
        ::sync();
        std::printf("-- %ld rows\n", n);
        print("split ours", n, measure([&] {
                  return splitdatafile(String(big), String(d + "/part.csv"), 100000, true).ok ? 0 : 1;
              }));
        ::sync();
        print("split GNU", n, measure([&] { return shell("LC_ALL=C split -l 100000 '" + big + "' '" + d + "/gnu'"); }));
        ::sync();
        print("split python", n, measure([&] {
                  execl("/usr/bin/python3", "python3", "-c", kPySplit, big.c_str(), (d + "/py").c_str(),
                        static_cast<char*>(nullptr));
                  return 127;
              }));
        print("sort ours", n, measure([&] {
                  return walk(d, "select * from [big#csv] order by name,qty desc") == n ? 0 : 1;
              }));
        print("sort GNU", n, measure([&] {
                  return shell("tail -n +2 '" + big + "' | LC_ALL=C sort --parallel=1 -t, -k2,2r -k3,3nr > /dev/null");
              }));
        // Python gets its script through an environment-free argument list.
        print("sort python", n, measure([&] {
                  execl("/usr/bin/python3", "python3", "-c", kPySort, big.c_str(), static_cast<char*>(nullptr));
                  return 127;
              }));
        print("join ours", n, measure([&] {
                  return walk(d, "select * from [big#csv],[small#csv] where big.id=small.id") == n ? 0 : 1;
              }));
        const std::string sb = d + "/big.sorted", ss = d + "/small.sorted";
        std::system(("tail -n +2 '" + big + "' | LC_ALL=C sort -t, -k1,1 > '" + sb + "'; tail -n +2 '" + small +
                     "' | LC_ALL=C sort -t, -k1,1 > '" + ss + "'")
                        .c_str());
        print("join GNU", n, measure([&] {
                  return shell("LC_ALL=C join -t, '" + sb + "' '" + ss + "' > /dev/null");
              }));
        print("join python", n, measure([&] {
                  execl("/usr/bin/python3", "python3", "-c", kPyJoin, big.c_str(), small.c_str(),
                        static_cast<char*>(nullptr));
                  return 127;
              }));
        // A second table of as many rows as the first, past the bound: joined
        // through temp/.
        if (!writeWide(d + "/wide.csv", n)) return 1;
        print("join spilled", n, measure([&] {
                  return walk(d, "select * from [big#csv],[wide#csv] where big.id=wide.id", kSpillBytes) == n ? 0 : 1;
              }));
        std::filesystem::remove(d + "/wide.csv");
    }
    return 0;
}
