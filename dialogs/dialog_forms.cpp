#include "dialogs/dialog_forms.h"

TPatternForm* PatternForm = nullptr;

TPatternForm::TPatternForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "PatternForm";
}

TPicfrm* Picfrm = nullptr;

TPicfrm::TPicfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "Picfrm";
}

TOrderForm* OrderForm = nullptr;

TOrderForm::TOrderForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "OrderForm";
}

TGradientCurve* GradientCurve = nullptr;
