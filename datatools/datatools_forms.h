// The windows of this folder that start-up creates, with the controls and
// fields that other windows and the jobs read. Their commands and the rest
// of their controls come with the code of each window.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "vcl/vcl_gui.h"

// The sheet and table picker "选择表": the source's tables in ListBox1, the
// tables to use in ListBox2, in the order chosen. Both lists are the record
// of the current source's tables and keep their items between showings.
class TSheetfrm : public TForm {
public:
    explicit TSheetfrm(TComponent* AOwner);
    String ClassName() const override { return "TSheetfrm"; }
    TListBox* ListBox1 = nullptr;
    TListBox* ListBox2 = nullptr;
    TButton *Addbtn = nullptr, *Delbtn = nullptr, *Confirm = nullptr, *Cancel = nullptr;
    TLabel *Label1 = nullptr, *Label2 = nullptr;
    void AddbtnClick(TObject* Sender);
    void ListBox1DblClick(TObject* Sender);
    void DelbtnClick(TObject* Sender);
    void ListBox2DblClick(TObject* Sender);
    void ConfirmClick(TObject* Sender);
    void CancelClick(TObject* Sender);
};
extern TSheetfrm* Sheetfrm;

// The data splitter "拆分数据", shown without being modal.
class TSpliter : public TForm {
public:
    explicit TSpliter(TComponent* AOwner);
    String ClassName() const override { return "TSpliter"; }
    TEdit* FileEdit = nullptr;
    TButton* Button3 = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* Edit1 = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TButton *Confirm = nullptr, *Button2 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    void Button3Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void ConfirmClick(TObject* Sender);
};
extern TSpliter* Spliter;

// The table join dialog: the record query over the tables to use.
class TSelectDataForm : public TForm {
public:
    explicit TSelectDataForm(TComponent* AOwner);
    String ClassName() const override { return "TSelectDataForm"; }
    // 0 no table to use, 1 one table, 2 several tables.
    int type = 0;
    // Five columns: left table, field, condition, right table, field; row 0
    // the headings, join rows 1 to 5.
    TStringGrid* WhereGrid = nullptr;
    TMemo* MemoSql = nullptr;
    TComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr;
    // Takes the complete condition rows into where_sql, sel_sql and MemoSql
    // (several-table mode only).
    void WhereGridSetEditText(TObject* Sender, int ACol, int ARow, const String& Value);
    // Sets `type` from the tables to use and sel_sql to the base query.
    void FormShow(TObject* Sender);
    // Table cells offer ComboBox1, field cells the fields of their table in
    // ComboBox2, the condition cell becomes "=".
    void WhereGridSelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void ComboBox1Exit(TObject* Sender);
    void ComboBox2Exit(TObject* Sender);
    // Opens the record query on MemoSql; a provider error is shown and the
    // dialog stays open with what it holds.
    void ConfirmClick(TObject* Sender);
    void CancelClick(TObject* Sender);
    TButton *ConfirmBtn = nullptr, *CancelBtn = nullptr;
};
extern TSelectDataForm* SelectDataForm;

// The sort settings "排序设置": the fields not chosen (ListBox1), the sort
// fields in precedence (ListBox2) and one direction for the whole sort.
class TSortForm : public TForm {
public:
    explicit TSortForm(TComponent* AOwner);
    String ClassName() const override { return "TSortForm"; }
    TListBox *ListBox1 = nullptr, *ListBox2 = nullptr;
    TSpeedButton *AddBtn = nullptr, *DelBtn = nullptr;
    TLabel *Label1 = nullptr, *Label2 = nullptr;
    TRadioButton *RadioAsc = nullptr, *RadioDesc = nullptr;
    TButton *ConfirmBtn = nullptr, *CancelBtn = nullptr;
    void FormShow(TObject* Sender);
    void AddBtnClick(TObject* Sender);
    void DelBtnClick(TObject* Sender);
    void ConfirmBtnClick(TObject* Sender);
    void CancelBtnClick(TObject* Sender);
};
extern TSortForm* SortForm;

// The global variables "全局变量": VarGrid is the live table (row 0 the
// header, name in column 0, content in column 1), loaded from data/var.csv
// of the program folder at start-up and written only by SaveBtn.
class TVarfrm : public TForm {
public:
    explicit TVarfrm(TComponent* AOwner);
    String ClassName() const override { return "TVarfrm"; }
    TStringGrid* VarGrid = nullptr;
    TButton *AddBtn = nullptr, *DelBtn = nullptr, *SaveBtn = nullptr, *CloseBtn = nullptr;
    void AddBtnClick(TObject* Sender);
    void DelBtnClick(TObject* Sender);
    void SaveBtnClick(TObject* Sender);
    void CloseBtnClick(TObject* Sender);
    void VarGridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // The folder chooser (caption "请选择目录"); tests answer it. True with
    // the chosen folder, false when cancelled.
    std::function<bool(String& folder)> ChooseFolder;
    // data/var.csv of the program folder.
    static String varpath();
};
extern TVarfrm* Varfrm;

