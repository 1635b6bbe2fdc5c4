// Dropping a field of the field grid onto the page, a code and a picture.
#include <QFile>
#include <QImage>

#include "model/stretch_handle.h"
#include "data/tests/data_window.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/mytrans.h"
#include "model/qrcode.h"

namespace {

class Drop : public datatest::DataWindow {
protected:
    void SetUp() override
    {
        DataWindow::SetUp();
        QFile f(dir.filePath("d.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("姓名,pic\r\n张三,big.png\r\n");
        f.close();
        // Shown first: the navigator fills the field grid's values of a shown window.
        form->Show();
        connect(f.fileName(), 0, true);
        form->xlspath = String(dir.path() + "/");
    }
    void drop(TObject* on, int row, int x = 40, int y = 30)
    {
        form->StringGrid1->Row = row;
        bool accept = false;
        form->StringGrid1DragOver(on, form->StringGrid1, x, y, dsDragMove, accept);
        ASSERT_TRUE(accept);
        form->StringGrid1DragDrop(on, form->StringGrid1, x, y);
    }
    TMyTrans* textnamed(const String& name) { return dynamic_cast<TMyTrans*>(form->FindComponent(name)); }
};

TEST_F(Drop, OnThePageANewTextShowsThePlaceholderAndIdsGoOn)
{
    const int k = TMyTrans::gid + 1;
    drop(form->Image1, 1);
    TMyTrans* e = textnamed("vrichedit" + IntToStr(k));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(String(e->Text), String("【姓名】"));
    EXPECT_EQ(e->Width, 150);
    EXPECT_EQ(e->fontname, String("Arial"));
    ASSERT_NE(e->Image, nullptr);
    EXPECT_EQ(e->Image->Name(), "veditimage" + IntToStr(k));
    EXPECT_EQ(e->Image->myedit, e);
    EXPECT_EQ(form->transource, e);
    // A field of a Latin name on a page in record preview shows the value; rtf keeps the placeholder.
    // (On as the preview command leaves it: its close item on, its button off.)
    form->N26->Enabled = true;
    form->OpenPreview->Enabled = false;
    drop(form->Image1, 2, 60, 80);
    TMyTrans* e2 = textnamed("vrichedit" + IntToStr(k + 1));
    ASSERT_NE(e2, nullptr);
    EXPECT_EQ(String(e2->Text), String("big.png"));
    EXPECT_NE(e2->rtf.Pos("pic"), 0);
    // The grid's title row drops nothing; the font sizes were filled once.
    const int count = form->ComponentCount();
    drop(form->Image1, 0);
    EXPECT_EQ(form->ComponentCount(), count);
    EXPECT_EQ(form->ComboBox2->Items()->Get(form->ComboBox2->Items()->Count() - 1), String("72 pt"));
}

TEST_F(Drop, ANewTextTakesTheNextNumberThatNoElementHas)
{
    const int k = TMyTrans::gid + 1;
    (new TComponent(form.get()))->Name = "veditimage" + IntToStr(k);
    const int count = form->ComponentCount();
    drop(form->Image1, 1);
    EXPECT_EQ(textnamed("vrichedit" + IntToStr(k)), nullptr);
    TMyTrans* e = textnamed("vrichedit" + IntToStr(k + 1));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Image->Name(), "veditimage" + IntToStr(k + 1));
    EXPECT_EQ(TMyTrans::gid, k + 1);
    EXPECT_EQ(form->ComponentCount(), count + 2);
}

TEST_F(Drop, OnASelectedCodeTheCodeIsBound)
{
    auto* bar = new TMyCode(form.get());
    bar->Parent = form->Scroll0;
    bar->SetBounds(10, 10, 200, 80);
    form->StretchHandle1->Attach(bar);
    drop(form->StretchHandle1, 1);
    EXPECT_EQ(bar->colname, String("姓名"));
    EXPECT_EQ(bar->FCaption, String("张三"));
    // A QR code dropped on while no query is open keeps its data.
    auto* qr = new TQrCode(form.get());
    qr->Parent = form->Scroll0;
    qr->SetBounds(10, 100, 120, 120);
    qr->caption = "old";
    form->StretchHandle1->Detach();
    form->StretchHandle1->Attach(qr);
    drop(form->StretchHandle1, 1);
    EXPECT_EQ(qr->colname, String("姓名"));
    EXPECT_EQ(qr->caption, String("old"));
    // Nothing attached: nothing bound.
    form->StretchHandle1->Detach();
    drop(form->StretchHandle1, 2);
    EXPECT_EQ(qr->colname, String("姓名"));
}

TEST_F(Drop, OnAPictureItsSizeComesFromTheFile)
{
    struct Case {
        QSize file;
        int degree;
        QSize element;
    } cases[] = {
        {{2400, 1200}, 0, {800, 400}},
        {{2400, 1200}, 90, {400, 800}},
        {{1999, 100}, 0, {1999, 100}},
    };
    for (const Case& c : cases) {
        QImage big(c.file, QImage::Format_RGB32);
        big.fill(Qt::white);
        ASSERT_TRUE(big.save(dir.filePath("big.png")));
        auto* img = new TMyImage(form.get());
        img->Name = "VPICTURE" + IntToStr(c.degree) + IntToStr(c.file.width());
        img->Parent = form->Scroll0;
        img->SetBounds(10, 10, 50, 50);
        img->degree = c.degree;
        form->StretchHandle1->Detach();
        form->StretchHandle1->Attach(img);
        drop(form->StretchHandle1, 2);
        EXPECT_EQ(img->filename, String("pic"));
        EXPECT_EQ(QSize(img->Width, img->Height), c.element) << c.file.width() << " " << c.degree;
        EXPECT_NEAR(img->w, form->screentomm(c.element.width(), true), 0.01);
    }
    // A static picture stays unbound; a missing file binds and keeps the size.
    auto* fixed = new TMyImage(form.get());
    fixed->Name = "SIMAGE1";
    fixed->Parent = form->Scroll0;
    form->StretchHandle1->Detach();
    form->StretchHandle1->Attach(fixed);
    drop(form->StretchHandle1, 2);
    EXPECT_EQ(fixed->filename, String());
    QFile::remove(dir.filePath("big.png"));
    auto* gone = new TMyImage(form.get());
    gone->Name = "VPICTUREgone";
    gone->Parent = form->Scroll0;
    gone->SetBounds(0, 0, 33, 44);
    form->StretchHandle1->Detach();
    form->StretchHandle1->Attach(gone);
    drop(form->StretchHandle1, 2);
    EXPECT_EQ(gone->filename, String("pic"));
    EXPECT_EQ(QSize(gone->Width, gone->Height), QSize(33, 44));
}

}  // namespace
