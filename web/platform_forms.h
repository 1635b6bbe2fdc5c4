// The platform login dialog, kept for the whole run so that its boxes keep
// what the user typed. Its address box is the base of every platform request.
#pragma once

#include "vcl/vcl_gui.h"

class Tloginfrm : public TForm {
public:
    explicit Tloginfrm(TComponent* AOwner);
    String ClassName() const override { return "Tloginfrm"; }
    TLabel *label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    TEdit *UrlEdt = nullptr, *LoginEdt = nullptr, *LoginPwd = nullptr;
    TButton *Confirm = nullptr, *Cancel = nullptr;
    void ConfirmClick(TObject* Sender);
    void CancelClick(TObject* Sender);
};
extern Tloginfrm* loginfrm;
