// The code property dialog's window: captions from the language file with
// their built-in texts, the code-type and symbol-size lists, and the
// enabling that follows the code type and the narrow-bar mode.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <memory>

#include "dialogs/bardatabind.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"

namespace {

// The constructor body fixes the start order: the Qt application first, since no widget can exist
// without one, then the optional language file, then the dialog. The dialog is built last so that
// its captions can come from that file.
struct Dialog {
    explicit Dialog(bool withLanguageFile = false, const QString& languageFile = {}) : folder(false)
    {
        testsupport::ensureQtApplication("dialogs_tests");
        if (withLanguageFile) folder.write("i18.ini", languageFile);
        form = std::make_unique<TBardataBind>(nullptr);
    }
    // Declared before `form` because members are destroyed in reverse order: the dialog goes
    // first, while the folder it was built in is still there.
    testsupport::ProgramFolder folder;
    std::unique_ptr<TBardataBind> form;
};

// Reads an entry by its zero-based position in the list, whatever the box currently shows as its
// text.
String itemOf(TComboBox* box, int i) { return box->Items()->Strings[i]; }

TEST(CodeDialogWindow, CaptionsWithoutLanguageFileAreTheBuiltInTexts)
{
    Dialog d;
    TBardataBind* f = d.form.get();
    // The captions are copied into the table as it is built, so each is the state right after
    // construction. Padding spaces are part of the expected text. The level box is listed twice
    // because its shown text has two spaces after the L and its item 0 has three.
    const std::pair<String, const char*> cases[] = {
        {f->Caption, "条码数据绑定"},
        {f->TabSheet1->Caption, "条形码"},
        {f->TabSheet2->Caption, "Qrcode"},
        {f->Datamatrix->Caption, "Datamatrix"},
        {f->GroupBox5->Caption, "条形码类型"},
        {f->GroupBox2->Caption, "条码属性"},
        {f->GroupBox7->Caption, "条码属性"},
        {f->Label6->Caption, "对         齐："},
        {f->Label14->Caption, "窄条宽度："},
        {f->GroupBox1->Caption, "中文字属性"},
        {f->Label5->Caption, "容错级别："},
        {f->Label18->Caption, "容错级别："},
        {f->Label9->Caption, "前景色：  "},
        {f->Label8->Caption, "背景色： "},
        {f->GroupBox3->Caption, "PDF417条码选项"},
        {f->GroupBox4->Caption, "选择数据源"},
        {f->ConfirmBtn->Caption, "完成"},
        {f->CancelBtn->Caption, "取消"},
        {f->TransChk->Caption, "白条透明"},
        {f->TabSheet3->Caption, "文本"},
        {f->TabSheet4->Caption, "轮廓"},
        {f->OutlineBox->Caption, "轮廓"},
        {f->BarUpcScale->Caption, "UPC 缩放"},
        {f->RadioShape6->Caption, "三维码"},
        {f->CrossRandRadio->Caption, "交叉随机"},
        {f->Label13->Caption, "颜色匹配字段："},
        {f->Label26->Caption, "轮廓宽度："},
        {f->Label25->Caption, "轮廓颜色："},
        {f->AlignBox->Text, "左对齐"},
        {itemOf(f->AlignBox, 1), "居中"},
        {itemOf(f->AlignBox, 2), "右对齐"},
        {f->BarnarrowWidth->Text, "固定"},
        {itemOf(f->BarnarrowWidth, 1), "自动"},
        {itemOf(f->GradientBox, 2), "由内到外"},
        {f->LinewidthBox->Text, "无"},
        {itemOf(f->LinewidthBox, 0), "无"},
        {itemOf(f->LinewidthBox, 3), "0.25 pt"},
        {f->LevelBox->Text, "L  7%"},
        {itemOf(f->LevelBox, 0), "L   7%"},
    };
    for (const auto& [shown, expected] : cases) EXPECT_EQ(shown, String(expected));
}

TEST(CodeDialogWindow, CaptionsComeFromTheLanguageSectionWithDefaultsForMissingKeys)
{
    // `language=en` selects the section that is read. Key 165 stands only under `[zh]`, so its
    // text must not reach an English dialog.
    Dialog d(true,
             "[lang]\nlanguage=en\n[en]\n164=Code binding\n509=scaling\n25=Left\n168=Fixed\n331=None\n"
             "[zh]\n165=not this language\n");
    TBardataBind* f = d.form.get();
    EXPECT_EQ(f->Caption, String("Code binding"));
    // Key 509 supplies only the word after the prefix: "UPC " is built in and "scaling" comes from
    // the file.
    EXPECT_EQ(f->BarUpcScale->Caption, String("UPC scaling"));
    // Key 25 has to reach two places, the text shown in the box and item 0 of its list. A change
    // that translates only one of them fails on the next two lines.
    EXPECT_EQ(f->AlignBox->Text, String("Left"));
    EXPECT_EQ(itemOf(f->AlignBox, 0), String("Left"));
    EXPECT_EQ(f->BarnarrowWidth->Text, String("Fixed"));
    EXPECT_EQ(f->LinewidthBox->Text, String("None"));
    // Keys the language lacks keep the built-in text.
    EXPECT_EQ(f->GroupBox5->Caption, String("条形码类型"));
    EXPECT_EQ(itemOf(f->AlignBox, 1), String("居中"));
}

TEST(CodeDialogWindow, ListsAndInitialValues)
{
    Dialog d;
    TBardataBind* f = d.form.get();
    // The counts are asserted fatally before items are read by position, so a shortened list stops
    // the test instead of being indexed past its end. Types are chosen by position elsewhere, for
    // example 0 for EAN-13, so inserting an entry shifts the later ones.
    ASSERT_EQ(f->BarType->Items()->Count(), 29);
    const std::pair<int, const char*> types[] = {{0, "EAN-13"},  {7, "Code39Extended"}, {12, "UCC/EAN-128"},
                                                 {16, "Custom"}, {21, "Post2/5"},       {25, "PDF417"},
                                                 {28, "GS1-128"}};
    for (const auto& [i, t] : types) EXPECT_EQ(f->BarType->Items()->Strings[i], String(t)) << i;
    ASSERT_EQ(f->VersionCombo->Items()->Count(), 31);
    const std::pair<int, const char*> sizes[] = {
        {0, "Autosize"}, {1, "10 x 10"}, {24, "144 x 144"}, {25, "8 x 18"}, {30, "16 x 48"}};
    for (const auto& [i, t] : sizes) EXPECT_EQ(itemOf(f->VersionCombo, i), String(t)) << i;
    ASSERT_EQ(f->BarfontSize->Items()->Count(), 24);
    EXPECT_EQ(itemOf(f->BarfontSize, 23), String("128"));
    EXPECT_EQ(f->BarfontSize->Text, String("9"));
    EXPECT_EQ(f->NarrowValue->Text, String("0.33"));
    EXPECT_EQ(f->rows->Text, String("10"));
    EXPECT_EQ(f->MaskLevel->Text, String("4"));
    EXPECT_EQ(f->ColorNum->Text, String("5"));
    EXPECT_EQ(f->GradientBox->ItemIndex, 2);
    // Five colours joined by colons, one for each of the five that `ColorNum` starts with.
    EXPECT_EQ(f->randomcolor, String("0_0_0:0_0_0:0_0_0:0_0_0:0_0_0"));
    EXPECT_EQ(f->crosscolor, String("0_0_0:0_0_0:0_0_0:0_0_0:0_0_0"));
    EXPECT_EQ(f->codecolor, String(""));
    EXPECT_TRUE(f->RadioButton1->Checked);
    EXPECT_TRUE(f->RadioShape1->Checked);
    EXPECT_TRUE(f->NormalRadio->Checked);
    EXPECT_TRUE(f->MatrixRadio1->Checked);
    // The curve button starts disabled because the normal effect is checked. It belongs to the
    // gradient effect, under which the code kinds test expects it to be reachable.
    EXPECT_FALSE(f->CurveBtn->Enabled);
    EXPECT_EQ(f->ClientWidth, 886);
    EXPECT_EQ(f->ClientHeight, 593);
}

// Typing into a box as the user does; what the box keeps.
String typed(TEdit* e, const QString& keys)
{
    // Cleared first so that the result holds only what the key presses added.
    e->Text = "";
    for (QChar c : keys) {
        // The key code is 0 and the character travels as the event's text. Sending it to the inner
        // line edit passes through the input filtering that a plain assignment to `Text` could
        // bypass.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e->LineEdit(), &press);
    }
    return e->Text;
}

TEST(CodeDialogWindow, WholeNumberBoxesTakeDigitsOnly)
{
    Dialog d;
    TBardataBind* f = d.form.get();
    // Unaccepted characters are dropped one by one and typing goes on: from "1a.5" the letter and
    // the point vanish and "15" remains.
    for (TEdit* e : {f->rows, f->cols, f->MaskLevel, f->ColorNum, f->RowNum, f->ColNum, f->CodeColNum,
                     f->CodeRowNum, f->Offset, f->Horizscaling})
        EXPECT_EQ(typed(e, "1a.5"), String("15")) << e->Name().toStdString();
    // Millimetre boxes take decimals.
    for (TEdit* e : {f->NarrowValue, f->bhEdit, f->offseth, f->offsetx1})
        EXPECT_EQ(typed(e, "1.5"), String("1.5")) << e->Name().toStdString();
}

// True only if the group and each of its direct children are enabled. It does not look into nested
// groups, and for a group without children it is just the group's own flag.
bool groupEnabled(TWinControl* g)
{
    bool all = g->Enabled;
    for (int i = 0; i < g->ControlCount(); ++i) all = all && g->GetControl(i)->Enabled;
    return all;
}

// Not the opposite of `groupEnabled`: a group with some children on and some off fails both, so a
// half-switched group is caught either way.
bool groupDisabled(TWinControl* g)
{
    bool none = !g->Enabled;
    for (int i = 0; i < g->ControlCount(); ++i) none = none && !g->GetControl(i)->Enabled;
    return none;
}

// Sets the item and then calls the click handler itself, so the tests do not depend on whether the
// assignment raises the event.
void pick(TBardataBind* f, int type)
{
    f->BarType->ItemIndex = type;
    f->BarTypeClick(f->BarType);
}

TEST(CodeDialogWindow, PdfTypeSwapsTheTextAndAttributeGroupsForItsOwn)
{
    Dialog d;
    TBardataBind* f = d.form.get();
    pick(f, kPdf417Type);
    EXPECT_TRUE(groupDisabled(f->GroupBox1));
    // Only the group's own flag is tested here, not its children, because the narrow-bar mode and
    // width must stay usable for PDF417.
    EXPECT_FALSE(f->GroupBox2->Enabled);
    EXPECT_FALSE(f->TransChk->Enabled);
    EXPECT_TRUE(f->BarnarrowWidth->Enabled);
    EXPECT_TRUE(f->NarrowValue->Enabled);
    EXPECT_TRUE(groupEnabled(f->GroupBox3));
    EXPECT_TRUE(f->GroupBox5->Enabled);
    // Reuses the same dialog, which shows that leaving PDF417 undoes the switch and does not
    // merely start from a fresh state.
    pick(f, 26);  // Code11: no renderer, still a type like the others
    EXPECT_EQ(f->BarType->ItemIndex, 26);
    EXPECT_TRUE(groupEnabled(f->GroupBox1));
    EXPECT_TRUE(groupEnabled(f->GroupBox2));
    EXPECT_TRUE(groupDisabled(f->GroupBox3));
}

TEST(CodeDialogWindow, NarrowWidthFollowsModeAndType)
{
    struct Step {
        int mode;  // item of the narrow-bar mode, -1 for a typed text
        const char* before;
        int type;
        const char* after;
        bool enabled;
    };
    // One dialog runs through all the steps, so the type left by one step is still selected when
    // the next changes the mode. Reordering the rows changes what they test.
    const Step steps[] = {
        {1, "0.4", 6, "0.2", false},    // automatic: "0.2" whatever was there
        {1, "0.2", 0, "0.33", false},   // then EAN-13 takes its own width
        {1, "0.2", 8, "0.2", false},
        {0, "0.33", 8, "0.25", true},   // the EAN-13 default becomes the others' default
        {0, "0.2", 0, "0.33", true},
        {0, "0.4", 0, "0.4", true},     // a user's value survives every type
        {0, "0.4", 22, "0.4", true},
        {-1, "0.4", 6, "0.4", false},   // a mode that is no item disables the width
    };
    Dialog d;
    TBardataBind* f = d.form.get();
    for (const Step& s : steps) {
        if (s.mode < 0) {
            // The index is cleared before the text is set, which gives a box whose text matches no
            // list item.
            f->BarnarrowWidth->ItemIndex = -1;
            f->BarnarrowWidth->Text = "半自动";
        } else {
            f->BarnarrowWidth->ItemIndex = s.mode;
        }
        f->BarnarrowWidthChange(f->BarnarrowWidth);
        // Written after the mode handler has run, so anything that handler put there is replaced.
        // `after` is then the effect of the type change alone: in the first step "0.4" is typed,
        // type 6 is picked and "0.2" comes out.
        f->NarrowValue->Text = s.before;
        pick(f, s.type);
        EXPECT_EQ(f->NarrowValue->Text, String(s.after)) << s.mode << " " << s.before << " " << s.type;
        EXPECT_EQ(f->NarrowValue->Enabled, s.enabled) << s.mode << " " << s.type;
        // The label has to follow its edit box, or a disabled width would still look editable.
        EXPECT_EQ(f->Label2->Enabled, s.enabled);
    }
}

TEST(CodeDialogWindow, CancelClosesWithCancel)
{
    Dialog d;
    // Reset first, so that the value checked below can only come from the click.
    d.form->ModalResult = 0;
    d.form->CancelBtn->Click();
    EXPECT_EQ(int(d.form->ModalResult), int(mrCancel));
}

}  // namespace
