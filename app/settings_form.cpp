// The main window's settings readers and the edition word.
#include "app/smartform.h"
#include "dialogs/bardatabind.h"

#include <QIcon>
#include <QPixmap>

void TSmartForm::getinidata() {
    {
        TMemIniFile ini(designpath());
        readstartsettings(ini, [this] { StringGrid1->Font()->Name = dbfontname; });
        readbarcodesettings(ini);
        readlimits(ini);
    }
    publishbarcodesettings();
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
        TMemIniFile ini(designpath());
        readoutputsettings(ini, [this] { StringGrid1->Font()->Name = dbfontname; });
        readlimits(ini);
    }
    outputsettingsread = true;
    publishbarcodesettings();
    loadfontoffsets(ProgramDir() + "fonts.ini");
}

void TSmartForm::publishbarcodesettings() {
    BarcodeEnvironment env;
    env.pdf.barspace = barspace;
    env.pdf.barmaxscale = barmaxscale;
    env.pdf.offsetvpc = offsetvpc;
    if (outputsettingsread) {
        // read by the output-time reader only; the renderers' defaults before
        env.pdf.offsetx2 = offsetx2;
        env.pdf.offsetx3 = offsetx3;
        env.pdf.offsetx4 = offsetx4;
        env.pdf.upcfirstfont = upcfirstfont;
    }
    // The page stays A4 and the zoom 1 until the job and the zoom box set them.
    env.screenX = screenX;
    env.xDPI = xDPI;
    env.colorPlane = colorPlane;
    env.gray = gray;
    publishBarcodeEnvironment(env);
}
