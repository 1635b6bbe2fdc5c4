/*
 * Builds three dialogs in code and wires their events to member functions through lambdas. The
 * wizard and TDbmain own their ADO objects in unique_ptr members and publish raw pointers to them,
 * which are valid only while the form lives. The wizard's query is tied to its connection at once,
 * while TDbmain's query gets a connection only when a table is opened. The chooser hands its
 * result back through index and the modal result.
 */
#include "data/data_forms.h"

#include "ado.h"

TSeldatasrcForm* SeldatasrcForm = nullptr;

TSeldatasrcForm::TSeldatasrcForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "SeldatasrcForm";
    buildwizard();
    corplist = new TStringList();
    connection_ = std::make_unique<TADOConnection>();
    query_ = std::make_unique<TADOQuery>();
    query_->Connection = connection_.get();
    ADOConnection1 = connection_.get();
    ADOQuery1 = query_.get();
}

TSeldatasrcForm::~TSeldatasrcForm() {
    delete corplist;
    // The query goes before connection_, to which it still points.
    query_.reset();
}

TDbmain* Dbmain = nullptr;

TDbmain::TDbmain(TComponent* AOwner) : TForm(AOwner) {
    Name = "Dbmain";
    Caption = "数据库设置";
    ClientWidth = 798;
    ClientHeight = 480;
    TreeView1 = MakeControl<TTreeView>(this, this, "TreeView1", 8, 8, 200, 420);
    TreeView1->Items()->Add(nullptr, "所有数据库");
    TreeView1->OnClick = [this](TObject* s) { TreeView1Click(s); };
    PageControl1 = MakeControl<TPageControl>(this, this, "PageControl1", 216, 8, 574, 420);
    TabSheet1 = MakeControl<TTabSheet>(this, nullptr, "TabSheet1");
    TabSheet1->PageControl = PageControl1;
    TabSheet1->Caption = "浏览";
    TabSheet2 = MakeControl<TTabSheet>(this, nullptr, "TabSheet2");
    TabSheet2->PageControl = PageControl1;
    TabSheet2->Caption = "过滤";
    StringGrid1 = MakeControl<TStringGrid>(this, TabSheet1, "StringGrid1", 4, 4, 560, 380);
    StringGrid1->FixedCols = 0;
    WhereGrid = MakeControl<TStringGrid>(this, TabSheet2, "WhereGrid", 4, 4, 560, 170);
    WhereGrid->FixedCols = 0;
    // Row 0 is for headings and rows 1 to 5 hold joins, the range WhereGridSetEditText walks. The
    // columns are left table, left field, operator, right table and right field.
    WhereGrid->RowCount = 6;
    WhereGrid->ColCount = 5;
    WhereGrid->OnSelectCell = [this](TObject* s, int c, int r, bool& ok) { WhereGridSelectCell(s, c, r, ok); };
    MakeControl<TLabel>(this, TabSheet2, "Label1", 4, 184, 100, 20)->Caption = "自定义SQL：   ";
    MemoSql = MakeControl<TMemo>(this, TabSheet2, "MemoSql", 4, 206, 560, 170);
    ComboBox1 = MakeControl<TComboBox>(this, TabSheet2, "ComboBox1", 0, 0, 100, 22);
    // The box stays hidden until WhereGridSelectCell lays it over the clicked cell.
    ComboBox1->Visible = false;
    ComboBox1->OnExit = [this](TObject* s) { ComboBox1Exit(s); };
    ComboBox2 = MakeControl<TComboBox>(this, TabSheet2, "ComboBox2", 0, 0, 100, 22);
    ComboBox2->Visible = false;
    for (const char* op : {"=", ">", "<", ">=", "<="}) ComboBox2->Items()->Add(op);
    ComboBox2->OnExit = [this](TObject* s) { ComboBox2Exit(s); };
    Confirm = MakeControl<TButton>(this, this, "Confirm", 600, 440, 90, 28);
    Confirm->Caption = "确认";
    Confirm->OnClick = [this](TObject* s) { ConfirmClick(s); };
    Cancel = MakeControl<TButton>(this, this, "Cancel", 700, 440, 90, 28);
    Cancel->Caption = "取消";
    Cancel->ModalResult = mrCancel;
    query_ = std::make_unique<TADOQuery>();
    ADOQuery1 = query_.get();
}

TDbmain::~TDbmain() = default;

Tdbsel* dbsel = nullptr;

Tdbsel::Tdbsel(TComponent* AOwner) : TForm(AOwner) {
    Name = "dbsel";
    Caption = "选择数据类型";
    const char* const captions[12] = {"文本文件(.txt;.csv;.dat)", "Excel 电子表格(.xls;.xlsx)", "Access数据库(.mdb;.accdb)",
                                      "SQL Server 数据库", "Oracle 数据库", "MySQL 数据库", "Sybase 数据库",
                                      "IBM DB2 数据库", "虚拟数据库", "ODBC连接数据库", "Foxpro数据库",
                                      "进出口产品追溯监管平台"};
    for (int i = 0; i < 12; ++i) {
        // Names count from 1 and positions from 0. The last button, i = 11, is RadioButton12 at 12
        // + 11 * 24 = 276 and ends at 298, above the buttons at 312.
        RadioButton[i] = MakeControl<TRadioButton>(this, this, "RadioButton" + IntToStr(i + 1), 16, 12 + i * 24, 260, 22);
        RadioButton[i]->Caption = captions[i];
    }
    Confirm = MakeControl<TButton>(this, this, "Confirm", 40, 312, 90, 28);
    Confirm->Caption = "确定";
    Confirm->OnClick = [this](TObject* s) { ConfirmClick(s); };
    Cancel = MakeControl<TButton>(this, this, "Cancel", 150, 312, 90, 28);
    Cancel->Caption = "取消";
    Cancel->ModalResult = mrCancel;
}

void Tdbsel::ConfirmClick(TObject*) {
    // With no button checked, index keeps its earlier value.
    for (int i = 0; i < 12; ++i)
        if (RadioButton[i]->Checked) index = i;
    ModalResult = mrOk;
}
