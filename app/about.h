// The About window (brand picture and version) and the news window.
#pragma once

#include "vcl/vcl_gui.h"

class TAboutForm : public TForm {
public:
    explicit TAboutForm(TComponent* AOwner);
    String ClassName() const override { return "TAboutForm"; }
    TImage* Image1;
    TLabel* Label1;
    // Reads the brand and version from design.ini and shows them.
    void FormCreate(TObject* Sender);
};
extern TAboutForm* AboutForm;

class TAdvfrm : public TForm {
public:
    explicit TAdvfrm(TComponent* AOwner);
    String ClassName() const override { return "TAdvfrm"; }
};
extern TAdvfrm* Advfrm;
