// The windows of this folder that start-up creates. Each is a form with its
// name; its controls and commands come with the code of its window.
#pragma once

#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include "vcl/vcl_gui.h"

class TSheetfrm : public TForm {
public:
    explicit TSheetfrm(TComponent* AOwner);
    String ClassName() const override { return "TSheetfrm"; }
};
extern TSheetfrm* Sheetfrm;

class TSeldatasrcForm : public TForm {
public:
    explicit TSeldatasrcForm(TComponent* AOwner);
    String ClassName() const override { return "TSeldatasrcForm"; }
};
extern TSeldatasrcForm* SeldatasrcForm;

class TDbmain : public TForm {
public:
    explicit TDbmain(TComponent* AOwner);
    String ClassName() const override { return "TDbmain"; }
};
extern TDbmain* Dbmain;

class Tdbsel : public TForm {
public:
    explicit Tdbsel(TComponent* AOwner);
    String ClassName() const override { return "Tdbsel"; }
};
extern Tdbsel* dbsel;
