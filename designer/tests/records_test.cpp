// The record navigator's enabled states and edits, the field grid, and the
// check that walks every record and stops at the first element that does not
// fit or has no picture file.
#include <QFile>
#include <QImage>

#include "base/i18.h"
#include "model/stretch_handle.h"
#include "template/placeholders.h"
#include "data/tests/data_window.h"
#include "designer/records.h"
#include "layout/imposition_form.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/mytrans.h"

namespace {

class Records : public datatest::DataWindow {
protected:
    void SetUp() override
    {
        DataWindow::SetUp();
        form->Show();
    }
    // A source of `n` records: txt is "ok" but in record `overflow`, where it
    // runs over many lines of its box; pic names p.png but in record `missing`.
    void source(int n, int overflow, int missing)
    {
        QImage(4, 4, QImage::Format_RGB32).save(dir.filePath("p.png"));
        QFile f(dir.filePath("d.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("txt,pic\r\n");
        for (int r = 1; r <= n; ++r) {
            f.write(r == overflow ? QByteArray("word ").repeated(80) + "," : QByteArray("ok,"));
            f.write(r == missing ? "gone.png\r\n" : "p.png\r\n");
        }
        f.close();
        connect(f.fileName(), 0, true);
        ASSERT_EQ(form->recordcnt, n);
        form->xlspath = String(dir.path() + "/");
    }
    TScrollBoxEx* addpage()
    {
        const int n = form->PageControl1->PageCount();
        auto* tab = new TTabSheet(form.get());
        tab->PageControl = form->PageControl1;
        tab->Caption = "Page" + IntToStr(n);
        auto* box = new TScrollBoxEx(form.get());
        box->Name = "Scroll" + IntToStr(n);
        box->Parent = tab;
        return box;
    }
    TMyTrans* text(TScrollBoxEx* box)
    {
        auto* t = new TMyTrans(form.get());
        t->Name = "vedit1";
        t->Parent = box;
        t->SetBounds(10, 10, 120, 40);
        t->Text = "[txt]";
        form->RichEditChange(t);
        t->Visible = false;
        return t;
    }
    TMyImage* picture(TScrollBoxEx* box)
    {
        auto* p = new TMyImage(form.get());
        p->Name = "VPICTURE1";
        p->filename = "pic";
        p->Parent = box;
        p->SetBounds(10, 80, 40, 40);
        return p;
    }
};

TEST_F(Records, TheNavigatorFollowsTheRecordAndThePreview)
{
    struct Row {
        bool source, preview;
        int recno, recordcnt;
        bool back, forward, edit;
        const char* count;
    } rows[] = {
        {true, true, 1, 5, false, true, false, "5"},
        {true, true, 5, 5, true, false, true, "5"},
        {true, true, 1, 1, false, false, false, "1"},
        {true, true, 0, 5, false, false, false, "5"},
        {true, false, 5, 9, true, false, false, "9"},   // outside the preview only backwards
        {false, true, 3, 7, true, false, true, "0"},    // no source: no records
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.recno);
        form->N1->Enabled = r.source;
        form->N26->Enabled = r.preview;
        form->recno = r.recno;
        form->recordcnt = r.recordcnt;
        form->SButtonfirstrec->Down = true;
        form->NavShow();
        EXPECT_EQ(String(form->Edit1->Text), IntToStr(r.recno));
        EXPECT_EQ(String(form->RecEdt->Text), String(r.count));
        EXPECT_EQ(form->SButtonfirstrec->Enabled, r.back);
        EXPECT_EQ(form->SButtonprerec->Enabled, r.back);
        EXPECT_EQ(form->N5->Enabled, r.back);
        EXPECT_EQ(form->N6->Enabled, r.back);
        EXPECT_EQ(form->SButtonnextrec->Enabled, r.forward);
        EXPECT_EQ(form->SButtonendrec->Enabled, r.forward);
        EXPECT_EQ(form->N7->Enabled, r.forward);
        EXPECT_EQ(form->N8->Enabled, r.forward);
        EXPECT_EQ(form->Edit1->Enabled, r.edit);
        EXPECT_FALSE(form->SButtonfirstrec->Down);
    }

    // Counters past the edits' limit leave them as they were.
    form->N1->Enabled = true;
    form->recno = 99999999;
    form->recordcnt = 100000000;
    form->NavShow();
    EXPECT_EQ(String(form->Edit1->Text), String("3"));
    EXPECT_EQ(String(form->RecEdt->Text), String("0"));

    // A hidden window gets its counters but keeps its buttons.
    ASSERT_TRUE(form->SButtonnextrec->Enabled);
    form->Hide();
    form->recno = 1;
    form->recordcnt = 1;
    form->NavShow();
    EXPECT_EQ(String(form->Edit1->Text), String("1"));
    EXPECT_EQ(String(form->RecEdt->Text), String("1"));
    EXPECT_TRUE(form->SButtonprerec->Enabled);
    EXPECT_TRUE(form->SButtonnextrec->Enabled);

    // Before the start-up has made the imposition dialog nothing changes.
    TImposition* made = Imposition;
    Imposition = nullptr;
    form->recno = 6;
    form->NavShow();
    Imposition = made;
    EXPECT_EQ(String(form->Edit1->Text), String("1"));
}

TEST_F(Records, TheFieldGridShowsTheRecordOrRecordOne)
{
    TStringGrid* table = RecordFrm->StringGrid1;
    table->ColCount = 5;  // two fields
    table->RowCount = 10001;
    table->Cells[2][1] = "a1";
    table->Cells[3][1] = "b1";
    table->Cells[2][3] = "a3";
    table->Cells[3][3] = "b3";
    form->StringGrid1->RowCount = 3;
    form->maxsize = 1;
    form->N1->Enabled = true;
    form->N26->Enabled = true;
    form->recordcnt = 20000;
    const struct {
        int recno;
        const char *a, *b;
    } rows[] = {{3, "a3", "b3"}, {10000, "a1", "b1"}, {0, "a1", "b1"}};
    for (const auto& r : rows) {
        form->recno = r.recno;
        form->NavShow();
        EXPECT_EQ(String(form->StringGrid1->Cells[1][1]), String(r.a)) << r.recno;
        EXPECT_EQ(String(form->StringGrid1->Cells[1][2]), String(r.b)) << r.recno;
        EXPECT_EQ(String(form->StringGrid1->Cells[2][2]), geti18("333"));
    }
}

TEST_F(Records, TheRecordButtonsPageThroughThePreview)
{
    source(3, 0, 0);
    text(form->Scroll0);
    form->N10Click(nullptr);
    EXPECT_EQ(form->recno, 1);
    EXPECT_EQ(form->print, 3);
    EXPECT_TRUE(form->N26->Enabled && form->ClosePreview->Enabled);
    EXPECT_FALSE(form->N10->Enabled || form->OpenPreview->Enabled);
    form->SButtonendrec->Click();
    EXPECT_EQ(form->recno, 3);
    EXPECT_FALSE(form->SButtonnextrec->Enabled);
    form->N6->Click();
    EXPECT_EQ(form->recno, 2);
    EXPECT_EQ(String(form->Edit1->Text), String("2"));
    form->SButtonfirstrec->Click();
    EXPECT_EQ(form->recno, 1);
    EXPECT_FALSE(form->SButtonprerec->Enabled);

    // While a job shows its progress the preview only binds and goes to 1.
    form->N26Click(nullptr);
    form->recno = 2;
    Progress->Visible = true;
    form->print = 0;
    form->N10Click(form->N10);
    Progress->Visible = false;
    EXPECT_EQ(form->recno, 1);
    EXPECT_EQ(form->print, 0);
    EXPECT_TRUE(form->N10->Enabled);
}

// A click on the preview command first starts the preflight check, a check
// run with overprint on that renders the first record's page; a call from
// code (the jobs, the verify command) starts no job.
TEST_F(Records, AClickStartsThePreflightCheckFirst)
{
    source(2, 0, 0);
    text(form->Scroll0);
    int starts = 0;
    struct Seen {
        int recno, previewchk, overprint, print;
        bool previewon;
    } seen{};
    form->jobstarter = [&] {
        ++starts;
        seen = {form->recno, form->previewchk, form->overprint, form->print, bool(form->N26->Enabled)};
        return true;
    };
    form->overprint = 0;
    form->N10Click(nullptr);
    EXPECT_EQ(starts, 0);
    form->N26Click(nullptr);
    form->N10Click(form->N10);
    EXPECT_EQ(starts, 1);
    // The check runs for record 1 as a data preview, before the preview is on.
    EXPECT_EQ(seen.recno, 1);
    EXPECT_EQ(seen.previewchk, 1);
    EXPECT_EQ(seen.overprint, 1);
    EXPECT_EQ(seen.print, 3);
    EXPECT_FALSE(seen.previewon);
    EXPECT_EQ(form->overprintbak, 0);  // put back when the check ends
    EXPECT_TRUE(form->N26->Enabled);
    form->jobstarter = nullptr;
    form->previewchk = 0;
    form->overprint = 0;
}

TEST_F(Records, TheCheckStopsAtTheFirstBadRecord)
{
    struct Row {
        int overflow, missing;
        int stopsat;          // the record shown afterwards
        const char* text;     // key of the message, "" for none
        bool picture;         // the picture is the one selected
    } rows[] = {
        {8, 7, 7, "337", true},   // the picture on page 2 fails first, though a text on page 1 overflows later
        {8, 0, 8, "324", false},
        {0, 0, 9, "", false},
    };
    TMyTrans* t = text(form->Scroll0);
    TMyImage* p = picture(addpage());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stopsat);
        if (form->N26->Enabled) form->N26Click(nullptr);
        source(9, r.overflow, r.missing);
        boxes.clear();
        form->StretchHandle1->Detach();
        form->Verify->Click();
        EXPECT_EQ(form->recno, r.stopsat);
        if (*r.text) {
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.back(), geti18(r.text).toStdString());
            ASSERT_EQ(form->StretchHandle1->GetChildCount(), 1);
            EXPECT_EQ(form->StretchHandle1->GetChildControl(0), r.picture ? static_cast<TControl*>(p) : t);
        } else {
            EXPECT_EQ(form->StretchHandle1->GetChildCount(), 0);
        }
        EXPECT_TRUE(form->N26->Enabled);  // still in the preview
    }
}

