#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "datatools/datatools_forms.h"

#include "base/i18.h"

namespace {
void tahoma(TForm* f, int clientWidth, int clientHeight)
{
    f->ClientWidth = clientWidth;
    f->ClientHeight = clientHeight;
    f->Font()->Name = "Tahoma";
    f->Font()->Height = -12;
}
}  // namespace

String sel_sql, where_sql, order_sql;

void movename(TListBox* from, TListBox* to)
{
    const int i = from->ItemIndex;
    if (i < 0) return;
    to->Items()->Add(from->Items()->Get(i));
    from->Items()->Delete(i);
}

TSheetfrm* Sheetfrm = nullptr;

TSheetfrm::TSheetfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "Sheetfrm";
    tahoma(this, 553, 350);
    Label1 = MakeControl<TLabel>(this, this, "Label1", 40, 29, 60, 14);
    Label2 = MakeControl<TLabel>(this, this, "Label2", 328, 29, 80, 14);
    ListBox1 = MakeControl<TListBox>(this, this, "ListBox1", 40, 48, 161, 225);
    ListBox2 = MakeControl<TListBox>(this, this, "ListBox2", 328, 48, 169, 225);
    ListBox1->ItemHeight = ListBox2->ItemHeight = 14;
    Addbtn = MakeControl<TButton>(this, this, "Addbtn", 224, 96, 75, 25);
    Delbtn = MakeControl<TButton>(this, this, "Delbtn", 224, 160, 75, 25);
    Confirm = MakeControl<TButton>(this, this, "Confirm", 152, 304, 75, 25);
    Cancel = MakeControl<TButton>(this, this, "Cancel", 304, 304, 75, 25);
    Addbtn->OnClick = [this](TObject* s) { AddbtnClick(s); };
    Delbtn->OnClick = [this](TObject* s) { DelbtnClick(s); };
    ListBox1->OnDblClick = [this](TObject* s) { ListBox1DblClick(s); };
    ListBox2->OnDblClick = [this](TObject* s) { ListBox2DblClick(s); };
    Confirm->OnClick = [this](TObject* s) { ConfirmClick(s); };
    Cancel->OnClick = [this](TObject* s) { CancelClick(s); };
    i18reader t;
    Caption = t.text("489", "选择表");
    Label1->Caption = t.text("498", "可用表");
    Label2->Caption = t.text("488", "要使用的表");
    Addbtn->Caption = t.text("309", "添加");
    Delbtn->Caption = t.text("310", "删除");
    Confirm->Caption = t.text("190", "完成");
    Cancel->Caption = t.text("97", "取消");
}

TSpliter* Spliter = nullptr;

