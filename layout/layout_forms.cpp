#include "layout/layout_forms.h"

TFParity* FParity = nullptr;

TFParity::TFParity(TComponent* AOwner) : TForm(AOwner) {
    Name = "FParity";
}

To2nfrm* o2nfrm = nullptr;

To2nfrm::To2nfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "o2nfrm";
    Caption = "一拖几设置";
    num = new TEdit(this);
    num->Name = "num";
    num->Parent = this;
    num->SetBounds(8, 8, 220, 22);
    num->Text = "100";
    rows = new TEdit(this);
    rows->Name = "rows";
    rows->Parent = this;
    rows->SetBounds(8, 34, 220, 22);
    rows->Text = "1";
    cols = new TEdit(this);
    cols->Name = "cols";
    cols->Parent = this;
    cols->SetBounds(8, 60, 220, 22);
    cols->Text = "2";
    srows = new TEdit(this);
    srows->Name = "srows";
    srows->Parent = this;
    srows->SetBounds(8, 86, 220, 22);
    srows->Text = "1";
    scols = new TEdit(this);
    scols->Name = "scols";
    scols->Parent = this;
    scols->SetBounds(8, 112, 220, 22);
    scols->Text = "1";
}

TMarginForm* MarginForm = nullptr;

TMarginForm::TMarginForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "MarginForm";
    Caption = "边距高级设置";
    LMargin = new TEdit(this);
    LMargin->Name = "LMargin";
    LMargin->Parent = this;
    LMargin->SetBounds(8, 8, 220, 22);
    LMargin->Text = "0";
    TMargin = new TEdit(this);
    TMargin->Name = "TMargin";
    TMargin->Parent = this;
    TMargin->SetBounds(8, 34, 220, 22);
    TMargin->Text = "0";
    RMargin = new TEdit(this);
    RMargin->Name = "RMargin";
    RMargin->Parent = this;
    RMargin->SetBounds(8, 60, 220, 22);
    RMargin->Text = "0";
    BMargin = new TEdit(this);
    BMargin->Name = "BMargin";
    BMargin->Parent = this;
    BMargin->SetBounds(8, 86, 220, 22);
    BMargin->Text = "0";
    HSpace = new TEdit(this);
    HSpace->Name = "HSpace";
    HSpace->Parent = this;
    HSpace->SetBounds(8, 112, 220, 22);
    HSpace->Text = "0";
    VSpace = new TEdit(this);
    VSpace->Name = "VSpace";
    VSpace->Parent = this;
    VSpace->SetBounds(8, 138, 220, 22);
    VSpace->Text = "0";
}

TMix* Mix = nullptr;

TMix::TMix(TComponent* AOwner) : TForm(AOwner) {
    Name = "Mix";
}

TImposition* Imposition = nullptr;

