// ZIP archives written to every kind of output, checked with unzip -t,
// zipinfo -v and python3's zipfile.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "output/zip.h"
#include "testsupport/tool_run.h"

namespace {

using testsupport::runTool;

// Reads every entry with python3's zipfile: testzip's verdict, then one line
// per entry: name, flag bits, method, host, external attributes, DOS date and
// time, central extra field and the MD5 of the extracted bytes.
const char* const kInspect = R"PY(
import sys, zipfile, hashlib
z = zipfile.ZipFile(sys.argv[1])
if len(sys.argv) > 2: z.setpassword(sys.argv[2].encode())
print("testzip", z.testzip())
for i in z.infolist():
    d = z.read(i)
    n = i.filename if i.flag_bits & 0x800 else i.filename.encode("cp437").decode("gbk")
    print("|".join([n, "%04x" % i.flag_bits, str(i.compress_type), str(i.create_system),
        "%08x" % i.external_attr, "%04d-%02d-%02d %02d:%02d:%02d" % i.date_time, i.extra.hex(),
        hashlib.md5(d).hexdigest()]))
)PY";

// The fields keep the text the script prints, so they are compared as strings: flags as four hex
// digits, attr as eight, extra as the hex of its bytes.
struct Entry {
    std::string flags, method, host, attr, when, extra, md5;
};

// ok needs both a script that ended normally and a testzip result of None. Entries are keyed by
// name, so two entries of the same name would count as one. The report is the raw output, shown
// when a check fails.
struct Inspected {
    bool ok = false;
    std::string report;
    std::map<std::string, Entry> entries;
};

Inspected inspect(const std::string& path, const std::string& password = "") {
    Inspected r;
    std::vector<std::string> argv = {"python3", "-c", kInspect, path};
    // The script calls setpassword only if a second argument exists, so an empty password must not
    // be passed on.
    if (!password.empty()) argv.push_back(password);
    auto t = runTool(argv);
    r.report = t.output;
    // An archive that python cannot open or extract ends the script with an error. The result then
    // has ok false and no entries.
    if (t.exitCode != 0) return r;
    for (const QString& line : QString::fromStdString(t.output).split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith("testzip ")) {
            // testzip returns the name of the first entry whose contents fail their check, and
            // None if there is none.
            r.ok = line == "testzip None";
            continue;
        }
        QStringList f = line.split('|');
        // Only lines with the script's eight fields are entries. A line dropped here shows up
        // later as a wrong entry count.
        if (f.size() != 8) continue;
        // The values are assigned by position and must follow the order in which Entry declares
        // its fields.
        r.entries[f[0].toStdString()] = {f[1].toStdString(), f[2].toStdString(), f[3].toStdString(),
                                         f[4].toStdString(), f[5].toStdString(), f[6].toStdString(),
                                         f[7].toStdString()};
    }
    return r;
}

std::string md5(const QByteArray& b) {
    return QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex().toStdString();
}

// DOS times are local and count seconds in steps of two, so an odd second is rounded down: 41 / 2
// * 2 = 40. The result depends on the time zone the fixture sets.
std::string dosWhen(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char s[64];
    std::snprintf(s, sizeof s, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec / 2 * 2);
    return s;
}

// The lowest byte comes first, as ZIP stores numbers: 1600000000 is 0x5F5E1000 and gives
// "00105e5f".
std::string hex32(std::uint32_t v) {
    char s[16];
    std::snprintf(s, sizeof s, "%02x%02x%02x%02x", v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff, v >> 24);
    return s;
}

class ZipArchives : public ::testing::Test {
protected:
    // A zone away from UTC makes a mix-up visible, since the DOS time is local while the extra
    // field counts seconds in UTC. tzset is needed because localtime_r need not look at TZ itself.
    static void SetUpTestSuite() {
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
    }
    // TZ belongs to the whole process, so suites running later would otherwise inherit the
    // Shanghai zone.
    static void TearDownTestSuite() {
        setenv("TZ", "UTC", 1);
        tzset();
    }

    // Every test has its own fixture object and so its own folder, which is deleted with its
    // contents when the object goes.
    QTemporaryDir dir;
    std::string path(const std::string& rel) const { return dir.filePath(QString::fromStdString(rel)).toStdString(); }

