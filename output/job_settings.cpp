// The output dialog's job settings: the data table of the job (records
// repeated by quantity, serial numbers, blank padding rows, a joined second
// sheet) and the print, preview, sample, pause and stop buttons.
#include <cmath>

#include "app/job_globals.h"
#include "base/log.h"
#include "app/smartform.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"
#include "layout/cost_form.h"
#include "layout/imposition_form.h"
#include "model/pages.h"
#include "output/printer_form.h"
#include "output/range_calc.h"
#include "win/processes.h"
#include "vcl/compactlist.h"

namespace {

void message(const String& text) { Application->MessageBox(text, "Tavik", MB_OK | MB_ICONWARNING); }

// More rows or cells than this are refused: a quantity cell of 1e9 must not
// exhaust the memory before the job even starts.
constexpr long long kMaxRows = 10'000'000;
constexpr long long kMaxCells = 20'000'000;

}  // namespace

bool splitserial(const String& serial, String& prefix, String& number)
{
    int p = serial.Pos("-");
    if (p == 0) p = serial.Pos("_");
    if (p > 0) {
        prefix = serial.SubString(1, p - 1);
        number = serial.SubString(p + 1, serial.Length());
    } else if (serial.Length() < 10) {
        prefix = "";
        number = "";
        // The last character alone may be the number part ("A7").
        for (int j = 1; j <= serial.Length(); ++j) {
            double v = 0;
            if (TryStrToFloat(serial.SubString(j, serial.Length()), v)) {
                prefix = serial.SubString(1, j - 1);
                number = serial.SubString(j, serial.Length());
                break;
            }
        }
    } else {
        prefix = serial.SubString(1, serial.Length() - 9);
        number = serial.SubString(serial.Length() - 8, 9);
    }
    double v = 0;
    return !number.IsEmpty() && TryStrToFloat(number, v) && std::isfinite(v);
}

String nextserial(const String& prefix, int width, long long value)
{
    String digits = "0000000000000" + IntToStr(value);
    return prefix + digits.SubString(digits.Length() - width + 1, width);
}

bool quantityvalue(const String& text, int percentage, long long& qty)
{
    bool ok = false;
    float v = ExpCalc(AnsiString(text), ok);
    if (!ok || !std::isfinite(v) || v < 0 || v == -10000.0f || v == 10000.0f) return false;
    double q = std::ceil(double(v));
    q = std::ceil(q * (percentage + 100.0) / 100.0);
    if (q < 0 || q > 2e9) return false;
    qty = (long long)q;
    return true;
}

