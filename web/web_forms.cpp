#include "web/web_forms.h"

Tloginfrm* loginfrm = nullptr;

Tloginfrm::Tloginfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "loginfrm";
}

