#include "dialogs/dialog_forms.h"

TRandLinePro* RandLinePro = nullptr;

TRandLinePro::TRandLinePro(TComponent* AOwner) : TForm(AOwner) {
    Name = "RandLinePro";
    rows = MakeControl<TEdit>(this, this, "rows", 8, 8, 220, 22);
    cols = MakeControl<TEdit>(this, this, "cols", 8, 34, 220, 22);
    num = MakeControl<TEdit>(this, this, "num", 8, 60, 220, 22);
    ColorNum = MakeControl<TEdit>(this, this, "ColorNum", 8, 86, 220, 22);
    LenEdt = MakeControl<TEdit>(this, this, "LenEdt", 8, 112, 220, 22);
    thick = MakeControl<TComboBox>(this, this, "thick", 8, 138, 220, 22);
    CheckBox1 = MakeControl<TCheckBox>(this, this, "CheckBox1", 8, 164, 220, 22);
    Radioline = MakeControl<TRadioButton>(this, this, "Radioline", 8, 190, 220, 22);
    Radiocurve = MakeControl<TRadioButton>(this, this, "Radiocurve", 8, 216, 220, 22);
    Radiodot = MakeControl<TRadioButton>(this, this, "Radiodot", 8, 242, 220, 22);
    Radioboth = MakeControl<TRadioButton>(this, this, "Radioboth", 8, 268, 220, 22);
}

Trandgridfrm* randgridfrm = nullptr;

Trandgridfrm::Trandgridfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "randgridfrm";
    Edit1 = MakeControl<TEdit>(this, this, "Edit1", 8, 8, 220, 22);
    Edit2 = MakeControl<TEdit>(this, this, "Edit2", 8, 34, 220, 22);
    ColName = MakeControl<TComboBox>(this, this, "ColName", 8, 60, 220, 22);
}

TPatternForm* PatternForm = nullptr;

TPatternForm::TPatternForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "PatternForm";
}

TPicfrm* Picfrm = nullptr;

TPicfrm::TPicfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "Picfrm";
}

TCurve* Curve = nullptr;

TCurve::TCurve(TComponent* AOwner) : TForm(AOwner) {
    Name = "Curve";
    Caption = "曲线微缩字";
    FileEdit = MakeControl<TEdit>(this, this, "FileEdit", 8, 8, 220, 22);
    WordEdit = MakeControl<TEdit>(this, this, "WordEdit", 8, 34, 220, 22);
    BoldEdt = MakeControl<TEdit>(this, this, "BoldEdt", 8, 60, 220, 22);
    CharSpacing = MakeControl<TEdit>(this, this, "CharSpacing", 8, 86, 220, 22);
    RotateChk = MakeControl<TCheckBox>(this, this, "RotateChk", 8, 112, 220, 22);
    ComboBox1 = MakeControl<TComboBox>(this, this, "ComboBox1", 8, 138, 220, 22);
}

TOrderForm* OrderForm = nullptr;

TOrderForm::TOrderForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "OrderForm";
}

TImagePro* ImagePro = nullptr;

TImagePro::TImagePro(TComponent* AOwner) : TForm(AOwner) {
    Name = "ImagePro";
    RadioButton1 = MakeControl<TRadioButton>(this, this, "RadioButton1", 8, 8, 220, 22);
    RadioButton2 = MakeControl<TRadioButton>(this, this, "RadioButton2", 8, 34, 220, 22);
    RadioButton3 = MakeControl<TRadioButton>(this, this, "RadioButton3", 8, 60, 220, 22);
}

TGradientCurve* GradientCurve = nullptr;