    // A source file with a fixed modification time well away from now.
    std::string source(const std::string& name, const QByteArray& bytes, std::time_t mtime = 1600000000) {
        std::string p = path("src/" + name);
        // The name may contain folders, which must exist before the file can be opened.
        QDir().mkpath(QFileInfo(QString::fromStdString(p)).path());
        QFile f(QString::fromStdString(p));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        // Closed before the times are set, because bytes flushed afterwards would move the
        // modification time back to now.
        f.close();
        struct timespec ts[2] = {{mtime, 0}, {mtime, 0}};
        utimensat(AT_FDCWD, p.c_str(), ts, 0);
        return p;
    }
};

// The fixed seed gives the same bytes on every run. Deflate cannot shrink them, so tests can rely
// on an archive needing at least n bytes for them.
QByteArray randomBytes(int n) {
    std::mt19937 g(5);
    QByteArray b(n, 0);
    for (auto& c : b) c = char(g() & 0xff);
    return b;
}

// What one archive holds and how it was written.
enum class Out { File, Fifo, OwnMemory, CallerMemory, HandleAfterData, Password };

TEST_F(ZipArchives, EveryOutputKindWithEveryEntryKind) {
    // 13 bytes repeated 5000 times make 65000 bytes.
    const QByteArray text = QByteArray("label,serial\n").repeated(5000);
    const QByteArray rnd = randomBytes(1 << 20);
    const std::string fText = source("a.txt", text);
    const std::string fEmpty = source("empty.bin", "");
    const std::string fRnd = source("random.bin", rnd);
    // The content is plain text, not an archive. The same source is added below under four names,
    // which shows that the entry's name decides between storing and deflating, not the source's
    // name or content.
    const std::string fZip = source("inner.ZIP", text.left(1000));
    const std::string fGbk = source("中文.txt", "gbk name");
    const std::string fOut = source("😀.txt", "outside gbk");

    struct Row {
        Out out;
        const char* name;
    };
    const Row rows[] = {{Out::File, "file"},
                        {Out::Fifo, "fifo"},
                        {Out::OwnMemory, "own memory"},
                        {Out::CallerMemory, "caller memory"},
                        {Out::HandleAfterData, "handle after data"},
                        {Out::Password, "password"}};
    const char* const pwd = "s3cret";

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string zipPath = path(std::string("out_") + std::to_string(int(row.out)) + ".zip");
        const bool stream = row.out == Out::Fifo;
        std::vector<char> callerBuf;
        std::thread reader;
        HZIP hz = nullptr;
        int outFd = -1;
        switch (row.out) {
        case Out::File: hz = CreateZip(zipPath.c_str(), nullptr); break;
        case Out::Password: hz = CreateZip(zipPath.c_str(), pwd); break;
        case Out::Fifo: {
            std::string fifo = zipPath + ".fifo";
            ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
            // Opening a FIFO for writing waits for a reader, so cp has to be started before
            // CreateZip. It also turns the stream into the regular file that the checks read. The
            // thread copies both names because fifo ends with this case block.
            reader = std::thread([fifo, zipPath] { runTool({"cp", fifo, zipPath}); });
            hz = CreateZip(fifo.c_str(), nullptr);
            break;
        }
        case Out::OwnMemory: hz = CreateZip(nullptr, 4u << 20, nullptr); break;
        case Out::CallerMemory:
            // Sized before its address is handed over, since the archive is written straight into
            // this buffer and a later resize could move it.
            callerBuf.resize(4u << 20);
            hz = CreateZip(callerBuf.data(), unsigned(callerBuf.size()), nullptr);
            break;
        case Out::HandleAfterData:
            outFd = ::open(zipPath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
            // These ten bytes move the handle's position, so the archive starts at offset 10 and
            // its offsets cannot simply count from zero.
            ASSERT_EQ(::write(outFd, "PREFIXDATA", 10), 10);
            hz = CreateZipHandle(outFd, nullptr);
            break;
        }
        ASSERT_TRUE(IsZipHandleZ(hz));

        // The backslash is stored as a slash: the entry is looked up below as "dir/a.txt".
        EXPECT_EQ(ZipAdd(hz, "dir\\a.txt", fText.c_str()), ZipResultOk);
        EXPECT_EQ(ZipAdd(hz, "mem.txt", text.constData(), unsigned(text.size())), ZipResultOk);
        int h = ::open(fText.c_str(), O_RDONLY);
        EXPECT_EQ(ZipAddHandle(hz, "handle.txt", h, unsigned(text.size())), ZipResultOk);
        ::close(h);
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        // ZipAddHandle gets no length here, so the entry ends when the feeder closes the write
        // end. Writing from a thread avoids a standstill if the pipe holds fewer than 20000 bytes.
        std::thread feeder([&] {
            (void)!::write(p[1], text.constData(), 20000);
            ::close(p[1]);
        });
        EXPECT_EQ(ZipAddHandle(hz, "pipe.txt", p[0]), ZipResultOk);
        feeder.join();
        ::close(p[0]);
        EXPECT_EQ(ZipAddFolder(hz, "docs"), ZipResultOk);
        EXPECT_EQ(ZipAdd(hz, "empty.bin", fEmpty.c_str()), ZipResultOk);
        for (const char* n : {"x.ZIP", "x.Gz", "x.tgz", "x.zip.txt"})
            EXPECT_EQ(ZipAdd(hz, n, fZip.c_str()), ZipResultOk) << n;
        EXPECT_EQ(ZipAdd(hz, "random.bin", fRnd.c_str()), ZipResultOk);
        EXPECT_EQ(ZipAdd(hz, "中文.txt", fGbk.c_str()), ZipResultOk);
        EXPECT_EQ(ZipAdd(hz, "😀.txt", fOut.c_str()), ZipResultOk);

        // ZipGetMemory ends the archive, so the late add is refused and the count of 13 entries
        // below still holds. The bytes are copied to a file before CloseZipZ because they are
        // reached through the handle, and len is the archive's length, not the buffer's.
        if (row.out == Out::OwnMemory || row.out == Out::CallerMemory) {
            void* mem = nullptr;
            unsigned long len = 0;
            ASSERT_EQ(ZipGetMemory(hz, &mem, &len), ZipResultOk);
            QFile f(QString::fromStdString(zipPath));
            f.open(QIODevice::WriteOnly);
            f.write(static_cast<const char*>(mem), qint64(len));
            f.close();
            EXPECT_EQ(ZipAdd(hz, "late.txt", "x", 1), ZipResultEnded);
        }
        EXPECT_EQ(CloseZipZ(hz), ZipResultOk);
        // cp finishes only once the writing side is closed, and zipPath is complete only once cp
        // has finished. The join therefore stands between CloseZipZ and the checks.
        if (reader.joinable()) reader.join();
        if (outFd >= 0) ::close(outFd);

        std::vector<std::string> t = {"unzip", "-t"};
        if (row.out == Out::Password) t.insert(t.end(), {"-P", pwd});
        t.push_back(zipPath);
        auto ut = runTool(t);
        EXPECT_EQ(ut.exitCode, 0) << ut.output;
        auto zi = runTool({"zipinfo", "-v", zipPath});
        // zipinfo shows host system 11 as NTFS. These two searches are met by a single entry; the
        // loop over wants checks host and extra field entry by entry.
        EXPECT_NE(zi.output.find("NTFS"), std::string::npos) << zi.output;
        EXPECT_NE(zi.output.find("ID 0x5455 (universal time)"), std::string::npos) << zi.output;

        Inspected in = inspect(zipPath, row.out == Out::Password ? pwd : "");
        ASSERT_TRUE(in.ok) << in.report;
        ASSERT_EQ(in.entries.size(), 13u) << in.report;

        // Seekable and not encrypted: the local header is rewritten (deflated
        // entries keep the level-8 bit); otherwise a data descriptor follows.
        auto flags = [&](bool deflated, bool isFolder, bool utf8) {
            // Bit 3 announces a data descriptor, bit 0 encryption and bit 11 a UTF-8 name. A
            // folder in the password archive has no data to encrypt and keeps 0. The emoji name
            // thus gives 0802 in a plain file, 0808 on the FIFO and 0809 with a password.
            unsigned v = deflated ? 0x0002 : 0;
            if (stream) v = 0x0008;
            else if (row.out == Out::Password && !isFolder) v = 0x0009;
            if (utf8) v |= 0x0800;
            char s[8];
            std::snprintf(s, sizeof s, "%04x", v);
            return std::string(s);
        };
        // The upper half of attr reads as a Unix mode: 0x8180 is a regular file with 0600, 0x41c0
        // a folder with 0700, and 0x10 in the low byte is the DOS folder bit. fileTime marks
        // entries whose source has a modification time the test set; the others get a time it
        // cannot predict.
        struct Want {
            const char* name;
            bool deflated;
            const char* attr;
            QByteArray data;
            bool fileTime;
        };
        const Want wants[] = {
            {"dir/a.txt", true, "81800000", text, true},
            {"mem.txt", true, "80000000", text, false},
            {"handle.txt", true, "81800000", text, true},
            {"pipe.txt", true, "80000000", text.left(20000), false},
            {"docs/", false, "41c00010", QByteArray(), false},
            {"empty.bin", true, "81800000", QByteArray(), true},
            {"x.ZIP", false, "81800000", text.left(1000), true},
            {"x.Gz", false, "81800000", text.left(1000), true},
            {"x.tgz", false, "81800000", text.left(1000), true},
            {"x.zip.txt", true, "81800000", text.left(1000), true},
            {"random.bin", true, "81800000", rnd, true},
            {"中文.txt", true, "81800000", "gbk name", true},
            {"😀.txt", true, "81800000", "outside gbk", true},
        };
        for (const Want& w : wants) {
            SCOPED_TRACE(w.name);
            auto it = in.entries.find(w.name);
            // Stops the test here, because the iterator is dereferenced next.
            ASSERT_NE(it, in.entries.end()) << in.report;
            const Entry& e = it->second;
            bool isFolder = std::string(w.name) == "docs/";
            EXPECT_EQ(e.flags, flags(w.deflated, isFolder, std::string(w.name) == "😀.txt"));
            EXPECT_EQ(e.method, w.deflated ? "8" : "0");
            EXPECT_EQ(e.host, "11");
            EXPECT_EQ(e.attr, w.attr);
            EXPECT_EQ(e.md5, md5(w.data));
            // Bytes 55 54 are the field ID 0x5455, 05 00 its length and 07 its flags. The length
            // of five covers the flag byte and one four-byte time.
            EXPECT_EQ(e.extra.substr(0, 10), "5554050007");
            if (w.fileTime) {
                EXPECT_EQ(e.when, dosWhen(1600000000));
                // Comparing the whole rest also proves that nothing follows the time: the complete
                // field is "555405000700105e5f".
                EXPECT_EQ(e.extra.substr(10), hex32(1600000000));
            }
        }
    }
}

