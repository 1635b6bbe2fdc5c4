#include "output/printer_form.h"

#include <cmath>

#include "base/i18.h"
#include "app/job_globals.h"
#include "base/log.h"
#include "app/smartform.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"
#include "layout/cost_form.h"
#include "layout/imposition_form.h"
#include "model/pages.h"
#include "output/range_calc.h"
#include "idtcpclient.h"
#include "win/processes.h"
#include "win/spooler.h"

TPrinterFrm* PrinterFrm = nullptr;

namespace {

template <class C>
C* make(TPrinterFrm* f, TWinControl* parent, const char* name, int l, int t, int w, int h, const String& text = {})
{
    C* c = MakeControl<C>(f, parent, name, l, t, w, h);
    if constexpr (requires { c->Caption = text; })
        if (!text.IsEmpty()) c->Caption = text;
    return c;
}

TEdit* edit(TPrinterFrm* f, TWinControl* parent, const char* name, int l, int t, int w, const String& text,
            bool digits)
{
    TEdit* e = MakeControl<TEdit>(f, parent, name, l, t, w, 22);
    e->Text = text;
    e->NumbersOnly = digits;
    return e;
}

void message(const String& text) { Application->MessageBox(text, "Tavik", MB_OK | MB_ICONWARNING); }

// A whole number in a dialog box: false for an empty or non-numeric text.
bool wholenumber(TEdit* e, int& value) { return TryStrToInt(e->Text->Trim(), value); }

}  // namespace

