// The About and news windows.
#include "app/about.h"

#include "app/settings.h"
#include "app/smartform.h"

TAboutForm* AboutForm = nullptr;
TAdvfrm* Advfrm = nullptr;

TAboutForm::TAboutForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "AboutForm";
    Caption = "关于Tavik";
    BorderStyle = fbsSingle;
    BorderIcons = TBorderIcons{biSystemMenu};
    FormStyle = fsStayOnTop;
    Position = poScreenCenter;
    Font()->Name = "MS Sans Serif";
    Font()->Height = 11;
    ClientWidth = 400;
    ClientHeight = 231;
    Image1 = MakeControl<TImage>(this, this, "Image1");
    Image1->Align = alClient;
    Label1 = MakeControl<TLabel>(this, this, "Label1");
    Label1->AutoSize = false;
    Label1->SetBounds(146, 83, 45, 14);
    Label1->Color = clHighlight;
    Label1->Caption = "V6.0";
    // The window has no button: Escape or Return closes it, also where no
    // window manager gives it a close box.
    OnKeyDown = [this](TObject*, WORD& Key, TShiftState) {
        if (Key == VK_ESCAPE || Key == VK_RETURN) {
            Key = 0;
            Close();
        }
    };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    try {
        FormCreate(this);
    } catch (const Exception& e) {
        // A missing or broken picture is shown and the window stays usable.
        vcl::ShowMessageBox(e.Message, "Tavik", MB_OK | MB_ICONERROR);
    }
}

void TAboutForm::FormCreate(TObject*) {
    String brand, version;
    {
        TMemIniFile ini(designpath());
        brand = ini.ReadString("VERSION", "ver", "kelvora");
        version = ini.ReadString("VERSION", "version", "V3.4");
    }
    Image1->Picture()->Graphic = nullptr;
    if (brand == "kelvora") Image1->Picture()->LoadFromFile(ProgramDir() + "pic/load.jpg");
    Label1->Caption = version;
}

TAdvfrm::TAdvfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "Advfrm";
    Caption = "新闻动态";
    BorderStyle = fbsDialog;
    BorderIcons = TBorderIcons{biSystemMenu};
    Font()->Name = "Tahoma";
    Font()->Height = 11;
    ClientWidth = 347;
    ClientHeight = 235;
}

void TSmartForm::H1Click(TObject*) {
    if (AboutForm) AboutForm->Show();
}