// The record browser "数据记录": StringGrid1 is the table of the current
// source's records, row r record r; column 0 the record number, column 1
// its mark ("1" marked, "0" not), columns 2 to ColCount - 2 the fields, the
// last column the output counter.
class TRecordFrm : public TForm {
public:
    explicit TRecordFrm(TComponent* AOwner);
    String ClassName() const override { return "TRecordFrm"; }
    TStringGrid* StringGrid1 = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* Edit1 = nullptr;   // the range text of the marks, read-only
    TButton *SelAllBtn = nullptr, *UnSelBtn = nullptr, *ConfirmBtn = nullptr, *CancelBtn = nullptr;
    // The marks at showing, restored by CancelBtn.
    std::vector<bool> savedmarks;
    void FormShow(TObject* Sender);
    void SelAllBtnClick(TObject* Sender);
    void UnSelBtnClick(TObject* Sender);
    void ConfirmBtnClick(TObject* Sender);
    void CancelBtnClick(TObject* Sender);
    void StringGrid1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void StringGrid1KeyPress(TObject* Sender, WideChar& Key);
    // "1-3,5": the marked records, runs of two or more as "a-b".
    String rangetext() const;
    // Every cell, rows by columns, for a job handed to a worker thread.
    std::vector<std::vector<String>> recordcopy() const;
};
extern TRecordFrm* RecordFrm;

// The expression editor "表达式": the caller puts the expression into
// ExpressMemo and reads it after OK. ColBox lists the fields (filled by the
// connect command) and then the variables, added at each showing.
class Texpressionform : public TForm {
public:
    explicit Texpressionform(TComponent* AOwner);
    ~Texpressionform() override;
    String ClassName() const override { return "Texpressionform"; }
    TListBox* ColBox = nullptr;
    TStringList* col_list = nullptr;
    TMemo* ExpressMemo = nullptr;
    TButton *setBtn = nullptr, *TestBtn = nullptr, *ConfirmBtn = nullptr, *CancelBtn = nullptr;
    TLabel* ResultLabel = nullptr;
    String oktext = "表达式正确";
    void FormShow(TObject* Sender);
    void ColBoxDblClick(TObject* Sender);
    void setBtnClick(TObject* Sender);
    void TestBtnClick(TObject* Sender);
    // The current record's fields (name, value); the main window's by
    // default, tests give their own.
    std::function<std::vector<std::pair<String, String>>()> currentfields;

private:
    // The variable names the last showing appended to ColBox.
    std::vector<String> added_;
};
extern Texpressionform* expressionform;

// The code generator "生成防伪码": serial codes with random digits into a
// CSV file that can be connected as a text source.
class Tgencodefrm : public TForm {
public:
    explicit Tgencodefrm(TComponent* AOwner);
    String ClassName() const override { return "Tgencodefrm"; }
    TEdit* Edit1 = nullptr;   // prefix, "122"; the platform login sets it
    TEdit *CountEdt = nullptr, *StartEdt = nullptr, *SerialLenEdt = nullptr, *RandLenEdt = nullptr,
          *FileEdit = nullptr;
    TButton *FileBtn = nullptr, *ConfirmBtn = nullptr, *CloseBtn = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    void FileBtnClick(TObject* Sender);
    void ConfirmBtnClick(TObject* Sender);
    // The login fields read in platform mode; the main window's by default.
    std::function<void(String& token, String& qrurl, String& cbatchid)> loginfields;
};
extern Tgencodefrm* gencodefrm;

// The merge dialog "合并数据" (no command reaches it yet).
class TMergefrm : public TForm {
public:
    explicit TMergefrm(TComponent* AOwner);
    String ClassName() const override { return "TMergefrm"; }
    TButton* CloseBtn = nullptr;
};
extern TMergefrm* Mergefrm;

// Moves the selected name of `from` to the end of `to` (nothing without a
// selection): the picker's and the sort dialog's buttons.
void movename(TListBox* from, TListBox* to);

// The query parts of the current database-style source, composed as
// sel_sql, then where_sql while FilterFlag is 1, then order_sql while
// SortFlag is 1.
extern String sel_sql, where_sql, order_sql;
// The query text those parts give now.
String composedsql();

// The variables (name, content) of rows 1 to the last with a name, copied on
// the user-interface thread when a job starts: the job reads its copy, so an
// edit made while it runs counts from the next job.
std::vector<std::pair<String, String>> varsnapshot();