TPrinterFrm::TPrinterFrm(TComponent* AOwner) : TForm(AOwner)
{
    Name = "PrinterFrm";
    ClientWidth = 480;
    ClientHeight = 583;

    GroupBox1 = make<TGroupBox>(this, this, "GroupBox1", 8, 8, 464, 150, "打印机");
    Label1 = make<TLabel>(this, GroupBox1, "Label1", 10, 24, 60, 20, "名称:");
    ComboBox1 = make<TComboBox>(this, GroupBox1, "ComboBox1", 70, 22, 270, 22);
    PrtProperty = make<TButton>(this, GroupBox1, "PrtProperty", 350, 20, 100, 26, "属性");
    Label2 = make<TLabel>(this, GroupBox1, "Label2", 10, 52, 60, 20, "状态:");
    Label5 = make<TLabel>(this, GroupBox1, "Label5", 70, 52, 80, 20, "就绪");
    PrintLabel = make<TLabel>(this, GroupBox1, "PrintLabel", 160, 52, 180, 20, "  ");
    Label6 = make<TLabel>(this, GroupBox1, "Label6", 10, 82, 80, 20, "打印份数：");
    CopyEdt = edit(this, GroupBox1, "CopyEdt", 90, 80, 60, "1", true);
    Label10 = make<TLabel>(this, GroupBox1, "Label10", 170, 82, 50, 20, "旋转：");
    RotateBox = make<TComboBox>(this, GroupBox1, "RotateBox", 220, 80, 80, 22);
    for (const char* r : {"0", "90", "180", "270"}) RotateBox->Items()->Add(r);
    RotateBox->ItemIndex = 0;
    SuspendBtn = make<TButton>(this, GroupBox1, "SuspendBtn", 10, 112, 80, 26, "暂停");
    StopBtn = make<TButton>(this, GroupBox1, "StopBtn", 100, 112, 80, 26, "停止");
    PrintBtn = make<TButton>(this, GroupBox1, "PrintBtn", 190, 112, 80, 26, "打印");
    SuspendBtn->Enabled = false;
    StopBtn->Enabled = false;

    GroupBox3 = make<TGroupBox>(this, this, "GroupBox3", 8, 166, 464, 56, "数据库");
    AddDb = make<TButton>(this, GroupBox3, "AddDb", 10, 20, 140, 26, "连接数据源");
    DelDb = make<TButton>(this, GroupBox3, "DelDb", 160, 20, 140, 26, "移除数据源");

    PageControl1 = make<TPageControl>(this, this, "PageControl1", 8, 230, 464, 300);
    TabSheet1 = MakeControl<TTabSheet>(this, nullptr, "TabSheet1");
    TabSheet1->PageControl = PageControl1;
    TabSheet1->Caption = "数据记录";
    TabSheet2 = MakeControl<TTabSheet>(this, nullptr, "TabSheet2");
    TabSheet2->PageControl = PageControl1;
    TabSheet2->Caption = "按数量导出序列码";
    TabSheet3 = MakeControl<TTabSheet>(this, nullptr, "TabSheet3");
    TabSheet3->PageControl = PageControl1;
    TabSheet3->Caption = "加空白页";

    Label3 = make<TLabel>(this, TabSheet1, "Label3", 10, 14, 80, 20, "记录：");
    ComboBox2 = make<TComboBox>(this, TabSheet1, "ComboBox2", 100, 12, 200, 22);
    for (const char* m : {"全部", "首页", "打印时选择记录"}) ComboBox2->Items()->Add(m);
    ComboBox2->ItemIndex = 0;
    Label4 = make<TLabel>(this, TabSheet1, "Label4", 10, 46, 80, 20, "所选记录：");
    Edit1 = edit(this, TabSheet1, "Edit1", 100, 44, 200, "1...", false);
    SelectBtn = make<TButton>(this, TabSheet1, "SelectBtn", 310, 42, 100, 26, "记录选择");
    Label13 = make<TLabel>(this, TabSheet1, "Label13", 10, 78, 80, 20, "最大页数：");
    percnt = edit(this, TabSheet1, "percnt", 100, 76, 100, "1000", true);
    Label9 = make<TLabel>(this, TabSheet1, "Label9", 10, 110, 80, 20, "步长：");
    step = edit(this, TabSheet1, "step", 100, 108, 100, "1", true);

    Label7 = make<TLabel>(this, TabSheet2, "Label7", 10, 14, 90, 20, "序列号：");
    SeqBox = make<TComboBox>(this, TabSheet2, "SeqBox", 110, 12, 200, 22);
    Label8 = make<TLabel>(this, TabSheet2, "Label8", 10, 46, 90, 20, "序列号数量：");
    SeqnumBox = make<TComboBox>(this, TabSheet2, "SeqnumBox", 110, 44, 200, 22);
    Label15 = make<TLabel>(this, TabSheet2, "Label15", 10, 78, 90, 20, "增加：");
    AddNum_Edt = edit(this, TabSheet2, "AddNum_Edt", 110, 76, 80, "0", true);
    Label12 = make<TLabel>(this, TabSheet2, "Label12", 196, 78, 20, 20, "%");
    SpaceChk = make<TCheckBox>(this, TabSheet2, "SpaceChk", 10, 108, 200, 22, "补空白页");
    DigitalChk = make<TCheckBox>(this, TabSheet2, "DigitalChk", 220, 108, 120, 22, "数码");
    DigitalChk->Checked = true;
    SampleBtn = make<TButton>(this, TabSheet2, "SampleBtn", 10, 140, 100, 26, "看样");
    SampleBtn->Visible = false;

    Label11 = make<TLabel>(this, TabSheet3, "Label11", 10, 14, 130, 20, "前面空白页数量：");
    PreNum = edit(this, TabSheet3, "PreNum", 150, 12, 80, "0", true);
    Label14 = make<TLabel>(this, TabSheet3, "Label14", 10, 46, 130, 20, "后面空白页数量：");
    PostNum = edit(this, TabSheet3, "PostNum", 150, 44, 80, "0", true);
    CheckBox1 = make<TCheckBox>(this, TabSheet3, "CheckBox1", 10, 78, 200, 22, "完全空白");

    ExportPDFBtn = make<TButton>(this, this, "ExportPDFBtn", 100, 545, 110, 28, "导出PDF");
    PreviewBtn = make<TButton>(this, this, "PreviewBtn", 220, 545, 110, 28, "预览大版");
    Cancel = make<TButton>(this, this, "Cancel", 340, 545, 110, 28, "退出");

    captions();

    // A "tarnwell" that is not a whole number reads as 0.
    TIniFile ini(ProgramDir() + "design.ini");
    String t = ini.ReadString("PRINT", "tarnwell", "0").Trim();
    if (!TryStrToInt(t, tarnwell)) {
        WriteLog("design.ini [PRINT] tarnwell \"" + t + "\" is not a whole number; 0 is used");
        tarnwell = 0;
    }
    if (tarnwell == 1) DigitalChk->Checked = false;
    Label5->Caption = "脱机";

    OnShow = [this](TObject* s) { FormShow(s); };
    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
    PrtProperty->OnClick = [this](TObject* s) { PrtPropertyClick(s); };
    SelectBtn->OnClick = [this](TObject* s) { SelectBtnClick(s); };
    ComboBox2->OnChange = [this](TObject* s) { ComboBox2Change(s); };
    AddDb->OnClick = [this](TObject* s) { AddDbClick(s); };
    DelDb->OnClick = [this](TObject* s) { DelDbClick(s); };
    Cancel->OnClick = [this](TObject* s) { CancelClick(s); };
    ExportPDFBtn->OnClick = [this](TObject* s) { ExportPDFBtnClick(s); };
    PrintBtn->OnClick = [this](TObject* s) { PrintBtnClick(s); };
    PreviewBtn->OnClick = [this](TObject* s) { PreviewBtnClick(s); };
    SampleBtn->OnClick = [this](TObject* s) { SampleBtnClick(s); };
    SuspendBtn->OnClick = [this](TObject* s) { SuspendBtnClick(s); };
    StopBtn->OnClick = [this](TObject* s) { StopBtnClick(s); };
    SeqBox->OnChange = [this](TObject* s) { SeqBoxChange(s); };
    SeqnumBox->OnChange = [this](TObject* s) { SeqnumBoxChange(s); };
    // Closing the dialog while a job runs stops the job first, as the stop
    // button does; the window never waits for the worker.
    OnClose = [this](TObject* s, TCloseAction&) {
        if (threadalivecnt > 0) StopBtnClick(s);
    };
    for (TEdit* e : {Edit1, step}) {
        e->OnExit = [this](TObject* s) { Edit1Exit(s); };
        e->OnMouseLeave = [this](TObject* s) { Edit1Exit(s); };
    }
    jobtimer = new TTimer(this);
    jobtimer->Enabled = false;
    jobtimer->Interval = 1000;
    jobtimer->OnTimer = [this](TObject*) {
        if (Visible) followjob();
        else jobtimer->Enabled = false;
    };
}

