// The windows of this folder that start-up creates, with the controls and
// fields that other windows and the jobs read. Their commands and the rest
// of their controls come with the code of each window.
#pragma once

#include <memory>

#include "vcl/vcl_gui.h"

class TADOConnection;
class TADOQuery;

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
    TListBox* ListBox1 = nullptr;   // the source kinds, by their index
    TCheckBox* CheckBox1 = nullptr;  // a workbook's first row holds the names
    TCheckBox* CheckBox2 = nullptr;  // a text file's first line holds the names
    TEdit* UrlEdt = nullptr;
    // The one data connection and record query of the program.
    TADOConnection* ADOConnection1 = nullptr;
    TADOQuery* ADOQuery1 = nullptr;
    TStringList* corplist = nullptr;
    String token;

private:
    std::unique_ptr<TADOConnection> connection_;
    std::unique_ptr<TADOQuery> query_;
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