int TPrinterFrm::Updatedata()
{
    TSmartForm* m = SmartForm;
    if (!m || !RecordFrm) return 0;
    // The job takes the records the range field shows now. The browser's
    // marks may have changed since the field was last left: a template
    // opened since comes with all its records marked, and the record box
    // writes its range without marking.
    if (!markrecords()) return -1;
    const long long limit = (long long)std::max(m->maxsize, 0) * 10000;
    if (SeldatasrcForm && SeldatasrcForm->ListBox1->ItemIndex == 0 && Edit1->Text->Pos("...") > 0 &&
        m->recordcnt > limit)
        return 0;
    if (!DigitalChk->Checked) {
        if (CalcData(0) == -1) return -1;
        return CostForm && CostForm->ShowModal() == mrOk ? 0 : -1;
    }
    if (!m->m_pDataTable) m->m_pDataTable.reset(new TCompactStringList());
    m->m_pDataTable->Clear();
    if (!DelDb->Enabled) return 0;

    if (m->seq_start_index >= -1 && m->seq_start_index < SeqBox->Items()->Count()) SeqBox->ItemIndex = m->seq_start_index;
    if (m->seq_num_index >= -1 && m->seq_num_index < SeqnumBox->Items()->Count()) SeqnumBox->ItemIndex = m->seq_num_index;
    int seqcol = sample == 1 ? -1 : int(SeqBox->ItemIndex);
    int numcol = sample == 1 ? -1 : int(SeqnumBox->ItemIndex);
    if (AddNum_Edt->Text->Trim().IsEmpty()) AddNum_Edt->Text = "0";
    int percentage = 0;
    if (!TryStrToInt(AddNum_Edt->Text->Trim(), percentage) || percentage < 0 || percentage > 10000) {
        message("增加的百分比必须是整数！");
        return -1;
    }
    m->recordcnt = 0;
    const bool padding = SpaceChk->Checked;
    const int n = Imposition ? std::max(1, Imposition->colnum * Imposition->rownum) : 1;
    // Every record's count is this expansion's: none is left from an earlier one.
    m->rowcnt.assign(hpage::rowcntsize, 0);

    TStringGrid* g = RecordFrm->StringGrid1;
    const int cols = g->ColCount;
    const long long maxrows = std::min(kMaxRows, kMaxCells / std::max(1, cols - 3));
    const bool twosheet = Sheetfrm && Sheetfrm->ListBox2->Items()->Count() == 2 && SelectDataForm &&
                          SelectDataForm->MemoSql->Text->LowerCase().Pos("where") == 0;
    TStringList* table = m->m_pDataTable.get();
    TStringList* second = m->data2list.get();
    auto secondcell = [&](long long rows, int c) -> String {
        long long k = rows * m->fieldcnt2 + c - m->fieldcnt1 - 2;
        return second && k >= 0 && k < second->Count() ? second->Strings[int(k)] : String();
    };
    const bool quantities = !SeqnumBox->Text->IsEmpty();
    auto quantitytext = [&](int i) { return numcol >= 0 ? String(g->Cells[numcol + 2][i]) : String(SeqnumBox->Text); };
    // Every record marked and none changed since the connect: the table is
    // the window's value list in its order, and shares it rather than
    // holding 100,000 records a second time for the job. The values are
    // compared as they come; at the first one that differs the table takes
    // its own copy of those before it.
    auto* window = !twosheet && seqcol < 0 && !quantities ? dynamic_cast<TCompactStringList*>(second) : nullptr;
    auto* compacttable = dynamic_cast<TCompactStringList*>(table);
    if (!compacttable) window = nullptr;
    int same = 0;  // values equal to the window's first ones, not added yet
    auto copysame = [&] {
        for (int k = 0; k < same; ++k) table->Add(window->Get(k));
        window = nullptr;
    };
    auto add = [&](const String& value) {
        if (window) {
            if (same < window->Count() && window->Get(same) == value) {
                ++same;
                return;
            }
            copysame();
        }
        table->Add(value);
    };
    auto refuse = [&](int i, const String& what) {
        message("第" + IntToStr(i) + "条记录的" + what);
        table->Clear();
        m->recordcnt = 0;
        return -1;
    };

    long long rows = 0, total = 0;
    for (int i = 1; i < g->RowCount && i <= limit; ++i) {
        if (g->Cells[1][i] == "1") {
            String counter = g->Cells[cols - 1][i];
            if (counter.IsEmpty()) break;
            g->Cells[cols - 1][i] = IntToStr(StrToIntDef(counter.Trim(), 0) + 1);
            for (int c = 2; c <= cols - 2; ++c) {
                if (twosheet) table->Add(c < m->fieldcnt1 + 2 ? g->Cells[c][i] : secondcell(rows, c));
                else if (seqcol >= 0 && c == seqcol + 2) table->Add(StringReplace(g->Cells[c][i], "_", "", TReplaceFlags() << rfReplaceAll));
                else add(g->Cells[c][i]);
            }
            ++rows;
            if (quantities) {
                String qtext = quantitytext(i);
                long long qty = 0;
                if (!qtext.IsEmpty() && !quantityvalue(qtext, percentage, qty))
                    return refuse(i, "数量\"" + qtext + "\"不是正确的数字或表达式！");
                String serial = seqcol >= 0 ? g->Cells[seqcol + 2][i] : String("0000001");
                String prefix, number;
                if (!qtext.IsEmpty() && qty > 0 && !serial.IsEmpty()) {
                    if (!splitserial(serial, prefix, number))
                        return refuse(i, "序列号\"" + serial + "\"的数字部分不正确！");
                    if (rows + qty + n > maxrows) return refuse(i, "数量\"" + qtext + "\"太大！");
                    const int width = number.Length();
                    long long start = (seqcol >= 0 ? (long long)std::trunc(StrToFloat(number)) : 1) + 1;
                    const long long pad = padding && qty % n != 0 ? n - qty % n : 0;
                    if (size_t(i - 1) < m->rowcnt.size()) m->rowcnt[size_t(i - 1)] = int(qty);
                    for (long long k = 0; k < qty - 1 + pad; ++k) {
                        const bool copy = k < qty - 1;
                        String s = copy ? nextserial(prefix, width, start) : String();
                        for (int c = 2; c <= cols - 2; ++c) {
                            if (seqcol >= 0 && c == seqcol + 2) table->Add(s);
                            else if (twosheet) table->Add(c < m->fieldcnt1 + 2 ? g->Cells[c][i] : secondcell(rows, c));
                            else table->Add(copy ? g->Cells[c][i] : String());
                        }
                        ++start;
                        ++rows;
                    }
                }
            }
        }
        if (seqcol >= 0 || numcol >= 0 || quantities) {
            String qtext = quantitytext(i);
            long long qty = 1;
            if (!qtext.IsEmpty() && !quantityvalue(qtext, percentage, qty))
                return refuse(i, "数量\"" + qtext + "\"不是正确的数字或表达式！");
            total += qty;
        } else {
            total = i;
        }
        if (twosheet && m->fieldcnt2 > 0 && second && second->Count() / m->fieldcnt2 < total) break;
    }
    if (window) {
        if (same == window->Count()) compacttable->Share(*window);
        else copysame();
    }
    if (table->Count() > 0 && cols > 3) m->recordcnt = table->Count() / (cols - 3);
    // The job only reads the table: no room kept for more values.
    if (auto* compact = dynamic_cast<TCompactStringList*>(table)) compact->Pack();
    return 0;
}