void TPrinterFrm::captions()
{
    i18reader f;
    Caption = f.text("384", "输出...");
    GroupBox1->Caption = f.text("386", "打印机");
    Label1->Caption = f.text("281", "名称:");
    Label2->Caption = f.text("388", "状态：");
    PrtProperty->Caption = f.text("163", "属性");
    GroupBox3->Caption = f.text("104", "数据库");
    AddDb->Caption = f.text("61", "选择数据源");
    DelDb->Caption = f.text("62", "移去数据源");
    TabSheet1->Caption = f.text("429", "数据记录");
    TabSheet2->Caption = f.text("430", "按数量导出序列码");
    Label3->Caption = f.text("390", "记录：");
    Label4->Caption = f.text("391", "所选记录：");
    Label5->Caption = f.text("78", "就绪：");
    Label6->Caption = f.text("420", "打印份数：");
    Label7->Caption = f.text("418", "序列号：");
    Label8->Caption = f.text("419", "序列号数量：");
    Label9->Caption = f.text("436", "步长：");
    Label10->Caption = f.text("23", "旋转");
    Label13->Caption = f.text("431", "最大页数：");
    SelectBtn->Caption = f.text("392", "选择");
    PrintBtn->Caption = f.text("12", "打印");
    PreviewBtn->Caption = f.text("691", "预览大版");
    ExportPDFBtn->Caption = f.text("9", "导出PDF");
    if (SmartForm && SmartForm->ppml == 1) {
        ExportPDFBtn->Caption = f.text("13", "输出PPML");
        Caption = ExportPDFBtn->Caption;
    }
    DigitalChk->Caption = f.text("157", "数字");
    Cancel->Caption = f.text("97", "取消");
    ComboBox2->Items()->Strings[0] = f.text("155", "全部");
    ComboBox2->Items()->Strings[1] = f.text("71", "第一条记录");
    ComboBox2->Items()->Strings[2] = f.text("393", "所选记录");
    ComboBox2->ItemIndex = 0;
    TabSheet3->Caption = f.text("502", "加空白页");
    Label11->Caption = f.text("503", "前面空白页数量：");
    Label14->Caption = f.text("504", "后面空白页数量：");
}

