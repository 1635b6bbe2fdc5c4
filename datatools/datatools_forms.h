// The windows of this folder that start-up creates. Each is a form with its
// name; its controls and commands come with the code of its window.
#pragma once

#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include "vcl/vcl_gui.h"

class TSpliter : public TForm {
public:
    explicit TSpliter(TComponent* AOwner);
    String ClassName() const override { return "TSpliter"; }
};
extern TSpliter* Spliter;

class TSelectDataForm : public TForm {
public:
    explicit TSelectDataForm(TComponent* AOwner);
    String ClassName() const override { return "TSelectDataForm"; }
};
extern TSelectDataForm* SelectDataForm;

class TSortForm : public TForm {
public:
    explicit TSortForm(TComponent* AOwner);
    String ClassName() const override { return "TSortForm"; }
};
extern TSortForm* SortForm;

class TVarfrm : public TForm {
public:
    explicit TVarfrm(TComponent* AOwner);
    String ClassName() const override { return "TVarfrm"; }
};
extern TVarfrm* Varfrm;
