// The windows of this folder that start-up creates. Each is a form with its
// name; its controls and commands come with the code of its window.
#pragma once

#include <QWidget>  // vcl/controls.h needs the complete QWidget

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
};
extern To2nfrm* o2nfrm;

class TMarginForm : public TForm {
public:
    explicit TMarginForm(TComponent* AOwner);
    String ClassName() const override { return "TMarginForm"; }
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
};
extern TImposition* Imposition;

class TFoot : public TForm {
public:
    explicit TFoot(TComponent* AOwner);
    String ClassName() const override { return "TFoot"; }
};
extern TFoot* Foot;
