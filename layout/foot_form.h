// The page-number dialog "页码": prefix, size, place and edge of the sheet
// number, or column and row heads instead. Templates save its controls;
// output jobs read the main window's copies and the two check boxes.
#pragma once

#include "vcl/vcl_gui.h"

class TFoot : public TForm {
public:
    explicit TFoot(TComponent* AOwner);
    String ClassName() const override { return "TFoot"; }
    TLabel *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr;
    TEdit* Prefix = nullptr;
    TEdit* footsize = nullptr;
    TEdit* footleft = nullptr;
    TEdit* footbottom = nullptr;
    TComboBox* ComboBox2 = nullptr;
    TCheckBox* ColCheck = nullptr;
    TCheckBox* RowCheck = nullptr;
    TButton* Confirm = nullptr;
    TButton* Cancel = nullptr;
};
extern TFoot* Foot;
