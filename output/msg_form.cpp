#include "output/msg_form.h"

#include "base/i18.h"

TMsgfrm* Msgfrm = nullptr;

TMsgfrm::TMsgfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "Msgfrm";
    Caption = "Message";
    ClientWidth = 638;
    ClientHeight = 493;
    MsgRich = MakeControl<TRichEdit>(this, this, "MsgRich", 32, 32, 569, 369);
    MsgRich->Font()->Name = "Tahoma";
    MsgRich->Font()->Charset = GB2312_CHARSET;
    MsgRich->ScrollBars = ssVertical;
    Confirmbtn = MakeControl<TButton>(this, this, "Confirmbtn", 264, 424, 75, 25);
    Confirmbtn->OnClick = [this](TObject* s) { ConfirmbtnClick(s); };
    i18reader texts;
    Confirmbtn->Caption = texts.text("96", "确定");
}

void TMsgfrm::ConfirmbtnClick(TObject*) { ModalResult = mrOk; }
