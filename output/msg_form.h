// The message window that shows a job's closing text.
#pragma once

#include "vcl/vcl_gui.h"

class TMsgfrm : public TForm {
public:
    // Reads the confirm button's caption from i18.ini (key "96", "确定").
    explicit TMsgfrm(TComponent* AOwner);
    String ClassName() const override { return "TMsgfrm"; }

    TRichEdit* MsgRich = nullptr;
    TButton* Confirmbtn = nullptr;
    // Closes a modal showing with mrOk.
    void ConfirmbtnClick(TObject* Sender);
};
extern TMsgfrm* Msgfrm;
