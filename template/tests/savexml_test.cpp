// Saving through the main window: the file's bytes, lines and blocks, the
// dialog and its cancel, the files that go beside the template, and failures
// that leave the old template as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <ctime>
#include <string>
#include <vector>

#include "app/smartform.h"
#include "model/trans_edit.h"
#include "ado.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"
#include "model/mytrans.h"
#include "model/qrcode.h"
#include "template/savexml.h"
#include "template/write_datasource.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"
#include "vcl/rtf.h"
#include "vcl/xmldoc.h"

#include <QTextDocument>

namespace {

// GoogleTest runs this SetUp before the first test's own, so the fixture below can use
// SeldatasrcForm, Dbmain and Sheetfrm without creating them.
struct Env : ::testing::Environment {
    void SetUp() override {
        testsupport::ensureQtApplication("template_tests");
        vcl::EnsureGlobals();
    }
};
// GoogleTest takes ownership of the new Env and deletes it. The registration must happen before
// the tests run, which the initialiser of a namespace-scope variable ensures; nothing reads the
// variable afterwards.
[[maybe_unused]] ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

// A file that cannot be opened gives the same empty array as an empty file. A check that something
// is absent from the bytes would therefore also hold for a missing file, so pair it with one that
// something is present.
QByteArray readfile(const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Save : public ::testing::Test {
protected:
    testsupport::ProgramFolder prog;
    QTemporaryDir dir;
    // Grows with each message box until a test clears it, so a test that counts boxes after an
    // earlier save calls clear first.
    std::vector<std::string> boxes;
    int dialogs = 0;
    QString dialogAnswer;  // empty: cancel
    std::unique_ptr<TSmartForm> form;

    // The hooks are in place before the form is built, so a box or dialog raised during
    // construction would be caught too. No test waits for a user.
    void SetUp() override {
        prog.write("design.ini", "[WECODE]\nd=4\nc=30\n");
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            boxes.push_back(text.toStdString());
            return IDOK;
        });
        // Returning false stands for a cancel, true for a confirmed name. The cast is unchecked,
        // so with an answer set the dialog that opens has to be a TSaveDialog.
        vcl::SetDialogHook([this](TCommonDialog* d) {
            ++dialogs;
            if (dialogAnswer.isEmpty()) return false;
            static_cast<TSaveDialog*>(d)->FileName = String(dialogAnswer);
            return true;
        });
        form = std::make_unique<TSmartForm>(nullptr);
        // These settings sit in global forms that outlive the test, so they are emptied here and
        // again in TearDown.
        source("", "", {});
        // The header boxes as the wizard starts, whatever a template opened
        // by an earlier test chose.
        SeldatasrcForm->CheckBox1->Checked = false;
        SeldatasrcForm->CheckBox2->Checked = false;
    }
    // The form goes while its hooks still work; the hooks go next because they capture this
    // fixture. The sink hook is cleared here as well, since a failed ASSERT can leave a test
    // before its own reset.
    void TearDown() override {
        form.reset();
        source("", "", {});
        vcl::SetMessageBoxHook(nullptr);
        vcl::SetDialogHook(nullptr);
        tplwrite::setsinkhook(nullptr);
    }
    // The data source as the wizard, the database dialog and the table
    // picker hold it.
    static void source(const String& connection, const String& query, const std::vector<String>& tables,
                       const String& custom = "") {
        // Each call replaces the whole state, custom query and table list included, so a second
        // call in one test keeps nothing of the first.
        SeldatasrcForm->ADOConnection1->ConnectionString = connection;
        SeldatasrcForm->ADOQuery1->SQL->Text = query;
        Dbmain->MemoSql->Text = custom;
        Sheetfrm->ListBox2->Items()->Clear();
        for (const String& t : tables) Sheetfrm->ListBox2->Items()->Add(t);
    }
    // Only builds the name inside the temporary folder; the file need not exist.
    QString path(const char* name) const { return dir.filePath(name); }
    // The form owns the control and its image, so the returned pointer is valid until
    // form.reset(). With bsNone the text is written as type "stxt". Text nodes come out in the
    // order of these calls, and the TRichImage gets no node of its own.
    TMyTrans* text(const QString& content) {
        auto* t = new TMyTrans(form.get());
        t->SetBorderStyle(bsNone);
        t->Parent = form->Scroll0;
        t->Image = new TRichImage(form.get());
        t->Image->Parent = form->Scroll0;
        t->Text = String(content);
        return t;
    }
    // Gives three nodes (the random code and two texts) and three blocks, because the caption adds
    // a block but no node. The text holds whole lines that look like block markers, and 𠀀 lies
    // outside GBK, so both the marker guard and the four-byte GB18030 form are exercised.
    void design() {
        TMyTrans* first = text("第一 𠀀\nrtf vdp begin\nrtf vdp end");
        // This value is URL-encoded in the file, whereas fontname below is written as plain
        // attribute text; 𠀀 has to survive both ways.
        first->expstr = "【名】𠀀";
        first->fontname = "宋体𠀀";
        auto* q = new TRandQr(form.get());
        q->Parent = form->Scroll0;
        // Puts the end marker inside an attribute, so the XML part needs guarding as much as the
        // blocks do.
        q->url = "http://x/rtf vdp end";
        auto* img = new TRichImage(form.get());
        img->Parent = form->Scroll0;
        auto* cap = new TMyTrans(form.get());
        cap->Name = "cedit1";
        cap->SetBorderStyle(bsNone);
        cap->Parent = form->Scroll0;
        cap->Text = "说明";
        // The writer reaches the caption through the code: q->image, then its myedit. Without both
        // links the caption's block would be missing from the file.
        img->myedit = cap;
        q->image = img;
        text("第二");
    }
};