// The name as stored: GBK bytes for a name GBK carries, UTF-8 otherwise.
TEST_F(ZipArchives, NamesAreStoredInGbkOrFlaggedUtf8) {
    std::vector<char> mem(4096);
    HZIP hz = CreateZip(mem.data(), unsigned(mem.size()), nullptr);
    ASSERT_EQ(ZipAdd(hz, "中文.txt", "ab", 2), ZipResultOk);
    void* p = nullptr;
    unsigned long len = 0;
    ASSERT_EQ(ZipGetMemory(hz, &p, &len), ZipResultOk);
    const auto* b = static_cast<const unsigned char*>(p);
    // The local header keeps the name length at offset 26 and the name itself from offset 30. In
    // UTF-8 the two characters would take six bytes and the length would be 10.
    EXPECT_EQ(b[26] | b[27] << 8, 8);  // name length: four GBK bytes and ".txt"
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 30), 4), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(CloseZipZ(hz), ZipResultOk);
}

// Layout on a stream: the local header announces flags 8, CRC 0 and no
// compressed size; a data descriptor follows the data.
TEST_F(ZipArchives, PipeOutputUsesDataDescriptors) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    QByteArray got;
    // The reader drains the pipe while the archive is written, since a full pipe would block the
    // writer. The main thread touches the collected bytes only after the join.
    std::thread reader([&] {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(p[0], buf, sizeof buf)) > 0) got.append(buf, n);
    });
    HZIP hz = CreateZipHandle(p[1], nullptr);
    ASSERT_EQ(ZipAdd(hz, "a.txt", "hello hello hello", 17), ZipResultOk);
    // A stored entry whose size is not known beforehand cannot be fixed up.
    int q[2];
    // The name "b.zip" asks for storing and a pipe has no size to ask for. On an output that
    // cannot seek, the header could not be corrected afterwards, so the add fails.
    ASSERT_EQ(pipe(q), 0);
    (void)!::write(q[1], "abc", 3);
    ::close(q[1]);
    EXPECT_EQ(ZipAddHandle(hz, "b.zip", q[0]), ZipResultNoChange);
    ::close(q[0]);
    // After that failure the handle refuses further entries, yet it can still be closed and then
    // writes the directory for a.txt.
    EXPECT_EQ(ZipAdd(hz, "c.txt", "x", 1), ZipResultPrevious);
    EXPECT_EQ(CloseZipZ(hz), ZipResultOk);
    ::close(p[1]);
    // The reader stops at end of file, which arrives only after p[1] has been closed.
    reader.join();
    ASSERT_GT(got.size(), 30);
    const auto* b = reinterpret_cast<const unsigned char*>(got.constData());
    EXPECT_EQ(b[6] | b[7] << 8, 0x0008);
    EXPECT_EQ(b[14] | b[15] << 8 | b[16] << 16 | b[17] << 24, 0);                    // CRC
    EXPECT_EQ(b[18] | b[19] << 8 | b[20] << 16 | b[21] << 24, 0);                    // compressed size
    // The length of a memory source is known beforehand, so the header can already carry it,
    // unlike the CRC and the compressed size.
    EXPECT_EQ(b[22] | b[23] << 8 | b[24] << 16 | b[25] << 24, 17);                   // uncompressed size
    std::string zip = path("pipe.zip");
    QFile f(QString::fromStdString(zip));
    f.open(QIODevice::WriteOnly);
    f.write(got);
    f.close();
    // The failed entry's bytes stay, but the archive still reads with a.txt.
    Inspected in = inspect(zip);
    EXPECT_TRUE(in.ok) << in.report;
    EXPECT_EQ(in.entries.size(), 1u);
    EXPECT_EQ(in.entries["a.txt"].flags, "0008");
}

