#include "dialogs/dialog_forms.h"

TRandLinePro* RandLinePro = nullptr;

TRandLinePro::TRandLinePro(TComponent* AOwner) : TForm(AOwner) {
    Name = "RandLinePro";
    rows = new TEdit(this);
    rows->Name = "rows";
    rows->Parent = this;
    rows->SetBounds(8, 8, 220, 22);
    cols = new TEdit(this);
    cols->Name = "cols";
    cols->Parent = this;
    cols->SetBounds(8, 34, 220, 22);
    num = new TEdit(this);
    num->Name = "num";
    num->Parent = this;
    num->SetBounds(8, 60, 220, 22);
    ColorNum = new TEdit(this);
    ColorNum->Name = "ColorNum";
    ColorNum->Parent = this;
    ColorNum->SetBounds(8, 86, 220, 22);
    LenEdt = new TEdit(this);
    LenEdt->Name = "LenEdt";
    LenEdt->Parent = this;
    LenEdt->SetBounds(8, 112, 220, 22);
    thick = new TComboBox(this);
    thick->Name = "thick";
    thick->Parent = this;
    thick->SetBounds(8, 138, 220, 22);
    CheckBox1 = new TCheckBox(this);
    CheckBox1->Name = "CheckBox1";
    CheckBox1->Parent = this;
    CheckBox1->SetBounds(8, 164, 220, 22);
    Radioline = new TRadioButton(this);
    Radioline->Name = "Radioline";
    Radioline->Parent = this;
    Radioline->SetBounds(8, 190, 220, 22);
    Radiocurve = new TRadioButton(this);
    Radiocurve->Name = "Radiocurve";
    Radiocurve->Parent = this;
    Radiocurve->SetBounds(8, 216, 220, 22);
    Radiodot = new TRadioButton(this);
    Radiodot->Name = "Radiodot";
    Radiodot->Parent = this;
    Radiodot->SetBounds(8, 242, 220, 22);
    Radioboth = new TRadioButton(this);
    Radioboth->Name = "Radioboth";
    Radioboth->Parent = this;
    Radioboth->SetBounds(8, 268, 220, 22);
}

Trandgridfrm* randgridfrm = nullptr;

Trandgridfrm::Trandgridfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "randgridfrm";
    Edit1 = new TEdit(this);
    Edit1->Name = "Edit1";
    Edit1->Parent = this;
    Edit1->SetBounds(8, 8, 220, 22);
    Edit2 = new TEdit(this);
    Edit2->Name = "Edit2";
    Edit2->Parent = this;
    Edit2->SetBounds(8, 34, 220, 22);
    ColName = new TComboBox(this);
    ColName->Name = "ColName";
    ColName->Parent = this;
    ColName->SetBounds(8, 60, 220, 22);
}

TPageSetForm* PageSetForm = nullptr;

TPageSetForm::TPageSetForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "PageSetForm";
    Caption = "页面设置";
    WidthEdt = new TEdit(this);
    WidthEdt->Name = "WidthEdt";
    WidthEdt->Parent = this;
    WidthEdt->SetBounds(8, 8, 220, 22);
    HeightEdt = new TEdit(this);
    HeightEdt->Name = "HeightEdt";
    HeightEdt->Parent = this;
    HeightEdt->SetBounds(8, 34, 220, 22);
    ComboBox3 = new TComboBox(this);
    ComboBox3->Name = "ComboBox3";
    ComboBox3->Parent = this;
    ComboBox3->SetBounds(8, 60, 220, 22);
    ImpositeChk = new TCheckBox(this);
    ImpositeChk->Name = "ImpositeChk";
    ImpositeChk->Parent = this;
    ImpositeChk->SetBounds(8, 86, 220, 22);
    Button1 = new TButton(this);
    Button1->Name = "Button1";
    Button1->Parent = this;
    Button1->SetBounds(8, 112, 220, 22);
    Button1->Caption = "确定";
    Timer1 = new TTimer(this);
    Timer1->Name = "Timer1";
    Timer1->Enabled = false;
}

