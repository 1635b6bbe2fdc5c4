// The main window's settings readers and the edition word.
#include "app/smartform.h"

#include <QIcon>
#include <QPixmap>

void TSmartForm::getinidata() {
    {
        TIniFile ini(designpath());
        readstartsettings(ini, [this] { StringGrid1->Font()->Name = dbfontname; });
    }
    if (ver != "free") {
        Label2->Visible = false;
        Memo2->Visible = false;
    }
    if (ver == "marvex") {
        Image5->Visible = false;
        Caption = "Quorvane";
        H1->Caption = StringReplace(H1->Caption, "Tavik", "Quorvane", TReplaceFlags() << rfReplaceAll);
        // The edition's window icon; a missing file ends the start-up.
        TIcon icon;
        icon.LoadFromFile(ProgramDir() + "icon/Quorvane.ico");
        Widget()->setWindowIcon(QIcon(QPixmap::fromImage(icon.ToImage())));
    } else if (ver == "zendrik") {
        Image5->Visible = false;
        Caption = "Zendrik";
        N11->Visible = false;
        Nhelp->Visible = false;
    }
}

void TSmartForm::getinidata1() {
    {
        TIniFile ini(designpath());
        readoutputsettings(ini, [this] { StringGrid1->Font()->Name = dbfontname; });
    }
    loadfontoffsets(ProgramDir() + "fonts.ini");
}
