// Font records read from the name tables, compared with what fontconfig's
// fc-scan reads from the same files; the records kept per file, compared with
// the file read again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>
#include <thread>

#include "testsupport/tool_run.h"
#include "win/fontfiles.h"

namespace {

std::string matchFile(const std::string& pattern) {
    auto r = testsupport::runTool({"fc-match", "-f", "%{file}", pattern});
    return r.exitCode == 0 ? r.output : std::string();
}

struct FcFace {
    QString shown;   // the zh-cn family where there is one, else en, else the first
    bool bold = false, italic = false;
};

std::vector<FcFace> fcScan(const std::string& file) {
    auto r = testsupport::runTool({"fc-scan", "--format", "%{family}\t%{familylang}\t%{weight}\t%{slant}\n", file});
    std::vector<FcFace> out;
    for (const QString& line : QString::fromStdString(r.output).split('\n', Qt::SkipEmptyParts)) {
        QStringList f = line.split('\t');
        if (f.size() < 4) continue;
        QStringList fam = f[0].split(','), lang = f[1].split(',');
        FcFace face;
        face.shown = fam.value(0);
        int zh = lang.indexOf("zh-cn"), en = lang.indexOf("en");
        if (zh >= 0) face.shown = fam.value(zh);
        else if (en >= 0) face.shown = fam.value(en);
        face.bold = f[2].toInt() >= 200;
        face.italic = f[3].toInt() > 0;
        out.push_back(face);
    }
    return out;
}

TEST(FontFiles, RecordsMatchFontconfig) {
    const char* patterns[] = {
        "DejaVu Sans:bold",       // TrueType
        "DejaVu Sans:oblique",
        "Cantarell:bold",         // OpenType (CFF)
        "WenQuanYi Micro Hei",    // a collection with Chinese names
    };
    for (const char* p : patterns) {
        std::string file = matchFile(p);
        ASSERT_FALSE(file.empty()) << p;
        std::vector<FcFace> want = fcScan(file);
        std::vector<win::FontRecord> got = win::ReadFontRecords(String(QString::fromStdString(file)));
        ASSERT_EQ(got.size(), want.size()) << file;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].lfFaceName.qt(), want[i].shown) << file << " face " << i;
            EXPECT_EQ(got[i].lfWeight >= 700, want[i].bold) << file << " face " << i;
            EXPECT_EQ(got[i].lfItalic != 0, want[i].italic) << file << " face " << i;
        }
    }
    // The collection shows its faces under their zh-CN names.
    auto wqy = win::ReadFontRecords(String(QString::fromStdString(matchFile("WenQuanYi Micro Hei"))));
    ASSERT_EQ(wqy.size(), 2u);
    EXPECT_EQ(wqy[0].lfFaceName, "文泉驿微米黑");
    EXPECT_EQ(wqy[1].lfFaceName, "文泉驿等宽微米黑");
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Rewrites the file in place (same inode), then sets its modification time.
void writeInPlace(const std::string& path, const std::string& bytes, const timespec& mtime) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const timespec times[2] = {{0, UTIME_OMIT}, mtime};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::string describe(const std::vector<win::FontRecord>& recs) {
    std::string out;
    for (const win::FontRecord& r : recs)
        out += r.lfFaceName.toStdString() + "/" + std::to_string(r.lfWeight) + "/" + std::to_string(r.lfItalic) + ";";
    return out;
}

std::vector<std::string> installedCollections() {
    auto r = testsupport::runTool({"fc-list", "--format", "%{file}\n"});
    QStringList files;
    for (const QString& f : QString::fromStdString(r.output).split('\n', Qt::SkipEmptyParts))
        if (f.endsWith(".ttc", Qt::CaseInsensitive) || f.endsWith(".otc", Qt::CaseInsensitive)) files << f;
    files.removeDuplicates();
    files.sort();
    std::vector<std::string> out;
    for (const QString& f : files) out.push_back(f.toStdString());
    return out;
}

// Every face of every installed collection, asked for twice (read, then
// kept): the same names, weights and styles as the file read again.
TEST(FontFiles, KeptRecordsAreTheFilesOwn) {
    const std::vector<std::string> files = installedCollections();
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        const String path(QString::fromStdString(file));
        const std::string want = describe(win::ReadFontRecordsUncached(path));
        EXPECT_FALSE(want.empty()) << file;
        EXPECT_EQ(describe(win::ReadFontRecords(path)), want) << file;
        EXPECT_EQ(describe(win::ReadFontRecords(path)), want) << file << " (kept)";
    }
}

