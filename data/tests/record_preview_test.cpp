// The record preview: every element kind takes the shown record's values,
// records holding quotes, brackets or script text show as that text, codes
// decode to the record's data, pictures turn as their rotation says.
#include <QFile>
#include <QImage>

#include "app/job_globals.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "data/tests/data_window.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/mytrans.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "model/tests/code_controls_support.h"

namespace {

class Preview : public datatest::DataWindow {
protected:
    void SetUp() override
    {
        DataWindow::SetUp();
        // Field b holds what must never run as script.
        QFile f(dir.filePath("d.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a,b,pic\r\n"
                "1,\"\"\";while(1){}//\",p.png\r\n"
                "3,\"(x) $1 \\n \\\\ 'q'\",missing.png\r\n");
        f.close();
        connect(f.fileName(), 0, true);
        ASSERT_EQ(form->recordcnt, 2);
        form->xlspath = String(dir.path() + "/");
        form->Show();
    }
    template <class C>
    C* add(const char* name, int x = 10, int y = 10, int w = 160, int h = 160)
    {
        auto* c = new C(form.get());
        c->Name = name;
        c->Parent = form->Scroll0;
        c->SetBounds(x, y, w, h);
        return c;
    }
};

const char* const kHostile = "\";while(1){}//";

TEST_F(Preview, CodesTakeTheRecordAndDecodeToIt)
{
    auto* bar = add<TMyCode>("code1");
    bar->colname = "a";
    auto* qr = add<TQrCode>("qr1");
    qr->colname = "b";
    auto* dm = add<TMatrxCode>("dm1", 200);
    dm->colname = "b";
    auto* grid = add<TRandGrid>("grid1");
    grid->colname = "a";
    auto* mon = add<TMonCode>("mon1", 200, 200, 200, 60);
    mon->colname = "a";
    ASSERT_EQ(form->showdata(1), 0);
    EXPECT_EQ(mon->caption, String("1"));
    EXPECT_EQ(bar->FCaption, String("1"));
    EXPECT_EQ(qr->caption, String(kHostile));
    EXPECT_EQ(dm->caption, String(kHostile));
    EXPECT_EQ(grid->caption, String("1"));
    const QImage qrImage = qr->Picture()->Bitmap->ToImage();
    EXPECT_EQ(codetest::decode(qrImage, "QRCode").text, std::string(kHostile));
    // The preview is on.
    EXPECT_FALSE(form->N10->Enabled || form->OpenPreview->Enabled);
    EXPECT_TRUE(form->N26->Enabled && form->ClosePreview->Enabled);

    // Paging on: the next record's values, and the navigator shows where it is.
    form->SButtonnextrecClick(nullptr);
    EXPECT_EQ(form->recno, 2);
    EXPECT_EQ(bar->FCaption, String("3"));
    EXPECT_EQ(String(form->Edit1->Text), String("2"));
    EXPECT_FALSE(form->SButtonnextrec->Enabled);
    EXPECT_TRUE(form->SButtonprerec->Enabled);
    EXPECT_EQ(String(form->StringGrid1->Cells[1][1]), String("3"));
    // Hidden mode reads the value list the jobs read.
    form->Visible = false;
    ASSERT_EQ(form->showdata(1), 0);
    EXPECT_EQ(bar->FCaption, String("1"));
    EXPECT_EQ(qr->caption, String(kHostile));
}

TEST_F(Preview, ExpressionsTakeValuesAsData)
{
    auto* bar = add<TMyCode>("code1");
    bar->expstr = "\"[a]\"+\"x\"";
    auto* qr = add<TQrCode>("qr1");
    qr->expstr = "[b]+\"\"";
    auto* dm = add<TMatrxCode>("dm1", 200);
    dm->expstr = "\"<[b]>\"";
    ASSERT_EQ(form->showdata(1), 0);
    EXPECT_EQ(bar->FCaption, String("1x"));
    EXPECT_EQ(qr->caption, String(kHostile));
    EXPECT_EQ(dm->caption, "<" + String(kHostile) + ">");
    ASSERT_EQ(form->showdata(2), 0);
    EXPECT_EQ(qr->caption, String("(x) $1 \\n \\\\ 'q'"));
    EXPECT_EQ(bar->FCaption, String("3x"));
    EXPECT_EQ(form->expret, String());
}

TEST_F(Preview, TextsFillEveryPlaceholderAndStartFromTheDesignEachTime)
{
    auto* t = add<TMyTrans>("vrichedit1", 10, 10, 300, 60);
    t->Text = "x[a]y[a] [b] [PAGENO] [nofield]";
    t->rtf = AnsiString::FromBytes(t->Rtf()).toUnicode();
    auto* still = add<TMyTrans>("sedit1", 10, 100, 300, 60);
    still->Text = "[a]";
    PAGENO = 0;
    ASSERT_EQ(form->showdata(1), 0);
    EXPECT_EQ(String(t->Text), "x1y1 " + String(kHostile) + " [PAGENO] [nofield]");
    EXPECT_EQ(String(still->Text), String("[a]"));
    // The next showing starts again from the designed text.
    PAGENO = 1;
    ASSERT_EQ(form->showdata(2), 0);
    EXPECT_EQ(String(t->Text), String("x3y3 (x) $1 \\n \\\\ 'q' 1 [nofield]"));
    PAGENO = 0;
}

TEST_F(Preview, RandomQrShowsItsCodeInGroups)
{
    auto* rq = add<TRandQr>("randqr1");
    rq->colname = "code";
    rq->rows = 2;
    rq->cols = 2;
    rq->qrtype = 3;
    for (int i = 0; i < 4; ++i) rq->crosscolorarr[i] = TColor(0x000010 * (i + 1));
    auto* pic = add<TRichImage>("cedit1", 10, 200, 200, 40);
    auto* e = add<TMyTrans>("cedit1edit", 10, 200, 200, 40);
    e->Text = "x";
    pic->myedit = e;
    rq->image = pic;
    QFile f(dir.filePath("c.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("code\r\n1234567890\r\nA=12345678\r\n");
    f.close();
    connect(f.fileName(), 0, true);
    ASSERT_EQ(form->showdata(1), 0);
    EXPECT_EQ(String(e->Text), String("12 34 56 7890"));
    EXPECT_EQ(rq->caption, String("1234567890"));
    ASSERT_EQ(form->showdata(2), 0);
    EXPECT_EQ(String(e->Text), String("12 34 56 78"));
    // A grid of no cell shows the code unsplit instead of dividing by zero.
    rq->rows = 0;
    ASSERT_EQ(form->showdata(1), 0);
    EXPECT_EQ(String(e->Text), String("1234567890"));
}

TEST_F(Preview, PicturesTurnByTheirRotation)
{
    QImage src(20, 10, QImage::Format_RGB32);
    src.fill(Qt::white);
    src.setPixel(0, 0, qRgb(255, 0, 0));
    src.setPixel(19, 9, qRgb(0, 0, 255));
    ASSERT_TRUE(src.save(dir.filePath("p.png")));
    struct Case {
        int degree;
        QSize size;
        QPoint red, blue;
    } cases[] = {
        {0, {20, 10}, {0, 0}, {19, 9}},
        {90, {10, 20}, {0, 19}, {9, 0}},
        {180, {20, 10}, {19, 9}, {0, 0}},
        {270, {10, 20}, {9, 0}, {0, 19}},
    };
    auto* img = add<TMyImage>("VPICTURE1");
    img->filename = "pic";
    img->l = 5;
    img->t = 5;
    img->w = 20;
    img->h = 10;
    for (const Case& c : cases) {
        img->degree = c.degree;
        ASSERT_EQ(form->showdata(1), 0);
        EXPECT_EQ(img->pathname, String(dir.filePath("p.png")));
        const QImage shown = img->Picture()->Bitmap->ToImage();
        ASSERT_EQ(shown.size(), c.size) << c.degree;
        EXPECT_EQ(QColor(shown.pixel(c.red)), QColor(255, 0, 0)) << c.degree;
        EXPECT_EQ(QColor(shown.pixel(c.blue)), QColor(0, 0, 255)) << c.degree;
    }
    // A missing picture is logged and named; the element keeps its picture.
    boxes.clear();
    ASSERT_EQ(form->showdata(2), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("missing.png"), std::string::npos);
    EXPECT_EQ(form->loglist->Get(form->loglist->Count() - 1), String(dir.filePath("missing.png")));
    // A picture that is not variable is left alone.
    auto* fixed = add<TMyImage>("SIMAGE1");
    fixed->filename = "pic";
    ASSERT_EQ(form->showdata(1), 0);
    EXPECT_EQ(fixed->pathname, String());
}

// A picture file named without an extension the picture loader knows (a
// name taken from the record alone) shows what it holds, as the job draws
// it; one that holds no picture is the loader's error.
TEST_F(Preview, PicturesWithoutAKnownExtensionShowByTheirContent)
{
    QImage src(8, 4, QImage::Format_RGB32);
    src.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(src.save(dir.filePath("plain"), "PNG"));
    QFile junk(dir.filePath("junk.xyz"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no picture here");
    junk.close();
    QFile f(dir.filePath("pictures.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("pic\r\nplain\r\njunk.xyz\r\n");
    f.close();
    connect(f.fileName(), 0, true);
    auto* img = add<TMyImage>("VPICTURE1");
    img->filename = "pic";
    img->w = 8;
    img->h = 4;
    ASSERT_EQ(form->showdata(1), 0);
    const QImage shown = img->Picture()->Bitmap->ToImage();
    ASSERT_EQ(shown.size(), QSize(8, 4));
    EXPECT_EQ(QColor(shown.pixel(3, 2)), QColor(0, 0, 255));
    EXPECT_THROW(form->showdata(2), EInvalidGraphic);
}

}  // namespace
