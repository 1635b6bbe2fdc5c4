// Page setup, mixed imposition and the merge dialog offscreen.
#include "layout_dialogs.h"

#include <QElapsedTimer>
#include <QFile>

using namespace layouttest;

TEST_F(Dialogs, PageSetupPresetsOrientationAndUnits)
{
    TPageSetForm* d = pageset.get();
    EXPECT_EQ(d->ComboBox1->ItemIndex, 1);
    d->RadioButton3->Checked = true;   // landscape rewrites A4 swapped
    EXPECT_EQ(d->WidthEdt->Text, String("297"));
    EXPECT_EQ(d->HeightEdt->Text, String("210"));

    struct Row {
        const char *w, *h;
        int paper;
        bool landscape;
    };
    const Row typed[] = {
        {"297", "420", 0, false},
        {"297.0", "420", 6, false},   // compared as text
        {"300", "300", 6, true},      // equal sides count as landscape
        {"90", "54", 4, true},
        {"120", "80", 6, true},
    };
    for (const Row& r : typed) {
        SCOPED_TRACE(std::string(r.w) + " x " + r.h);
        d->WidthEdt->Text = r.w;
        d->HeightEdt->Text = r.h;
        EXPECT_EQ(d->ComboBox1->ItemIndex, r.paper);
        EXPECT_EQ(d->RadioButton3->Checked(), r.landscape);
        EXPECT_EQ(d->WidthEdt->Text, String(r.w));   // the boxes keep the typed text
    }
    messages.clear();
    d->WidthEdt->Text = "1.2.3";
    EXPECT_EQ(messages.size(), 1u);

    // A custom size in inches and back: 300 mm stays 300 mm.
    d->WidthEdt->Text = "300";
    d->HeightEdt->Text = "200";
    d->ComboBox3->ItemIndex = 1;
    d->ComboBox3Change(d->ComboBox3);
    EXPECT_EQ(d->WidthEdt->Text, String("11.811"));
    EXPECT_EQ(d->HeightEdt->Text, String("7.874"));
    EXPECT_DOUBLE_EQ(d->WidthMM(), 300);
    EXPECT_DOUBLE_EQ(d->HeightMM(), 200);
    d->ComboBox3->ItemIndex = 0;
    d->ComboBox3Change(d->ComboBox3);
    EXPECT_EQ(d->WidthEdt->Text, String("300"));
    EXPECT_EQ(d->HeightEdt->Text, String("200"));

    // 名片2 in inches: written with four decimals, recognised with three.
    d->ComboBox3->ItemIndex = 1;
    d->RadioButton4->Checked = true;
    d->ComboBox1->ItemIndex = 5;
    d->ComboBox1Change(d->ComboBox1);
    EXPECT_EQ(d->WidthEdt->Text, String("1.9685"));
    EXPECT_EQ(d->HeightEdt->Text, String("3.543"));
    EXPECT_DOUBLE_EQ(d->WidthMM(), 50);
    d->WidthEdt->Text = "2";
    d->WidthEdt->Text = "1.969";
    EXPECT_EQ(d->ComboBox1->ItemIndex, 5);
    EXPECT_FALSE(d->RadioButton3->Checked());
    EXPECT_DOUBLE_EQ(d->WidthMM(), 50);
    // A preset keeps its text when the unit changes: rewritten, not converted.
    d->ComboBox1->ItemIndex = 1;
    d->ComboBox1Change(d->ComboBox1);
    d->ComboBox3->ItemIndex = 0;
    d->ComboBox3Change(d->ComboBox3);
    EXPECT_EQ(d->WidthEdt->Text, String("210"));
}

TEST_F(Dialogs, PageSizeIsKeptInMillimetres)
{
    // A page shown in inches reopens at its size: the stored size is millimetres.
    TPageSetForm* d = pageset.get();
    d->ComboBox3->ItemIndex = 1;
    d->ComboBox3Change(d->ComboBox3);
    EXPECT_EQ(d->WidthEdt->Text, String("8.268"));
    EXPECT_DOUBLE_EQ(d->WidthMM(), 210);
    EXPECT_DOUBLE_EQ(d->HeightMM(), 297);
    d->SetSizeMM(123, 45);
    EXPECT_EQ(d->WidthEdt->Text, String("4.843"));
    EXPECT_DOUBLE_EQ(d->WidthMM(), 123);

    later([&] { d->Button1->Click(); });
    SmartForm->NpagesetClick(nullptr);
    EXPECT_FLOAT_EQ(SmartForm->PageWidth, 123);
    EXPECT_FLOAT_EQ(SmartForm->PageHeight, 45);
    EXPECT_TRUE(SmartForm->Enabled);
}

