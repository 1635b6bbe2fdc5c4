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

// A chosen table or sheet as the source's own FROM term (a sheet "a" is the
// table "a$"), quoted for its driver; a name the source does not list is
// refused by the connection.
String tablefromterm(TADOConnection* conn, const String& chosen);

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
    // The platform kind's sign-in: address, account and password (masked).
    TEdit *UrlEdt = nullptr, *LoginEdt = nullptr, *LoginPwd = nullptr;
    // The one data connection and record query of the program.
    TADOConnection* ADOConnection1 = nullptr;
    TADOQuery* ADOQuery1 = nullptr;
    TStringList* corplist = nullptr;
    String token;
    String tokenorigin;   // the server that issued `token`

private:
    void buildwizard();
    std::unique_ptr<TADOConnection> connection_;
    std::unique_ptr<TADOQuery> query_;
};
extern TSeldatasrcForm* SeldatasrcForm;

// Empties the field lists of the other dialogs (random grid, expression
// editor) that every connect refills; keepColList keeps the expression
// editor's list of all names.
void clearfieldlists(bool keepColList);

// The query over the current text file that the sort and filter commands
// rewrite (the records come from the text reader; the wizard's connection
// and query are not used for it). Ready once a text file has been read;
// settextquery gives it a new text, which the next connect reads the file
// through; opentextquery opens it on a connection of the caller's.
bool textqueryready();
void settextquery(const String& sql);
void opentextquery(TADOConnection& c, TADOQuery& q);

// A connection-string template of datasource.ini with its "%s" filled in
// order by the values, each quoted where the string's parser needs it.
// Nothing else of the template is interpreted; "%s" beyond the values stay.
String fillconnection(const String& templ, std::initializer_list<String> values);

// A connection string fit for a log line: the value of every PWD= and
// Password= item, quoted or not, also inside a quoted value, becomes "***".
String maskpasswords(const String& connection);

// The table and condition dialog: the chosen tables, a table's rows, and
// the join rows from which the record query's SQL is built.
class TDbmain : public TForm {
public:
    explicit TDbmain(TComponent* AOwner);
    ~TDbmain() override;
    String ClassName() const override { return "TDbmain"; }
    TTreeView* TreeView1 = nullptr;
    TPageControl* PageControl1 = nullptr;
    TTabSheet *TabSheet1 = nullptr, *TabSheet2 = nullptr;
    TStringGrid *StringGrid1 = nullptr, *WhereGrid = nullptr;
    TMemo* MemoSql = nullptr;
    TComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr;
    TButton *Confirm = nullptr, *Cancel = nullptr;
    TADOQuery* ADOQuery1 = nullptr;  // browsing, on the wizard's connection
    int type = 0;                    // 2: join mode
    void TreeView1Click(TObject* Sender);
    void WhereGridSelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void ComboBox1Exit(TObject* Sender);
    void ComboBox2Exit(TObject* Sender);
    // Rebuilds MemoSql from the complete join rows.
    void WhereGridSetEditText(TObject* Sender, int ACol, int ARow, const String& Value);
    void ConfirmClick(TObject* Sender);

private:
    std::unique_ptr<TADOQuery> query_;
};
// The WHERE part of the record query, shared with the record-selection tools.
extern String where_sql;
extern TDbmain* Dbmain;

// The database-type chooser (no command opens it): `index` is the position
// of the confirmed radio button (8 virtual, 10 FoxPro: not the wizard's order).
class Tdbsel : public TForm {
public:
    explicit Tdbsel(TComponent* AOwner);
    String ClassName() const override { return "Tdbsel"; }
    TRadioButton* RadioButton[12] = {};
    TButton *Confirm = nullptr, *Cancel = nullptr;
    int index = 0;
    void ConfirmClick(TObject* Sender);
};
extern Tdbsel* dbsel;
