// The cost estimate of an offset job: the marked records' quantities are
// planned over plates of rows x columns positions, the job's data table gets
// one copy of a record per position, and the cost window shows the plan.
#include <QFile>
#include <QSaveFile>

#include "app/smartform.h"
#include "datatools/datatools_forms.h"
#include "layout/cost_form.h"
#include "layout/imposition_form.h"
#include "output/plate_plan.h"
#include "output/printer_form.h"
#include "vcl/compactlist.h"

namespace {

// Turns the marked rows of the record grid into a plate plan and spreads it over three outputs: a
// text log, the job's data table and the cost window. CalcData drives it all: it validates
// quantities, has planplates build the plan, then fills the outputs from the same entries, whose
// id is the record's grid row. It returns 0 on success and -1 when it stops early.
void message(const String& text) { Application->MessageBox(text, "Tavik", MB_OK | MB_ICONWARNING); }

constexpr int kMarkedRecords = 10240;
constexpr int kPlates = 26;

}  // namespace

int logfile(const std::vector<el>& list, int count)
{
    // Beside the program, replaced whole: a reader never sees half a log.
    QSaveFile f((ProgramDir() + "data.txt").qt());
    if (!f.open(QIODevice::WriteOnly)) return -1;
    QByteArray text = "num:modnum:remain:id:flag:page\r\n";
    for (int i = 0; i < count && i < int(list.size()); ++i) {
        const el& e = list[size_t(i)];
        text += QByteArray::number(e.num) + ':' + QByteArray::number(e.modnum) + ':' + QByteArray::number(e.remain) +
                ':' + QByteArray::number(e.id) + ':' + QByteArray::number(e.flag) + ':' + QByteArray::number(e.page) +
                "\r\n";
    }
    f.write(text);
    return f.commit() ? 0 : -1;
}

int TPrinterFrm::CalcData(int flag)
{
    TSmartForm* m = SmartForm;
    if (DigitalChk->Checked || !m || !RecordFrm || !Imposition) return -1;
    if (!m->m_pDataTable) m->m_pDataTable.reset(new TCompactStringList());
    // Emptied before the checks below, so a refused field or quantity leaves no rows of an earlier
    // estimate.
    m->m_pDataTable->Clear();
    if (!DelDb->Enabled) return -1;
    const int field = SeqnumBox->ItemIndex;
    if (field < 0) {
        message("请选择数量字段！");
        return -1;
    }
    TStringGrid* g = RecordFrm->StringGrid1;
    const int C = g->ColCount;
    std::vector<std::pair<int, int>> quantities;
    for (int r = 1; r < g->RowCount; ++r) {
        if (g->Cells[1][r] != "1") continue;
        // Tested before adding: 10240 marked records pass, the next one stops the estimate.
        if (int(quantities.size()) >= kMarkedRecords) {
            message("标记的记录超过" + IntToStr(kMarkedRecords) + "条，无法计算成本！");
            return -1;
        }
        int q = 0;
        // Data starts at grid column 2, hence the offset; a quantity of 0 is accepted, a negative
        // one is refused like text.
        if (!TryStrToInt(String(g->Cells[field + 2][r]).Trim(), q) || q < 0) {
            message("第" + IntToStr(r) + "条记录的数量\"" + String(g->Cells[field + 2][r]) + "\"不是整数！");
            return -1;
        }
        quantities.push_back({r, q});
    }
    if (quantities.empty()) return -1;
    // At least 1, because n divides below.
    const int n = std::max(1, Imposition->colnum * Imposition->rownum);
    PlatePlan plan;
    std::string error;
    if (!planplates(quantities, n, wastebl, plan, error)) {
        // The planner's error text is matched exactly; any other error is reported as too many
        // entries.
        message(error == "more than 26 plates" ? String("印版超过26块，无法计算成本！")
                                               : String("拼版条目超过10000个，无法计算成本！"));
        return -1;
    }
    // The result is ignored, so a log that cannot be written does not stop the estimate.
    logfile(plan.list, plan.count);

    TStringList* table = m->m_pDataTable.get();
    for (const el& e : plan.list)
        for (int k = 0; k < e.modnum; ++k)
            for (int c = 2; c <= C - 2; ++c) table->Add(g->Cells[c][e.id]);
    // Columns 2 to C - 2 give C - 3 cells per copy: with C = 6, 12 cells are 4 records. The test
    // avoids dividing by zero.
    m->recordcnt = C > 3 ? table->Count() / (C - 3) : 0;
    const int P = int(plan.runs.size());
    if (P > kPlates) {
        message("印版超过26块，无法计算成本！");
        return -1;
    }

    if (CostForm) {
        TStringGrid* cg = CostForm->StringGrid1;
        cg->RowCount = g->RowCount;
        // With C = 6 and P = 2 there are 6 columns: 0 to 2 hold data, 3 the print run, 4 and 5 the
        // plates.
        cg->ColCount = (C - 2) + P;
        for (int r = 0; r < g->RowCount; ++r) {
            for (int c = 0; c <= C - 4; ++c) cg->Cells[c][r] = g->Cells[c + 2][r];
            for (int c = C - 3; c < cg->ColCount; ++c) cg->Cells[c][r] = "";
        }
        cg->Cells[C - 3][0] = "印数";
        for (int p = 0; p < P; ++p) cg->Cells[C - 2 + p][0] = String(QString(QChar('A' + p))) + "版 版位";
    }
    String platetext;
    long long T = 0, Q = 0;
    int s = 0;
    // Every plate counts, also one that begins inside an entry's positions.
    for (int p = 0; p < P; ++p) {
        T += plan.runs[size_t(p)];
        platetext += " " + String(QString(QChar('A' + p))) + "版" + IntToStr(plan.runs[size_t(p)]);
    }
    for (const el& e : plan.list) {
        s += e.modnum;
        Q += e.num;
        if (CostForm && e.modnum > 0) {
            TStringGrid* cg = CostForm->StringGrid1;
            // s - 1 is the entry's last position, counted from 0: with n = 8, entries of 5, 3 and
            // 2 reach s = 5, 8 and 10, giving plates 0, 0 and 1.
            const int col = C - 2 + (s - 1) / n;
            if (col < cg->ColCount) cg->Cells[col][e.id] = IntToStr(e.modnum);
            cg->Cells[C - 3][e.id] = IntToStr(e.page);
        }
    }
    // Whole sheets, rounded down: a total of 1001 over 8 positions gives 125.
    Q /= n;
    const String summary = "共需CTP板" + IntToStr(P) + "," + platetext + ",印数" + IntToStr(T) + ",约浪费纸张" +
                           IntToStr(T - Q);
    if (CostForm) {
        CostForm->Memo1->Text = summary;
        if (flag == 0) {
            auto change = CostForm->CtpCount->OnChange;
            // Detached while the text is set, so filling in the plate count does not run the
            // change handler.
            CostForm->CtpCount->OnChange = nullptr;
            CostForm->CtpCount->Text = IntToStr(P);
            CostForm->CtpCount->OnChange = change;
            CostForm->preval = P;
        }
    }
    return 0;
}
