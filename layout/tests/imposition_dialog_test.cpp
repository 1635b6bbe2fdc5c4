// The imposition dialog offscreen: the calculation through the margins
// dialogs, key filters, presets, priority boxes, the preview and its limit.
#include "layout_dialogs.h"

#include "base/i18.h"

using namespace layouttest;

namespace {

void grid(TImposition* d, int cols, int rows)
{
    d->ColNum->Value = cols;
    d->RowNum->Value = rows;
}

}  // namespace

TEST_F(Dialogs, CalcReadsTheMarginsDialogsAndPublishesTheTables)
{
    // No margins or gaps, cells as designed: 2 x 5 of 100 x 50 on A4.
    cut->RadioButton1->Checked = true;
    imposition->RadioButton1->Checked = true;
    grid(imposition.get(), 10, 10);
    imposition->Calc();
    EXPECT_EQ(imposition->colnum, 2);
    EXPECT_EQ(imposition->rownum, 5);
    EXPECT_EQ(imposition->Label2->Caption, String("2 列， 5 行"));
    EXPECT_FLOAT_EQ(hspacearr[0], 0);

    // Margin 6 and gap 3, best fit: turned cells win, 3 x 2.
    cut->RadioButton2->Checked = true;
    imposition->RadioButton3->Checked = true;
    imposition->Calc();
    EXPECT_EQ(imposition->orient, 1);
    EXPECT_EQ(imposition->colnum, 3);
    EXPECT_EQ(imposition->rownum, 2);
    EXPECT_EQ(imposition->RadioButton3->Caption, String("最大适合[横]"));
    EXPECT_FLOAT_EQ(lmargin, 6);
    EXPECT_FLOAT_EQ(bmargin, 6);
    EXPECT_FLOAT_EQ(hspacearr[0], 6);   // the gaps between the 3 columns in use
    EXPECT_FLOAT_EQ(vspacearr[0], 3);
    EXPECT_FLOAT_EQ(hspacearr[999], 3);

    // The advanced dialog: separate margins and gap lists.
    cut->SpaceChk->Checked = true;
    margin->LMargin->Text = "4";
    margin->TMargin->Text = "";
    margin->HSpace->Text = " 1 2 ";
    margin->VSpace->Text = "2";
    imposition->RadioButton1->Checked = true;
    imposition->Calc();
    EXPECT_EQ(imposition->orient, 0);
    EXPECT_FLOAT_EQ(lmargin, 4);
    EXPECT_FLOAT_EQ(tmargin, 0);
    EXPECT_FLOAT_EQ(hspacearr[1], 1);
    EXPECT_FLOAT_EQ(hspacearr[2], 2);
    EXPECT_FLOAT_EQ(hspacearr[3], 0);
    EXPECT_FLOAT_EQ(hspacearr[0], 1 * (imposition->colnum - 1));

    // A list longer than the tables is refused with 342 and changes nothing.
    String list;
    for (int i = 0; i < 1000; ++i) list += "1 ";
    margin->HSpace->Text = list;
    const int cols = imposition->colnum;
    const float before = hspacearr[2];
    imposition->Calc();
    EXPECT_EQ(last(), geti18("342").toStdString());
    EXPECT_FLOAT_EQ(hspacearr[2], before);
    EXPECT_EQ(imposition->colnum, cols);

    // A label of zero size is refused instead of giving a 0 grid.
    margin->HSpace->Text = "2";
    SmartForm->PageWidth = 0;
    messages.clear();
    imposition->Calc();
    EXPECT_EQ(last(), "页面尺寸无效！");
    EXPECT_EQ(imposition->colnum, cols);

    // A size that is not a number fails before anything changes.
    SmartForm->PageWidth = 100;
    imposition->WidthEdt->OnChange = nullptr;
    imposition->WidthEdt->Text = "2..1";
    lmargin = 77;
    EXPECT_THROW(imposition->Calc(), EConvertError);
    EXPECT_FLOAT_EQ(lmargin, 77);
}