TSpliter::TSpliter(TComponent* AOwner) : TForm(AOwner) {
    Name = "Spliter";
    tahoma(this, 526, 206);
    FileEdit = MakeControl<TEdit>(this, this, "FileEdit", 61, 52, 201, 22);
    Button3 = MakeControl<TButton>(this, this, "Button3", 277, 50, 65, 25);
    CheckBox1 = MakeControl<TCheckBox>(this, this, "CheckBox1", 351, 54, 175, 17);
    Label1 = MakeControl<TLabel>(this, this, "Label1", 60, 91, 84, 14);
    Edit1 = MakeControl<TEdit>(this, this, "Edit1", 162, 88, 121, 22);
    Edit1->Text = "100000";
    Edit1->NumbersOnly = true;
    Confirm = MakeControl<TButton>(this, this, "Confirm", 128, 152, 75, 25);
    Button2 = MakeControl<TButton>(this, this, "Button2", 271, 152, 75, 25);
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Filter =
        "Excel files (.xls;.xlsx)|*.xls;*.xlsx|Csv files (*.csv)|*.csv|Text files (*.txt)|*.txt|Dat files (*.dat)|*.dat";
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Filter = "Csv Files(*.csv)|*.csv";
    Button3->OnClick = [this](TObject* s) { Button3Click(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    Confirm->OnClick = [this](TObject* s) { ConfirmClick(s); };
    i18reader t;
    Caption = t.text("446", "拆分数据");
    Label1->Caption = t.text("447", "单个文件记录");
    Button2->Caption = t.text("97", "关闭");
    Button3->Caption = t.text("440", "浏览");
    CheckBox1->Caption = t.text("441", "首行含有列名称");
    Confirm->Caption = t.text("96", "确定");
}

TSelectDataForm* SelectDataForm = nullptr;

TSelectDataForm::TSelectDataForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "SelectDataForm";
    WhereGrid = MakeControl<TStringGrid>(this, this, "WhereGrid", 8, 8, 520, 150);
    WhereGrid->ColCount = 5;
    WhereGrid->RowCount = 6;
    WhereGrid->FixedCols = 0;
    WhereGrid->FixedRows = 1;
    const char* heads[] = {"左表名", "字段", "条件", "右表名", "字段"};
    for (int c = 0; c < 5; ++c) WhereGrid->Cells[c][0] = heads[c];
    MemoSql = MakeControl<TMemo>(this, this, "MemoSql", 8, 166, 520, 80);
    ComboBox1 = MakeControl<TComboBox>(this, this, "ComboBox1", 8, 254, 160, 22);
    ComboBox2 = MakeControl<TComboBox>(this, this, "ComboBox2", 176, 254, 160, 22);
    ComboBox1->Visible = ComboBox2->Visible = false;
    ConfirmBtn = MakeControl<TButton>(this, this, "ConfirmBtn", 368, 254, 75, 25);
    CancelBtn = MakeControl<TButton>(this, this, "CancelBtn", 452, 254, 75, 25);
    ConfirmBtn->Caption = "确定";
    CancelBtn->Caption = "取消";
    Caption = "数据筛选";
    ClientWidth = 536;
    ClientHeight = 290;
    OnShow = [this](TObject* s) { FormShow(s); };
    WhereGrid->OnSelectCell = [this](TObject* s, int c, int r, bool& ok) { WhereGridSelectCell(s, c, r, ok); };
    ComboBox1->OnExit = [this](TObject* s) { ComboBox1Exit(s); };
    ComboBox2->OnExit = [this](TObject* s) { ComboBox2Exit(s); };
    ConfirmBtn->OnClick = [this](TObject* s) { ConfirmClick(s); };
    CancelBtn->OnClick = [this](TObject* s) { CancelClick(s); };
}

TSortForm* SortForm = nullptr;

TSortForm::TSortForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "SortForm";
    tahoma(this, 417, 280);
    BorderStyle = fbsSingle;
    BorderIcons = TBorderIcons{biSystemMenu};
    Label1 = MakeControl<TLabel>(this, this, "Label1", 18, 11, 100, 14);
    Label2 = MakeControl<TLabel>(this, this, "Label2", 242, 11, 150, 14);
    ListBox1 = MakeControl<TListBox>(this, this, "ListBox1", 18, 27, 151, 190);
    ListBox2 = MakeControl<TListBox>(this, this, "ListBox2", 242, 27, 151, 190);
    ListBox1->ItemHeight = ListBox2->ItemHeight = 14;
    AddBtn = MakeControl<TSpeedButton>(this, this, "AddBtn", 178, 75, 57, 22);
    DelBtn = MakeControl<TSpeedButton>(this, this, "DelBtn", 178, 123, 57, 22);
    RadioAsc = MakeControl<TRadioButton>(this, this, "RadioAsc", 18, 238, 100, 17);
    RadioDesc = MakeControl<TRadioButton>(this, this, "RadioDesc", 120, 238, 107, 17);
    RadioAsc->Checked = true;
    ConfirmBtn = MakeControl<TButton>(this, this, "ConfirmBtn", 233, 235, 55, 25);
    CancelBtn = MakeControl<TButton>(this, this, "CancelBtn", 321, 235, 55, 25);
    OnShow = [this](TObject* s) { FormShow(s); };
    AddBtn->OnClick = [this](TObject* s) { AddBtnClick(s); };
    DelBtn->OnClick = [this](TObject* s) { DelBtnClick(s); };
    ConfirmBtn->OnClick = [this](TObject* s) { ConfirmBtnClick(s); };
    CancelBtn->OnClick = [this](TObject* s) { CancelBtnClick(s); };
    i18reader t;
    Caption = t.text("65", "排序设置");
    AddBtn->Caption = t.text("309", "添加>>");
    DelBtn->Caption = t.text("310", "<<删除");
    Label1->Caption = t.text("189", "字段名称：");
    Label2->Caption = t.text("311", "需排序的字段名称：     ");
    RadioAsc->Caption = t.text("312", "升序");
    RadioDesc->Caption = t.text("313", "降序");
    ConfirmBtn->Caption = t.text("96", "确定");
    CancelBtn->Caption = t.text("97", "取消");
    // design.ini [VERSION] ver names the edition; this build knows no
    // customer edition with an icon and caption of its own, so every value
    // keeps the captions above.
}

