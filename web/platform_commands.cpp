// The platform login, task panel and printed-code upload commands of the
// main window, and the task panel "标签打印" they work on.
#include "app/smartform.h"
#include "web/platform_session.h"

// Wires the two login commands and builds the task panel in code: the company and product boxes,
// the date range, the batch grid and the grid of codes. Each control's event is forwarded to the
// form's method of the matching name. It has to run before a login, which fills the controls made
// here, and it needs TabSheet5, Ncode and the two date boxes to exist already.
void TSmartForm::bindplatformcommands()
{
    N3151->OnClick = [this](TObject* s) { N3151Click(s); };
    N3152->OnClick = [this](TObject* s) { N3152Click(s); };
    // Stays disabled until a platform login succeeds and enables it.
    Ncode->Enabled = false;

    TabSheet5->Caption = "标签打印";
    ScrollBox5 = MakeControl<TScrollBox>(this, TabSheet5, "ScrollBox5");
    ScrollBox5->Align = alClient;
    Label3 = MakeControl<TLabel>(this, ScrollBox5, "Label3", 8, 6, 260, 20);
    GroupBox1 = MakeControl<TGroupBox>(this, ScrollBox5, "GroupBox1", 4, 28, 272, 330);
    GroupBox1->Caption = "标签打印任务列表";
    // One local serves for the captions in turn, since nothing needs these labels later.
    TLabel* l = MakeControl<TLabel>(this, GroupBox1, "LabelCorp", 8, 24, 70, 20);
    l->Caption = "企业名称：";
    CorpBox = MakeControl<TComboBox>(this, GroupBox1, "CorpBox", 80, 20, 184, 24);
    CorpBox->OnChange = [this](TObject* s) { CorpBoxChange(s); };
    l = MakeControl<TLabel>(this, GroupBox1, "LabelProduct", 8, 54, 70, 20);
    l->Caption = "商品名称：";
    ProductBox = MakeControl<TComboBox>(this, GroupBox1, "ProductBox", 80, 50, 184, 24);
    ProductBox->OnChange = [this](TObject* s) { ProductBoxChange(s); };
    l = MakeControl<TLabel>(this, GroupBox1, "LabelDay", 8, 84, 70, 20);
    l->Caption = "创建时间：";
    // The date boxes are not made here but moved into the group. They span 80-164 and 180-264, so
    // the second ends level with the combo boxes above (80 + 184).
    StartDay->Parent = GroupBox1;
    StartDay->SetBounds(80, 80, 84, 24);
    l = MakeControl<TLabel>(this, GroupBox1, "LabelTo", 166, 84, 12, 20);
    l->Caption = "__";
    EndDay->Parent = GroupBox1;
    EndDay->SetBounds(180, 80, 84, 24);
    QueryCA = MakeControl<TButton>(this, GroupBox1, "QueryCA", 80, 110, 84, 26);
    QueryCA->Caption = "查询";
    QueryCA->OnClick = [this](TObject* s) { QueryCAClick(s); };
    Updata = MakeControl<TButton>(this, GroupBox1, "Updata", 180, 110, 84, 26);
    Updata->Caption = "上传数据";
    Updata->OnClick = [this](TObject* s) { UpdataClick(s); };
    CAGrid1 = MakeControl<TStringGrid>(this, GroupBox1, "CAGrid1", 8, 142, 256, 180);
    CAGrid1->FixedCols = 0;
    CAGrid1->ColCount = 5;
    // Just the heading row; a query adds one row per batch.
    CAGrid1->RowCount = 1;
    const char* const heads[] = {"加载", "生产批次号", "数量", "时间", "ID"};
    for (int c = 0; c < 5; ++c) CAGrid1->Cells[c][0] = heads[c];
    CAGrid1->ColWidths[0] = 40;
    CAGrid1->ColWidths[3] = 120;
    // Zero width hides the batch id from the user, while delete and download still read it from
    // this column.
    CAGrid1->ColWidths[4] = 0;
    CAGrid1->OnClick = [this](TObject* s) { CAGrid1Click(s); };
    // "加载" cells are links: blue and underlined.
    CAGrid1->OnDrawCell = [this](TObject*, int c, int r, TRect rect, TGridDrawState) {
        // The heading in row 0 has the same text, so the row test keeps it from being drawn as a
        // link.
        if (c != 0 || r < 1 || String(CAGrid1->Cells[c][r]) != String("加载")) return;
        TCanvas* canvas = CAGrid1->Canvas();
        canvas->Font->Color = clBlue;
        TFontStyles st = canvas->Font->Style;
        st << fsUnderline;
        canvas->Font->Style = st;
        canvas->TextOut(rect.Left + 3, rect.Top + 3, "加载");
    };
    Delbatch = MakeControl<TButton>(this, ScrollBox5, "Delbatch", 192, 362, 84, 26);
    Delbatch->Caption = "删除";
    Delbatch->OnClick = [this](TObject* s) { DelbatchClick(s); };
    // The groups and the button between them reach down to 394 + 250 = 644, which is why they sit
    // in a scroll box.
    GroupBox2 = MakeControl<TGroupBox>(this, ScrollBox5, "GroupBox2", 4, 394, 272, 250);
    GroupBox2->Caption = "标签数据";
    CAGrid2 = MakeControl<TStringGrid>(this, GroupBox2, "CAGrid2", 8, 20, 256, 186);
    CAGrid2->FixedCols = 0;
    CAGrid2->ColCount = 2;
    CAGrid2->RowCount = 1;
    CAGrid2->DefaultColWidth = 120;
    CAGrid2->Cells[0][0] = "产品ID";
    CAGrid2->Cells[1][0] = "产品编码";
    CAConfirm = MakeControl<TButton>(this, GroupBox2, "CAConfirm", 180, 214, 84, 26);
    CAConfirm->Caption = "确定";
    CAConfirm->OnClick = [this](TObject* s) { CAConfirmClick(s); };

    // An older design.ini's clear password moves to the credentials file now.
    platformpassword();
}
