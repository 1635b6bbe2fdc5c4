#include "web/web_forms.h"

TUploadfrm* Uploadfrm = nullptr;

TUploadfrm::TUploadfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "Uploadfrm";
}

Tloginfrm* loginfrm = nullptr;

Tloginfrm::Tloginfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "loginfrm";
}

