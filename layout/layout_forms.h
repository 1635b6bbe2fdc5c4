// The windows of this folder that start-up creates, with the controls and
// fields that other windows and the jobs read. Their commands and the rest
// of their controls come with the code of each window.
#pragma once

#include "vcl/vcl_gui.h"

class TFParity : public TForm {
public:
    explicit TFParity(TComponent* AOwner);
    String ClassName() const override { return "TFParity"; }
};
extern TFParity* FParity;

class To2nfrm : public TForm {
public:
    explicit To2nfrm(TComponent* AOwner);
    String ClassName() const override { return "To2nfrm"; }
    TEdit* num = nullptr;
    TEdit* rows = nullptr;
    TEdit* cols = nullptr;
    TEdit* srows = nullptr;
    TEdit* scols = nullptr;
};
extern To2nfrm* o2nfrm;

class TMarginForm : public TForm {
public:
    explicit TMarginForm(TComponent* AOwner);
    String ClassName() const override { return "TMarginForm"; }
    TEdit* LMargin = nullptr;
    TEdit* TMargin = nullptr;
    TEdit* RMargin = nullptr;
    TEdit* BMargin = nullptr;
    TEdit* HSpace = nullptr;
    TEdit* VSpace = nullptr;
    String lstr;
    String tstr;
    String rstr;
    String bstr;
    String hstr;
    String vstr;
};
extern TMarginForm* MarginForm;

class TMix : public TForm {
public:
    explicit TMix(TComponent* AOwner);
    String ClassName() const override { return "TMix"; }
};
extern TMix* Mix;

class TImposition : public TForm {
public:
    explicit TImposition(TComponent* AOwner);
    String ClassName() const override { return "TImposition"; }
    TEdit* WidthEdt = nullptr;
    TEdit* HeightEdt = nullptr;
    TSpinEdit* RowNum = nullptr;
    TSpinEdit* ColNum = nullptr;
    TEdit* GroupEdt = nullptr;
    TRadioButton* RadioButton1 = nullptr;
    TRadioButton* RadioButton2 = nullptr;
    TRadioButton* RadioButton3 = nullptr;
    TComboBox* HLevel = nullptr;
    TComboBox* VLevel = nullptr;
    TComboBox* OverLevel = nullptr;
    TComboBox* HComboBox = nullptr;
    TComboBox* VComboBox = nullptr;
    TComboBox* Overlay = nullptr;
    TComboBox* Mirror = nullptr;
    int colnum = 0;
    int rownum = 0;
    int igroup = 0;
    int olevel = 0;
    int hlevel = 0;
    int vlevel = 0;
    int orient = 0;
};
extern TImposition* Imposition;

class TFoot : public TForm {
public:
    explicit TFoot(TComponent* AOwner);
    String ClassName() const override { return "TFoot"; }
    TEdit* Prefix = nullptr;
    TEdit* footsize = nullptr;
    TEdit* footleft = nullptr;
    TEdit* footbottom = nullptr;
    TComboBox* ComboBox2 = nullptr;
    TCheckBox* RowCheck = nullptr;
    TCheckBox* ColCheck = nullptr;
};
extern TFoot* Foot;
