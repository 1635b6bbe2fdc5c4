// Paths, files, the program's folder and streams.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "vcl/vcl.h"

namespace {

// Results use forward slashes whatever the input has. The path keeps its final slash, so path and
// name joined give the whole name again. The extension starts at the last dot of the name alone:
// y.tar.gz gives .gz, and the dot in the folder b.c does not count.
TEST(Paths, BackslashesInSlashesOut) {
    struct Row {
        const char* in;
        const char* path;
        const char* name;
        const char* ext;
    } rows[] = {
        {"temp\\print0.pdf", "temp/", "print0.pdf", ".pdf"},
        {"/a/b.c/d", "/a/b.c/", "d", ""},
        {"d:/x/y.tar.gz", "d:/x/", "y.tar.gz", ".gz"},
        {"noext", "", "noext", ""},
        {"dir/", "dir/", "", ""},
        {"icon\\varyimage.bmp", "icon/", "varyimage.bmp", ".bmp"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ExtractFilePath(r.in), r.path) << r.in;
        EXPECT_EQ(ExtractFileName(r.in), r.name) << r.in;
        EXPECT_EQ(ExtractFileExt(r.in), r.ext) << r.in;
    }
    EXPECT_EQ(ChangeFileExt("a\\b.vdp", ".pdf"), "a/b.pdf");
    // The only dot belongs to the folder, so the extension is appended to c and a.b stays whole.
    EXPECT_EQ(ChangeFileExt("a.b/c", ".x"), "a.b/c.x");
    EXPECT_EQ(IncludeTrailingPathDelimiter("a\\b"), "a/b/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("a/"), "a/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("a/b/"), "a/b");
    // Without the final slash, unlike ExtractFilePath.
    EXPECT_EQ(ExtractFileDir("/a/b/c.txt"), "/a/b");
}

// The first argument counts up to its last slash, so a.vdp is ignored and /data/t/ is a folder as
// it stands. Each folder not shared adds one ../, two for /data/t/ against /other. A name that is
// already relative comes back unchanged.
TEST(Paths, RelativePathComparesSegmentsWithoutCase) {
    EXPECT_EQ(ExtractRelativePath("/data/Templates/a.vdp", "/data/templates/img/x.png"), "img/x.png");
    EXPECT_EQ(ExtractRelativePath("/data/t/a.vdp", "/data/pic/x.png"), "../pic/x.png");
    EXPECT_EQ(ExtractRelativePath("/data/t/", "/other/x.png"), "../../other/x.png");
    EXPECT_EQ(ExtractRelativePath("/data/t/a.vdp", "rel/x.png"), "rel/x.png");
}

// The steps build on each other: a.txt is created, copied to b.txt, renamed to c.txt and deleted.
// That leaves b.txt as the only file, beside the folders one and x, for the searches further down.
TEST(Files, CreateCopyRenameDelete) {
    QTemporaryDir tmp;
    String d = String(tmp.path()) + "/";
    EXPECT_TRUE(CreateDir(d + "one"));
    EXPECT_FALSE(CreateDir(d + "one"));           // exists
    EXPECT_FALSE(CreateDir(d + "x/y"));           // one level only
    EXPECT_TRUE(ForceDirectories(d + "x\\y\\z"));
    EXPECT_TRUE(DirectoryExists(d + "x/y/z"));
    EXPECT_FALSE(FileExists(d + "x/y/z"));        // a folder is no file
    {
        // The block ends the stream before the file's size and age are read.
        TFileStream f(d + "a.txt", fmCreate);
        f.WriteBuffer("abc", 3);
    }
    EXPECT_TRUE(FileExists(d + "a.txt"));
    EXPECT_EQ(FileSizeOf(d + "a.txt"), 3);
    TDateTime written;
    EXPECT_TRUE(FileAge(d + "a.txt", written));
    // Dates count in days, so 5.0 / 1440 is five minutes; a time in UTC would miss by hours in
    // most zones.
    EXPECT_NEAR(written.Val, Now().Val, 5.0 / 1440);   // local time, as Now
    EXPECT_FALSE(FileAge(d + "none.txt", written));
    EXPECT_EQ(FileDateOf(d + "none.txt").Val, 0);
    // The last argument true means that an existing target makes the copy fail; false overwrites
    // it.
    EXPECT_TRUE(CopyFile(d + "a.txt", d + "b.txt", true));
    EXPECT_FALSE(CopyFile(d + "a.txt", d + "b.txt", true));   // kept
    EXPECT_TRUE(CopyFile(d + "a.txt", d + "b.txt", false));
    EXPECT_FALSE(RenameFile(d + "a.txt", d + "b.txt"));       // nothing overwritten
    EXPECT_TRUE(RenameFile(d + "a.txt", d + "c.txt"));
    EXPECT_FALSE(FileExists(d + "a.txt"));
    EXPECT_TRUE(DeleteFile(d + "c.txt"));
    EXPECT_FALSE(DeleteFile(d + "c.txt"));
    EXPECT_FALSE(DeleteFile(d + "one"));                      // not a folder
    TSearchRec sr;
    int found = 0;
    // FindFirst and FindNext return 0 while there is a match. The mask ignores case, so *.TXT
    // finds b.txt.
    for (int r = FindFirst(d + "*.TXT", faAnyFile, sr); r == 0; r = FindNext(sr)) {
        EXPECT_EQ(sr.Name, "b.txt");
        EXPECT_EQ(sr.Size, 3);
        EXPECT_EQ(sr.Time.Val, FileDateOf(d + "b.txt").Val);
        ++found;
    }
    FindClose(sr);
    EXPECT_EQ(found, 1);
    // A mask ending in ".*" takes names without an extension too.
    {
        TFileStream f(d + "README", fmCreate);
    }
    struct Mask {
        const char* mask;
        const char* want;
    } masks[] = {{"*.*", "[README][b.txt]"}, {"read*.*", "[README]"}, {"b.*", "[b.txt]"}};
    for (const Mask& m : masks) {
        String names;
        // With attributes 0 folders are left out: *.* matches the two files but neither one nor x.
        // The names are joined as they arrive, so the expected text fixes their order too.
        for (int r = FindFirst(d + m.mask, 0, sr); r == 0; r = FindNext(sr)) names += "[" + sr.Name + "]";
        FindClose(sr);
        EXPECT_EQ(names, m.want) << m.mask;
    }
    DeleteFile(d + "README");
    // The current folder belongs to the whole process; it is put back so that later tests do not
    // run inside a temporary folder that is about to be deleted.
    String old = GetCurrentDir();
    EXPECT_TRUE(SetCurrentDir(d + "one"));
    EXPECT_EQ(ExpandFileName("../b.txt"), ExpandFileName(d + "b.txt"));
    SetCurrentDir(old);
}

TEST(Files, ProgramFolderCanBeMoved) {
    String real = ProgramDir();
    EXPECT_TRUE(real.qt().endsWith(u'/'));
    EXPECT_EQ(ExtractFilePath(GetExeName()), real);
    // The setting is process-wide, so the test undoes it at the end. A missing final slash is
    // added, and ParamStr(0) follows the new folder.
    SetProgramDir("/tmp/somewhere");
    EXPECT_EQ(ProgramDir(), "/tmp/somewhere/");
    EXPECT_EQ(ExtractFilePath(ParamStr(0)), "/tmp/somewhere/");
    SetProgramDir("");
    EXPECT_EQ(ProgramDir(), real);
}

TEST(Streams, MemoryAndFile) {
    TMemoryStream m;
    m.WriteBuffer("hello", 5);
    EXPECT_EQ(m.Size(), 5);
    EXPECT_EQ(m.Position(), 5);
    // Reading and writing share one position. From 1, only four of the five bytes remain, so Read
    // returns 4 for the 8 asked, while ReadBuffer throws when it cannot fill its count.
    m.Position = 1;
    char buf[8] = {};
    EXPECT_EQ(m.Read(buf, 8), 4);
    EXPECT_STREQ(buf, "ello");
    EXPECT_THROW(m.ReadBuffer(buf, 1), EReadError);
    // Two before the end is position 3: the three bytes overwrite "lo" and add one, growing the
    // stream from five bytes to six.
    m.Seek(-2, soEnd);
    m.WriteBuffer("LOS", 3);
    EXPECT_EQ(m.Bytes(), "helLOS");
    m.Size = 2;
    EXPECT_EQ(m.Bytes(), "he");

    QTemporaryDir tmp;
    String f = String(tmp.path()) + "/s.bin";
    m.SaveToFile(f);
    TMemoryStream back;
    back.LoadFromFile(f);
    EXPECT_EQ(back.Bytes(), "he");
    EXPECT_THROW(TFileStream(f + ".missing", fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(f + ".missing", fmOpenWrite), EFOpenError);   // writing never creates
    // fmCreate makes the file but not its missing folder.
    EXPECT_THROW(TFileStream(String(tmp.path()) + "/no/x", fmCreate), EFCreateError);
    try {
        TFileStream s(f + ".missing", fmOpenRead);
    } catch (const EFOpenError& e) {
        // Only the start is compared; the text after the file name is left open.
        EXPECT_TRUE(e.Message.qt().startsWith("Cannot open file \"" + f.qt() + ".missing\""));
    }

    TStringStream ss("中文");
    // The stream holds the text in the GBK code page, two bytes for each of these characters, and
    // DataString decodes it again.
    EXPECT_EQ(ss.Bytes(), QByteArray::fromHex("d6d0cec4"));
    EXPECT_EQ(ss.DataString(), "中文");
}

TEST(Lists, PointerAndObjectLists) {
    TList l;
    int a = 1, b = 2;
    l.Add(&a);
    l.Add(&b);
    // The list is now b, a, b. Remove below takes out only the first b, which moves a to index 0.
    l.Insert(0, &b);
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.Items[0](), &b);
    EXPECT_EQ(l.IndexOf(&a), 1);
    EXPECT_THROW(l.Get(3), EListError);
    l.Remove(&b);
    EXPECT_EQ(l[0], &a);

    // Counts its living instances, so that both a leak and a double delete would show in alive.
    struct Probe : TObject {
        int* alive;
        explicit Probe(int* x) : alive(x) { ++*alive; }
        ~Probe() override { --*alive; }
    };
    int alive = 0;
    {
        TObjectList owned;
        Probe* p = new Probe(&alive);
        owned.Add(p);
        owned.Add(p);   // the same object twice is freed once
        owned.Add(new Probe(&alive));
        // Frees the second Probe at once, leaving p listed twice. The end of the block must then
        // delete p a single time, taking alive from 1 to 0.
        owned.Delete(2);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

}  // namespace
