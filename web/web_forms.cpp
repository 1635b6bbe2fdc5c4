#include "web/web_forms.h"

TUploadfrm* Uploadfrm = nullptr;

TUploadfrm::TUploadfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "Uploadfrm";
}

Tloginfrm* loginfrm = nullptr;

Tloginfrm::Tloginfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "loginfrm";
}

Tgencodefrm* gencodefrm = nullptr;

Tgencodefrm::Tgencodefrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "gencodefrm";
    Edit1 = new TEdit(this);
    Edit1->Name = "Edit1";
    Edit1->Parent = this;
    Edit1->SetBounds(8, 8, 220, 22);
}