// The empty file and the seekable layout byte by byte.
TEST_F(ZipArchives, EmptyFileOnASeekableOutput) {
    std::string src = source("e", "");
    std::string zip = path("e.zip");
    HZIP hz = CreateZip(zip.c_str(), nullptr);
    // Three entries from one empty source put a further local header right behind the first
    // entry's data and give the end record something to count.
    ASSERT_EQ(ZipAdd(hz, "e", src.c_str()), ZipResultOk);
    ASSERT_EQ(ZipAdd(hz, "f", src.c_str()), ZipResultOk);
    ASSERT_EQ(ZipAdd(hz, "g", src.c_str()), ZipResultOk);
    ASSERT_EQ(CloseZipZ(hz), ZipResultOk);
    QFile f(QString::fromStdString(zip));
    f.open(QIODevice::ReadOnly);
    QByteArray a = f.readAll();
    const auto* b = reinterpret_cast<const unsigned char*>(a.constData());
    EXPECT_EQ(b[6] | b[7] << 8, 0x0002);
    EXPECT_EQ(b[8], 8);
    // Empty input still deflates to two bytes, 03 00: one final block holding only the end code.
    EXPECT_EQ(b[18] | b[19] << 8, 2);  // compressed size 2
    EXPECT_EQ(b[22], 0);
    // The local extra field is longer than the central one: four bytes of ID and length, one flag
    // byte and three four-byte times make 17.
    EXPECT_EQ(b[28], 17);
    // The data starts after 30 bytes of header, 1 of name and 17 of extra field, at offset 48. Its
    // two bytes end at 49, so the next signature begins at 50.
    EXPECT_EQ(b[30 + 1 + 17], 0x03);
    EXPECT_EQ(b[30 + 1 + 17 + 1], 0x00);
    EXPECT_EQ(b[30 + 1 + 17 + 2], 'P');  // the next local header: no descriptor
    // End record: three entries, offset + size = length - 22.
    const unsigned char* e = b + a.size() - 22;
    // The end record is the last 22 bytes when the archive has no comment. It keeps the total
    // number of entries at offset 10, the directory's size at 12 and its offset at 16.
    EXPECT_EQ(e[10] | e[11] << 8, 3);
    unsigned size = e[12] | e[13] << 8 | e[14] << 16 | unsigned(e[15]) << 24;
    unsigned off = e[16] | e[17] << 8 | e[18] << 16 | unsigned(e[19]) << 24;
    // The central directory must end exactly where the end record begins.
    EXPECT_EQ(off + size, unsigned(a.size() - 22));
}