TEST_F(Save, FileLayoutBytesAndBlocks) {
    design();
    form->vdpfilename = String(path("a.vdp"));
    form->savexml();
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(boxes, std::vector<std::string>{"模板已保存"});
    const QByteArray bytes = readfile(path("a.vdp"));
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"));
    EXPECT_TRUE(bytes.endsWith("rtf vdp end\r\n"));
    // Equal counts mean that each LF follows a CR; a single bare LF would raise the first count
    // alone.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    // Splitting at LF leaves the CR on the end of each line, which is why the comparisons below
    // carry "\r".
    const QList<QByteArray> lines = bytes.split('\n');
    int rootEnd = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i] == "</root>\r") rootEnd = i;
    ASSERT_GT(rootEnd, 0);
    // One element per line, two blanks per level.
    EXPECT_TRUE(lines[1].startsWith("<root width="));
    EXPECT_TRUE(lines[2].startsWith("  <page id=\"0\" title=\"Page0\">"));
    // Graphic controls first, then windowed ones (the platform's child order).
    EXPECT_TRUE(lines[3].startsWith("    <object type=\"randqr\""));
    EXPECT_TRUE(lines[4].startsWith("    <object type=\"stxt\""));
    EXPECT_TRUE(lines[5].startsWith("    <object type=\"stxt\""));
    EXPECT_EQ(lines[6], "  </page>\r");

    // The XML part, its declaration naming what the bytes are, passes xmllint;
    // Python reads the file as GB18030 and parses that part.
    QByteArray xml;
    // The CR is still on each line, so adding LF restores the exact bytes of the XML part.
    for (int i = 0; i <= rootEnd; ++i) xml += lines[i] + "\n";
    xml.replace("encoding=\"GB2312\"", "encoding=\"GB18030\"");
    QFile part(path("part.xml"));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write(xml);
    part.close();
    // execute returns the exit code, or a negative number when the program cannot start or
    // crashes, so a machine without xmllint fails here.
    EXPECT_EQ(QProcess::execute("xmllint", {"--noout", path("part.xml")}), 0);
    // The slice starts after the declaration line and ends 7 characters past the start of
    // "</root>", the length of that tag. The marker counts run over the whole decoded file: 3 and
    // 3 hold only if the marker words in the url and in the first text are spelled differently. A
    // failed assert ends Python with a non-zero code.
    const char* py =
        "import sys, xml.etree.ElementTree as E\n"
        "t = open(sys.argv[1], 'rb').read().decode('gb18030')\n"
        "x = t[t.index('\\n') + 1 : t.index('</root>') + 7]\n"
        "r = E.fromstring(x)\n"
        "o = r.find('page').findall('object')\n"
        "assert [e.get('type') for e in o] == ['randqr', 'stxt', 'stxt'], o\n"
        "assert o[0].get('url') == 'http://x/rtf vdp end'\n"
        "assert t.count('rtf vdp begin') == 3 and t.count('rtf vdp end') == 3\n"
        "from urllib.parse import unquote_plus\n"
        "assert unquote_plus(o[1].get('expstr'), encoding='gb18030') == '\\u3010\\u540d\\u3011\\U00020000'\n"
        "assert o[1].get('fontname') == '\\u5b8b\\u4f53\\U00020000'\n";
    EXPECT_EQ(QProcess::execute("python3", {"-c", py, path("a.vdp")}), 0);

    // Three blocks in node order (the caption with its code); each reads back
    // as its element's text.
    std::vector<QByteArray> blocks;
    QByteArray cur;
    bool in = false;
    // Collects what stands between the marker lines. The split leaves an empty last item after the
    // final CRLF; chop does nothing to it, and it falls outside a block.
    for (int i = rootEnd + 1; i < lines.size(); ++i) {
        QByteArray l = lines[i];
        l.chop(1);
        // Only a line equal to the marker counts, so the same words within a longer line do not
        // open or close a block.
        if (l == "rtf vdp begin") { in = true; cur.clear(); continue; }
        if (l == "rtf vdp end") { in = false; blocks.push_back(cur); continue; }
        if (in) cur += l + "\n";
    }
    // ASSERT rather than EXPECT, because the code below indexes three texts.
    ASSERT_EQ(blocks.size(), 3u);
    QStringList texts;
    for (const QByteArray& b : blocks) {
        QTextDocument doc;
        vcl::rtfToDocument(b, &doc);
        texts << doc.toPlainText();
    }
    // The caption comes first although the first text was created before it: its block goes with
    // the random code, which is the first node.
    EXPECT_EQ(texts[0], QString::fromUtf8("说明"));
    // The marker lines typed into the text come back as text, so the guarded spelling is undone by
    // an ordinary RTF reader.
    EXPECT_EQ(texts[1], QString::fromUtf8("第一 𠀀\nrtf vdp begin\nrtf vdp end"));
    EXPECT_EQ(texts[2], QString::fromUtf8("第二"));

    // Saving the same design again gives the same bytes.
    form->savexml();
    EXPECT_EQ(readfile(path("a.vdp")), bytes);
}

