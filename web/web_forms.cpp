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
    Edit1 = MakeControl<TEdit>(this, this, "Edit1", 8, 8, 220, 22);
}