void TPrinterFrm::FormShow(TObject*)
{
    if (ComboBox1->ItemIndex == 0) jetconnect();
    i18reader f;
    const bool ppml = SmartForm && SmartForm->ppml == 1;
    ExportPDFBtn->Caption = ppml ? f.text("13", "输出PPML") : f.text("9", "导出PDF");
    if (ppml) Caption = ExportPDFBtn->Caption;

    ComboBox1->Items()->Clear();
    if (SmartForm && SmartForm->tiff > 1) {
        TIniFile ini(ProgramDir() + "design.ini");
        ComboBox1->Items()->Add(ini.ReadString("Jet", "name", "pellik"));
    }
    for (const String& q : win::PrinterNames()) ComboBox1->Items()->Add(q);
    // The printer chosen before stays chosen, as the copies and the range
    // stay; one the spooler no longer offers gives way to the default.
    const int kept = chosenprinter.IsEmpty() ? -1 : ComboBox1->Items()->IndexOf(chosenprinter);
    if (kept >= 0) ComboBox1->ItemIndex = kept;
    else ComboBox1->Text = win::DefaultPrinter();

    if (SmartForm) {
        AddDb->Enabled = SmartForm->Nnewconnect->Enabled;
        DelDb->Enabled = SmartForm->N1->Enabled;
    }
    const bool printing = flag == 1;
    ExportPDFBtn->Visible = !printing;
    PrintBtn->Visible = printing;
    for (TControl* c : std::initializer_list<TControl*>{Label1, Label2, PrtProperty}) c->Enabled = printing;
    if (printing) GroupBox1->Enabled = true;
    Caption = geti18(printing ? "12" : "9");
    showstate();
    followjob();
}

void TPrinterFrm::ComboBox1Change(TObject*)
{
    chosenprinter = ComboBox1->Text->Trim();
    if (ComboBox1->ItemIndex == 0) jetconnect();
    showstate();
}

bool TPrinterFrm::jetchosen() const
{
    if (!SmartForm || SmartForm->tiff <= 1) return false;
    return ComboBox1->ItemIndex == 0 || ComboBox1->Text->Trim().IsEmpty();
}

void TPrinterFrm::showstate()
{
    if (jetchosen()) {
        Label5->Caption = SmartForm->jetconnected() ? "就绪" : "脱机";
        return;
    }
    // A name the spooler does not offer (one being typed) is not asked for.
    const String name = ComboBox1->Text->Trim();
    bool ready = false;
    if (!name.IsEmpty() && ComboBox1->Items()->IndexOf(name) >= 0) {
        win::PrinterState state;
        String error;
        if (win::ReadPrinterState(name, state, error, 3000)) ready = state.ready();
        else WriteLog(error);
    }
    Label5->Caption = ready ? "就绪" : "脱机";
}

void TPrinterFrm::followjob()
{
    if (!SmartForm || SmartForm->lastprintjob.id <= 0) {
        jobtimer->Enabled = false;
        return;
    }
    win::PrintJob& job = SmartForm->lastprintjob;
    bool follow = !job.finished();
    if (follow) {
        String error;
        // A scheduler that cannot be asked now is asked again at the next
        // showing, not at every tick.
        if (win::ReadJobState(job, error, 3000)) follow = !job.finished();
        else {
            WriteLog(error);
            follow = false;
        }
    }
    PrintLabel->Caption = job.text();
    jobtimer->Enabled = follow && Visible;
}

void TPrinterFrm::jetconnect()
{
    // Only a configured jet device has a controller to start and a link.
    if (!SmartForm || SmartForm->tiff <= 1) return;
    TIniFile ini(designpath());
    const String program = ini.ReadString("JET", "controller", "").Trim();
    if (!program.IsEmpty()) {
        const String path = program.Pos("/") == 1 ? program : ProgramDir() + program;
        if (!FindTask(ExtractFileName(path))) {
            String error;
            TStringList none;
            if (win::StartProcess(path, &none, error)) Sleep(DWORD(std::max(jetstartms, 0)));
            else WriteLog("jet controller " + path + ": " + error);
        }
    }
    // A job sending a label holds the link; it is up then.
    std::unique_lock<std::mutex> l(SmartForm->jetlock, std::try_to_lock);
    if (!l.owns_lock()) {
        if (jetchosen()) Label5->Caption = "就绪";
        return;
    }
    bool up = SmartForm->jetconnected();
    if (!up && SmartForm->IdTCPClient1) {
        try {
            SmartForm->IdTCPClient1->Connect();
            up = SmartForm->jetconnected();
        } catch (const std::exception& e) {
            SmartForm->IdTCPClient1->Disconnect();
            WriteLog("jet link: " + String(e.what()));
        }
        SmartForm->printdatetime = SmartForm->jetnow();
    }
    // With a CUPS queue chosen, Label5 tells the queue's state.
    if (jetchosen()) Label5->Caption = up ? "就绪" : "脱机";
}