// Without a name, or with one like "a.txt", the save asks; "x.vdp.bak" is saved directly, so
// ".vdp" need not be the last extension.
TEST_F(Save, TheDialogByTheNameAndItsCancel) {
    struct Row {
        const char* name;
        bool asks;
    } rows[] = {{"", true}, {"a.txt", true}, {"x.vdp.bak", false}, {"b.vdp", false}};
    for (const Row& r : rows) {
        dialogs = 0;
        boxes.clear();
        // An empty row name has to give an empty String; path("") would give the folder instead.
        form->vdpfilename = *r.name ? String(path(r.name)) : String();
        dialogAnswer = "";  // cancel
        form->savexml();
        EXPECT_EQ(dialogs, r.asks ? 1 : 0) << r.name;
        if (r.asks) {
            EXPECT_TRUE(boxes.empty());
            // A cancel leaves the name as it was, even one that cannot be saved under directly.
            EXPECT_EQ(form->vdpfilename.toStdString(), *r.name ? path(r.name).toStdString() : "");
        } else {
            EXPECT_TRUE(QFile::exists(path(r.name))) << r.name;
        }
    }
    QDir d(dir.path());
    // entryList sorts by name. The list also shows that the cancelled rows wrote no a.txt and that
    // the direct saves left no temporary file.
    EXPECT_EQ(d.entryList(QDir::Files), (QStringList{"b.vdp", "x.vdp.bak"}));

    // Save As always asks; a cancel keeps the old name, a name sets the caption.
    dialogs = 0;
    form->vdpfilename = String(path("b.vdp"));
    // The same name went through savexml without a question above. dialogAnswer is still empty
    // from the loop, so this first call is a cancel.
    form->SaveAsClick(nullptr);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(form->vdpfilename.toStdString(), path("b.vdp").toStdString());
    dialogAnswer = path("c.vdp");
    form->SaveAsClick(nullptr);
    EXPECT_EQ(form->vdpfilename.toStdString(), path("c.vdp").toStdString());
    EXPECT_EQ(form->Caption().toStdString(), "Tavik - [c.vdp]");
    EXPECT_TRUE(QFile::exists(path("c.vdp")));
}

