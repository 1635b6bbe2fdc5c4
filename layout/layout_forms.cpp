/*
 * Defines the global form pointers and builds the forms with their start values. Each constructor
 * names its form, and those with controls stack them in one column and give nearly all of them a
 * default text, value, choice or caption. No handlers are attached here, so the controls act as
 * plain holders that other code reads and fills through the pointers. The constructors do not set
 * those pointers: each stays null until the code that creates the form assigns it.
 */
#include "layout/layout_forms.h"

TFParity* FParity = nullptr;

TFParity::TFParity(TComponent* AOwner) : TForm(AOwner) {
    Name = "FParity";
}

To2nfrm* o2nfrm = nullptr;

To2nfrm::To2nfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "o2nfrm";
    Caption = "一拖几设置";
    // After owner, parent and name come left, top, width and height. The tops run 8, 34, 60, 86,
    // 112: a step of 26 for boxes 22 high leaves a gap of 4.
    num = MakeControl<TEdit>(this, this, "num", 8, 8, 220, 22);
    num->Text = "100";
    rows = MakeControl<TEdit>(this, this, "rows", 8, 34, 220, 22);
    rows->Text = "1";
    cols = MakeControl<TEdit>(this, this, "cols", 8, 60, 220, 22);
    cols->Text = "2";
    srows = MakeControl<TEdit>(this, this, "srows", 8, 86, 220, 22);
    srows->Text = "1";
    scols = MakeControl<TEdit>(this, this, "scols", 8, 112, 220, 22);
    scols->Text = "1";
}

TMarginForm* MarginForm = nullptr;

// The four margins and two gaps start as "0" rather than blank, so a numeric read before anyone
// edits them yields 0 instead of failing.
TMarginForm::TMarginForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "MarginForm";
    Caption = "边距高级设置";
    LMargin = MakeControl<TEdit>(this, this, "LMargin", 8, 8, 220, 22);
    LMargin->Text = "0";
    TMargin = MakeControl<TEdit>(this, this, "TMargin", 8, 34, 220, 22);
    TMargin->Text = "0";
    RMargin = MakeControl<TEdit>(this, this, "RMargin", 8, 60, 220, 22);
    RMargin->Text = "0";
    BMargin = MakeControl<TEdit>(this, this, "BMargin", 8, 86, 220, 22);
    BMargin->Text = "0";
    HSpace = MakeControl<TEdit>(this, this, "HSpace", 8, 112, 220, 22);
    HSpace->Text = "0";
    VSpace = MakeControl<TEdit>(this, this, "VSpace", 8, 138, 220, 22);
    VSpace->Text = "0";
}

TMix* Mix = nullptr;

// Sets the name alone; the label, edit and button members keep the null from their class
// initialisers.
TMix::TMix(TComponent* AOwner) : TForm(AOwner) {
    Name = "Mix";
}

TImposition* Imposition = nullptr;

