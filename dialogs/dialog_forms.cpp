#include "dialogs/dialog_forms.h"

TPatternForm* PatternForm = nullptr;

TPatternForm::TPatternForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "PatternForm";
}

TPicfrm* Picfrm = nullptr;

TPicfrm::TPicfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "Picfrm";
}

TSelfFitForm* SelfFitForm = nullptr;

TSelfFitForm::TSelfFitForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "SelfFitForm";
    Caption = "文本与段落";
    ColBox = MakeControl<TComboBox>(this, this, "ColBox", 8, 8, 220, 22);
}

TOrderForm* OrderForm = nullptr;

TOrderForm::TOrderForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "OrderForm";
}

TGradientCurve* GradientCurve = nullptr;