void TPrinterFrm::PrtPropertyClick(TObject*)
{
    const String name = ComboBox1->Text->Trim();
    if (name.IsEmpty()) return;
    std::unique_ptr<TStringList> lines(new TStringList());
    String error;
    if (!win::PrinterOptions(name, lines.get(), error)) {
        message(error);
        return;
    }
    if (showoptions) showoptions(name, lines->Text);
    else Application->MessageBox(lines->Text, name, MB_OK | MB_ICONINFORMATION);
}

void TPrinterFrm::SelectBtnClick(TObject*)
{
    if (!DelDb->Enabled || !RecordFrm) return;
    if (RecordFrm->ShowModal() == mrOk) Edit1->Text = RecordFrm->Edit1->Text;
}

void TPrinterFrm::ComboBox2Change(TObject*)
{
    if (ComboBox2->ItemIndex == 0) Edit1->Text = "1...";
    else if (ComboBox2->ItemIndex == 1) Edit1->Text = "1";
}

void TPrinterFrm::AddDbClick(TObject* Sender)
{
    if (!SmartForm) return;
    SmartForm->NnewconnectClick(Sender);
    Edit1->Text = "1...";
    AddDb->Enabled = SmartForm->Nnewconnect->Enabled;
    DelDb->Enabled = SmartForm->N1->Enabled;
}

void TPrinterFrm::DelDbClick(TObject* Sender)
{
    if (!SmartForm) return;
    SmartForm->N1Click(Sender);
    AddDb->Enabled = SmartForm->Nnewconnect->Enabled;
    DelDb->Enabled = SmartForm->N1->Enabled;
    SeqnumBox->Items()->Clear();
    SeqBox->Items()->Clear();
    SeqnumBox->Text = "";
    SeqBox->Text = "";
}

void TPrinterFrm::CancelClick(TObject*)
{
    ModalResult = mrCancel;
}

void TPrinterFrm::ExportPDFBtnClick(TObject*)
{
    sample = 0;
    if (Edit1->Text->IsEmpty()) {
        message("请选择记录！");
        return;
    }
    int pages = 0;
    if (!wholenumber(percnt, pages) || pages <= 0) {
        message("最大页数必须是正整数！");
        return;
    }
    if (SmartForm) SmartForm->opercnt = pages;
    if (Updatedata() == -1) return;
    if (SmartForm) SmartForm->print = 0;
    ModalResult = mrOk;
}

bool TPrinterFrm::markrecords()
{
    if (!RecordFrm) return true;
    TStringGrid* grid = RecordFrm->StringGrid1;
    RecordFrm->UnSelBtnClick(nullptr);
    RangeResult r = markranges(Edit1->Text, [this] { return String(step->Text); }, grid->RowCount,
                               [grid](int row) { grid->Cells[1][row] = "1"; });
    if (r == RangeResult::badsegment) {
        message("页码范围不正确！");
        return false;
    }
    if (r == RangeResult::badcount) {
        message("请选择记录！");
        return false;
    }
    return true;
}

void TPrinterFrm::Edit1Exit(TObject*)
{
    if (!RecordFrm) return;
    const String text = Edit1->Text;
    if (!markrecords()) return;
    ComboBox2->ItemIndex = text == "1..." ? 0 : text == "1" ? 1 : 2;
}

void TPrinterFrm::SeqBoxChange(TObject*)
{
    if (SmartForm) SmartForm->seq_start_index = SeqBox->ItemIndex;
}

void TPrinterFrm::SeqnumBoxChange(TObject*)
{
    if (SmartForm) SmartForm->seq_num_index = SeqnumBox->ItemIndex;
}
