#include "layout/layout_forms.h"

TFParity* FParity = nullptr;
TFParity::TFParity(TComponent* AOwner) : TForm(AOwner) { Name = "FParity"; }

To2nfrm* o2nfrm = nullptr;
To2nfrm::To2nfrm(TComponent* AOwner) : TForm(AOwner) { Name = "o2nfrm"; }

TMarginForm* MarginForm = nullptr;
TMarginForm::TMarginForm(TComponent* AOwner) : TForm(AOwner) { Name = "MarginForm"; }

TMix* Mix = nullptr;
TMix::TMix(TComponent* AOwner) : TForm(AOwner) { Name = "Mix"; }

TImposition* Imposition = nullptr;
TImposition::TImposition(TComponent* AOwner) : TForm(AOwner) { Name = "Imposition"; }

TFoot* Foot = nullptr;
TFoot::TFoot(TComponent* AOwner) : TForm(AOwner) { Name = "Foot"; }