TEST_F(Dialogs, KeyFiltersAndEmptyBoxes)
{
    EXPECT_TRUE(type(imposition->WidthEdt, u'7'));
    EXPECT_TRUE(type(imposition->WidthEdt, u'.'));
    EXPECT_TRUE(type(imposition->WidthEdt, VK_BACK));
    EXPECT_FALSE(type(imposition->WidthEdt, u'a'));
    EXPECT_EQ(last(), "请输入数字！");
    messages.clear();
    EXPECT_TRUE(type(imposition->ColNum, u'3'));
    EXPECT_FALSE(type(imposition->ColNum, u'.'));
    // The count boxes' refusal is its own text, not the layout text's separator.
    EXPECT_EQ(last(), geti18("301").toStdString());
    EXPECT_NE(last(), geti18("302").toStdString());
    EXPECT_FALSE(type(cut->Offset, u'x'));
    EXPECT_TRUE(type(cut->MarginEdt, u'x'));   // accepts every key

    imposition->HeightEdt->OnChange = nullptr;
    imposition->HeightEdt->Text = "";
    imposition->HeightEdtExit(imposition->HeightEdt);
    EXPECT_EQ(imposition->HeightEdt->Text, String("0"));
    imposition->ColNum->Text = "";
    imposition->ColNumExit(imposition->ColNum);
    EXPECT_EQ(imposition->ColNum->Text, String("1"));
}

TEST_F(Dialogs, PresetsAreTextAndGiveTheSizeHandlersBack)
{
    imposition->RadioButton3->Checked = true;
    imposition->ComboBox1->ItemIndex = 0;
    imposition->ComboBox1Change(imposition->ComboBox1);
    EXPECT_EQ(imposition->WidthEdt->Text, String("420"));
    EXPECT_EQ(imposition->HeightEdt->Text, String("297"));
    // The size boxes recalculate again after a preset was written.
    imposition->WidthEdt->Text = "297";
    imposition->HeightEdt->Text = "210";
    EXPECT_EQ(imposition->ComboBox1->ItemIndex, 1);
    imposition->WidthEdt->Text = "297.0";
    EXPECT_EQ(imposition->ComboBox1->ItemIndex, 4);
}

TEST_F(Dialogs, PriorityBoxesStayDistinctAndFinishCommits)
{
    imposition->OverLevel->ItemIndex = 0;
    imposition->OverLevelChange(imposition->OverLevel);
    EXPECT_EQ(imposition->HLevel->Text, String("3"));
    EXPECT_EQ(imposition->VLevel->Text, String("2"));
    EXPECT_EQ(imposition->OverLevel->Text, String("1"));
    imposition->GroupEdt->Text = "3";
    imposition->Button1->Click();
    EXPECT_EQ(imposition->ModalResult, 1);
    EXPECT_EQ(imposition->hlevel, 3);
    EXPECT_EQ(imposition->olevel, 1);
    EXPECT_EQ(imposition->igroup, 3);
    imposition->Button3->Click();
    EXPECT_EQ(imposition->ModalResult, 3);
}

TEST_F(Dialogs, PreviewDrawsTheFillOrderUpToItsLimit)
{
    cut->RadioButton1->Checked = true;
    imposition->RadioButton1->Checked = true;
    grid(imposition.get(), 2, 2);
    imposition->Calc();
    ASSERT_EQ(imposition->colnum, 2);
    imposition->Preview();
    TBitmap* first = imposition->Image1->Picture()->Bitmap;
    EXPECT_EQ(int(first->Width), 110);   // a portrait sheet, cells as designed
    EXPECT_EQ(int(first->Height), 130);
    auto dark = [](TImage* img) {
        const QImage& q = img->Picture()->Bitmap()->image();
        int n = 0;
        for (int y = 0; y < q.height(); ++y)
            for (int x = 0; x < q.width(); ++x) n += qGray(q.pixel(x, y)) < 128;
        return n;
    };
    const int twoByTwo = dark(imposition->Image1);
    EXPECT_GT(twoByTwo, 0);

    imposition->colnum = imposition->rownum = 70;
    imposition->Preview();
    const int seventy = dark(imposition->Image1);
    EXPECT_NE(seventy, twoByTwo);
    imposition->colnum = imposition->rownum = 71;   // 10,082 numbers: not drawn
    imposition->Preview();
    EXPECT_EQ(dark(imposition->Image1), seventy);
    // Drawn again, a sheet shows the new grid only.
    imposition->colnum = imposition->rownum = 2;
    imposition->Preview();
    EXPECT_EQ(dark(imposition->Image1), twoByTwo);
}