void TPrinterFrm::PrintBtnClick(TObject*)
{
    PrintBtn->Enabled = false;
    SuspendBtn->Enabled = true;
    StopBtn->Enabled = true;
    if (threadalivecnt > 0) {
        if (hThreads[0] && hThreads[0]->Suspended()) hThreads[0]->Resume();
        return;
    }
    int pages = 0;
    if (!TryStrToInt(percnt->Text->Trim(), pages) || pages <= 0) {
        message("最大页数必须是正整数！");
        PrintBtn->Enabled = true;
        return;
    }
    if (SmartForm) SmartForm->percnt = pages;
    jetconnect();
    if (Updatedata() == -1) return;
    if (SmartForm && SmartForm->TabSheet5 && SmartForm->TabSheet5->Visible && !labeltask()) return;
    // The job prints on the queue chosen here; the system's default printer
    // is left as it is.
    const bool jetentry = SmartForm && SmartForm->tiff > 1 && ComboBox1->ItemIndex == 0;
    if (SmartForm && !jetentry) SmartForm->printname = AnsiString(ComboBox1->Text->Trim());
    chosenprinter = ComboBox1->Text->Trim();
    if (SmartForm) SmartForm->print = 1;
    ModalResult = mrOk;
}

void TPrinterFrm::PreviewBtnClick(TObject*)
{
    sample = 0;
    if (Updatedata() == -1) return;
    if (SmartForm) {
        if (SmartForm->ImpositeChk) SmartForm->MakeUpPreviewClick(nullptr);
        else SmartForm->NpreviewallClick(nullptr);
    }
    ModalResult = mrCancel;
}

void TPrinterFrm::SampleBtnClick(TObject*)
{
    if (SmartForm) SmartForm->NmakeupClick(nullptr);
    sample = 1;
    if (Updatedata() == -1) return;
    if (SmartForm) {
        if (SmartForm->ImpositeChk) SmartForm->MakeUpPreviewClick(nullptr);
        else SmartForm->NpreviewallClick(nullptr);
    }
    ModalResult = mrCancel;
}

void TPrinterFrm::SuspendBtnClick(TObject*)
{
    // The worker pauses at its next safe point (between sheets), never in
    // the middle of writing one.
    if (hThreads[0] && !hThreads[0]->Finished()) hThreads[0]->Suspend();
    SuspendBtn->Enabled = false;
    StopBtn->Enabled = false;
    PrintBtn->Enabled = true;
}

void TPrinterFrm::StopBtnClick(TObject*)
{
    // The job ends itself at its next sheet; a paused worker must run on to
    // see the request. The dialog closes when the job's end has arrived.
    printover = 1;
    if (hThreads[0] && hThreads[0]->Suspended()) hThreads[0]->Resume();
    StopBtn->Enabled = false;
    SuspendBtn->Enabled = false;
    if (!stoptimer) {
        stoptimer = new TTimer(this);
        stoptimer->Interval = 100;
        stoptimer->OnTimer = [this](TObject*) {
            if (threadalivecnt > 0) return;
            stoptimer->Enabled = false;
            PrintBtn->Enabled = true;
            if (Visible) ModalResult = mrCancel;
        };
    }
    stoptimer->Enabled = true;
}

bool TPrinterFrm::labeltask()
{
    // The label-task service belongs to the web client, which is not part
    // of this build: the call is logged with what it would report, and the
    // print goes on as after an accepted task.
    int copies = 1;
    if (auto* e = dynamic_cast<TEdit*>(FindComponent("CopyEdt"))) copies = std::max(StrToIntDef(e->Text, 1), 1);
    const long long count = (long long)(SmartForm ? SmartForm->recordcnt : 0) * copies;
    WriteLog("tagprintapi2.action: not sent (no web client in this build), PrintCount " + IntToStr(int(count)));
    return true;
}