TImposition::TImposition(TComponent* AOwner) : TForm(AOwner) {
    Name = "Imposition";
    Caption = "拼版设置";
    WidthEdt = new TEdit(this);
    WidthEdt->Name = "WidthEdt";
    WidthEdt->Parent = this;
    WidthEdt->SetBounds(8, 8, 220, 22);
    WidthEdt->Text = "210";
    HeightEdt = new TEdit(this);
    HeightEdt->Name = "HeightEdt";
    HeightEdt->Parent = this;
    HeightEdt->SetBounds(8, 34, 220, 22);
    HeightEdt->Text = "297";
    RowNum = new TSpinEdit(this);
    RowNum->Name = "RowNum";
    RowNum->Parent = this;
    RowNum->SetBounds(8, 60, 220, 22);
    RowNum->Value = 1;
    ColNum = new TSpinEdit(this);
    ColNum->Name = "ColNum";
    ColNum->Parent = this;
    ColNum->SetBounds(8, 86, 220, 22);
    ColNum->Value = 1;
    GroupEdt = new TEdit(this);
    GroupEdt->Name = "GroupEdt";
    GroupEdt->Parent = this;
    GroupEdt->SetBounds(8, 112, 220, 22);
    GroupEdt->Text = "1";
    RadioButton1 = new TRadioButton(this);
    RadioButton1->Name = "RadioButton1";
    RadioButton1->Parent = this;
    RadioButton1->SetBounds(8, 138, 220, 22);
    RadioButton1->Caption = "横向";
    RadioButton2 = new TRadioButton(this);
    RadioButton2->Name = "RadioButton2";
    RadioButton2->Parent = this;
    RadioButton2->SetBounds(8, 164, 220, 22);
    RadioButton2->Caption = "纵向";
    RadioButton3 = new TRadioButton(this);
    RadioButton3->Name = "RadioButton3";
    RadioButton3->Parent = this;
    RadioButton3->SetBounds(8, 190, 220, 22);
    RadioButton3->Caption = "最大适合[横]";
    HLevel = new TComboBox(this);
    HLevel->Name = "HLevel";
    HLevel->Parent = this;
    HLevel->SetBounds(8, 216, 220, 22);
    HLevel->Items()->Add("1");
    HLevel->Items()->Add("2");
    HLevel->Items()->Add("3");
    HLevel->ItemIndex = 0;
    VLevel = new TComboBox(this);
    VLevel->Name = "VLevel";
    VLevel->Parent = this;
    VLevel->SetBounds(8, 242, 220, 22);
    VLevel->Items()->Add("1");
    VLevel->Items()->Add("2");
    VLevel->Items()->Add("3");
    VLevel->ItemIndex = 0;
    OverLevel = new TComboBox(this);
    OverLevel->Name = "OverLevel";
    OverLevel->Parent = this;
    OverLevel->SetBounds(8, 268, 220, 22);
    OverLevel->Items()->Add("1");
    OverLevel->Items()->Add("2");
    OverLevel->Items()->Add("3");
    OverLevel->ItemIndex = 0;
    HComboBox = new TComboBox(this);
    HComboBox->Name = "HComboBox";
    HComboBox->Parent = this;
    HComboBox->SetBounds(8, 294, 220, 22);
    HComboBox->Items()->Add("从左到右");
    HComboBox->Items()->Add("从右到左");
    HComboBox->ItemIndex = 0;
    VComboBox = new TComboBox(this);
    VComboBox->Name = "VComboBox";
    VComboBox->Parent = this;
    VComboBox->SetBounds(8, 320, 220, 22);
    VComboBox->Items()->Add("从上到下");
    VComboBox->Items()->Add("从下到上");
    VComboBox->ItemIndex = 0;
    Overlay = new TComboBox(this);
    Overlay->Name = "Overlay";
    Overlay->Parent = this;
    Overlay->SetBounds(8, 346, 220, 22);
    Overlay->Items()->Add("从前到后");
    Overlay->Items()->Add("从后到前");
    Overlay->ItemIndex = 0;
    Mirror = new TComboBox(this);
    Mirror->Name = "Mirror";
    Mirror->Parent = this;
    Mirror->SetBounds(8, 372, 220, 22);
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
    Prefix = new TEdit(this);
    Prefix->Name = "Prefix";
    Prefix->Parent = this;
    Prefix->SetBounds(8, 8, 220, 22);
    footsize = new TEdit(this);
    footsize->Name = "footsize";
    footsize->Parent = this;
    footsize->SetBounds(8, 34, 220, 22);
    footsize->Text = "7";
    footleft = new TEdit(this);
    footleft->Name = "footleft";
    footleft->Parent = this;
    footleft->SetBounds(8, 60, 220, 22);
    footleft->Text = "28";
    footbottom = new TEdit(this);
    footbottom->Name = "footbottom";
    footbottom->Parent = this;
    footbottom->SetBounds(8, 86, 220, 22);
    footbottom->Text = "18";
    ComboBox2 = new TComboBox(this);
    ComboBox2->Name = "ComboBox2";
    ComboBox2->Parent = this;
    ComboBox2->SetBounds(8, 112, 220, 22);
    ComboBox2->Items()->Add("上边");
    ComboBox2->Items()->Add("底边");
    ComboBox2->Items()->Add("左边");
    ComboBox2->Items()->Add("右边");
    ComboBox2->ItemIndex = 0;
    RowCheck = new TCheckBox(this);
    RowCheck->Name = "RowCheck";
    RowCheck->Parent = this;
    RowCheck->SetBounds(8, 138, 220, 22);
    RowCheck->Caption = "显示行首";
    ColCheck = new TCheckBox(this);
    ColCheck->Name = "ColCheck";
    ColCheck->Parent = this;
    ColCheck->SetBounds(8, 164, 220, 22);
}
