// The global variables: var.csv loaded into the grid at construction, saved
// by SaveBtn in GBK or, for cells GBK lacks, UTF-8 with a mark.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QFile>
#include <QDir>
#include <QFileDevice>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "datatools/datatools_forms.h"
#include "testsupport/gui_test_app.h"
#include "testsupport/program_folder.h"

namespace {

using S = std::vector<std::string>;

// Each test works in its own program folder, so the var.csv one test saves is not there for the
// next.
class Variables : public ::testing::Test {
protected:
    testsupport::ProgramFolder folder{false};
    S boxes;
    void SetUp() override
    {
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            boxes.push_back(text.toStdString());
            return IDOK;
        });
    }
    void TearDown() override { vcl::SetMessageBoxHook(nullptr); }
    // With null no file is written, and the form reads whatever the folder holds already. The
    // round-trip test uses this to load what it has just saved.
    std::unique_ptr<TVarfrm> load(const QByteArray* file)
    {
        if (file) {
            EXPECT_TRUE(folder.writeBytes("data/var.csv", *file));
        }
        return std::make_unique<TVarfrm>(nullptr);
    }
    // One text per row, "name=content", with the caption row first; an empty row reads "=".
    static S rows(TVarfrm* f)
    {
        S v;
        for (int r = 0; r < f->VarGrid->RowCount; ++r)
            v.push_back(String(f->VarGrid->Cells[0][r]).toStdString() + "=" + String(f->VarGrid->Cells[1][r]).toStdString());
        return v;
    }
    // The marker text keeps a missing file apart from an empty one.
    QByteArray saved() const
    {
        QFile f(folder.path("data/var.csv"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

QByteArray linesOf(int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i) b += "v" + QByteArray::number(i) + "\r\n";
    return b;
}

TEST_F(Variables, LoadingPairsTheLinesIntoRows)
{
    struct Case {
        const char* what;
        std::unique_ptr<QByteArray> file;
        S rows;
    };
    // Filled by push_back because an initializer list would copy its elements, and a unique_ptr
    // cannot be copied.
    std::vector<Case> cases;
    cases.push_back({"no file", nullptr, {"变量名=内容", "=", "=", "=", "="}});
    // Fourteen lines exceed the ten that five rows can hold, so the grid grows to 14 / 2 + 1 = 8
    // rows: seven pairs and an empty one.
    cases.push_back({"14 lines", std::make_unique<QByteArray>(linesOf(14)),
                     {"v0=v1", "v2=v3", "v4=v5", "v6=v7", "v8=v9", "v10=v11", "v12=v13", "="}});
    // The ninth line has no partner and is dropped, which leaves the fifth row empty.
    cases.push_back({"9 lines", std::make_unique<QByteArray>(linesOf(9)), {"v0=v1", "v2=v3", "v4=v5", "v6=v7", "="}});
    // LF, CR and CR LF each end a line, even mixed in one file.
    cases.push_back({"header pair, LF and CR ends",
                     std::make_unique<QByteArray>(vcl::toAnsi("变量名\n内容\r批号\r\nA1\n")),
                     {"变量名=内容", "批号=A1", "=", "=", "="}});
    for (Case& c : cases) {
        folder.remove("data/var.csv");
        auto f = load(c.file.get());
        EXPECT_EQ(rows(f.get()), c.rows) << c.what;
    }
    // The header row's captions stand in row 0 of a fresh grid.
    folder.remove("data/var.csv");
    // The temporary form lives until the end of the statement, so the cell is still there when it
    // is read.
    EXPECT_EQ(String(load(nullptr)->VarGrid->Cells[0][0]), String("变量名"));
}

TEST_F(Variables, SavingRoundTripsInGbkOrUtf8)
{
    struct Case {
        const char* name;
        const char* content;
        bool utf8;
    } cases[] = {{"批号", "A,\"1\"", false}, {"logo", "表情😀", true}};
    for (const Case& c : cases) {
        // The whole folder goes, so saving has to create it again.
        folder.remove("data");
        QDir(folder.path("data")).removeRecursively();
        auto f = load(nullptr);
        f->VarGrid->Cells[0][1] = c.name;
        f->VarGrid->Cells[1][1] = c.content;
        f->SaveBtn->Click();
        EXPECT_EQ(f->ModalResult, mrOk);
        const QByteArray bytes = saved();
        // Cells are written one to a line as they stand: despite the file's name, the comma and
        // the quotes get no CSV quoting.
        QByteArray expected = (QString("变量名\r\n内容\r\n") + c.name + "\r\n" + c.content + "\r\n").toUtf8();
        // Rows 2 to 4 are empty and still saved, as two empty lines each.
        for (int i = 0; i < 3; ++i) expected += "\r\n\r\n";
        if (c.utf8) {
            EXPECT_EQ(bytes, "\xEF\xBB\xBF" + expected) << c.name;
        } else {
            EXPECT_EQ(bytes, vcl::toAnsi(QString::fromUtf8(expected))) << c.name;
        }
        auto again = load(nullptr);
        EXPECT_EQ(rows(again.get()), rows(f.get())) << c.name;
    }
}

TEST_F(Variables, RowsAddAndDropAtTheEnd)
{
    auto f = load(nullptr);
    // The selection is put on row 1 while the mark is in row 4, to show that the last row goes and
    // not the selected one. The row added afterwards must not bring the old text back.
    f->VarGrid->Cells[0][4] = "last";
    f->VarGrid->Row = 1;
    f->DelBtn->Click();
    EXPECT_EQ(f->VarGrid->RowCount, 4);
    f->AddBtn->Click();
    EXPECT_EQ(f->VarGrid->RowCount, 5);
    EXPECT_EQ(String(f->VarGrid->Cells[0][4]), String(""));
    // Six clicks on four removable rows: the caption row stays.
    for (int i = 0; i < 6; ++i) f->DelBtn->Click();
    EXPECT_EQ(f->VarGrid->RowCount, 1);
}

// Two names hold "dir" or "目录". "OutDir" does not count, as the case differs, nor does an empty
// name.
TEST_F(Variables, OnlyFolderNamedContentCellsOpenTheChooser)
{
    auto f = load(nullptr);
    int asked = 0;
    f->ChooseFolder = [&](String& d) {
        ++asked;
        d = "/srv/pics";
        return true;
    };
    const char* names[] = {"outdir", "图片目录", "OutDir", ""};
    for (int r = 0; r < 4; ++r) f->VarGrid->Cells[0][r + 1] = names[r];
    // Two pixels inside the cell's corner, passed straight to the handler.
    auto clickAt = [&](int col, int row) {
        const TRect rc = f->VarGrid->CellRect(col, row);
        f->VarGridMouseDown(f->VarGrid, mbLeft, TShiftState(), rc.Left + 2, rc.Top + 2);
    };
    clickAt(1, 1);
    clickAt(1, 2);
    EXPECT_EQ(asked, 2);
    clickAt(1, 3);
    clickAt(1, 4);
    clickAt(0, 1);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(String(f->VarGrid->Cells[1][1]), String("/srv/pics"));
    EXPECT_EQ(String(f->VarGrid->Cells[1][2]), String("/srv/pics"));
    // A chooser that was cancelled must leave the old content in place.
    f->ChooseFolder = [&](String&) { return false; };
    f->VarGrid->Cells[1][1] = "/keep";
    clickAt(1, 1);
    EXPECT_EQ(String(f->VarGrid->Cells[1][1]), String("/keep"));
}

TEST_F(Variables, AReadOnlyDataFolderKeepsTheOldFileAndTheRows)
{
    const QByteArray old = linesOf(4);
    auto f = load(&old);
    f->VarGrid->Cells[1][1] = "new";
    // Takes the write right from the folder alone, so no file in it can be created or replaced.
    QFile::setPermissions(folder.path("data"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    f->ModalResult = mrNone;
    f->SaveBtn->Click();
    // Given back before the first check that can leave the test, or the folder could not be
    // cleared away.
    QFile::setPermissions(folder.path("data"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (getuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(f->ModalResult, mrNone);
    EXPECT_EQ(saved(), old);
    EXPECT_EQ(String(f->VarGrid->Cells[1][1]), String("new"));
}

TEST_F(Variables, JobsReadASnapshotOfNamedRows)
{
    // The snapshot reads the global form, so ownership passes to it here, and it is deleted and
    // set to null at the end.
    Varfrm = load(nullptr).release();
    Varfrm->VarGrid->Cells[0][1] = "a";
    Varfrm->VarGrid->Cells[1][1] = "1";
    // Row 2 has no name and is skipped, while "b" counts although its content is empty.
    Varfrm->VarGrid->Cells[0][3] = "b";
    const auto snap = varsnapshot();
    // Changed after the snapshot, which must still show 1.
    Varfrm->VarGrid->Cells[1][1] = "2";
    ASSERT_EQ(snap.size(), 2u);
    EXPECT_EQ(snap[0].second, String("1"));
    EXPECT_EQ(snap[1].first, String("b"));
    delete Varfrm;
    Varfrm = nullptr;
}

}  // namespace
