// The windows of this folder that start-up creates, with the controls and
// fields that other windows and the jobs read. Their commands and the rest
// of their controls come with the code of each window.
#pragma once

#include "vcl/vcl_gui.h"

class TSheetfrm : public TForm {
public:
    explicit TSheetfrm(TComponent* AOwner);
    String ClassName() const override { return "TSheetfrm"; }
    TListBox* ListBox1 = nullptr;
    TListBox* ListBox2 = nullptr;
};
extern TSheetfrm* Sheetfrm;

class TSeldatasrcForm : public TForm {
public:
    explicit TSeldatasrcForm(TComponent* AOwner);
    ~TSeldatasrcForm() override;
    String ClassName() const override { return "TSeldatasrcForm"; }
    TListBox* ListBox1 = nullptr;
    TEdit* UrlEdt = nullptr;
    TStringList* corplist = nullptr;
    String token;
};
extern TSeldatasrcForm* SeldatasrcForm;

class TDbmain : public TForm {
public:
    explicit TDbmain(TComponent* AOwner);
    String ClassName() const override { return "TDbmain"; }
    TTreeView* TreeView1 = nullptr;
};
extern TDbmain* Dbmain;

class Tdbsel : public TForm {
public:
    explicit Tdbsel(TComponent* AOwner);
    String ClassName() const override { return "Tdbsel"; }
};
extern Tdbsel* dbsel;