// Result codes of calls that go wrong, one row each.
TEST_F(ZipArchives, ResultCodes) {
    // A handle whose marker is not that of a ZIP archive, to show that the marker is checked
    // before the handle is used.
    TZipHandleData wrong;
    wrong.flag = 1;
    std::string zip = path("r.zip");
    HZIP hz = CreateZip(zip.c_str(), nullptr);
    std::vector<char> small(1000);
    HZIP hm = CreateZip(small.data(), 1000, nullptr);
    std::string longName(260, 'n');
    // A folder gets a slash appended, so 258 characters become 259 and pass, while 259 become 260,
    // the length already refused for a file name.
    std::string folder258(258, 'd'), folder259(259, 'd');
    // These bytes do not shrink, and together with header, name and extra field they no longer fit
    // into the 1000 bytes of hm.
    const QByteArray noise = randomBytes(950);
    const std::string fifo = path("source.fifo");  // nobody writes to it
    // Opening it for reading would wait forever for a writer, so the add has to refuse it without
    // such a wait or the test would hang.
    mkfifo(fifo.c_str(), 0600);

    struct Row {
        const char* what;
        ZRESULT got, want;
    };
    // The calls run in the order written, and later rows depend on earlier ones. The rejected
    // arguments leave hz usable for the folder of 258. The full memory makes the next add on hm
    // report a previous failure. ZipGetMemory refuses a file archive but still ends it, so the
    // last add finds it ended.
    const Row rows[] = {
        {"add to null handle", ZipAdd(nullptr, "a", "x", 1), ZipResultArgs},
        {"close null handle", CloseZipZ(nullptr), ZipResultArgs},
        {"add to wrong marker", ZipAdd(&wrong, "a", "x", 1), ZipResultWrongMode},
        {"close wrong marker", CloseZipZ(&wrong), ZipResultWrongMode},
        {"empty name", ZipAdd(hz, "", "x", 1), ZipResultArgs},
        {"memory of length 0", ZipAdd(hz, "a", "x", 0), ZipResultArgs},
        {"missing source file", ZipAdd(hz, "a", path("nope").c_str()), ZipResultNoFile},
        {"source is a folder", ZipAdd(hz, "a", dir.path().toUtf8().constData()), ZipResultNoFile},
        {"source is a FIFO", ZipAdd(hz, "a", fifo.c_str()), ZipResultNoFile},
        {"bad handle", ZipAddHandle(hz, "a", -1), ZipResultArgs},
        {"name of 260", ZipAdd(hz, longName.c_str(), "x", 1), ZipResultArgs},
        {"folder of 258", ZipAddFolder(hz, folder258.c_str()), ZipResultOk},
        {"folder of 259", ZipAddFolder(hz, folder259.c_str()), ZipResultArgs},
        {"memory archive full", ZipAdd(hm, "n.bin", noise.constData(), unsigned(noise.size())), ZipResultMemSize},
        {"after memory full", ZipAdd(hm, "s", "x", 1), ZipResultPrevious},
        {"memory of a file archive", ZipGetMemory(hz, nullptr, nullptr), ZipResultNotMemory},
        {"add after end", ZipAdd(hz, "a", "x", 1), ZipResultEnded},
    };
    for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
    EXPECT_EQ(CloseZipZ(hz), ZipResultOk);
    EXPECT_EQ(CloseZipZ(hm), ZipResultOk);
    // A null buffer asks the library for its own memory, and a length of 0 leaves nothing to write
    // into, so no handle results.
    EXPECT_EQ(CreateZip(nullptr, 0u, nullptr), nullptr);
    EXPECT_EQ(CreateZip(path("no/such/dir/x.zip").c_str(), nullptr), nullptr);
    // The file archive holds the one folder, and reads.
    Inspected in = inspect(zip);
    EXPECT_TRUE(in.ok) << in.report;
    EXPECT_EQ(in.entries.size(), 1u);
}

