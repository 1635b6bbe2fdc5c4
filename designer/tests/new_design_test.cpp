// The new-design command: the save question on a design that holds
// something, the empty design it leaves, and what it leaves of an opened
// template and its data source.
#include <QDir>
#include <QFile>

#include <algorithm>
#include <QStringEncoder>

#include "app/job_globals.h"
#include "base/log.h"
#include "data/tests/data_window.h"
#include "designer/undo.h"
#include "layout/layout_forms.h"
#include "model/trans_edit.h"
#include "model/mycode.h"

namespace {

constexpr const char* kQuestion = "是否保存当前模板？";

struct Step : CUndoData {
    void UndoAction() override {}
};

class NewDesign : public datatest::DataWindow {
protected:
    void SetUp() override
    {
        DataWindow::SetUp();
        datatest::make(Foot);
        datatest::make(CutForm);
        datatest::make(PageSetForm);
        datatest::make(Dbmain);
        datatest::answeropendialogs(answer, &dialogs);
        vcl::SetMessageBoxHook([this](const String& text, const String&, int flags) {
            boxes.push_back(text.toStdString());
            if (text == kQuestion) {
                EXPECT_EQ(flags & 0xF, MB_YESNOCANCEL);
                return reply;
            }
            return IDOK;
        });
        form->Show();
    }
    void TearDown() override
    {
        vcl::SetDialogHook(nullptr);
        threadalivecnt = 0;
        DataWindow::TearDown();
    }
    int asked() const { return int(std::count(boxes.begin(), boxes.end(), std::string(kQuestion))); }
    // A barcode on the first page, a second page and one undo step.
    void design()
    {
        auto* b = new TMyCode(form.get());
        b->Name = "BARCODE1";
        b->Parent = form->Scroll0;
        b->l = 10, b->t = 20, b->w = 40, b->h = 15;
        b->Caption = "6901234567892";
        auto* tab = new TTabSheet(form->PageControl1);
        tab->PageControl = form->PageControl1;
        tab->Caption = "Page1";
        form->newpagebox(tab, 1);
        undolist->AddUndo(new Step);
        ASSERT_TRUE(form->Sundo->Enabled);
    }
    // That design saved as "label.vdp".
    void savedesign()
    {
        design();
        form->vdpfilename = String(dir.filePath("label.vdp"));
        form->NsaveClick(nullptr);
        ASSERT_TRUE(form->lastsaveok);
    }
    void expectempty()
    {
        EXPECT_EQ(form->PageControl1->PageCount(), 1);
        EXPECT_EQ(form->FindComponent("BARCODE1"), nullptr);
        EXPECT_EQ(form->PageControl1->ActivePageIndex, 0);
        EXPECT_EQ(scrollbox, form->Scroll0);
        EXPECT_TRUE(undolist->IsUndoEmpty() && undolist->IsRedoEmpty());
        EXPECT_FALSE(form->Sundo->Enabled || form->NUndo->Enabled || form->Sredo->Enabled || form->NRedo->Enabled);
        EXPECT_TRUE(form->vdpfilename.IsEmpty());
        EXPECT_EQ(form->Caption().toStdString(), "Tavik");
        EXPECT_EQ(TMyCode::gid, 0);
    }
    QString writetemplate(const QString& name, const QString& root)
    {
        const QString text = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<root " + root +
                             ">\r\n  <page>\r\n    <object type=\"barcode\" foreground=\"10,10,40,15\" colname=\"\" "
                             "thin=\"0.3\" autothin=\"0\" autoerr=\"false\" rows=\"1\" cols=\"1\" "
                             "codecolor=\"0_0_0_100\" degree=\"0\" fontname=\"Arial\" fontsize=\"8\" fontcolor=\"0\" "
                             "fontstyle=\"x\" hastext=\"true\" caption=\"12345670\" expstr=\"\" codetype=\"8\" "
                             "codealign=\"1\"/>\r\n  </page>\r\n</root>\r\n";
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QStringEncoder enc("GB18030");
        f.write(enc.encode(text));
        return dir.filePath(name);
    }
    QString answer;
    int reply = IDNO;
    int dialogs = 0;
};

// The question on a changed design, answered each way, from the menu item
// and from the tool bar button: Yes saves and then starts anew, No starts
// anew without saving, Cancel leaves everything as it was.
TEST_F(NewDesign, AChangedDesignIsOfferedForSavingFirst)
{
    struct Case {
        const char* name;
        bool menu;
        int reply;
        bool saved, fresh;
    } cases[] = {
        {"menu, yes", true, IDYES, true, true},      {"menu, no", true, IDNO, false, true},
        {"menu, cancel", true, IDCANCEL, false, false}, {"button, yes", false, IDYES, true, true},
        {"button, no", false, IDNO, false, true},    {"button, cancel", false, IDCANCEL, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        design();
        reply = c.reply;
        answer = dir.filePath(QString("saved%1.vdp").arg(++n));
        boxes.clear();
        if (c.menu)
            form->Nnew->Click();
        else
            form->SButtonnew->Click();
        EXPECT_EQ(asked(), 1);
        EXPECT_EQ(QFile::exists(answer), c.saved);
        if (c.saved) {
            QFile f(answer);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readAll().contains("caption=\"6901234567892\""));
        }
        if (c.fresh) {
            expectempty();
        } else {
            EXPECT_EQ(form->PageControl1->PageCount(), 2);
            EXPECT_NE(form->FindComponent("BARCODE1"), nullptr);
            EXPECT_FALSE(undolist->IsUndoEmpty());
            form->newdesign();
        }
    }
}

// Nothing is asked when nothing would be lost: the empty design of the
// start, a design saved as it stands. A change after the save is asked
// about again, and a save that fails keeps the design.
TEST_F(NewDesign, NothingToLoseAsksNothing)
{
    form->Nnew->Click();
    EXPECT_EQ(asked(), 0);
    expectempty();

    ASSERT_NO_FATAL_FAILURE(savedesign());
    boxes.clear();
    form->Nnew->Click();
    EXPECT_EQ(asked(), 0);
    expectempty();

    ASSERT_NO_FATAL_FAILURE(savedesign());
    static_cast<TMyCode*>(form->FindComponent("BARCODE1"))->l = 12;
    boxes.clear();
    form->Nnew->Click();
    EXPECT_EQ(asked(), 1);
    expectempty();

    design();
    boxes.clear();
    reply = IDYES;
    // The template's folder is gone: the save fails and the design stays.
    form->vdpfilename = String(dir.filePath("gone/label.vdp"));
    form->SButtonnew->Click();
    EXPECT_EQ(asked(), 1);
    EXPECT_GE(boxes.size(), 2u);
    EXPECT_NE(form->FindComponent("BARCODE1"), nullptr);
    EXPECT_FALSE(undolist->IsUndoEmpty());
}

// While an output job runs the design and its data stay: the job reads them.
TEST_F(NewDesign, ARunningJobKeepsItsDesign)
{
    design();
    threadalivecnt = 1;
    form->Nnew->Click();
    EXPECT_EQ(asked(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(form->FindComponent("BARCODE1"), nullptr);
    threadalivecnt = 0;
}

// After a template with its own page size, background commands held back
// and a CSV source: the start's page, no source (nothing of it is saved
// with the new design), an empty work folder, the commands back; and the
// next template opens as on a fresh start.
TEST_F(NewDesign, LeavesNothingOfTheOpenedTemplate)
{
    // Where the start's page lies in this window.
    form->Nnew->Click();
    const double originx = form->OriginX, originy = form->OriginY;
    {
        QFile f(dir.filePath("data.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("name,code\r\nA,1\r\nB,2\r\n");
    }
    answer = writetemplate("label.vdp",
                           "width=\"100\" height=\"80\" tmargin=\"1\" bmargin=\"2\" lmargin=\"3\" rmargin=\"4\" "
                           "originx=\"0\" originy=\"0\" bl=\"1\" ImpositeChk=\"true\" seq_start_index=\"1\" "
                           "datafilename=\"data.csv\" connectstr=\"Provider=Microsoft.Jet.OLEDB.4.0;Data "
                           "Source=.\\;Extended Properties=&quot;text;HDR=Yes;FMT=Delimited&quot;\" "
                           "sql=\"select * from [data#csv]\"");
    form->Nmodelnew->Click();
    ASSERT_EQ(form->vdpfilename.qt(), answer);
    ASSERT_EQ(form->recordcnt, 2);
    ASSERT_TRUE(form->N1->Enabled);
    ASSERT_FALSE(QDir((ProgramDir() + templname()).qt()).isEmpty());
    // As a background leaves them.
    form->setzoomcommands(false);
    form->Ninputp->Enabled = form->Ndelp->Enabled = false;
    form->ComboBox3->ItemIndex = 0;
    form->ComboBox3Change(form->ComboBox3);

    reply = IDNO;
    form->SButtonnew->Click();
    EXPECT_EQ(asked(), 1);
    expectempty();
    EXPECT_FLOAT_EQ(form->PageWidth, 210);
    EXPECT_FLOAT_EQ(form->PageHeight, 297);
    EXPECT_FLOAT_EQ(form->TMargin + form->BMargin + form->LMargin + form->RMargin, 20);
    EXPECT_DOUBLE_EQ(form->OriginX, originx);
    EXPECT_DOUBLE_EQ(form->OriginY, originy);
    EXPECT_DOUBLE_EQ(bl, 1);
    EXPECT_EQ(String(PageSetForm->WidthEdt->Text).toStdString(), "210");
    EXPECT_EQ(String(PageSetForm->HeightEdt->Text).toStdString(), "297");
    EXPECT_FALSE(form->ImpositeChk || PageSetForm->ImpositeChk->Checked);
    EXPECT_EQ(form->seq_start_index, -1);
    // No data source.
    EXPECT_EQ(form->recordcnt, 0);
    EXPECT_EQ(form->data2list, nullptr);
    EXPECT_EQ(form->StringGrid1->RowCount, 1);
    EXPECT_TRUE(form->datafilename.IsEmpty());
    EXPECT_TRUE(String(SeldatasrcForm->ADOConnection1->ConnectionString).IsEmpty());
    EXPECT_TRUE(SeldatasrcForm->ADOQuery1->SQL->Text().IsEmpty());
    EXPECT_FALSE(form->N1->Enabled);
    EXPECT_TRUE(form->Nnewconnect->Enabled);
    EXPECT_TRUE(QDir((ProgramDir() + templname()).qt()).isEmpty());
    for (TControl* c : {static_cast<TControl*>(form->SButtonzoomin), static_cast<TControl*>(form->SButtonzoomout),
                        static_cast<TControl*>(form->ComboBox3)})
        EXPECT_TRUE(c->Enabled) << c->Name().toStdString();
    for (TMenuItem* m : {form->Nnew, form->Nmodelnew, form->Ninputp, form->Ndelp}) EXPECT_TRUE(m->Enabled);

    // Saved, the new design names no source and has the start's page.
    answer = dir.filePath("new.vdp");
    form->NsaveClick(nullptr);
    ASSERT_TRUE(form->lastsaveok);
    QFile saved(answer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.contains("width=\"210\" height=\"297\"")) << bytes.left(400).toStdString();
    EXPECT_FALSE(bytes.contains("connectstr")) << bytes.left(1200).toStdString();
    EXPECT_FALSE(bytes.contains("data.csv"));
    EXPECT_FALSE(bytes.contains("<object"));

    // The bundled sample opens after it with its pages, elements and data.
    answer = QString(TAVIK_SOURCE_DIR) + "/resources/sample/sample.vdp";
    boxes.clear();
    form->Nmodelnew->Click();
    EXPECT_EQ(form->vdpfilename.qt(), answer);
    EXPECT_EQ(form->PageControl1->PageCount(), 2);
    EXPECT_NE(form->FindComponent("QRCODE1"), nullptr);
    EXPECT_GT(form->recordcnt, 0);
    EXPECT_FLOAT_EQ(form->PageHeight, 148);
}

}  // namespace
