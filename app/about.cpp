// The About and news windows.
#include "app/about.h"

#include "base/log.h"
#include "app/open_document.h"
#include "base/settings.h"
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

// The help document beside the program, opened with the desktop's reader;
// the user hears where it was looked for when it is not there or nothing
// can open it.
void TSmartForm::N9Click(TObject*) {
    const String path = ProgramDir() + "help.pdf";
    if (!FileExists(path)) {
        WriteLog("No help document " + path);
        Application->MessageBox("没有找到帮助文档：" + path, "Tavik", MB_OK | MB_ICONINFORMATION);
        return;
    }
    opendocument(path, [path](const String& why) {
        WriteLog("The help document " + path + " did not open: " + why);
        Application->MessageBox("帮助文档 " + path + " 无法打开：" + why, "Tavik", MB_OK | MB_ICONWARNING);
    });
}