TEST_F(Records, TheCheckOfASourceWithoutRecordsOnlyStartsThePreview)
{
    form->recordcnt = 0;
    form->N1->Enabled = false;
    boxes.clear();
    form->VerifyClick(nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form->recno, 1);
    EXPECT_TRUE(form->N26->Enabled);
}

// A field name from a list box binds the text, code or picture it is dropped on.
TEST_F(Records, AFieldFromAListBoxBindsWhatItIsDroppedOn)
{
    TListBox names(form.get());
    names.Parent = form.get();
    names.Items()->Add("姓名");
    names.Items()->Add("pic");
    bool accept = false;
    form->ListBox1DragOver(nullptr, form->StringGrid1, 0, 0, dsDragMove, accept);
    EXPECT_FALSE(accept);
    form->ListBox1DragOver(nullptr, &names, 0, 0, dsDragMove, accept);
    EXPECT_TRUE(accept);

    auto* t = new TMyTrans(form.get());
    t->Parent = form->Scroll0;
    t->Text = "ab";
    t->SelStart = 1;
    t->SelLength = 0;
    names.ItemIndex = 0;
    form->ListBox1DragDrop(t, &names, 0, 0);
    EXPECT_EQ(String(t->Text), "a" + bracket("姓名") + "b");

    auto* code = new TMyCode(form.get());
    code->Parent = form->Scroll0;
    form->ListBox1DragDrop(code, &names, 0, 0);
    EXPECT_EQ(code->FTitle, String("姓名"));

    auto* p = picture(form->Scroll0);
    names.ItemIndex = 1;
    form->ListBox1DragDrop(p, &names, 0, 0);
    EXPECT_EQ(p->filename, String("pic"));
    // Another source drops nothing.
    form->ListBox1DragDrop(t, form->StringGrid1, 0, 0);
    EXPECT_EQ(String(t->Text), "a" + bracket("姓名") + "b");
}

TEST(Wchar, GivesTheTextAsUtf16)
{
    const std::u16string w = wchar("a中𝄞");
    EXPECT_EQ(w, std::u16string(u"a中𝄞"));
    EXPECT_EQ(w.c_str()[w.size()], u'\0');
}

}  // namespace