// A failed add on a seekable output goes back to where the entry began: the
// archive ends as a valid one of the entries before it.
TEST_F(ZipArchives, FailedAddLeavesTheEntriesBefore) {
    // Large enough for the first entry and the directory, but not for 5000 bytes that cannot be
    // compressed.
    std::vector<char> mem(3000);
    HZIP hz = CreateZip(mem.data(), unsigned(mem.size()), nullptr);
    ASSERT_EQ(ZipAdd(hz, "a.txt", "first entry", 11), ZipResultOk);
    const QByteArray noise = randomBytes(5000);
    EXPECT_EQ(ZipAdd(hz, "b.bin", noise.constData(), unsigned(noise.size())), ZipResultMemSize);
    EXPECT_EQ(ZipAdd(hz, "c.txt", "x", 1), ZipResultPrevious);
    void* p = nullptr;
    unsigned long len = 0;
    // The directory goes into the space the failed entry gave back, so the archive can be
    // completed although its memory had run out.
    ASSERT_EQ(ZipGetMemory(hz, &p, &len), ZipResultOk);
    std::string zip = path("kept.zip");
    QFile f(QString::fromStdString(zip));
    f.open(QIODevice::WriteOnly);
    f.write(static_cast<const char*>(p), qint64(len));
    f.close();
    EXPECT_EQ(CloseZipZ(hz), ZipResultOk);
    Inspected in = inspect(zip);
    EXPECT_TRUE(in.ok) << in.report;
    ASSERT_EQ(in.entries.size(), 1u);
    EXPECT_EQ(in.entries["a.txt"].md5, md5("first entry"));
    EXPECT_EQ(runTool({"unzip", "-t", zip}).exitCode, 0);
}