TPatternForm* PatternForm = nullptr;

TPatternForm::TPatternForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "PatternForm";
}

TPicfrm* Picfrm = nullptr;

TPicfrm::TPicfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "Picfrm";
}

TCutForm* CutForm = nullptr;

TCutForm::TCutForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "CutForm";
    Caption = "边空设置";
    MarginEdt = new TEdit(this);
    MarginEdt->Name = "MarginEdt";
    MarginEdt->Parent = this;
    MarginEdt->SetBounds(8, 8, 220, 22);
    MarginEdt->Text = "6";
    SpaceEdt = new TEdit(this);
    SpaceEdt->Name = "SpaceEdt";
    SpaceEdt->Parent = this;
    SpaceEdt->SetBounds(8, 34, 220, 22);
    SpaceEdt->Text = "3";
    RadioButton1 = new TRadioButton(this);
    RadioButton1->Name = "RadioButton1";
    RadioButton1->Parent = this;
    RadioButton1->SetBounds(8, 60, 220, 22);
    RadioButton1->Caption = "不留边空或标记";
    RadioButton2 = new TRadioButton(this);
    RadioButton2->Name = "RadioButton2";
    RadioButton2->Parent = this;
    RadioButton2->SetBounds(8, 86, 220, 22);
    RadioButton2->Caption = "边空";
    CutChk = new TCheckBox(this);
    CutChk->Name = "CutChk";
    CutChk->Parent = this;
    CutChk->SetBounds(8, 112, 220, 22);
    CutChk->Caption = "添加裁切标记";
    BOffset = new TEdit(this);
    BOffset->Name = "BOffset";
    BOffset->Parent = this;
    BOffset->SetBounds(8, 138, 220, 22);
    BOffset->Text = "1";
    BLen = new TEdit(this);
    BLen->Name = "BLen";
    BLen->Parent = this;
    BLen->SetBounds(8, 164, 220, 22);
    BLen->Text = "10";
    Offset = new TEdit(this);
    Offset->Name = "Offset";
    Offset->Parent = this;
    Offset->SetBounds(8, 190, 220, 22);
    Offset->Text = "3";
    ThinEdt = new TEdit(this);
    ThinEdt->Name = "ThinEdt";
    ThinEdt->Parent = this;
    ThinEdt->SetBounds(8, 216, 220, 22);
    SpaceChk = new TCheckBox(this);
    SpaceChk->Name = "SpaceChk";
    SpaceChk->Parent = this;
    SpaceChk->SetBounds(8, 242, 220, 22);
    AlignChk = new TCheckBox(this);
    AlignChk->Name = "AlignChk";
    AlignChk->Parent = this;
    AlignChk->SetBounds(8, 268, 220, 22);
    PageNoBox = new TCheckBox(this);
    PageNoBox->Name = "PageNoBox";
    PageNoBox->Parent = this;
    PageNoBox->SetBounds(8, 294, 220, 22);
    O2nBox = new TCheckBox(this);
    O2nBox->Name = "O2nBox";
    O2nBox->Parent = this;
    O2nBox->SetBounds(8, 320, 220, 22);
    mergefilename = new TEdit(this);
    mergefilename->Name = "mergefilename";
    mergefilename->Parent = this;
    mergefilename->SetBounds(8, 346, 220, 22);
}

TSelfFitForm* SelfFitForm = nullptr;

TSelfFitForm::TSelfFitForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "SelfFitForm";
    Caption = "文本与段落";
}

TColorForm* ColorForm = nullptr;

TColorForm::TColorForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "ColorForm";
}

TCustomizedColor* CustomizedColor = nullptr;

