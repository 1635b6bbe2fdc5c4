// The imposition wizard offscreen: the margins dialog's checks in their
// order, its enabling rules, the flag that keeps the page-number and
// one-to-n dialogs shut during a load, and the wizard's three endings.
#include "layout_dialogs.h"

#include "base/i18.h"

using namespace layouttest;

TEST_F(Dialogs, NextChecksTheBoxesInOrder)
{
    struct Row {
        const char *margin, *space, *thin, *len, *bleed, *offset;
        const char* message;   // nullptr: goes on to the imposition dialog
    };
    const Row rows[] = {
        {"x", "3", "0.1", "10", "1", "y", "边空不是有效数字！"},   // the first failure wins
        {"6", "x", "0.1", "10", "1", "3", "间距不是有效数字！"},
        {"6", "3", "x", "10", "1", "3", "线条宽度不是有效数字！"},
        {"6", "3", "0", "10", "1", "3", "线条宽度不能为0！"},
        {"6", "3", "0.00009", "10", "1", "3", "线条宽度不能为0！"},
        {"6", "3", "0.1", "abc", "1", "3", "标记长度或线条宽度不是有效数字！"},
        {"6", "3", "0.1", "0", "1", "3", "标记长度不能为0！"},
        {"6", "3", "0.1", "10", "b", "3", "出血值不是有效数字！"},
        {"6", "3", "0.1", "10", "1", "o", "标记到页边距离不是有效数字！"},
        {"2.5", "3", "0.0001", "10", "-1", "3", nullptr},   // no sign checks; 0.0001 passes
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.message ? r.message : "accepted");
        cut->MarginEdt->Text = r.margin;
        cut->SpaceEdt->Text = r.space;
        cut->ThinEdt->Text = r.thin;
        cut->BLen->Text = r.len;
        cut->BOffset->Text = r.bleed;
        cut->Offset->Text = r.offset;
        messages.clear();
        bool shown = false;
        if (!r.message)
            later([&] {
                shown = imposition->Modal();
                imposition->Button2->Click();
            });
        cut->NextBtn->Click();
        if (r.message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], r.message);
        } else {
            EXPECT_TRUE(messages.empty());
            EXPECT_TRUE(shown);
            EXPECT_EQ(cut->ModalResult, mrCancel);
        }
    }
    // Leaving the margin box wants a whole number, yet "下一步" took 2.5.
    cut->MarginEdt->Text = "2.5";
    messages.clear();
    cut->MarginEdtExit(cut->MarginEdt);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(Dialogs, WizardBackFinishAndCancel)
{
    // 下一步 → 返回 → the margins dialog again with its values → 下一步 → 完成.
    int step = 0;
    later([&] {
        ++step;
        later([&] {
            ++step;
            EXPECT_TRUE(imposition->Modal());
            EXPECT_FALSE(cut->Visible);
            imposition->Button3->Click();
        });
        cut->MarginEdt->Text = "8";
        cut->NextBtn->Click();
        // Back on the first page, still modal, values kept.
        EXPECT_TRUE(cut->Visible);
        EXPECT_EQ(cut->MarginEdt->Text, String("8"));
        later([&] {
            ++step;
            imposition->GroupEdt->Text = "4";
            imposition->Button1->Click();
        });
        cut->NextBtn->Click();
    });
    EXPECT_EQ(cut->ShowModal(), mrOk);
    EXPECT_EQ(step, 3);
    EXPECT_EQ(imposition->igroup, 4);

    later([&] {
        later([&] { imposition->Button2->Click(); });
        cut->NextBtn->Click();
    });
    EXPECT_EQ(cut->ShowModal(), mrCancel);
    later([&] { cut->Cancel->Click(); });
    EXPECT_EQ(cut->ShowModal(), mrCancel);
}

TEST_F(Dialogs, EnablingRules)
{
    cut->RadioButton1->Checked = true;
    for (TControl* c : std::initializer_list<TControl*>{cut->MarginEdt, cut->SpaceEdt, cut->SpaceChk, cut->CutChk,
                                                        cut->BOffset, cut->ThinEdt, cut->Label12})
        EXPECT_FALSE(c->Enabled) << c->Name().toStdString();
    EXPECT_TRUE(cut->AlignChk->Enabled);

    cut->SpaceChk->Checked = true;   // while disabled, then radio 2
    cut->RadioButton2->Checked = true;
    EXPECT_FALSE(cut->MarginEdt->Enabled);
    EXPECT_FALSE(cut->SpaceEdt->Enabled);
    EXPECT_FALSE(cut->AlignChk->Enabled);   // so centring does not apply
    EXPECT_TRUE(cut->SpaceBtn->Enabled);
    EXPECT_TRUE(cut->BOffset->Enabled);

    cut->SpaceChk->Checked = false;
    EXPECT_TRUE(cut->MarginEdt->Enabled);
    EXPECT_FALSE(cut->SpaceBtn->Enabled);
    cut->CutChk->Checked = false;
    EXPECT_FALSE(cut->BOffset->Enabled);
    EXPECT_FALSE(cut->CutBtn->Enabled);
    EXPECT_TRUE(cut->MarginEdt->Enabled);
    cut->CutChk->Checked = true;
    EXPECT_TRUE(cut->Label8->Enabled);

    cut->AlignChk->Checked = false;
    cut->AlignChk->Checked = true;
    EXPECT_FALSE(cut->MarginEdt->Enabled);
    cut->AlignChk->Checked = false;
    EXPECT_TRUE(cut->MarginEdt->Enabled);

    cut->BOffset->Text = "7";
    cut->ThinEdt->Text = "2";
    cut->CutBtn->Click();
    EXPECT_EQ(cut->BOffset->Text, String("1"));
    EXPECT_EQ(cut->Offset->Text, String("3"));
    EXPECT_EQ(cut->BLen->Text, String("10"));
    EXPECT_EQ(cut->ThinEdt->Text, String("0.1"));
}

