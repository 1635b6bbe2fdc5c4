#include "web/web_forms.h"

TUploadfrm* Uploadfrm = nullptr;

TUploadfrm::TUploadfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "Uploadfrm";
}