// With no control on the form, the page is still written, as a self-closed element. The empty
// connection set by SetUp leaves out connectstr altogether.
TEST_F(Save, NoPagesAndAnEmptyPage) {
    form->vdpfilename = String(path("e.vdp"));
    form->savexml();
    QByteArray b = readfile(path("e.vdp"));
    EXPECT_TRUE(b.contains("  <page id=\"0\" title=\"Page0\"/>\r\n")) << b.constData();
    EXPECT_FALSE(b.contains("rtf vdp begin"));
    EXPECT_FALSE(b.contains("connectstr"));
}

TEST_F(Save, AFailureAnywhereLeavesTheOldTemplate) {
    design();
    const QByteArray old = "<?xml version=\"1.0\"?>\r\n<root/>\r\n";
    QFile f(path("a.vdp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(old);
    f.close();
    // The stages are tried in the order a save passes them. A failure at sinkRename comes after
    // the new bytes were written, and even then the target must hold the old ones.
    for (tplwrite::SinkStage stage :
         {tplwrite::sinkCreate, tplwrite::sinkWrite, tplwrite::sinkFlush, tplwrite::sinkRename}) {
        boxes.clear();
        // The hook returns false at the chosen stage to make it fail and true at the others to let
        // them through.
        tplwrite::setsinkhook([stage](const String&, tplwrite::SinkStage at) { return at != stage; });
        form->vdpfilename = String(path("a.vdp"));
        form->savexml();
        EXPECT_EQ(readfile(path("a.vdp")), old) << stage;
        // The target as the only file means that the temporary file of the failed save was removed
        // too.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.vdp"}) << stage;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("模板未保存"), std::string::npos);
        EXPECT_NE(boxes[0].find("a.vdp"), std::string::npos);
    }
    // A value XML cannot carry stops the save before anything is written.
    tplwrite::setsinkhook(nullptr);
    // XML 1.0 has no way to write U+0001, not even as a character reference. fontname goes into
    // the file as plain attribute text, so the encoding used for expstr cannot hide it.
    text(QString("bad") + QChar(0x01))->fontname = String(QString("x") + QChar(0x01));
    boxes.clear();
    form->savexml();
    EXPECT_EQ(readfile(path("a.vdp")), old);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("模板未保存"), std::string::npos);
}

// A save removes the temporary files an interrupted save of the same
// template left, and nothing else: not another template's, not a name of
// another shape, not one a save may still be writing.
TEST_F(Save, AnInterruptedSavesTemporaryFilesGoAtTheNextSave) {
    design();
    // An old file gets access and modification times an hour back, so it looks abandoned;
    // otherwise it keeps the present time.
    auto make = [&](const QString& name, bool old) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half a template");
        f.close();
        if (old) {
            const timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
            EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir.filePath(name)).constData(), times, 0), 0);
        }
    };
    make("a.vdp.tmp-Ab12Cd", true);   // left by a save that was killed
    make("a.vdp.tmp-Zz99zz", true);
    // Each name misses one condition: five characters after the dash, seven, a dot among the six,
    // another template, a name that merely ends in "a.vdp", and a file that is too new.
    const QStringList stay = {"a.vdp.tmp-Ab12C", "a.vdp.tmp-Ab12Cd7", "a.vdp.tmp-Ab.2Cd", "b.vdp.tmp-Ab12Cd",
                              "xa.vdp.tmp-Ab12Cd", "a.vdp.tmp-New123"};
    // All but New123 are made old, so the age cannot be what keeps the others.
    for (const QString& n : stay) make(n, n != "a.vdp.tmp-New123");
    // The name has the right shape, but it is a folder, which the save has to leave in place.
    ASSERT_TRUE(QDir().mkdir(path("a.vdp.tmp-Dir123")));
    // One a running save holds.
    make("a.vdp.tmp-Held12", true);
    // An flock belongs to the open file description, so this lock also conflicts with an attempt
    // from the same process. The file is old and well named; only the lock protects it, so held
    // must stay open until savexml returns.
    const int held = ::open(QFile::encodeName(path("a.vdp.tmp-Held12")).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    form->vdpfilename = String(path("a.vdp"));
    form->savexml();
    ::close(held);
    QStringList want = stay;
    want << "a.vdp" << "a.vdp.tmp-Dir123" << "a.vdp.tmp-Held12";
    want.sort();
    QStringList got = QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    // Both lists are sorted by the same QStringList::sort, so the order that entryList uses does
    // not matter.
    got.sort();
    EXPECT_EQ(got, want);
    EXPECT_TRUE(readfile(path("a.vdp")).startsWith("<?xml"));
}

