// Opening a template (chosen, cancelled, refused), leaving the program with
// and without a save, and the undo and redo commands' enabled states.
#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include "base/i18.h"
#include "app/job_globals.h"
#include "data/tests/data_window.h"
#include "designer/undo.h"
#include "layout/cut_form.h"
#include "layout/foot_form.h"
#include "model/mytrans.h"

namespace {

struct Step : CUndoData {
    explicit Step(int* applied, int nextflag = 0) : applied_(applied) { next = nextflag; }
    void UndoAction() override { ++*applied_; }
    int* applied_;
};

class OpenExit : public datatest::DataWindow {
protected:
    void SetUp() override
    {
        DataWindow::SetUp();
        datatest::make(Foot);
        datatest::make(CutForm);
        datatest::answeropendialogs(answer, &dialogs);
        vcl::SetMessageBoxHook([this](const String& text, const String&, int flags) {
            boxes.push_back(text.toStdString());
            return (flags & MB_YESNO) == MB_YESNO ? reply : IDOK;
        });
        form->Show();
    }
    void TearDown() override
    {
        vcl::SetDialogHook(nullptr);
        isBrisol = 0;
        DataWindow::TearDown();
    }
    QString templatefile(const QString& name, const QString& root, bool whole = true)
    {
        QString text = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<root " + root + ">\r\n  <page>\r\n";
        if (whole) text += "  </page>\r\n</root>\r\n";
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QStringEncoder enc("GB18030");
        f.write(enc.encode(text));
        return path;
    }
    QString good(const QString& name = "label.vdp")
    {
        return templatefile(name, "width=\"100\" height=\"80\" tmargin=\"1\" bmargin=\"2\" lmargin=\"3\" rmargin=\"4\" "
                                  "originx=\"0\" originy=\"0\" bl=\"1\"");
    }
    void history()
    {
        undolist->AddUndo(new Step(&applied));
        undolist->redostack().emplace_back(new Step(&applied));
        undolist->showstate();
    }
    bool anyundocontrol() const
    {
        return form->Sundo->Enabled || form->NUndo->Enabled || form->Sredo->Enabled || form->NRedo->Enabled;
    }
    QString answer;
    int reply = IDNO;
    int dialogs = 0;
    int applied = 0;
};

TEST_F(OpenExit, CancellingLeavesTheDesignButEmptiesTheHistory)
{
    form->Caption = "Tavik - [old.vdp]";
    form->vdpfilename = "/keep/old.vdp";
    Foot->RowCheck->Checked = true;
    CutForm->flag = 1;  // as the reader sets it: no page-number dialog
    CutForm->PageNoBox->Checked = true;
    CutForm->flag = 0;
    history();
    ASSERT_TRUE(anyundocontrol());
    form->SButtonopen->Click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(form->Caption().toStdString(), "Tavik - [old.vdp]");
    EXPECT_EQ(form->vdpfilename, "/keep/old.vdp");
    EXPECT_TRUE(undolist->IsUndoEmpty() && undolist->IsRedoEmpty());
    EXPECT_FALSE(anyundocontrol());
    EXPECT_FALSE(Foot->RowCheck->Checked || CutForm->PageNoBox->Checked);
    EXPECT_EQ(scrollbox, form->Scroll0);
    EXPECT_EQ(String(form->OpenDialog1->Filter), String("VDP files (*.vdp)|*.vdp"));
}

TEST_F(OpenExit, OpeningNamesTheDesignAfterItsFile)
{
    QDir().mkpath(dir.filePath("sub"));
    const QString file = good("sub/label.vdp");
    answer = file;
    history();
    form->recno = 4;
    form->Nmodelnew->Click();
    EXPECT_EQ(form->Caption().toStdString(), "Tavik - [label.vdp]");
    EXPECT_EQ(form->vdpfilename.qt(), file);
    EXPECT_EQ(form->SaveDialog1->FileName.qt(), file);
    EXPECT_EQ(form->PageControl1->ActivePageIndex, 0);
    EXPECT_FALSE(anyundocontrol());
    EXPECT_DOUBLE_EQ(form->PageWidth, 100);
}

// A refused template never lends its name to the design on the page: one
// that does not parse leaves the old design under the old name, one refused
// after the design was cleared leaves no name a Save could write over.
TEST_F(OpenExit, ARefusedTemplateLeavesNoNameToSaveOver)
{
    const QString old = good("old.vdp");
    answer = old;
    form->NmodelnewClick(nullptr);
    ASSERT_EQ(form->vdpfilename.qt(), old);
    auto* kept = new TMyTrans(form.get());
    kept->Name = "sedit1";
    kept->Parent = form->Scroll0;

    answer = templatefile("broken.vdp", "width=\"100\"", false);
    boxes.clear();
    history();
    form->NmodelnewClick(nullptr);
    EXPECT_FALSE(boxes.empty());
    EXPECT_EQ(form->vdpfilename.qt(), old);
    EXPECT_EQ(form->Caption().toStdString(), "Tavik - [old.vdp]");
    EXPECT_EQ(form->FindComponent("sedit1"), kept);
    EXPECT_FALSE(anyundocontrol());

    const QString refused = templatefile("refused.vdp", "width=\"1O0\" height=\"80\"");
    answer = refused;
    boxes.clear();
    form->NmodelnewClick(nullptr);
    EXPECT_FALSE(boxes.empty());
    EXPECT_TRUE(form->vdpfilename.IsEmpty());
    EXPECT_TRUE(form->SaveDialog1->FileName.IsEmpty());
    EXPECT_EQ(form->Caption().toStdString(), "Tavik");
    EXPECT_EQ(form->FindComponent("sedit1"), nullptr);

    // So Save asks for a name, and a cancel writes nothing.
    const QByteArray before = [&] {
        QFile f(refused);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    answer.clear();
    form->NsaveClick(nullptr);
    QFile f(refused);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(OpenExit, ExitStaysOpenWhenItsSaveFails)
{
    history();
    // A folder where the template was is no longer there: the save fails.
    form->vdpfilename = String(dir.filePath("gone/label.vdp"));
    reply = IDYES;
    boxes.clear();
    form->Nexit->Click();
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes.front(), geti18("383").toStdString());
    EXPECT_FALSE(Application->Terminated());
    ASSERT_NE(undolist, nullptr);
    EXPECT_FALSE(undolist->IsUndoEmpty());

    // Inside a host only the modal result is set.
    isBrisol = 1;
    boxes.clear();
    form->NexitClick(nullptr);
    EXPECT_EQ(form->ModalResult, 1);
    EXPECT_TRUE(boxes.empty());
    ASSERT_NE(undolist, nullptr);
    isBrisol = 0;

    // No: the program ends without saving, and the history with it.
    reply = IDNO;
    form->NexitClick(nullptr);
    EXPECT_FALSE(QFile::exists(dir.filePath("gone/label.vdp")));
    EXPECT_EQ(undolist, nullptr);
    EXPECT_TRUE(Application->Terminated());
}

// The open button shows the language text of its key after the window's
// language fill: the shipped file's, and a translation's.
TEST_F(OpenExit, TheOpenButtonsHintIsItsLanguageText)
{
    const QString shipped = QString::fromUtf8("从模板新建");
    EXPECT_EQ(geti18("3").qt(), shipped) << "the shipped file's key 3";
    EXPECT_EQ(String(form->SButtonopen->Hint).qt(), shipped);
    EXPECT_EQ(String(form->Nmodelnew->Caption).qt(), shipped);

    form.reset();
    folder.write("i18.ini", "[lang]\r\nlanguage=en\r\n[en]\r\n3=Open a template\r\n", true);
    form = std::make_unique<TSmartForm>(nullptr);
    EXPECT_EQ(String(form->SButtonopen->Hint).qt(), QString("Open a template"));
    EXPECT_EQ(String(form->Nmodelnew->Caption).qt(), QString("Open a template"));
    // The button still opens.
    answer = good();
    form->SButtonopen->Click();
    EXPECT_EQ(form->vdpfilename.qt(), answer);
}

TEST_F(OpenExit, UndoAndRedoTakeWholeStepsAndFollowTheStacks)
{
    undolist->AddUndo(new Step(&applied, 0));
    undolist->AddUndo(new Step(&applied, 1));  // the same step
    ASSERT_TRUE(form->Sundo->Enabled && form->NUndo->Enabled);
    form->Sundo->Click();
    EXPECT_EQ(applied, 2);
    EXPECT_FALSE(form->Sundo->Enabled || form->NUndo->Enabled);
    EXPECT_TRUE(form->Sredo->Enabled && form->NRedo->Enabled);
    form->NRedo->Click();
    EXPECT_EQ(applied, 4);
    EXPECT_TRUE(form->Sundo->Enabled && form->NUndo->Enabled);
    EXPECT_FALSE(form->Sredo->Enabled || form->NRedo->Enabled);
    EXPECT_EQ(undolist->undostack().size(), 2u);
    EXPECT_EQ(undolist->undostack().back()->next, 1);
}

}  // namespace
