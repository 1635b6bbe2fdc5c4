// The windows of this folder that start-up creates, with the controls and
// fields that other windows and the jobs read. Their commands and the rest
// of their controls come with the code of each window.
#pragma once

#include <memory>

#include "vcl/vcl_gui.h"
#include "datatools/datatools_forms.h"

class TADOConnection;
class TADOQuery;

// The sheet and table picker `Sheetfrm` lives in datatools/.

// The data-source wizard: the kind (step 1), its parameters (step 2), Open
// (step 3). The kind is the position of the selected item of ListBox1.
class TSeldatasrcForm : public TForm {
public:
    explicit TSeldatasrcForm(TComponent* AOwner);
    ~TSeldatasrcForm() override;
    String ClassName() const override { return "TSeldatasrcForm"; }
    int ShowModal() override;
    TGroupBox *GroupBox1 = nullptr, *GroupBox12 = nullptr, *GroupBox4 = nullptr;
    // The step-2 pages: 1 workbook, Access and FoxPro files; 2 text files;
    // 3 servers; 4 an ODBC string; 5 the virtual source's record count.
    TPanel *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheet4 = nullptr,
           *TabSheet5 = nullptr;
    TEdit *FileEdit = nullptr, *FileEdit1 = nullptr, *Edit1 = nullptr, *Edit2 = nullptr;
    TEdit *ServEdt = nullptr, *PortEdt = nullptr, *DbEdt = nullptr, *UserEdt = nullptr, *PwdEdt = nullptr,
          *ConnEdt = nullptr;
    TComboBox* ComboBox5 = nullptr;  // delimiter: comma, tab, user-defined
    TButton *Button2 = nullptr, *Button3 = nullptr, *Button5 = nullptr, *Button6 = nullptr, *Button7 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    void FormShow(TObject* Sender);
    void ListBox1Click(TObject* Sender);
    void ComboBox5Change(TObject* Sender);
    void Button1Click(TObject* Sender);  // browse
    void Button4Click(TObject* Sender);  // Open
    void Button2Click(TObject* Sender);  // OK
    // A value of datasource.ini beside the program; the program's folder when absent.
    String ReadConfig(const String& section, const String& key);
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
    void buildwizard();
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
