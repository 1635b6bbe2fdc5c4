// The one-to-n dialog "一拖几设置": how many small-pack labels go with one
// big-pack label and which cells the big label covers. Shown from the
// margins dialog's O2nBox; stored in templates; read at job start.
#pragma once

#include "vcl/vcl_gui.h"

class To2nfrm : public TForm {
public:
    explicit To2nfrm(TComponent* AOwner);
    String ClassName() const override { return "To2nfrm"; }
    TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr;
    TEdit* num = nullptr;
    TEdit* rows = nullptr;
    TEdit* cols = nullptr;
    TEdit* srows = nullptr;
    TEdit* scols = nullptr;
};
extern To2nfrm* o2nfrm;