// Creates the boxes that hold settings. The labels, group boxes, preview images, push buttons and
// MixCheck stay null after this constructor, so code that uses them has to allow for that.
TImposition::TImposition(TComponent* AOwner) : TForm(AOwner) {
    Name = "Imposition";
    Caption = "拼版设置";
    WidthEdt = MakeControl<TEdit>(this, this, "WidthEdt", 8, 8, 220, 22);
    WidthEdt->Text = "210";
    HeightEdt = MakeControl<TEdit>(this, this, "HeightEdt", 8, 34, 220, 22);
    HeightEdt->Text = "297";
    RowNum = MakeControl<TSpinEdit>(this, this, "RowNum", 8, 60, 220, 22);
    RowNum->Value = 1;
    ColNum = MakeControl<TSpinEdit>(this, this, "ColNum", 8, 86, 220, 22);
    ColNum->Value = 1;
    GroupEdt = MakeControl<TEdit>(this, this, "GroupEdt", 8, 112, 220, 22);
    GroupEdt->Text = "1";
    RadioButton1 = MakeControl<TRadioButton>(this, this, "RadioButton1", 8, 138, 220, 22);
    RadioButton1->Caption = "横向";
    RadioButton2 = MakeControl<TRadioButton>(this, this, "RadioButton2", 8, 164, 220, 22);
    RadioButton2->Caption = "纵向";
    RadioButton3 = MakeControl<TRadioButton>(this, this, "RadioButton3", 8, 190, 220, 22);
    RadioButton3->Caption = "最大适合[横]";
    HLevel = MakeControl<TComboBox>(this, this, "HLevel", 8, 216, 220, 22);
    // The items go in before ItemIndex, since an index can only select an item that exists. It
    // counts from 0 while the texts start at 1, so index 0 shows "1".
    HLevel->Items()->Add("1");
    HLevel->Items()->Add("2");
    HLevel->Items()->Add("3");
    HLevel->ItemIndex = 0;
    VLevel = MakeControl<TComboBox>(this, this, "VLevel", 8, 242, 220, 22);
    VLevel->Items()->Add("1");
    VLevel->Items()->Add("2");
    VLevel->Items()->Add("3");
    VLevel->ItemIndex = 0;
    OverLevel = MakeControl<TComboBox>(this, this, "OverLevel", 8, 268, 220, 22);
    OverLevel->Items()->Add("1");
    OverLevel->Items()->Add("2");
    OverLevel->Items()->Add("3");
    OverLevel->ItemIndex = 0;
    HComboBox = MakeControl<TComboBox>(this, this, "HComboBox", 8, 294, 220, 22);
    HComboBox->Items()->Add("从左到右");
    HComboBox->Items()->Add("从右到左");
    HComboBox->ItemIndex = 0;
    VComboBox = MakeControl<TComboBox>(this, this, "VComboBox", 8, 320, 220, 22);
    VComboBox->Items()->Add("从上到下");
    VComboBox->Items()->Add("从下到上");
    VComboBox->ItemIndex = 0;
    Overlay = MakeControl<TComboBox>(this, this, "Overlay", 8, 346, 220, 22);
    Overlay->Items()->Add("从前到后");
    Overlay->Items()->Add("从后到前");
    Overlay->ItemIndex = 0;
    Mirror = MakeControl<TComboBox>(this, this, "Mirror", 8, 372, 220, 22);
    // Readers of ItemIndex depend on this order: 0 flips on the long edge, 1 on the short edge, 2
    // follows the driver setting, 3 is head to head and foot to foot.
    Mirror->Items()->Add("长边翻转");
    Mirror->Items()->Add("短边翻转");
    Mirror->Items()->Add("根据驱动打印设置");
    Mirror->Items()->Add("头对头脚对脚");
    Mirror->ItemIndex = 0;
}

TFoot* Foot = nullptr;

TFoot::TFoot(TComponent* AOwner) : TForm(AOwner) {
    Name = "Foot";
    Caption = "页码";
    Prefix = MakeControl<TEdit>(this, this, "Prefix", 8, 8, 220, 22);
    footsize = MakeControl<TEdit>(this, this, "footsize", 8, 34, 220, 22);
    footsize->Text = "7";
    footleft = MakeControl<TEdit>(this, this, "footleft", 8, 60, 220, 22);
    footleft->Text = "28";
    footbottom = MakeControl<TEdit>(this, this, "footbottom", 8, 86, 220, 22);
    footbottom->Text = "18";
    ComboBox2 = MakeControl<TComboBox>(this, this, "ComboBox2", 8, 112, 220, 22);
    // The order fixes the index of each side: 0 top, 1 bottom, 2 left, 3 right.
    ComboBox2->Items()->Add("上边");
    ComboBox2->Items()->Add("底边");
    ComboBox2->Items()->Add("左边");
    ComboBox2->Items()->Add("右边");
    ComboBox2->ItemIndex = 0;
    RowCheck = MakeControl<TCheckBox>(this, this, "RowCheck", 8, 138, 220, 22);
    RowCheck->Caption = "显示行首";
    ColCheck = MakeControl<TCheckBox>(this, this, "ColCheck", 8, 164, 220, 22);
}
