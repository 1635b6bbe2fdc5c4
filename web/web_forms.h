// The windows of this folder that start-up creates. Each is a form with its
// name; its controls and commands come with the code of its window.
#pragma once

#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include "vcl/vcl_gui.h"

class TUploadfrm : public TForm {
public:
    explicit TUploadfrm(TComponent* AOwner);
    String ClassName() const override { return "TUploadfrm"; }
};
extern TUploadfrm* Uploadfrm;

class Tloginfrm : public TForm {
public:
    explicit Tloginfrm(TComponent* AOwner);
    String ClassName() const override { return "Tloginfrm"; }
};
extern Tloginfrm* loginfrm;

class Tgencodefrm : public TForm {
public:
    explicit Tgencodefrm(TComponent* AOwner);
    String ClassName() const override { return "Tgencodefrm"; }
};
extern Tgencodefrm* gencodefrm;
