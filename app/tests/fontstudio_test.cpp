// The font catalogue and the start-up scan rules, on copies of installed fonts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QTemporaryDir>

#include <future>
#include <thread>
#include <vector>

#include "base/fontstudio.h"
#include "base/font_names.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "testsupport/tool_run.h"
#include "win/fontfiles.h"

namespace {

QString installed(const char* pattern) {
    auto r = testsupport::runTool({"fc-match", "-f", "%{file}", pattern});
    return QString::fromStdString(r.output);
}

class Catalogue : public ::testing::Test {
protected:
    testsupport::ProgramFolder folder{false};   // the log of failed copies goes there
    QTemporaryDir dir;
    FontStudio s;
    QString put(const QString& rel, const QString& source) {
        QString p = dir.filePath(rel);
        QDir().mkpath(QFileInfo(p).path());
        QFile::copy(source, p);
        return p;
    }
    QString put(const QString& rel, const QByteArray& bytes) {
        QString p = dir.filePath(rel);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p;
    }
    // The catalogue's names joined by "|".
    std::string names() {
        QStringList out;
        for (int i = 0; i < s.fontlist->Count(); ++i) out << s.fontlist->Get(i).qt();
        return out.join('|').toStdString();
    }
    QString fileOf(const QString& name) { return s.dirlist->Get(s.fontlist->IndexOf(String(name))).qt(); }
};

TEST_F(Catalogue, InsertAndJobFonts) {
    s.insert("/f/arial.ttf", "Arial");
    s.insert("/g/x.ttf", "ARIAL");   // refused: letter case is ignored
    s.insert("/f/simsun.ttc", "SimSun");
    EXPECT_EQ(names(), "Arial|SimSun");
    EXPECT_EQ(s.dirlist->Get(0), "/f/arial.ttf");
    for (const char* n : {"", "Arial", "arial", "SimSun"}) s.cinsert(n);
    EXPECT_EQ(s.cfontlist->Count(), 2);
    s.clear();
    EXPECT_EQ(s.cfontlist->Count(), 0);
    EXPECT_EQ(s.fontlist->Count(), 2);
    EXPECT_EQ(s.getdir("Arial"), "/f/arial.ttf");
    EXPECT_EQ(s.getdir("arial"), "");   // the look-up is exact
    EXPECT_EQ(s.getdir("Nothing"), "");
    FontStudio empty;
    String arial = empty.getdir("Arial");   // fontconfig's choice for Arial
    EXPECT_TRUE(FileExists(arial)) << arial.toStdString();
}

TEST_F(Catalogue, RelocationPicksFreeNames) {
    s.relocdir = String(dir.filePath("user") + "/");
    QString a = put("sys fonts/My Font-Bold.ttf", QByteArray("font A"));
    QString b = put("sys fonts/My-Font Bold.ttf", QByteArray("font B"));
    s.insert(String(a), "A");
    s.insert(String(b), "B");
    QString ra = s.getdir("A").qt(), rb = s.getdir("B").qt();
    EXPECT_EQ(ra, dir.filePath("user/My_Font_Bold.ttf"));
    EXPECT_EQ(rb, dir.filePath("user/My_Font_Bold_1.ttf"));   // " " and "-" collide: no overwrite
    QFile fa(ra), fb(rb);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
    EXPECT_EQ(fa.readAll(), "font A");
    EXPECT_EQ(fb.readAll(), "font B");
    EXPECT_EQ(s.getdir("A").qt(), ra);   // the copy's path is kept
    // The next run finds its own copy and takes it again.
    FontStudio next;
    next.relocdir = s.relocdir;
    next.insert(String(b), "B");
    EXPECT_EQ(next.getdir("B").qt(), rb);
    EXPECT_EQ(QDir(dir.filePath("user")).entryList(QDir::Files).size(), 2);
    // A copy that cannot be made keeps the font where it is.
    FontStudio blocked;
    put("blocked", QByteArray("a file where the folder should be"));
    blocked.relocdir = String(dir.filePath("blocked") + "/");
    blocked.insert(String(a), "A");
    EXPECT_EQ(blocked.getdir("A").qt(), a);
    EXPECT_EQ(blocked.dirlist->Get(0).qt(), a);
}

// getdir keeps its answers for the jobs that ask per record, and gives up
// none of them when the catalogue changes between two jobs.
TEST_F(Catalogue, AnswersFollowTheCatalogue) {
    s.insert("/f/a.ttf", "A");
    EXPECT_EQ(s.getdir("A"), "/f/a.ttf");
    EXPECT_EQ(s.getdir("B"), "");
    s.insert("/f/b.ttf", "B");   // a font added
    EXPECT_EQ(s.getdir("B"), "/f/b.ttf");
    s.fontlist->Put(0, "Renamed");   // a font renamed
    EXPECT_EQ(s.getdir("A"), "");
    EXPECT_EQ(s.getdir("Renamed"), "/f/a.ttf");
    s.dirlist->Put(1, "/g/b2.ttf");   // its file moved
    EXPECT_EQ(s.getdir("B"), "/g/b2.ttf");
    {
        std::lock_guard<std::recursive_mutex> l(s.lock());
        s.fontlist->Delete(1);
        s.dirlist->Delete(1);
    }
    EXPECT_EQ(s.getdir("B"), "");

    // A path with a space: one copy, the same answer every time.
    s.relocdir = String(dir.filePath("user") + "/");
    QString spaced = put("sys fonts/Spaced Font.ttf", QByteArray("font S"));
    s.insert(String(spaced), "S");
    QString first = s.getdir("S").qt();
    EXPECT_EQ(first, dir.filePath("user/Spaced_Font.ttf"));
    EXPECT_EQ(s.getdir("S").qt(), first);
    EXPECT_EQ(fileOf("S"), first);
    EXPECT_EQ(QDir(dir.filePath("user")).entryList(QDir::Files).size(), 1);
}

TEST_F(Catalogue, AFailedCopyIsTriedAgainByTheNextJob) {
    QString a = put("sys fonts/My Font.ttf", QByteArray("font A"));
    QString blocker = put("blocked", QByteArray("a file where the folder should be"));
    s.relocdir = String(dir.filePath("blocked") + "/");
    s.insert(String(a), "A");
    EXPECT_EQ(s.getdir("A").qt(), a);
    ASSERT_TRUE(QFile::remove(blocker));
    EXPECT_EQ(s.getdir("A").qt(), a);   // the same job keeps its answer
    s.clear();                          // the next job
    EXPECT_EQ(s.getdir("A").qt(), dir.filePath("blocked/My_Font.ttf"));
}

// The resource names are kept per job: the same answers as a fresh look-up,
// also after the job's list, the catalogue or a new job changed them.
TEST_F(Catalogue, ResourceNamesFollowTheJobsFontList) {
    s.insert("/f/a.ttf", "A");
    s.insert("/f/c.ttc", "C");
    s.cinsert("A");
    s.cinsert("C");
    struct Ask { const char* family; const char* name; };
    auto check = [&](std::initializer_list<Ask> asks, const char* when) {
        for (int round = 0; round < 2; ++round)   // asked afresh, then kept
            for (const Ask& a : asks)
                EXPECT_EQ(getfontname(a.family, &s).qt().toStdString(), a.name) << when << ": " << a.family;
    };
    check({{"A", "font0"}, {"C", "font1:0"}, {"A:0", "font0:0"}, {"B", "B"}, {"a", "a"}}, "first job");
    s.cinsert("B");   // the list grows between two calls
    check({{"B", "font2"}, {"A", "font0"}}, "B added");
    {
        std::lock_guard<std::recursive_mutex> l(s.lock());
        s.cfontlist->Delete(0);   // the indexes move
    }
    check({{"A", "A"}, {"C", "font0:0"}, {"B", "font1"}}, "A removed");
    s.dirlist->Put(1, "/f/c.ttf");   // C's file is no collection any more
    check({{"C", "font0"}}, "C's file changed");
    s.clear();   // a new job, other fonts in another order
    s.cinsert("C");
    s.cinsert("A");
    check({{"C", "font0"}, {"A", "font1"}, {"B", "B"}}, "second job");
}

// A worker thread keeps the answers it was given, but not past a change of
// the job's list made on another thread, nor into another catalogue.
TEST_F(Catalogue, AWorkersKeptResourceNamesFollowChangesElsewhere) {
    s.insert("/f/a.ttf", "A");
    s.insert("/f/b.ttf", "B");
    s.cinsert("A");
    std::vector<std::string> seen;
    std::promise<void> asked, changed;
    FontStudio other;   // a catalogue of its own, where B is no job font
    other.insert("/f/b.ttf", "B");
    std::thread worker([&] {
        for (int round = 0; round < 2; ++round) seen.push_back(getfontname("B", &s).toStdString());
        asked.set_value();
        changed.get_future().wait();
        for (int round = 0; round < 2; ++round) seen.push_back(getfontname("B", &s).toStdString());
        seen.push_back(getfontname("B", &other).toStdString());
        seen.push_back(getfontname("B", &s).toStdString());
    });
    asked.get_future().wait();
    s.cinsert("B");   // the window's thread changes the job's list
    changed.set_value();
    worker.join();
    EXPECT_EQ(seen, (std::vector<std::string>{"B", "B", "font1", "font1", "B", "font1"}));
}

TEST_F(Catalogue, SystemFolderRules) {
    QString sans = installed("DejaVu Sans"), bold = installed("DejaVu Sans:bold");
    QString cant = installed("Cantarell:bold"), wqy = installed("WenQuanYi Micro Hei");
    put("sys/a_sans.ttf", sans);
    put("sys/b_sansbold.ttf", bold);    // weight 700: " Bold" appended
    put("sys/c_foo2.TTF", sans);        // a repeated name: the file's name
    put("sys/d_cant.otf", cant);
    put("sys/e_again.otf", cant);       // a repeated OpenType name adds nothing
    put("sys/f_wqy.ttc", wqy);          // a collection, face by face
    put("sys/notes.txt", QByteArray("x"));
    put("sys/.hidden.ttf", sans);
    scanfontfolder(s, String(dir.filePath("sys")), false);
    EXPECT_EQ(names(), "DejaVu Sans|DejaVu Sans Bold|c_foo2|Cantarell Bold|文泉驿微米黑|文泉驿等宽微米黑");
    EXPECT_EQ(fileOf("c_foo2"), dir.filePath("sys/c_foo2.TTF"));
    EXPECT_EQ(fileOf("文泉驿等宽微米黑"), dir.filePath("sys/f_wqy.ttc"));
}

TEST_F(Catalogue, CollectionsInAFolderWithASpace) {
    put("my fonts/wqy.ttc", installed("WenQuanYi Micro Hei"));
    put("my fonts/sans.ttf", installed("DejaVu Sans"));
    scanfontfolder(s, String(dir.filePath("my fonts")), false);
    EXPECT_EQ(names(), "DejaVu Sans");
    scanfontfolder(s, String(dir.filePath("my fonts")), true);   // the user folder takes them (and the repeat)
    EXPECT_EQ(names(), "DejaVu Sans|sans|文泉驿微米黑|文泉驿等宽微米黑");
}

TEST_F(Catalogue, UserFolderRules) {
    put("user/bold.ttf", installed("DejaVu Sans:bold"));
    put("user/bold2.ttf", installed("DejaVu Sans:bold"));
    scanfontfolder(s, String(dir.filePath("user")), true);
    // No " Bold" here; the repeat is catalogued under its file's name.
    EXPECT_EQ(names(), "DejaVu Sans|bold2");
    scanfontfolder(s, String(dir.filePath("missing")), true);
    EXPECT_EQ(s.fontlist->Count(), 2);
}

// A catalogue name of a collection lists its faces' names joined by " & ";
// the font box shows each of them, and splits nothing else.
TEST(FontBox, ACollectionsNamesAreOneItemEach) {
    const struct {
        const char* name;
        std::vector<String> items;
    } cases[] = {
        {"Face A & Face B & Face C", {"Face A", "Face B", "Face C"}},
        {"宋体 & 新宋体", {"宋体", "新宋体"}},
        {"Liberation Sans", {"Liberation Sans"}},
        {"AT&T Sans", {"AT&T Sans"}},         // no blanks around the "&"
        {"Rock &Roll", {"Rock &Roll"}},
        {"A & B#C", {"A", "B#C"}},             // the splitting's own delimiter in a name
    };
    for (const auto& c : cases) EXPECT_EQ(fontboxitems(c.name), c.items) << c.name;
}

// The family of face `face` of a font file, as fontconfig reads it.
std::string familyOf(const QString& file, int face) {
    return testsupport::runTool({"fc-query", "-i", std::to_string(face), "-f", "%{family[0]}", file.toStdString()}).output;
}

// The installed fonts as the start-up scan catalogues them, with the shipped
// substitution table in the program folder.
class StandIns : public ::testing::Test {
protected:
    testsupport::ProgramFolder folder;
    static FontStudio& scanned() {
        static FontStudio* s = [] {
            auto* f = new FontStudio();
            for (const String& d : win::SystemFontFolders()) scanfontfolder(*f, d, false);
            return f;
        }();
        return *s;
    }
};

TEST_F(StandIns, WindowsNamesTakeInstalledFontsOfTheSameKind) {
    FontStudio& s = scanned();
    s.clear();
    struct Case { const char* name; const char* family; };
    const Case cases[] = {
        {"宋体", "Noto Serif CJK SC"},      {"SimSun", "Noto Serif CJK SC"},
        {"仿宋", "Noto Serif CJK SC"},      {"FangSong", "Noto Serif CJK SC"},
        {"黑体", "Noto Sans CJK SC"},       {"SimHei", "Noto Sans CJK SC"},
        {"微软雅黑", "Noto Sans CJK SC"},   {"Microsoft YaHei", "Noto Sans CJK SC"},
        {"楷体", "AR PL UKai CN"},          {"KaiTi", "AR PL UKai CN"},
        {"Arial", "Liberation Sans"},       {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.substitute(c.name).toStdString(), c.family);
        const QString file = s.getdir(c.name).qt();
        ASSERT_FALSE(file.isEmpty());
        // The face the job writes is the stand-in's own, not the collection's first.
        EXPECT_EQ(familyOf(file, s.getface(c.name)), c.family);
        s.cinsert(c.name);
        const std::string res = getfontname(c.name, &s).toStdString();
        EXPECT_EQ(res.find("font"), 0u) << res;
    }
    EXPECT_EQ(s.substitute("simsun"), "Noto Serif CJK SC") << "the table's names in any letter case";
    // An installed font keeps its own name; a name with no entry has no file.
    EXPECT_EQ(s.substitute("DejaVu Sans"), "");
    EXPECT_EQ(s.getdir("DejaVu Sans").qt(), installed("DejaVu Sans"));
    EXPECT_EQ(s.getdir("Not A Font"), "");
    EXPECT_EQ(s.getface("Not A Font"), 0);
    s.clear();
}

TEST_F(StandIns, TheTableIsTheUsersToEditAndAnInstalledNameWins) {
    FontStudio& s = scanned();
    s.clear();
    // The first installed stand-in of the list; one with none installed has no file.
    folder.write("fontsubst.ini", "[FontSubst]\n宋体=No Such Font, DejaVu Serif\nOld Face=No Such Font\n", true);
    EXPECT_EQ(s.getdir("宋体").qt(), installed("DejaVu Serif"));
    EXPECT_EQ(s.getdir("Old Face"), "");
    // An edit is taken by the next job.
    folder.write("fontsubst.ini", "[FONTSUBST]\nOld Face=DejaVu Sans\n", true);
    EXPECT_EQ(s.getdir("Old Face"), "") << "the job's answer stays";
    s.clear();
    EXPECT_EQ(s.getdir("Old Face").qt(), installed("DejaVu Sans"));
    EXPECT_EQ(s.getdir("宋体"), "");
    s.clear();
    // No table at all: only the catalogue's names (and fontconfig's Arial).
    folder.remove("fontsubst.ini");
    EXPECT_EQ(s.getdir("Old Face"), "");
    EXPECT_FALSE(s.getdir("Arial").IsEmpty());
    s.clear();
    // A font installed under the Windows name is taken before the table.
    FontStudio own;
    own.insert(String(installed("DejaVu Sans")), "宋体");
    folder.write("fontsubst.ini", "[FONTSUBST]\n宋体=DejaVu Serif\n", true);
    EXPECT_EQ(own.getdir("宋体").qt(), installed("DejaVu Sans"));
    EXPECT_EQ(own.substitute("宋体"), "");
}

// The design view asks Qt for the same names: after the start-up scan it
// draws them in the stand-ins the output takes.
TEST_F(StandIns, TheScreenDrawsInTheSameStandIns) {
    testsupport::ensureQtApplication("app_tests");
    ThreadRunFONT(nullptr);
    for (auto [name, family] : {std::pair{"宋体", "Noto Serif CJK SC"}, {"楷体", "AR PL UKai CN"},
                                {"微软雅黑", "Noto Sans CJK SC"}, {"Courier New", "Liberation Mono"}}) {
        QFont f{QString::fromUtf8(name)};
        EXPECT_EQ(QFontInfo(f).family().toStdString(), family) << name;
    }
}

}  // namespace