// Saves three times over one template: first from the virtual records, then from a table in the
// template folder, last with the virtual records gone.
TEST_F(Save, FilesBesideTheTemplateAndNoPassword) {
    prog.write("temp/virtual.csv", "pageno\r\n1\r\n2\r\n");
    prog.write("template/zd1.csv", "a,b\r\n1,2\r\n");
    // The absolute folder turns into "./" and virtual#csv into lab#csv, after lab.vdp, because the
    // records are copied beside the template. HDR=No follows from the header boxes that SetUp
    // cleared.
    source(String(QString("Provider=Text;Data Source=") + prog.path("temp/") + ";Password=s3cr3t"),
           "select * from [virtual#csv]", {"virtual#csv"});
    form->vdpfilename = String(path("lab.vdp"));
    form->savexml();
    const QByteArray b = readfile(path("lab.vdp"));
    EXPECT_TRUE(b.contains("connectstr=\"Provider=Text;HDR=No;Mode=Read;Data Source=./\" sql=\"lab#csv\""))
        << b.left(3000).constData();
    EXPECT_FALSE(b.contains("s3cr3t"));
    EXPECT_EQ(readfile(path("lab.csv")), QByteArray("pageno\r\n1\r\n2\r\n"));
    // Not the task file: no zd.csv.
    EXPECT_FALSE(QFile::exists(path("zd.csv")));
    // The secret is looked up by the connection text exactly as the template holds it; any
    // difference in that text would lose the password.
    EXPECT_EQ(tplwrite::connectionsecret("Provider=Text;HDR=No;Mode=Read;Data Source=./").toStdString(),
              "Password=s3cr3t");

    // A table from the program's template folder is copied as well, under another name: zd1.csv
    // becomes zd.csv.
    source(String(QString("Provider=Text;Data Source=") + prog.path("template") + "/;"), "select * from [zd1#csv]",
           {"zd1#csv"});
    form->savexml();
    EXPECT_EQ(readfile(path("zd.csv")), QByteArray("a,b\r\n1,2\r\n"));

    // The virtual records missing: nothing is written, and the message says why.
    QFile::remove(prog.path("temp/virtual.csv"));
    // The picker still names virtual#csv after its file was removed, so the copy beside the
    // template has no source.
    source("Provider=Text;Data Source=x;", "select * from [zd1#csv]", {"virtual#csv"});
    // Taken after the second save, so the comparison shows that the third one left this file
    // alone.
    const QByteArray before = readfile(path("lab.vdp"));
    boxes.clear();
    form->savexml();
    EXPECT_EQ(readfile(path("lab.vdp")), before);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("virtual.csv"), std::string::npos);
}

}  // namespace
