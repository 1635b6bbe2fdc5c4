#include "dialogs/dialog_forms.h"

TRandLinePro* RandLinePro = nullptr;
TRandLinePro::TRandLinePro(TComponent* AOwner) : TForm(AOwner) { Name = "RandLinePro"; }

Trandgridfrm* randgridfrm = nullptr;
Trandgridfrm::Trandgridfrm(TComponent* AOwner) : TForm(AOwner) { Name = "randgridfrm"; }

TPageSetForm* PageSetForm = nullptr;
TPageSetForm::TPageSetForm(TComponent* AOwner) : TForm(AOwner) { Name = "PageSetForm"; }

TPatternForm* PatternForm = nullptr;
TPatternForm::TPatternForm(TComponent* AOwner) : TForm(AOwner) { Name = "PatternForm"; }

TPicfrm* Picfrm = nullptr;
TPicfrm::TPicfrm(TComponent* AOwner) : TForm(AOwner) { Name = "Picfrm"; }

TCutForm* CutForm = nullptr;
TCutForm::TCutForm(TComponent* AOwner) : TForm(AOwner) { Name = "CutForm"; }

TSelfFitForm* SelfFitForm = nullptr;
TSelfFitForm::TSelfFitForm(TComponent* AOwner) : TForm(AOwner) { Name = "SelfFitForm"; }

TColorForm* ColorForm = nullptr;
TColorForm::TColorForm(TComponent* AOwner) : TForm(AOwner) { Name = "ColorForm"; }

TCustomizedColor* CustomizedColor = nullptr;
TCustomizedColor::TCustomizedColor(TComponent* AOwner) : TForm(AOwner) { Name = "CustomizedColor"; }

TCurve* Curve = nullptr;
TCurve::TCurve(TComponent* AOwner) : TForm(AOwner) { Name = "Curve"; }

TOrderForm* OrderForm = nullptr;
TOrderForm::TOrderForm(TComponent* AOwner) : TForm(AOwner) { Name = "OrderForm"; }

TImagePro* ImagePro = nullptr;
TImagePro::TImagePro(TComponent* AOwner) : TForm(AOwner) { Name = "ImagePro"; }

TMergefrm* Mergefrm = nullptr;
TMergefrm::TMergefrm(TComponent* AOwner) : TForm(AOwner) { Name = "Mergefrm"; }

Texpressionform* expressionform = nullptr;
Texpressionform::Texpressionform(TComponent* AOwner) : TForm(AOwner) { Name = "expressionform"; }

TGradientCurve* GradientCurve = nullptr;
TGradientCurve::TGradientCurve(TComponent* AOwner) : TForm(AOwner) { Name = "GradientCurve"; }
