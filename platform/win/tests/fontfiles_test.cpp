// Font records read from the name tables, compared with what fontconfig's
// fc-scan reads from the same files.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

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