// Page setup takes no size the template reader refuses: a side over
// 5,080 mm (typed in millimetres or in inches) or below 0 keeps the dialog
// open with the limit named, and the page stays; the limit itself is taken.
TEST_F(Dialogs, PageSetupRefusesWhatTheReaderRefuses)
{
    TPageSetForm* d = pageset.get();
    struct Case {
        int unit;
        const char* w;
        const char* h;
        bool taken;
    } cases[] = {{0, "100000", "50", false}, {0, "50", "5080.5", false}, {1, "201", "2", false},
                 {0, "-1", "50", false},     {0, "5080", "5080", true},  {1, "200", "1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.w) + " x " + c.h);
        SmartForm->PageWidth = 100;
        SmartForm->PageHeight = 50;
        d->ComboBox3->ItemIndex = c.unit;
        d->ComboBox3Change(d->ComboBox3);
        d->WidthEdt->Text = c.w;
        d->HeightEdt->Text = c.h;
        messages.clear();
        later([&] {
            d->Button1->Click();
            if (d->ModalResult == mrNone) d->Button2->Click();  // refused: leave it
        });
        SmartForm->NpagesetClick(nullptr);
        if (c.taken) {
            EXPECT_TRUE(messages.empty()) << messages.front();
            EXPECT_GT(SmartForm->PageWidth, 100);
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find("5080 毫米"), std::string::npos) << messages[0];
            EXPECT_FLOAT_EQ(SmartForm->PageWidth, 100);
            EXPECT_FLOAT_EQ(SmartForm->PageHeight, 50);
        }
    }
}

TEST_F(Dialogs, OneArgumentConfirmsThePageSetupByItself)
{
    char prog[] = "tavik", arg[] = "job.vdp";
    char* argv[] = {prog, arg, nullptr};
    SetCommandLine(2, argv);
    TPageSetForm d(nullptr);
    char* argv1[] = {prog, nullptr};
    SetCommandLine(1, argv1);
    bool stuck = false;
    // The watchdog must not outlive the test: it would fire in a later test's
    // event loop and write to this test's stack.
    QObject watchdogScope;
    QTimer::singleShot(3000, &watchdogScope, [&] {
        if (d.Modal()) {
            stuck = true;
            d.ModalResult = mrCancel;
        }
    });
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(d.ShowModal(), mrOk);
    EXPECT_FALSE(stuck);
    EXPECT_GE(t.elapsed(), 450);

    // The timer is armed once: every later showing waits for the user.
    QTimer::singleShot(1200, &watchdogScope, [&] {
        if (d.Modal()) d.Button2->Click();
    });
    t.restart();
    EXPECT_EQ(d.ShowModal(), mrCancel);
    EXPECT_GE(t.elapsed(), 1100);

    // Without the argument it waits for the user.
    TPageSetForm plain(nullptr);
    QTimer::singleShot(700, [&] { plain.Button2->Click(); });
    EXPECT_EQ(plain.ShowModal(), mrCancel);
}

TEST_F(Dialogs, MixedImpositionAddsUpToTheRecordCount)
{
    mix->Edit13->Text = "4";
    EXPECT_EQ(mix->Edit3->Text, String("1"));
    mix->Edit3->Text = "2";
    mix->Edit13->Text = "3";
    EXPECT_EQ(mix->Edit3->Text, String("2"));
    mix->Edit13->Text = "";

    // All empty and no records: 0 matches.
    mix->Button1->Click();
    EXPECT_EQ(mix->ModalResult, mrOk);
    mix->ModalResult = mrNone;
    SmartForm->recordcnt = 5;
    mix->Edit11->Text = "3";
    mix->Edit12->Text = "3";
    mix->Button1->Click();
    EXPECT_EQ(mix->ModalResult, mrNone);
    EXPECT_EQ(last(), "各品种数量之和与记录数不一致！");
    mix->Edit12->Text = "2";
    mix->Button1->Click();
    EXPECT_EQ(mix->ModalResult, mrOk);
    mix->ModalResult = mrNone;
    mix->Edit12->Text = "99999999999999999999";   // beyond any count
    mix->Button1->Click();
    EXPECT_EQ(mix->ModalResult, mrNone);
    mix->Button2->Click();
    EXPECT_EQ(mix->ModalResult, mrCancel);
}

TEST_F(Dialogs, MergeDialogChecksItsFiles)
{
    const QString odd = env->folder->path("odd.pdf"), even = env->folder->path("even.pdf");
    env->folder->write("odd.pdf", "%PDF");
    env->folder->write("even.pdf", "%PDF");
    struct Row {
        QString a, b;
        const char* message;
    };
    const Row rows[] = {
        {env->folder->path("none.pdf"), even, "奇数页PDF不存在！"},
        {odd, env->folder->path("none.pdf"), "偶数页PDF不存在！"},
        {odd, odd, "两个文件相同！"},
        {odd, even, nullptr},
    };
    for (const Row& r : rows) {
        parity->ModalResult = mrNone;
        messages.clear();
        parity->Edit1->Text = String(r.a);
        parity->Edit2->Text = String(r.b);
        parity->Confirm->Click();
        if (r.message) {
            EXPECT_EQ(last(), r.message);
            EXPECT_EQ(parity->ModalResult, mrNone);
        } else {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(parity->ModalResult, mrOk);
        }
    }
}