// A source of 4 GiB or more is refused before anything is written, and an
// entry that would carry the archive past 4 GiB is refused (sparse files keep
// the test fast).
TEST_F(ZipArchives, FourGiBLimits) {
    std::string big = path("big.bin");
    int h = ::open(big.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(h, 0);
    // Setting the length alone makes a file of 2^32 bytes without writing data. That is one more
    // than a 32-bit size field can hold.
    ASSERT_EQ(ftruncate(h, off_t(1) << 32), 0);
    ::close(h);
    std::string zip = path("big.zip");
    HZIP hz = CreateZip(zip.c_str(), nullptr);
    EXPECT_EQ(ZipAdd(hz, "big.bin", big.c_str()), ZipResultArgs);
    // The refused source left the handle in order, so this add succeeds instead of reporting a
    // previous failure.
    EXPECT_EQ(ZipAdd(hz, "small.txt", "ok", 2), ZipResultOk);
    EXPECT_EQ(CloseZipZ(hz), ZipResultOk);
    EXPECT_EQ(inspect(zip).entries.size(), 1u);

    // An archive that would pass 4 GiB: one after 4 GiB - 2000 bytes of other
    // data has room for small entries only; a larger one is refused and the
    // archive stays valid.
    std::string tail = path("tail.zip");
    h = ::open(tail.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(h, 0);
    // The position lies far beyond the end of an empty file. The gap becomes a hole when the
    // archive is written, and 2000 bytes remain below the limit.
    ASSERT_EQ(lseek(h, (off_t(1) << 32) - 2000, SEEK_SET), (off_t(1) << 32) - 2000);
    hz = CreateZipHandle(h, nullptr);
    const QByteArray noise = randomBytes(3000);
    // 3000 bytes that cannot be compressed do not fit into the remaining 2000. Unlike the full
    // memory archive, this handle accepts a smaller entry afterwards.
    EXPECT_EQ(ZipAdd(hz, "noise.bin", noise.constData(), unsigned(noise.size())), ZipResultWrite);
    EXPECT_EQ(ZipAdd(hz, "small.txt", "ok", 2), ZipResultOk);
    EXPECT_EQ(CloseZipZ(hz), ZipResultOk);
    struct stat st {};
    fstat(h, &st);
    EXPECT_LT(std::uint64_t(st.st_size), std::uint64_t(1) << 32);
    ::close(h);
    // The archive starts just under 4 GiB, so reading it back also checks offsets close to the top
    // of the 32-bit range.
    Inspected in = inspect(tail);
    EXPECT_TRUE(in.ok) << in.report;
    EXPECT_EQ(in.entries.size(), 1u);
}

TEST(ZipMessages, FormatZipMessageZ) {
    // ret is the length of the whole message, even when the buffer cuts it short: a buffer of 6
    // receives "Error" and its terminator while the call returns 21. A buffer of 1 has room for
    // the terminator only.
    struct Row {
        ZRESULT code;
        unsigned buflen;
        const char* text;
        unsigned ret;
    };
    const Row rows[] = {
        {ZipResultOk, 64, "Success", 7},
        {ZipResultWrite, 6, "Error", 21},
        {ZipResultWrite, 64, "Error writing to file", 21},
        {ZipResultArgs, 64, "Caller: faulty arguments", 24},
        {ZipResultMemSize, 64, "Caller: not enough space allocated for memory zipfile", 53},
        {ZipResultNoChange, 64, "Zip-bug: tried to change mind, but not allowed", 46},
        {ZipResultFlate, 64, "Zip-bug: an internal error during flation", 41},
        {0x1234, 64, "unknown zip result code", 23},
        {ZipResultNoDuplicate, 1, "", 24},
    };
    for (const Row& r : rows) {
        char buf[64];
        // Filled with a visible character, so that the terminator found by the comparison must
        // come from the call.
        std::memset(buf, 'z', sizeof buf);
        EXPECT_EQ(FormatZipMessageZ(r.code, buf, r.buflen), r.ret) << r.text;
        EXPECT_STREQ(buf, r.text);
    }
    // Without a buffer the call still returns the length, so a caller can ask for the size first.
    EXPECT_EQ(FormatZipMessageZ(ZipResultOk, nullptr, 10), 7u);
    // Code 1 explains the last result.
    ZipAdd(nullptr, "a", "x", 1);
    char buf[64];
    // The failed add had no handle to keep its result in, so the last result has to be remembered
    // outside the handles.
    FormatZipMessageZ(ZipResultRecent, buf, sizeof buf);
    EXPECT_STREQ(buf, "Caller: faulty arguments");
}

// The entry limit of an archive without ZIP64.
TEST(ZipLimits, AtMost65535Entries) {
    // A folder takes about 53 bytes for its local header and 61 in the directory, so 65535 of them
    // need some 7.5 MB. The buffer leaves room to spare, and the entry limit is reached before the
    // memory limit.
    std::vector<char> mem(12u << 20);
    HZIP hz = CreateZip(mem.data(), unsigned(mem.size()), nullptr);
    ZRESULT r = ZipResultOk;
    // The loop stops at the first failure, so r still holds the code that caused it.
    for (int i = 0; i < 65535 && r == ZipResultOk; i++) r = ZipAddFolder(hz, std::to_string(i).c_str());
    EXPECT_EQ(r, ZipResultOk);
    // The end record counts entries in 16 bits, and 65535 is the largest number that fits. The
    // refusal does not damage the archive, which is completed next with its full count.
    EXPECT_EQ(ZipAddFolder(hz, "one more"), ZipResultArgs);
    void* p = nullptr;
    unsigned long len = 0;
    ASSERT_EQ(ZipGetMemory(hz, &p, &len), ZipResultOk);
    const auto* e = static_cast<const unsigned char*>(p) + len - 22;
    EXPECT_EQ(e[10] | e[11] << 8, 65535);
    CloseZipZ(hz);
}

}  // namespace