TEST_F(Dialogs, FlagKeepsPageNumbersAndOneToNShutDuringALoad)
{
    int footShown = 0, o2nShown = 0;
    foot->OnShow = [&](TObject*) {
        ++footShown;
        later([&] {
            foot->footsize->Text = "9";
            foot->footleft->Text = "12";
            foot->ComboBox2->ItemIndex = 3;
            foot->Prefix->Text = "第n页";
            foot->Confirm->Click();
        });
    };
    o2n->OnShow = [&](TObject*) {
        ++o2nShown;
        later([&] { o2n->Close(); });
    };
    cut->flag = 1;
    cut->PageNoBox->Checked = true;
    cut->O2nBox->Checked = true;
    EXPECT_EQ(footShown, 0);
    EXPECT_EQ(o2nShown, 0);
    cut->flag = 0;
    cut->PageNoBox->Checked = false;
    cut->O2nBox->Checked = false;
    EXPECT_EQ(footShown + o2nShown, 0);   // unticking opens nothing

    SmartForm->footalign = "";
    cut->PageNoBox->Checked = true;
    cut->O2nBox->Checked = true;
    EXPECT_EQ(footShown, 1);
    EXPECT_EQ(o2nShown, 1);
    EXPECT_EQ(SmartForm->footalign, String("left"));
    EXPECT_EQ(SmartForm->footsize, 9);
    EXPECT_EQ(SmartForm->footleft, 12);
    EXPECT_EQ(SmartForm->footorient, 3);
    EXPECT_EQ(SmartForm->footcontent, String("第n页"));
}

TEST_F(Dialogs, AdvancedMarginsKeepTheLastConfirmedTexts)
{
    // First show after start: empty boxes; confirming stores "0" everywhere.
    later([&] {
        EXPECT_EQ(margin->LMargin->Text, String(""));
        EXPECT_EQ(margin->HSpace->Text, String(""));
        margin->Confirm->Click();
    });
    EXPECT_EQ(margin->ShowModal(), mrOk);
    EXPECT_EQ(String(margin->lstr), String("0"));
    EXPECT_EQ(String(margin->vstr), String("0"));

    // A margin that is no number is refused with 342; a gap text is not checked here.
    margin->LMargin->Text = "a";
    margin->Confirm->Click();
    EXPECT_EQ(margin->ModalResult, mrOk);   // unchanged from the last close
    EXPECT_EQ(last(), geti18("342").toStdString());
    EXPECT_EQ(String(margin->lstr), String("0"));
    later([&] {
        margin->LMargin->Text = "5";
        margin->HSpace->Text = "a";
        margin->Confirm->Click();
    });
    EXPECT_EQ(margin->ShowModal(), mrOk);
    EXPECT_EQ(String(margin->lstr), String("5"));
    EXPECT_EQ(String(margin->hstr), String("a"));

    // Cancel after editing: the next show has the confirmed texts again.
    later([&] {
        margin->TMargin->Text = "9";
        margin->Cancel->Click();
    });
    EXPECT_EQ(margin->ShowModal(), mrCancel);
    later([&] {
        EXPECT_EQ(margin->TMargin->Text, String("0"));
        EXPECT_EQ(margin->LMargin->Text, String("5"));
        margin->Cancel->Click();
    });
    margin->ShowModal();
}

// The illustration beside the cut-mark boxes is drawn: marks in black, the
// bleed in grey and the dimensions in red, over the control's whole size.
TEST_F(Dialogs, CutMarkIllustrationIsDrawn)
{
    const QImage img = cut->Image1->Picture()->Bitmap->image();
    ASSERT_EQ(img.width(), cut->Image1->Width);
    ASSERT_EQ(img.height(), cut->Image1->Height);
    int black = 0, grey = 0, red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (p == qRgb(0, 0, 0)) ++black;
            else if (p == qRgb(0xE0, 0xE0, 0xE0)) ++grey;
            else if (qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80) ++red;
        }
    EXPECT_GT(black, 100);
    EXPECT_GT(grey, 500);
    EXPECT_GT(red, 30);
}