// A font file changed on disk is read again, whichever of its size, its
// modification time or its inode (a file renamed over it) tells the change.
TEST(FontFiles, ChangedFileIsReadAgain) {
    const std::string sans = readBytes(matchFile("DejaVu Sans")), serif = readBytes(matchFile("DejaVu Serif"));
    ASSERT_FALSE(sans.empty());
    ASSERT_FALSE(serif.empty());
    ASSERT_NE(sans.size(), serif.size());
    // The same size, another family name: "DejaVu Sans" -> "DejaVu Sanz"
    // in the name table's UTF-16BE strings.
    const std::string from("\0S\0a\0n\0s", 8), to("\0S\0a\0n\0z", 8);
    std::string sanz = sans;
    for (size_t at = sanz.find(from); at != std::string::npos; at = sanz.find(from, at + to.size()))
        sanz.replace(at, from.size(), to);
    ASSERT_EQ(sanz.size(), sans.size());

    enum class Change { mtime, size, inode };
    const struct {
        Change change;
        const std::string* bytes;
        const char* family;
    } cases[] = {
        {Change::mtime, &sanz, "DejaVu Sanz"},   // same size, later time
        {Change::size, &serif, "DejaVu Serif"},  // same time, other size
        {Change::inode, &sanz, "DejaVu Sanz"},   // same size and time, renamed over
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const std::string path = dir.path().toStdString() + "/font.ttf";
        const timespec t0{1600000000, 123456789};
        writeInPlace(path, sans, t0);
        const String font(QString::fromStdString(path));
        ASSERT_FALSE(win::ReadFontRecords(font).empty());
        EXPECT_EQ(win::ReadFontRecords(font)[0].lfFaceName, "DejaVu Sans");
        switch (c.change) {
        case Change::mtime: writeInPlace(path, *c.bytes, {t0.tv_sec + 1, t0.tv_nsec}); break;
        case Change::size: writeInPlace(path, *c.bytes, t0); break;
        case Change::inode: {
            const std::string other = dir.path().toStdString() + "/other.ttf";
            writeInPlace(other, *c.bytes, t0);
            ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
            break;
        }
        }
        const std::vector<win::FontRecord> now = win::ReadFontRecords(font);
        ASSERT_FALSE(now.empty()) << int(c.change);
        EXPECT_EQ(now[0].lfFaceName.toStdString(), c.family) << int(c.change);
        EXPECT_EQ(describe(now), describe(win::ReadFontRecordsUncached(font))) << int(c.change);
        // Gone: no records, and none kept from before.
        QFile::remove(QString::fromStdString(path));
        EXPECT_TRUE(win::ReadFontRecords(font).empty());
    }
}

// More files than are kept, asked for from several threads at once: every
// answer the file's own while the oldest are forgotten.
TEST(FontFiles, ManyFilesFromManyThreads) {
    QTemporaryDir dir;
    const std::string sans = matchFile("DejaVu Sans");
    std::vector<String> paths;
    for (int i = 0; i < 700; ++i) {
        const std::string link = dir.path().toStdString() + "/f" + std::to_string(i) + ".ttf";
        ASSERT_EQ(symlink(sans.c_str(), link.c_str()), 0);
        paths.emplace_back(QString::fromStdString(link));
    }
    for (const std::string& c : installedCollections()) paths.emplace_back(QString::fromStdString(c));
    std::vector<std::string> want;
    for (const String& p : paths) want.push_back(describe(win::ReadFontRecordsUncached(p)));
    std::vector<int> wrong(6, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 2; ++round)
                for (size_t i = 0; i < paths.size(); ++i) {
                    const size_t k = (i + size_t(t) * 101) % paths.size();
                    if (describe(win::ReadFontRecords(paths[k])) != want[k]) ++wrong[t];
                }
        });
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < 6; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

TEST(FontFiles, UnreadableFilesGiveNoRecords) {
    EXPECT_TRUE(win::ReadFontRecords("/nonexistent/x.ttf").empty());
    EXPECT_TRUE(win::ReadFontRecords(String(TAVIK_SOURCE_DIR) + "/CMakeLists.txt").empty());
}

TEST(FontFiles, FontconfigFolders) {
    std::vector<String> dirs = win::SystemFontFolders();
    bool share = false;
    for (const String& d : dirs) share = share || d.qt().startsWith("/usr/share/fonts");
    EXPECT_TRUE(share);
    EXPECT_TRUE(win::UserFontFolder().qt().endsWith("/.local/share/fonts/"));
}

TEST(FontFiles, MatchedFileIsFcMatchsChoice) {
    for (const char* family : {"DejaVu Sans", "WenQuanYi Micro Hei", "Arial"})
        EXPECT_EQ(win::MatchFontFile(family).toStdString(), matchFile(family)) << family;
}

}  // namespace