TCustomizedColor::TCustomizedColor(TComponent* AOwner) : TForm(AOwner) {
    Name = "CustomizedColor";
    SpotEdt = new TEdit(this);
    SpotEdt->Name = "SpotEdt";
    SpotEdt->Parent = this;
    SpotEdt->SetBounds(8, 8, 220, 22);
    Redt = new TEdit(this);
    Redt->Name = "Redt";
    Redt->Parent = this;
    Redt->SetBounds(8, 34, 220, 22);
    Gedt = new TEdit(this);
    Gedt->Name = "Gedt";
    Gedt->Parent = this;
    Gedt->SetBounds(8, 60, 220, 22);
    Bedt = new TEdit(this);
    Bedt->Name = "Bedt";
    Bedt->Parent = this;
    Bedt->SetBounds(8, 86, 220, 22);
}

TCurve* Curve = nullptr;

TCurve::TCurve(TComponent* AOwner) : TForm(AOwner) {
    Name = "Curve";
    Caption = "曲线微缩字";
    FileEdit = new TEdit(this);
    FileEdit->Name = "FileEdit";
    FileEdit->Parent = this;
    FileEdit->SetBounds(8, 8, 220, 22);
    WordEdit = new TEdit(this);
    WordEdit->Name = "WordEdit";
    WordEdit->Parent = this;
    WordEdit->SetBounds(8, 34, 220, 22);
    BoldEdt = new TEdit(this);
    BoldEdt->Name = "BoldEdt";
    BoldEdt->Parent = this;
    BoldEdt->SetBounds(8, 60, 220, 22);
    CharSpacing = new TEdit(this);
    CharSpacing->Name = "CharSpacing";
    CharSpacing->Parent = this;
    CharSpacing->SetBounds(8, 86, 220, 22);
    RotateChk = new TCheckBox(this);
    RotateChk->Name = "RotateChk";
    RotateChk->Parent = this;
    RotateChk->SetBounds(8, 112, 220, 22);
    ComboBox1 = new TComboBox(this);
    ComboBox1->Name = "ComboBox1";
    ComboBox1->Parent = this;
    ComboBox1->SetBounds(8, 138, 220, 22);
}

TOrderForm* OrderForm = nullptr;

TOrderForm::TOrderForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "OrderForm";
}

TImagePro* ImagePro = nullptr;

TImagePro::TImagePro(TComponent* AOwner) : TForm(AOwner) {
    Name = "ImagePro";
    RadioButton1 = new TRadioButton(this);
    RadioButton1->Name = "RadioButton1";
    RadioButton1->Parent = this;
    RadioButton1->SetBounds(8, 8, 220, 22);
    RadioButton2 = new TRadioButton(this);
    RadioButton2->Name = "RadioButton2";
    RadioButton2->Parent = this;
    RadioButton2->SetBounds(8, 34, 220, 22);
    RadioButton3 = new TRadioButton(this);
    RadioButton3->Name = "RadioButton3";
    RadioButton3->Parent = this;
    RadioButton3->SetBounds(8, 60, 220, 22);
}

TMergefrm* Mergefrm = nullptr;

TMergefrm::TMergefrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "Mergefrm";
}

Texpressionform* expressionform = nullptr;

Texpressionform::Texpressionform(TComponent* AOwner) : TForm(AOwner) {
    Name = "expressionform";
    ColBox = new TListBox(this);
    ColBox->Name = "ColBox";
    ColBox->Parent = this;
    ColBox->SetBounds(8, 8, 220, 120);
    col_list = new TStringList();
    ExpressMemo = new TMemo(this);
    ExpressMemo->Name = "ExpressMemo";
    ExpressMemo->Parent = this;
    ExpressMemo->SetBounds(8, 132, 220, 80);
}

Texpressionform::~Texpressionform() {
    delete col_list;
}

TGradientCurve* GradientCurve = nullptr;

TGradientCurve::TGradientCurve(TComponent* AOwner) : TForm(AOwner) {
    Name = "GradientCurve";
}
