// The output dialog and the File menu's output commands, offscreen: the
// range field against the record browser, the job's data table (quantities,
// serial numbers, padding, percentages), the printer list from the spooler,
// and the commands' job settings with the dialog confirmed or cancelled.
#include <gtest/gtest.h>

#include <QDir>
#include <QColor>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <functional>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "base/i18.h"
#include "app/job_globals.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"
#include "layout/layout_forms.h"
#include "layout/sheet/sheet.h"
#include "model/myimage.h"
#include "model/myshape.h"
#include "model/qrcode.h"
#include "model/mytrans.h"
#include "output/output_forms.h"
#include "testsupport/main_window_env.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "testsupport/tcp_server.h"
#include "idtcpclient.h"
#include "output/msg_form.h"
#include "output/output_helpers.h"
#include "output/print_counter.h"
#include "output/progress_form.h"
#include "web/web_forms.h"
#include "win/spooler.h"
#include <filesystem>
#include "testsupport/modal_guard.h"
#include "vcl/compactlist.h"
namespace fs = std::filesystem;

namespace {

// Jobs the output commands started.
int jobstarts = 0;

using Environment = testsupport::MainWindowEnvironment;
// GoogleTest takes ownership of the environment, so nothing here deletes it. The registration runs
// during static initialization, before the tests start, and one main window and one program folder
// then serve the whole binary. What a test leaves in either of them is still there for the next
// test.
Environment* const env =
    static_cast<Environment*>(::testing::AddGlobalTestEnvironment(new Environment("output_tests")));

// Creates the form, leaves ownership with the unique_ptr and publishes the raw pointer in the
// program's global. The global does not keep the form alive, so it has to be cleared before the
// owner goes.
template <class F>
void make(std::unique_ptr<F>& owner, F*& global)
{
    owner = std::make_unique<F>(nullptr);
    global = owner.get();
}

// A spooler with two queues, the second the default; only the first has options.
void fakespooler(const testsupport::ProgramFolder& folder)
{
    // The script answers by its first argument: -e lists the queues and -d names the default. Any
    // other argument prints nothing and still succeeds.
    folder.write("spool/lpstat",
                 "#!/bin/sh\n"
                 "case \"$1\" in\n"
                 "  -e) printf 'office_laser\\nlabel_press\\n' ;;\n"
                 "  -d) echo 'system default destination: label_press' ;;\n"
                 "esac\n");
    // The queue name is expected as the second argument. A name other than office_laser goes to
    // stderr with exit status 1, which is how a test gets a queue whose options cannot be read.
    folder.write("spool/lpoptions",
                 "#!/bin/sh\n"
                 "[ \"$2\" = office_laser ] || { echo 'lpoptions: Unknown printer' >&2; exit 1; }\n"
                 "echo 'PageSize/Media Size: *A4 Letter'\n"
                 "echo 'Duplex/2-Sided Printing: *None DuplexNoTumble'\n");
    // A freshly written file has no execute bit, and without it the scripts could not be run as
    // commands.
    for (const char* f : {"spool/lpstat", "spool/lpoptions"})
        QFile::setPermissions(folder.path(f), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    win::SetSpoolerQueryFolder(String(folder.path("spool")));
}

// The forms are new for each test, but the main window belongs to the environment and outlives the
// fixture. SetUp puts back just the fields it names, so a test that changes others on the main
// window has to restore them itself.
class OutputDialog : public ::testing::Test {
protected:
    // Collects the texts of the message boxes in the order they appear. Tests that run several
    // cases clear it between them, so that one case's message is not counted for the next.
    std::vector<std::string> messages;
    // Declared first among the forms and therefore destroyed last, although SetUp creates it last.
    std::unique_ptr<TPrinterFrm> printer;
    std::unique_ptr<TRecordFrm> record;
    std::unique_ptr<TSeldatasrcForm> seldatasrc;
    std::unique_ptr<TSheetfrm> sheet;
    std::unique_ptr<TSelectDataForm> selectdata;
    std::unique_ptr<TCutForm> cut;
    std::unique_ptr<TMarginForm> margin;
    std::unique_ptr<TImposition> imposition;
    std::unique_ptr<TPageSetForm> pageset;
    std::unique_ptr<TCostForm> cost;
    TSmartForm* m = nullptr;

    void SetUp() override
    {
        // Answering at once with IDOK keeps a message box from waiting for a user who is not
        // there. The lambda holds the fixture's this pointer, so TearDown has to take the hook out
        // before the fixture is destroyed.
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            messages.push_back(text.toStdString());
            return IDOK;
        });
        fakespooler(*env->folder);
        // Another test of the binary may have made and freed a main window of its own.
        m = SmartForm = env->main.get();
        scrollbox = m->Scroll0;
        // absolutePath() returns the folder without a trailing slash, so one is added to make the
        // value usable as a prefix for file names.
        SetProgramDir(String(QDir(env->folder->path("")).absolutePath() + "/"));
        // The page of 100 by 50 is what later expectations refer to: a plain export sets the sheet
        // width field to "100".
        m->PageWidth = 100;
        m->PageHeight = 50;
        m->maxsize = 50;
        m->tiff = 1;
        m->ImpositeChk = false;
        make(record, RecordFrm);
        make(seldatasrc, SeldatasrcForm);
        make(sheet, Sheetfrm);
        make(selectdata, SelectDataForm);
        make(cut, CutForm);
        make(margin, MarginForm);
        make(imposition, Imposition);
        make(pageset, PageSetForm);
        make(cost, CostForm);
        // The dialog is made after the other forms, when their globals already point at live
        // objects.
        make(printer, PrinterFrm);
        // The jobs themselves are the job assembly's tests; here only whether
        // a command starts one.
        jobstarts = 0;
        // This replacement stays on the main window after the test. It captures nothing, so it
        // cannot dangle, and the counter it raises is a global that SetUp sets to zero.
        m->jobstarter = [] {
            ++jobstarts;
            return true;
        };
    }
    void TearDown() override
    {
        vcl::SetMessageBoxHook(nullptr);
        win::SetSpoolerQueryFolder("");
        // The forms are still alive here, because the unique_ptr members are destroyed with the
        // fixture object after TearDown. Clearing the globals first means that none of them points
        // at a freed form between two tests.
        PrinterFrm = nullptr;
        RecordFrm = nullptr;
        SeldatasrcForm = nullptr;
        Sheetfrm = nullptr;
        SelectDataForm = nullptr;
        CutForm = nullptr;
        MarginForm = nullptr;
        Imposition = nullptr;
        PageSetForm = nullptr;
        CostForm = nullptr;
    }

    // The browser holds `rows` records of the fields sn, qty and name, all
    // marked, with their output counters at 0.
    void records(const std::vector<std::vector<const char*>>& rows)
    {
        // Cells are addressed as [column][row]. Row 0 is the header, column 0 the record number,
        // column 1 the mark, columns 2 to 4 the three fields and column 5 the output counter. The
        // values are read without a bounds check, so every row passed in needs at least three of
        // them.
        TStringGrid* g = RecordFrm->StringGrid1;
        g->ColCount = 6;
        g->RowCount = int(rows.size()) + 1;
        for (int r = 1; r <= int(rows.size()); ++r) {
            g->Cells[0][r] = IntToStr(r);
            g->Cells[1][r] = "1";
            for (int c = 0; c < 3; ++c) g->Cells[c + 2][r] = rows[size_t(r - 1)][size_t(c)];
            g->Cells[5][r] = "0";
        }
        PrinterFrm->DelDb->Enabled = true;
        // The order of the names gives the field indexes used below, so it has to match the order
        // of the grid columns: entry 0, sn, is grid column 2.
        for (TComboBox* box : {PrinterFrm->SeqBox, PrinterFrm->SeqnumBox}) {
            box->Items()->Clear();
            for (const char* f : {"sn", "qty", "name"}) box->Items()->Add(f);
        }
        // These indexes count fields, not grid columns, so they are two less than the column that
        // holds the value. Tests without quantities or serial numbers set them to -1 after calling
        // this helper.
        m->seq_start_index = 0;  // sn
        m->seq_num_index = 1;    // qty
    }
    // The cells of one column of the data table, row after row.
    std::vector<std::string> column(int c) const
    {
        // The data table is one flat list with three values per row, so column 2 is found at
        // indexes 2, 5, 8 and so on. The step of 3 is tied to the three fields that records()
        // fills in.
        std::vector<std::string> out;
        for (int i = c; i < m->m_pDataTable->Count(); i += 3) out.push_back(m->m_pDataTable->Strings[i].toStdString());
        return out;
    }
};

// Drives the dialog through its event handlers and reads the result from the record grid, so the
// range text, the step, the marks and the mode box are checked against one another.
TEST_F(OutputDialog, RangeFieldMarksTheBrowserAndSetsTheRecordMode)
{
    records({{"1", "1", "a"}, {"2", "1", "b"}, {"3", "1", "c"}, {"4", "1", "d"}, {"5", "1", "e"}, {"6", "1", "f"}});
    TStringGrid* g = RecordFrm->StringGrid1;
    // One character per record, starting at row 1 because row 0 is the header. "011001" therefore
    // means that records 2, 3 and 6 are marked.
    auto marks = [&] {
        std::string s;
        for (int r = 1; r < g->RowCount; ++r) s += g->Cells[1][r] == "1" ? '1' : '0';
        return s;
    };
    struct Case {
        const char* text;
        const char* step;
        const char* marks;
        int mode;
        const char* message;
    };
    // With six records, "1..." and step 4 marks 1 and 5, giving "100010". The open range gives
    // mode 0, the single "1" mode 1 and the rest mode 2. An empty text unmarks everything
    // silently, while "1-2-3" and "x" also unmark everything but each bring their own message.
    static const Case cases[] = {
        {"1...", "1", "111111", 0, ""},  {"1...", "4", "100010", 0, ""},  {"1", "1", "100000", 1, ""},
        {"2-3,6", "1", "011001", 2, ""}, {"", "1", "000000", 2, ""},      {"1-2-3", "1", "000000", 2, "请选择记录！"},
        {"x", "1", "000000", 2, "页码范围不正确！"},
    };
    for (const Case& c : cases) {
        messages.clear();
        // Starting from mode 2 makes a result of 0 or 1 proof that the handler set it.
        PrinterFrm->ComboBox2->ItemIndex = 2;
        PrinterFrm->Edit1->Text = c.text;
        PrinterFrm->step->Text = c.step;
        PrinterFrm->Edit1->OnExit(PrinterFrm->Edit1);
        EXPECT_EQ(marks(), c.marks) << c.text;
        EXPECT_EQ(int(PrinterFrm->ComboBox2->ItemIndex), c.mode) << c.text;
        EXPECT_EQ(messages.empty() ? std::string() : messages.back(), c.message) << c.text;
    }
    // Leaving the step field reads the range again.
    PrinterFrm->Edit1->Text = "1...";
    // The range text is unchanged in meaning, so the new marks can come only from the step: 1, 3
    // and 5 of six records.
    PrinterFrm->step->Text = "2";
    PrinterFrm->step->OnMouseLeave(PrinterFrm->step);
    EXPECT_EQ(marks(), "101010");
    // The record-mode box writes the range field back.
    PrinterFrm->ComboBox2->ItemIndex = 1;
    PrinterFrm->ComboBox2Change(nullptr);
    EXPECT_EQ(PrinterFrm->Edit1->Text, "1");
}

// Updatedata() turns each marked record into as many table rows as its quantity, counting the
// serial number up from row to row. Each case loads a single record, so the serial column shows
// the whole expansion.
TEST_F(OutputDialog, QuantitiesMakeSerialNumberedCopies)
{
    struct Case {
        const char* name;
        const char* serial;
        const char* qty;
        const char* percent;
        bool padding;
        int cols, rows;
        std::vector<std::string> serials;
    };
    // A first serial keeps its hyphen while the copies lose it, but an underscore goes from the
    // first one too. The digit count is kept: X98 runs to X99 and then X00. The expression
    // (1+2)*2/3 gives 2 copies, and 3 copies plus 50 percent, 4.5, become 5. Six copies on 2 x 2
    // positions are padded to 8 rows, while eight need no padding.
    static const Case cases[] = {
        {"separator dropped", "A-0007", "3", "0", false, 1, 1, {"A-0007", "A0008", "A0009"}},
        {"underscores go", "B_09", "2", "0", false, 1, 1, {"B09", "B10"}},
        {"one digit", "7", "2", "0", false, 1, 1, {"7", "8"}},
        {"eleven digits", "12345678901", "2", "0", false, 1, 1, {"12345678901", "12345678902"}},
        {"short number", "X98", "3", "0", false, 1, 1, {"X98", "X99", "X00"}},
        {"expression", "7", "(1+2)*2/3", "0", false, 1, 1, {"7", "8"}},
        {"fifty percent", "1", "3", "50", false, 1, 1, {"1", "2", "3", "4", "5"}},
        {"padding 6 of 4", "1", "6", "0", true, 2, 2, {"1", "2", "3", "4", "5", "6", "", ""}},
        {"padding 8 of 4", "1", "8", "0", true, 2, 2, {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"quantity 0", "5", "0", "0", false, 1, 1, {"5"}},
    };
    for (const Case& c : cases) {
        records({{c.serial, c.qty, "name"}});
        PrinterFrm->AddNum_Edt->Text = c.percent;
        PrinterFrm->SpaceChk->Checked = c.padding;
        // Columns times rows is the number of positions on a sheet, and padding fills the table up
        // to a multiple of it.
        Imposition->colnum = c.cols;
        Imposition->rownum = c.rows;
        messages.clear();
        // Zero means that the table was built. The test stops on anything else, since the checks
        // below read that table.
        ASSERT_EQ(PrinterFrm->Updatedata(), 0) << c.name;
        EXPECT_TRUE(messages.empty()) << c.name;
        EXPECT_EQ(column(0), c.serials) << c.name;
        // The record count includes the padding rows, so it is 8 for the case of six copies on
        // four positions.
        EXPECT_EQ(m->recordcnt, int(c.serials.size())) << c.name;
        // The other columns repeat for the copies and stay empty on padding rows.
        std::vector<std::string> names = column(2);
        for (size_t k = 0; k < names.size(); ++k)
            EXPECT_EQ(names[k], c.serials[k].empty() ? "" : "name") << c.name << " row " << k;
    }
    // A quantity of 0 still leaves one row in the table, with serial 5, while the number kept for
    // the record is 0.
    EXPECT_EQ(m->rowcnt.at(0), 0);  // the last case: quantity 0
    // Numbering starts afresh from each record's own serial: 1 to 3 for the first record, then 10
    // and 11 for the second.
    records({{"1", "3", "n"}, {"10", "2", "n"}});
    PrinterFrm->AddNum_Edt->Text = "0";
    PrinterFrm->SpaceChk->Checked = false;
    ASSERT_EQ(PrinterFrm->Updatedata(), 0);
    EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2", "3", "10", "11"}));
    EXPECT_EQ(m->rowcnt.at(0), 3);
    EXPECT_EQ(m->rowcnt.at(1), 2);
    // The counter rises by one for the job, not by the number of copies: the record has three
    // copies here and goes from 0 to 1.
    EXPECT_EQ(RecordFrm->StringGrid1->Cells[5][1], "1");  // the output counter went up
}

// Without quantities or serial numbers the job's table is the marked
// records' values as the record window shows them, whether the table can
// share the window's value list (every record marked and unchanged) or
// needs its own copy (a record left out, a value edited in the window, a
// list that holds other records).
TEST_F(OutputDialog, PlainJobTableHoldsTheMarkedRecordsAsShown)
{
    using Values = std::vector<std::string>;
    struct Case {
        const char* name;
        // The range typed into the dialog, which decides the records that are left out.
        const char* range;
        int editrow, editcol;  // a cell edited to "E" in the window (row 0: none)
        bool extra;            // the value list holds a record the window does not
        Values table;
    };
    // Edit columns are grid columns, so 2 is the first field and 4 the name. The expected table is
    // flat, three values to a record: "1,3" yields six values, without those of record 2.
    static const Case cases[] = {
        {"all, unchanged", "1...", 0, 0, false, {"1", "1", "a", "2", "1", "b", "3", "1", "c"}},
        {"one left out", "1,3", 0, 0, false, {"1", "1", "a", "3", "1", "c"}},
        {"first value edited", "1...", 1, 2, false, {"E", "1", "a", "2", "1", "b", "3", "1", "c"}},
        {"middle name edited", "1...", 2, 4, false, {"1", "1", "a", "2", "1", "E", "3", "1", "c"}},
        {"last value edited", "1...", 3, 4, false, {"1", "1", "a", "2", "1", "b", "3", "1", "E"}},
        {"list holds one more", "1...", 0, 0, true, {"1", "1", "a", "2", "1", "b", "3", "1", "c"}},
        {"first two only", "1-2", 0, 0, false, {"1", "1", "a", "2", "1", "b"}},
    };
    auto table = [&] {
        Values out;
        for (int i = 0; i < m->m_pDataTable->Count(); ++i) out.push_back(m->m_pDataTable->Strings[i].toStdString());
        return out;
    };
    const std::vector<std::vector<const char*>> rows = {{"1", "1", "a"}, {"2", "1", "b"}, {"3", "1", "c"}};
    for (const Case& c : cases) {
        records(rows);
        // Without a serial or a quantity field, a record gives exactly one table row. This has to
        // follow records(), which sets both indexes to real fields, and the two boxes are cleared
        // to agree with them.
        m->seq_start_index = -1;
        m->seq_num_index = -1;
        PrinterFrm->SeqBox->ItemIndex = -1;
        PrinterFrm->SeqnumBox->ItemIndex = -1;
        PrinterFrm->AddNum_Edt->Text = "0";
        PrinterFrm->SpaceChk->Checked = false;
        Imposition->colnum = Imposition->rownum = 1;
        // The window's value list as the connect leaves it, the job's table
        // sharing it.
        auto list = std::make_unique<TCompactStringList>();
        for (const auto& row : rows)
            for (const char* v : row) list->Add(v);
        // The extra record d exists in the value list alone and not in the grid, so a table that
        // merely took over the whole list would have 12 values instead of 9.
        if (c.extra)
            for (const char* v : {"4", "1", "d"}) list->Add(v);
        list->Pack();
        auto shared = std::make_unique<TCompactStringList>();
        shared->Share(*list);
        // The main window takes over both lists, and the local pointers are null from here on. The
        // checks below therefore go through the main window.
        m->data2list = std::move(list);
        m->m_pDataTable = std::move(shared);
        // The edit goes to the grid and not to the value list, so the two now differ. The job has
        // to follow the grid, because that is what the user sees.
        if (c.editrow) RecordFrm->StringGrid1->Cells[c.editcol][c.editrow] = "E";
        // The text is set without calling the field's exit handler, and the job still has to
        // honour the range.
        PrinterFrm->Edit1->Text = c.range;
        messages.clear();
        ASSERT_EQ(PrinterFrm->Updatedata(), 0) << c.name;
        EXPECT_TRUE(messages.empty()) << c.name;
        EXPECT_EQ(table(), c.table) << c.name;
        EXPECT_EQ(m->recordcnt, int(c.table.size() / 3)) << c.name;
        // The window's list keeps its own values whatever the table holds.
        EXPECT_EQ(m->data2list->Count(), c.extra ? 12 : 9) << c.name;
        // Index 5 is the name of the second record, 1 * 3 + 2. It has to stay "b" even in the case
        // where the grid shows "E" there and the table holds "E".
        EXPECT_EQ(m->data2list->Strings[5], "b") << c.name;
        // A second export of the same records builds the same table again.
        ASSERT_EQ(PrinterFrm->Updatedata(), 0) << c.name;
        EXPECT_EQ(table(), c.table) << c.name;
        // Writing to the window's list after the job's table was built shows whether the two still
        // use the same storage in a visible way. The table has to keep its value.
        m->data2list->Strings[5] = "changed";
        EXPECT_EQ(table(), c.table) << c.name << ": the table shares no change of the window's list";
    }
    // The main window lives on after this test, so both lists are dropped here and the next test
    // does not start with them.
    m->data2list.reset();
    m->m_pDataTable.reset();
}

// The first record is good and the second one bad, so the failure comes after a row could already
// have been built. The call has to return -1, give one message naming record 2 and leave the table
// empty.
TEST_F(OutputDialog, BadQuantityOrSerialStopsWithTheRecordNamed)
{
    struct Case {
        const char* serial;
        const char* qty;
        const char* percent;
        const char* message;
    };
    // "1-5" is a readable expression but gives -4, and it is refused with the same message as text
    // that does not parse. "1e9*1e9" gets that message too, whereas 20000000 is reported as too
    // large. A bad percentage belongs to the whole job, so its message names no record.
    static const Case cases[] = {
        {"1", "a+1", "0", "第2条记录的数量\"a+1\"不是正确的数字或表达式！"},
        {"1", "(1", "0", "第2条记录的数量\"(1\"不是正确的数字或表达式！"},
        {"1", "1-5", "0", "第2条记录的数量\"1-5\"不是正确的数字或表达式！"},
        {"1", "1e9*1e9", "0", "第2条记录的数量\"1e9*1e9\"不是正确的数字或表达式！"},
        {"ABC", "2", "0", "第2条记录的序列号\"ABC\"的数字部分不正确！"},
        {"1", "20000000", "0", "第2条记录的数量\"20000000\"太大！"},
        {"1", "2", "x", "增加的百分比必须是整数！"},
    };
    for (const Case& c : cases) {
        records({{"1", "1", "ok"}, {c.serial, c.qty, "bad"}});
        PrinterFrm->AddNum_Edt->Text = c.percent;
        messages.clear();
        EXPECT_EQ(PrinterFrm->Updatedata(), -1) << c.qty;
        // Exactly one message is required before it is compared, which also keeps the index below
        // in range.
        ASSERT_EQ(messages.size(), 1u) << c.qty;
        EXPECT_EQ(messages[0], c.message);
        EXPECT_EQ(m->m_pDataTable->Count(), 0) << "no job of the rows built so far";
    }
    PrinterFrm->AddNum_Edt->Text = "0";
}

// The export button's handler is called directly, and its effect is read from ModalResult: mrNone
// leaves the dialog open, mrOk lets the command go on.
TEST_F(OutputDialog, ExportRefusesAMissingRangeOrPageLimit)
{
    struct Case {
        const char* range;
        const char* pages;
        const char* message;
    };
    // The first row has a good page limit and the others a good range, so one thing is wrong at a
    // time. "12a" shows that digits followed by letters do not count as a number.
    static const Case cases[] = {
        {"", "1000", "请选择记录！"}, {"1...", "", "最大页数必须是正整数！"}, {"1...", "12a", "最大页数必须是正整数！"},
        {"1...", "0", "最大页数必须是正整数！"},
    };
    for (const Case& c : cases) {
        messages.clear();
        PrinterFrm->Edit1->Text = c.range;
        PrinterFrm->percnt->Text = c.pages;
        PrinterFrm->ModalResult = mrNone;
        PrinterFrm->ExportPDFBtnClick(nullptr);
        // Comparing the whole list also rules out a second message after the first refusal.
        EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.pages;
        EXPECT_EQ(int(PrinterFrm->ModalResult), int(mrNone));
    }
    // No records are loaded in this test, so the text "1..." by itself satisfies the range check.
    // The odd print value of 5 makes the change to 0 visible.
    PrinterFrm->Edit1->Text = "1...";
    PrinterFrm->percnt->Text = "250";
    m->print = 5;
    PrinterFrm->ExportPDFBtnClick(nullptr);
    EXPECT_EQ(m->opercnt, 250);
    EXPECT_EQ(m->print, 0);
    EXPECT_EQ(int(PrinterFrm->ModalResult), int(mrOk));
}

TEST_F(OutputDialog, PrintersComeFromTheSpoolerAndPropertiesOnlyShowOptions)
{
    struct Case {
        int tiff;
        std::vector<std::string> list;
    };
    // With tiff 2 the list has one more entry in front of the spooler's queues, while the
    // preselected printer stays the spooler's default.
    for (const Case& c : {Case{1, {"office_laser", "label_press"}}, Case{2, {"pellik", "office_laser", "label_press"}}}) {
        m->tiff = c.tiff;
        // The same dialog is shown twice, so the list has to be rebuilt on each show. Appending
        // would leave the entries of the first round in the second.
        PrinterFrm->FormShow(nullptr);
        std::vector<std::string> list;
        for (int i = 0; i < PrinterFrm->ComboBox1->Items()->Count(); ++i)
            list.push_back(PrinterFrm->ComboBox1->Items()->Strings[i].toStdString());
        EXPECT_EQ(list, c.list);
        EXPECT_EQ(PrinterFrm->ComboBox1->Text, "label_press");
    }
    std::vector<std::string> shown;
    // Replaces the window that would show the options, recording the printer and the text. The
    // lambda refers to the local list, so it must not be called after this test.
    PrinterFrm->showoptions = [&](const String& name, const String& text) {
        shown.push_back(name.toStdString() + "|" + text.toStdString());
    };
    PrinterFrm->ComboBox1->Text = "office_laser";
    PrinterFrm->PrtPropertyClick(nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("office_laser|PageSize/Media Size: *A4 Letter"), std::string::npos) << shown[0];
    // The script exits with status 1 for this name, so the handler has to give a message with the
    // printer's name and must not show options.
    PrinterFrm->ComboBox1->Text = "nosuch";
    PrinterFrm->PrtPropertyClick(nullptr);
    EXPECT_EQ(shown.size(), 1u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("nosuch"), std::string::npos);
    // Print mode offers the print button, export mode the export button.
    PrinterFrm->flag = 1;
    PrinterFrm->FormShow(nullptr);
    EXPECT_TRUE(PrinterFrm->PrintBtn->Visible);
    EXPECT_FALSE(PrinterFrm->ExportPDFBtn->Visible);
    EXPECT_EQ(PrinterFrm->Caption, "打印");
    PrinterFrm->flag = 0;
    PrinterFrm->FormShow(nullptr);
    EXPECT_FALSE(PrinterFrm->PrintBtn->Visible);
    EXPECT_EQ(PrinterFrm->Caption, "导出PDF");
}

TEST_F(OutputDialog, BadTarnwellReadsAsZero)
{
    // The settings file lies in the folder that the whole binary shares, so its bytes are kept and
    // written back at the end.
    QFile original(env->folder->path("design.ini"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray kept = original.readAll();
    original.close();
    env->folder->write("design.ini", "[PRINT]\ntarnwell=yes\n");
    // The setting is read while a dialog is constructed, which is why each content of the file is
    // tried with a dialog of its own. "yes" is no number and reads as 0, and 0 means that the
    // digital box is checked.
    TPrinterFrm bad(nullptr);
    EXPECT_EQ(bad.tarnwell, 0);
    EXPECT_TRUE(bad.DigitalChk->Checked);
    env->folder->write("design.ini", "[PRINT]\ntarnwell=1\n");
    TPrinterFrm offset(nullptr);
    EXPECT_FALSE(offset.DigitalChk->Checked);
    // The checks after the file was overwritten are EXPECTs, which do not end the test, so a
    // failure among them still lets this line put the file back.
    ASSERT_TRUE(env->folder->writeBytes("design.ini", kept));
}

// The commands x imposition on/off x tiff 1/2, the dialog confirmed or
// cancelled through its own buttons.
TEST_F(OutputDialog, CommandsSetTheJobAndPutTheSheetBackAfterACancel)
{
    testsupport::ModalExpected modal;  // the dialogs it opens are answered by timers
    enum Command { exportpdf, imposed, ppml };
    struct Expect {
        int print, ppml, cut, flag;
    };
    // The fractions are there on purpose. Saving the sheet as whole numbers and writing it back
    // after a cancel would turn 210.5 into 210.
    const auto sheet = [] {
        Imposition->WidthEdt->Text = "210.5";
        Imposition->HeightEdt->Text = "297.25";
        Imposition->ColNum->Text = "3";
        Imposition->RowNum->Text = "4";
        Imposition->colnum = 3;
        Imposition->rownum = 4;
    };
    CutForm->RadioButton2->Checked = true;
    CutForm->CutChk->Checked = true;
    CutForm->AlignChk->Checked = false;
    CutForm->MarginEdt->Text = "6";
    CutForm->SpaceEdt->Text = "3";
    for (Command cmd : {exportpdf, imposed, ppml})
        for (bool on : {false, true})
            for (int tiff : {1, 2})
                for (bool confirm : {false, true}) {
                    const std::string row = std::to_string(cmd) + (on ? " imposed" : " plain") + " tiff " +
                                            std::to_string(tiff) + (confirm ? " ok" : " cancel");
                    sheet();
                    PageSetForm->ImpositeChk->Checked = on;
                    m->ImpositeChk = on;
                    m->tiff = tiff;
                    // No command sets 7, so a 7 afterwards means untouched and another value means
                    // that the command wrote it.
                    m->print = 7;
                    m->cut = 7;
                    m->SaveDialog1->FileName = "keep.pdf";
                    jobstarts = 0;
                    // Zero stands for no saved sheet here. After a plain job these fields hold the
                    // user's sheet, and after a cancel the width has to be zero again.
                    m->iwidth1 = m->icolnum1 = 0;
                    if (PrinterFrm->Visible) PrinterFrm->Hide();
                    PrinterFrm->Edit1->Text = "1...";
                    PrinterFrm->percnt->Text = "1000";
                    // The command blocks in the dialog's modal loop, so the answer has to be
                    // queued before it is called. The timer fires once that loop handles events.
                    // Its references to locals of this run stay good, because the command returns
                    // before the run ends.
                    QTimer::singleShot(0, [&] {
                        if (!confirm) PrinterFrm->Cancel->Click();
                        else if (PrinterFrm->flag == 1) PrinterFrm->PrintBtn->Click();
                        else PrinterFrm->ExportPDFBtn->Click();
                    });
                    if (cmd == exportpdf) m->NoutprintClick(nullptr);
                    else if (cmd == imposed) m->NmakeprintClick(nullptr);
                    else m->NMPPMLClick(nullptr);

                    // The imposed command alone sets print and the dialog's flag, and the PPML
                    // command alone sets ppml. The cut value follows the imposition box, whichever
                    // command runs.
                    const Expect e{cmd == imposed ? 1 : 0, cmd == ppml ? 1 : 0, on ? 1 : 0, cmd == imposed ? 1 : 0};
                    EXPECT_EQ(PrinterFrm->flag, e.flag) << row;
                    EXPECT_EQ(m->ppml, e.ppml) << row;
                    EXPECT_EQ(m->previewchk, 0) << row;
                    EXPECT_EQ(jobstarts, confirm ? 1 : 0) << row;
                    if (!confirm) {
                        // Exactly as the user left it, fractions included.
                        EXPECT_EQ(Imposition->WidthEdt->Text, "210.5") << row;
                        EXPECT_EQ(Imposition->HeightEdt->Text, "297.25") << row;
                        EXPECT_EQ(Imposition->ColNum->Text, "3") << row;
                        EXPECT_EQ(Imposition->colnum, 3) << row;
                        EXPECT_EQ(Imposition->rownum, 4) << row;
                        EXPECT_EQ(m->iwidth1, 0) << row;
                        EXPECT_EQ(m->SaveDialog1->FileName, "keep.pdf") << row;
                        // A cancel has to put back even the cut value, so the marker 7 is expected
                        // again and not the 0 or 1 of a job.
                        EXPECT_EQ(m->cut, 7) << row;
                        continue;
                    }
                    EXPECT_EQ(m->print, e.print) << row;
                    EXPECT_EQ(m->cut, e.cut) << row;  // imposed jobs draw the marks, plain ones none
                    if (on || cmd == ppml) {  // a PPML job is never made one-up
                        EXPECT_EQ(Imposition->WidthEdt->Text, "210.5") << row;
                    }
                    if (on) {
                        EXPECT_FLOAT_EQ(lmargin, 6) << row;
                        EXPECT_FLOAT_EQ(hspacearr[0], 3 * 2) << row;  // three columns: two gaps
                    } else if (cmd != ppml) {
                        // The cut form still says margin 6 and gap 3, so these zeros show that a
                        // plain job ignores it.
                        EXPECT_FLOAT_EQ(lmargin, 0) << row;
                        EXPECT_FLOAT_EQ(hspacearr[0], 0) << row;
                        EXPECT_EQ(Imposition->WidthEdt->Text, "100") << row;  // one-up for the job
                        EXPECT_EQ(Imposition->colnum, 1) << row;
                        // The saved width is a whole number: 210.5 is kept as 210.
                        EXPECT_EQ(m->iwidth1, 210) << row;
                        EXPECT_EQ(m->icolnum1, 3) << row;
                    }
                    // A jet device takes its job from a fixed file name, so a confirmed job with
                    // tiff 2 replaces the user's name. A PPML job keeps it even then.
                    const bool jet = tiff == 2 && cmd != ppml;
                    EXPECT_EQ(m->SaveDialog1->FileName, jet ? "hotdir/jet.pdf" : "keep.pdf") << row;
                }
}

TEST_F(OutputDialog, GapTotalsAndCentringOfTheImposedJobs)
{
    // The sheet's columns and rows exist both as edit texts and as numbers, so both are set to the
    // same values.
    Imposition->WidthEdt->Text = "210";
    Imposition->HeightEdt->Text = "297";
    Imposition->colnum = 2;
    Imposition->rownum = 2;
    Imposition->ColNum->Text = "2";
    Imposition->RowNum->Text = "2";
    Imposition->orient = 0;
    m->PageWidth = 100;
    m->PageHeight = 140;
    CutForm->RadioButton2->Checked = true;
    CutForm->AlignChk->Checked = true;
    CutForm->MarginEdt->Text = "6";
    CutForm->SpaceEdt->Text = "3";
    CutForm->SpaceChk->Checked = false;
    CutForm->SpaceChk->Enabled = true;
    CutForm->AlignChk->Enabled = true;
    CutForm->RadioButton2->Enabled = true;
    m->NtopdfClick(nullptr);
    // Two pages of 100 with a gap of 3 take 203 of the 210 wide sheet, and half of the remaining 7
    // is 3.5. Downwards, 2 * 140 + 3 is 283 of 297, which leaves 7 on each side. With centring on,
    // the margin of 6 from the cut form is not used.
    EXPECT_FLOAT_EQ(lmargin, 3.5f);
    EXPECT_FLOAT_EQ(tmargin, 7);
    // An advanced single gap of 2 over 4 columns: three gaps between pages,
    // the same for the export, the print and the preview.
    CutForm->SpaceChk->Checked = true;
    MarginForm->HSpace->Text = "2";
    MarginForm->VSpace->Text = "";
    // Four pages of 40 and three gaps of 2 make 166, well within the sheet width of 210.
    m->PageWidth = 40;  // four columns fit the sheet
    Imposition->ColNum->Text = "4";
    Imposition->colnum = 4;
    CutForm->AlignChk->Checked = false;
    const std::function<void()> commands[] = {[this] { m->NtopdfClick(nullptr); },
                                              [this] { m->NmakeupClick(nullptr); },
                                              [this] { m->MakeUpPreviewClick(nullptr); }};
    for (const auto& run : commands) {
        run();
        // Element 0 holds the sum of the gaps, 3 * 2 = 6, and the elements after it the single
        // gaps. An empty field for the vertical gap counts as 0.
        EXPECT_FLOAT_EQ(hspacearr[0], 6);
        EXPECT_FLOAT_EQ(hspacearr[1], 2);
        EXPECT_FLOAT_EQ(vspacearr[0], 0);
    }
    // The preview clears the old work PDFs of temp/ only.
    env->folder->write("temp/old.pdf", "x");
    env->folder->write("temp/keep.txt", "x");
    env->folder->write("other.pdf", "x");
    m->MakeUpPreviewClick(nullptr);
    EXPECT_EQ(m->previewchk, 3);
    EXPECT_FALSE(QFile::exists(env->folder->path("temp/old.pdf")));
    EXPECT_TRUE(QFile::exists(env->folder->path("temp/keep.txt")));
    EXPECT_TRUE(QFile::exists(env->folder->path("other.pdf")));
    // The flag lives on the shared main window, so it is cleared before the next job and the next
    // test.
    m->previewchk = 0;
    // A gap that does not read starts no job.
    jobstarts = 0;
    MarginForm->HSpace->Text = "2 x";
    m->NtopdfClick(nullptr);
    EXPECT_EQ(jobstarts, 0);
    EXPECT_FALSE(messages.empty());
}

TEST_F(OutputDialog, PreviewMakesTheDesignOneUpInItsOrientation)
{
    // A page wider than high gives orientation 1. A higher one gives 0, and so does a square one,
    // which is the edge of the comparison.
    for (auto [w, h, orient] : {std::tuple{150.f, 100.f, 1}, std::tuple{100.f, 150.f, 0}, std::tuple{80.f, 80.f, 0}}) {
        m->PageWidth = w;
        m->PageHeight = h;
        m->cut = 1;
        // The preset 5 is neither of the two expected values, so the command must have written the
        // orientation.
        Imposition->orient = 5;
        m->NpreviewallClick(m->Npreviewall);
        EXPECT_EQ(Imposition->orient, orient) << w << "x" << h;
        EXPECT_EQ(m->previewchk, 2);
        // The preview draws no cut marks. It sets cut to 0 and keeps the former value in cutbak.
        EXPECT_EQ(m->cut, 0);
        EXPECT_EQ(m->cutbak, 1);
        EXPECT_EQ(Imposition->colnum, 1);
    }
    m->previewchk = 0;
}

}  // namespace

namespace {

TEST_F(OutputDialog, JobEndShowsThePreviewAndPutsTheSheetBack)
{
    std::vector<std::string> opened;
    // The opener records the path in place of starting a viewer. It refers to a local list, which
    // is why it is removed from the main window at the end.
    m->pdfopener = [&](const String& path) { opened.push_back(path.toStdString()); };
    TMessage count{};
    // The posted sheet number counts from 0, so sheet 0 of 10 is shown as "1/10".
    count.WParam = 0;
    count.LParam = 10;
    m->PrintNumEvent(count);
    EXPECT_EQ(PrinterFrm->PrintLabel->Caption, "1/10");

    struct Case {
        const char* left;   // the file the preview job left in temp/
        const char* error;
        bool opens;
    };
    // Either name of the job's output is accepted. With an error nothing is opened although a file
    // is there, and with neither a file nor an error the end passes without a message.
    for (const Case& c : {Case{"print.pdf", "", true}, Case{"print0_0.pdf", "", true}, Case{"print0.pdf", "磁盘已满", false},
                          Case{nullptr, "", false}}) {
        opened.clear();
        messages.clear();
        Imposition->WidthEdt->Text = "320.5";
        Imposition->HeightEdt->Text = "450";
        Imposition->ColNum->Text = "2";
        Imposition->RowNum->Text = "5";
        Imposition->colnum = 2;
        Imposition->rownum = 5;
        m->PageWidth = 90;
        m->PageHeight = 60;
        // Starting the preview saves the sheet of 2 columns and 5 rows and makes it one-up. That
        // gives the job's end something to put back.
        m->NpreviewallClick(m->Npreviewall);
        ASSERT_EQ(Imposition->colnum, 1);
        // No real job runs, so the file that it would have left is written by hand.
        if (c.left) env->folder->write(QString("temp/") + c.left, "%PDF-1.4\n");
        m->errorstr = c.error;
        TMessage none{};
        // The error message, if any, is shown before the end of the job is handled, and the end
        // handler then has to leave the preview closed.
        if (!m->errorstr.IsEmpty()) m->PDFError(none);
        m->PDFEndEvent(none);
        const std::string preview = env->folder->path("temp/preview.pdf").toStdString();
        EXPECT_EQ(opened, c.opens ? std::vector<std::string>{preview} : std::vector<std::string>{}) << c.error;
        if (c.opens) {
            // The output is shown under the name preview.pdf, and the job's own file must not stay
            // behind. A leftover could be taken for the result of the next preview.
            EXPECT_FALSE(QFile::exists(env->folder->path(QString("temp/") + c.left)));
        }
        EXPECT_EQ(messages, *c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
        // Columns and rows back as they were, the fractional width too.
        EXPECT_EQ(Imposition->WidthEdt->Text, "320.5");
        EXPECT_EQ(Imposition->ColNum->Text, "2");
        EXPECT_EQ(Imposition->RowNum->Text, "5");
        EXPECT_EQ(Imposition->colnum, 2);
        EXPECT_EQ(Imposition->rownum, 5);
        EXPECT_EQ(m->previewchk, 0);
        // Zero says that the saved sheet has been used up, so a later job end cannot put it back a
        // second time.
        EXPECT_EQ(m->iwidth1, 0);
        for (const char* f : {"temp/preview.pdf", "temp/print0.pdf"}) QFile::remove(env->folder->path(f));
    }
    // A print job's end leaves everything to the print timer.
    m->print = 1;
    // For a print job the end event just moves the preview state from 1 to 2. The saved width of
    // 99 stays, because the sheet is not put back yet.
    m->previewchk = 1;
    m->iwidth1 = 99;
    TMessage none{};
    m->PDFEndEvent(none);
    EXPECT_EQ(m->iwidth1, 99);
    EXPECT_EQ(m->previewchk, 2);
    m->print = 0;
    m->previewchk = 0;
    m->iwidth1 = 0;
    m->errorstr = "";
    m->pdfopener = nullptr;
}

TEST_F(OutputDialog, PrintCounterShowsAFewCountsASecondAndAlwaysTheLast)
{
    using namespace std::chrono;
    // Starting an hour ahead of the real clock puts the first count well past the interval,
    // whatever an earlier test displayed last.
    auto now = printcounter::Clock::now() + hours(1);
    const auto realclock = printcounter::clock;
    // The handler now sees the time the test sets, so thousands of counts can be spaced by exact
    // milliseconds without waiting. The lambda refers to a local, so the real clock has to be put
    // back before the test returns.
    printcounter::clock = [&] { return now; };
    struct Run {
        const char* what;
        int sheets, total;  // counts posted, one a millisecond, and the job's sheets
        int gapms;          // a pause before the last count
    };
    // The three runs differ in their last count: the first reaches the job's total, the second
    // breaks off shortly after a shown count, and the third has a pause before it.
    for (const Run& r : {Run{"whole job", 3000, 3000, 0}, Run{"stopped job", 1234, 5000, 0},
                         Run{"slow last sheet", 50, 80, 250}}) {
        SCOPED_TRACE(r.what);
        now += seconds(1);
        int changes = 0;
        String shown = PrinterFrm->PrintLabel->Caption;
        for (int i = 0; i < r.sheets; ++i) {
            // The pause is added to the last count alone: in the third run it arrives 251 ms after
            // the one before, in the others 1 ms.
            now += milliseconds(i + 1 == r.sheets ? r.gapms + 1 : 1);
            TMessage count{};
            count.WParam = WPARAM(i);
            count.LParam = LPARAM(r.total);
            // The flag tells the sender that a count is still waiting. The handler has to clear it
            // on each call, including those where the label stays as it is, or no further count
            // would be posted.
            printnumpending = true;
            m->PrintNumEvent(count);
            EXPECT_FALSE(printnumpending) << "the next count may be posted";
            if (PrinterFrm->PrintLabel->Caption != shown) ++changes, shown = PrinterFrm->PrintLabel->Caption;
            if (i == 0) {
                EXPECT_EQ(shown, "1/" + IntToStr(r.total)) << "the first count shows at once";
            }
        }
        const String last = IntToStr(r.sheets) + "/" + IntToStr(r.total);
        // One count per 100 ms gives about 30 changes for 3000 sheets, and the limits allow 29 to
        // 32. For the run of 50 sheets the lower limit is negative and checks nothing.
        EXPECT_LE(changes, r.sheets / 100 + 2);
        EXPECT_GE(changes, std::min(r.sheets, r.sheets / 100 - 1));
        if (r.sheets == r.total || r.gapms >= 100) {
            EXPECT_EQ(shown, last) << "the last sheet or a count after a pause shows at once";
            continue;
        }
        // In the stopped run the counts shown fall 100 ms apart, the latest at 1201. Number 1234
        // comes 33 ms later and is therefore held back.
        EXPECT_NE(shown, last) << "held back, less than an interval after the one before";
        // Nothing more comes: the count held back shows within the interval.
        const auto until = steady_clock::now() + seconds(5);
        while (PrinterFrm->PrintLabel->Caption != last && steady_clock::now() < until) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(milliseconds(5));
        }
        EXPECT_EQ(PrinterFrm->PrintLabel->Caption, last);
        // And the job's end shows it without waiting.
        TMessage count{};
        count.WParam = WPARAM(r.sheets);
        count.LParam = LPARAM(r.total);
        // Count 1235 arrives just 1 ms later, so it is held back at first. The end of the job then
        // has to show it at once.
        now += milliseconds(1);
        m->PrintNumEvent(count);
        EXPECT_EQ(PrinterFrm->PrintLabel->Caption, last);
        m->errorstr = "";
        m->PDFError(count);
        EXPECT_EQ(PrinterFrm->PrintLabel->Caption, IntToStr(r.sheets + 1) + "/" + IntToStr(r.total));
    }
    printcounter::clock = realclock;
}

}  // namespace

namespace {

TEST_F(OutputDialog, ClosingThePreviewPutsTheDesignBackAndSaveClosesItFirst)
{
    auto* text = new TMyTrans(m);
    auto* rich = new TRichImage(m);
    // The text and its picture are two separate controls linked by this pointer, and both are
    // placed on the same rectangle.
    text->Image = rich;
    text->Name = "EDIT77";
    text->Parent = m->Scroll0;
    rich->Parent = m->Scroll0;
    text->SetBounds(10, 10, 120, 30);
    rich->SetBounds(10, 10, 120, 30);
    text->Text = "Dear [name]";
    // Keeps the designed text as rich text, which is the copy the design is restored from. It has
    // to be taken before the next line replaces the text with a record's value.
    text->rtf = AnsiString::FromBytes(text->Rtf()).toUnicode();
    text->Text = "Dear Alice";  // what the record preview showed
    auto picture = [&](const char* name, const char* file) {
        auto* img = new TMyImage(m);
        img->Name = name;
        img->filename = file;
        img->Parent = m->Scroll0;
        img->SetBounds(200, 10, 60, 60);
        TBitmap red(60, 60);
        red.image().fill(Qt::red);
        img->Picture()->Bitmap = &red;
        return img;
    };
    // The two pictures differ in their file name. The one bound to a PDF file keeps its red bitmap
    // when the preview closes, while the other goes back to a white placeholder.
    TMyImage* pdfbound = picture("VPICTURE88", "back.pdf");
    TMyImage* variable = picture("VPICTURE89", "photo");
    m->N26->Enabled = true;
    // A record number other than 0 makes the reset visible.
    m->recno = 4;

    m->N26Click(m->N26);
    EXPECT_NE(text->Text->Pos("Dear [name]"), 0) << text->Text->toStdString();
    EXPECT_FALSE(text->Visible);
    EXPECT_EQ(QColor(pdfbound->Picture()->Bitmap->image().pixel(30, 30)), QColor(Qt::red));
    EXPECT_EQ(QColor(variable->Picture()->Bitmap->image().pixel(2, 2)), QColor(Qt::white));
    EXPECT_FALSE(m->N26->Enabled);
    EXPECT_TRUE(m->N10->Enabled);
    EXPECT_EQ(m->recno, 0);

    // Saving while a preview is shown closes it first: the template keeps
    // the designed text, not the record's value.
    text->Text = "Dear Alice";
    m->N26->Enabled = true;
    const QString file = env->folder->path("design.vdp");
    // The old content holds neither text looked for below, so a save that wrote nothing would fail
    // the check for the designed text.
    env->folder->write("design.vdp", "old");
    m->vdpfilename = String(file);
    m->NsaveClick(m->Nsave);
    EXPECT_FALSE(m->N26->Enabled);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_FALSE(bytes.contains("Alice"));
    EXPECT_TRUE(bytes.contains("Dear")) << bytes.toStdString();
    // The controls were created for the main window, which outlives this test, so they are deleted
    // here to keep them off the page of the following tests.
    delete text;
    delete rich;
    delete pdfbound;
    delete variable;
    m->vdpfilename = "";
}

}  // namespace

namespace {

// With the digital box off, the export first works out the plates and shows the cost window, whose
// answer decides whether the dialog closes.
TEST_F(OutputDialog, OffsetJobShowsItsCostFirst)
{
    testsupport::ModalExpected modal;  // the dialogs it opens are answered by timers
    records({{"s1", "3000", "a"}, {"s2", "1000", "b"}});
    PrinterFrm->DigitalChk->Checked = false;
    PrinterFrm->Edit1->Text = "1...";
    PrinterFrm->percnt->Text = "1000";
    Imposition->colnum = 2;
    Imposition->rownum = 1;
    // The quantity field is chosen in the box as well as by the index that records() sets. Both
    // are taken back later for the refusal.
    PrinterFrm->SeqnumBox->ItemIndex = 1;
    // Cancelled in the cost window: the dialog stays open, nothing starts.
    QTimer::singleShot(0, [] { CostForm->Cancel->Click(); });
    PrinterFrm->ModalResult = mrNone;
    PrinterFrm->ExportPDFBtnClick(nullptr);
    EXPECT_EQ(int(PrinterFrm->ModalResult), int(mrNone));
    EXPECT_EQ(jobstarts, 0);
    // Record b on both positions of plate A needs 1000 / 2 = 500 sheets, and record a on one
    // position of plate B needs 3000, so 3500 are printed. The second position of B stays empty on
    // 3000 sheets, which equals 1500 full sheets of waste.
    EXPECT_EQ(CostForm->Memo1->Text, "共需CTP板2, A版500 B版3000,印数3500,约浪费纸张1500");
    EXPECT_EQ(CostForm->preval, 2);
    // One data row per filled position: the 1000 on two positions of A, the 3000 on B.
    std::vector<std::string> names = column(2);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "b", "a"}));
    EXPECT_EQ(m->recordcnt, 3);
    QFile log(env->folder->path("data.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().startsWith("num:modnum:remain:id:flag:page\r\n"));
    // Confirmed: the export goes on.
    QTimer::singleShot(0, [] { CostForm->Comfirm->Click(); });
    PrinterFrm->ExportPDFBtnClick(nullptr);
    EXPECT_EQ(int(PrinterFrm->ModalResult), int(mrOk));
    // No quantity field: refused with the message.
    PrinterFrm->SeqnumBox->ItemIndex = -1;
    // The box and the index both have to say that no field is chosen, since records() had set the
    // index to qty.
    m->seq_num_index = -1;
    messages.clear();
    EXPECT_EQ(PrinterFrm->CalcData(0), -1);
    EXPECT_EQ(messages, std::vector<std::string>{"请选择数量字段！"});
    PrinterFrm->DigitalChk->Checked = true;
}

}  // namespace

namespace {

TEST_F(OutputDialog, ExpressionCommandEditsTheOneSelectedElement)
{
    testsupport::ModalExpected modal;  // the dialogs it opens are answered by timers
    std::unique_ptr<Texpressionform> editor;
    make(editor, expressionform);
    auto* qr = new TQrCode(m);
    auto* other = new TQrCode(m);
    auto* text = new TMyTrans(m);
    auto* rich = new TRichImage(m);
    auto* shape = new TMyShape(m);
    // A rich text is selected through its picture, but its expression is kept in the text control
    // behind it. The editor has to follow this link both to read and to store.
    rich->myedit = text;
    for (TControl* c : std::initializer_list<TControl*>{qr, other, rich, shape}) c->Parent = m->Scroll0;
    struct Case {
        const char* name;
        std::vector<TControl*> selected;
        bool confirm;
        const char* shown;  // the memo's text when the editor opens
    };
    // Two selected elements or a shape have no single expression to edit. The editor still opens,
    // with the text it held before, and confirming it changes nothing.
    const Case cases[] = {
        {"qr", {qr}, true, "qr expr"},          {"rich text", {rich}, true, "text expr"},
        {"two selected", {qr, other}, true, "previous"}, {"cancelled", {qr}, false, "qr expr"},
        {"shape", {shape}, true, "previous"},
    };
    for (const Case& c : cases) {
        qr->expstr = "qr expr";
        other->expstr = "other expr";
        text->expstr = "text expr";
        expressionform->ExpressMemo->Text = "previous";
        m->StretchHandle1->Detach();
        for (TControl* s : c.selected) m->StretchHandle1->Attach(s);
        std::string shown;
        // Answers the editor from inside its modal loop. If the editor did not open, the timer
        // would not have run by the time of the check and the recorded text would still be empty.
        QTimer::singleShot(0, [&] {
            shown = String(expressionform->ExpressMemo->Text).toStdString();
            expressionform->ExpressMemo->Text = "edited";
            (c.confirm ? expressionform->ConfirmBtn : expressionform->CancelBtn)->Click();
        });
        m->NExpClick(m->NExp);
        EXPECT_EQ(shown, c.shown) << c.name;
        const bool stores = c.confirm && c.selected.size() == 1 && c.selected[0] != shape;
        // The condition is the whole conjunction: "edited" is expected just when this element was
        // the one selected and the case stores its result.
        EXPECT_EQ(qr->expstr, c.selected[0] == qr && stores ? "edited" : "qr expr") << c.name;
        EXPECT_EQ(other->expstr, "other expr") << c.name;
        EXPECT_EQ(text->expstr, c.selected[0] == rich && stores ? "edited" : "text expr") << c.name;
    }
    m->StretchHandle1->Detach();
    delete qr;
    delete other;
    delete rich;
    delete text;
    delete shape;
    // Cleared while the editor still exists, as the unique_ptr destroys it at the end of the test.
    expressionform = nullptr;
}

}  // namespace

namespace {

// A job worker that makes one "sheet" a millisecond until it is asked to stop,
// pausing only at its safe point between sheets.
class SheetWorker : public TThread {
public:
    // The thread is created suspended, so it can be counted and registered before it makes its
    // first sheet.
    SheetWorker() : TThread(true) {}
    // Atomic because the worker raises it while the test's thread reads it.
    std::atomic<int> sheets{0};
    void Execute() override
    {
        while (!printover) {
            // The worker stands still here while paused. It sees a stop request only after it has
            // been let out of this call.
            CheckSuspended();
            ++sheets;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The last thing the worker does, so a count of 0 tells the others that it has left its
        // loop.
        --threadalivecnt;
    }
};

// Polls the condition and keeps the event loop running meanwhile, so that queued work of the main
// thread is not held up. The default of 3000 ms gives up to 600 rounds of at least 5 ms, and the
// condition is tested once more at the end.
bool waitfor(const std::function<bool()>& done, int ms = 3000)
{
    for (int i = 0; i < ms / 5 && !done(); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

TEST_F(OutputDialog, PauseHoldsTheWorkerAndStopReturnsAtOnce)
{
    printover = 0;
    SheetWorker worker;
    // Counted before the start. The worker takes itself off the count when it ends, so the count
    // has to include it by then.
    ++threadalivecnt;
    // The dialog's pause and stop buttons reach the worker through this table. The entry points at
    // a local object and has to be cleared before the test returns.
    hThreads[0] = &worker;
    worker.Start();
    ASSERT_TRUE(waitfor([&] { return worker.sheets > 5; }));

    PrinterFrm->SuspendBtnClick(nullptr);
    // Gives the worker time to finish the sheet in hand and reach its safe point. The count is
    // taken only after that and must then stay the same for 300 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int held = worker.sheets;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(worker.sheets, held) << "a paused job makes no sheets";
    EXPECT_TRUE(PrinterFrm->PrintBtn->Enabled);
    EXPECT_FALSE(PrinterFrm->StopBtn->Enabled);

    // With a paused job the print button continues it. No second job may start, and the dialog
    // must not close with mrOk.
    PrinterFrm->PrintBtnClick(nullptr);  // resumes the job, starts nothing new
    EXPECT_TRUE(waitfor([&] { return worker.sheets > held + 5; }));
    EXPECT_EQ(jobstarts, 0);
    EXPECT_NE(int(PrinterFrm->ModalResult), int(mrOk));

    // Stop while paused: the handler returns at once and the worker runs on
    // to its end.
    PrinterFrm->SuspendBtnClick(nullptr);
    const auto before = std::chrono::steady_clock::now();
    // The button handler has to set the stop flag and let the paused worker go on, without waiting
    // for it. A worker left suspended could not see the flag, and the count would not reach 0.
    PrinterFrm->StopBtnClick(nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
    EXPECT_EQ(printover.load(), 1);
    EXPECT_TRUE(waitfor([] { return threadalivecnt.load() == 0; }));
    // The thread object is a local, so its thread has to be finished before the object is
    // destroyed.
    worker.WaitFor();
    hThreads[0] = nullptr;
    printover = 0;
}

}  // namespace

namespace {

// The window's link timer at a clock the test moves.
struct LinkClock {
    // Seconds since the start of the test's clock, set by the test to any moment it needs.
    double seconds = 0;
    // TDateTime counts in days, so the seconds are divided by the 86400 seconds of a day.
    TDateTime now() const { return TDateTime(45000.0 + seconds / 86400.0); }
};

}  // namespace

TEST_F(OutputDialog, JetLinkShowsItsStateDrainsAndReconnectsAtMostEveryFiveSeconds)
{
    testsupport::TcpServer server;
    LinkClock clock;
    // The timer's handler now reads the test's clock, and no real waiting is needed for the 5
    // seconds. The lambda refers to a local object and is removed at the end.
    m->jetclock = [&] { return clock.now(); };
    m->IdTCPClient1->Disconnect();
    m->IdTCPClient1->Port = server.port();
    m->printdatetime = clock.now();
    PrinterFrm->Label5->Caption = "x";

    // Without a jet device the timer leaves an unconnected link alone.
    m->tiff = 1;
    // Ten seconds have passed, enough for a new attempt, so the device setting alone holds the
    // link back here.
    clock.seconds = 10;
    m->TimerPrintTimer(nullptr);
    EXPECT_EQ(PrinterFrm->Label5->Caption, "x");
    EXPECT_EQ(server.connections(), 0);

    m->tiff = 2;
    // The last attempt is set to second 10. The ticks up to 14.9 are at most 4.9 s later and must
    // not connect, while the one at 15.5 is past the limit.
    m->printdatetime = clock.now();
    // Ticks within 5 s of the last attempt do not connect.
    for (double s : {10.5, 12.0, 14.9}) {
        clock.seconds = s;
        m->TimerPrintTimer(nullptr);
        EXPECT_EQ(PrinterFrm->Label5->Caption, "脱机") << s;
    }
    clock.seconds = 15.5;
    m->TimerPrintTimer(nullptr);
    ASSERT_TRUE(server.waitfor([&] { return server.connections() == 1; }));
    EXPECT_EQ(PrinterFrm->Label5->Caption, "就绪");

    // What the controller sends is dropped.
    m->IdTCPClient1->Write("ask");
    ASSERT_TRUE(server.waitfor([&] { return server.received() == "ask"; }));
    // While a job holds the link the tick is skipped.
    {
        // The test holds the lock on the thread that also runs the handler. A handler that waited
        // for the lock would hang here, so it has to give up the tick and leave the label as it
        // is.
        std::lock_guard<std::mutex> held(m->jetlock);
        server.hangup();
        ASSERT_TRUE(server.waitfor([&] { return !m->jetconnected(); }));
        PrinterFrm->Label5->Caption = "held";
        clock.seconds = 30;
        m->TimerPrintTimer(nullptr);
        EXPECT_EQ(PrinterFrm->Label5->Caption, "held");
    }
    // The clock still stands at 30, 14.5 s after the last attempt, so the same tick connects as
    // soon as the lock is free.
    m->TimerPrintTimer(nullptr);
    ASSERT_TRUE(server.waitfor([&] { return server.connections() == 2; }));
    EXPECT_EQ(PrinterFrm->Label5->Caption, "就绪");
    server.hangup();
    ASSERT_TRUE(server.waitfor([&] { return !m->jetconnected(); }));
    // One second after the attempt at 30, so the lost link is shown as offline and the number of
    // connections stays at 2.
    clock.seconds = 31;
    m->TimerPrintTimer(nullptr);
    EXPECT_EQ(PrinterFrm->Label5->Caption, "脱机");
    EXPECT_EQ(server.connections(), 2);
    m->IdTCPClient1->Disconnect();
    m->jetclock = nullptr;
}

TEST_F(OutputDialog, JetLinkDrainsWhatTheControllerSends)
{
    testsupport::TcpServer server;
    server.reply("ask", std::string(5000, 'r'));
    m->IdTCPClient1->Disconnect();
    m->IdTCPClient1->Port = server.port();
    m->tiff = 2;
    // Puts the last attempt far in the past, so the first tick connects at once.
    m->printdatetime = 0;
    m->TimerPrintTimer(nullptr);
    ASSERT_TRUE(m->jetconnected());
    m->IdTCPClient1->Write("ask");
    // Waits until the whole reply has arrived. Bytes that came in after the tick would stay in the
    // buffer and fail the check for an empty one.
    ASSERT_TRUE(server.waitfor([&] { return m->IdTCPClient1->InputBufferSize() == 5000; }));
    m->TimerPrintTimer(nullptr);
    EXPECT_EQ(m->IdTCPClient1->InputBufferSize(), 0u);
    m->IdTCPClient1->Disconnect();
}

TEST_F(OutputDialog, JetControllerStartsOnlyWhenConfiguredForAJetDevice)
{
    testsupport::TcpServer server;
    const QString marker = env->folder->path("controller-started");
    // The script in the controller's place leaves a marker file, which shows from outside whether
    // it was started.
    env->folder->write("presslink", "#!/bin/sh\necho started >> '" + marker + "'\n");
    QFile::setPermissions(env->folder->path("presslink"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    PrinterFrm->jetstartms = 0;
    m->IdTCPClient1->Port = server.port();
    struct Row {
        int tiff;
        const char* ini;
        bool started, connected;
    } rows[] = {
        {1, "[JET]\ncontroller=presslink\n", false, false},
        {2, "[JET]\ntiff=2\n", false, true},
        {2, "[JET]\ncontroller=presslink\n", true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ini);
        // A marker left by an earlier row would look like a start in this one.
        QFile::remove(marker);
        m->IdTCPClient1->Disconnect();
        // The dialog already exists while the file changes from row to row, so the entry has to be
        // read when the button is pressed.
        env->folder->write("design.ini", r.ini);
        m->tiff = r.tiff;
        PrinterFrm->Label5->Caption = "x";
        PrinterFrm->percnt->Text = "1000";
        PrinterFrm->PrintBtnClick(nullptr);  // the print button runs the same procedure
        // The controller runs as a process of its own, so its marker can appear some time after
        // the click. That no program starts can only be seen by waiting a while, 300 ms in the
        // other branch.
        if (r.started) EXPECT_TRUE(server.waitfor([&] { return QFile::exists(marker); }, 3000));
        else {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(QFile::exists(marker));
        }
        EXPECT_EQ(m->jetconnected(), r.connected);
        if (r.tiff > 1) {
            EXPECT_EQ(PrinterFrm->Label5->Caption, "就绪");
        }
        PrinterFrm->PrintBtn->Enabled = true;
    }
    m->IdTCPClient1->Disconnect();
    env->folder->remove("design.ini");
}

TEST(WorkFolders, OnlyTheProgramsOwnFoldersAreEmptied)
{
    testsupport::ProgramFolder folder;
    const std::string root = QDir(folder.path("")).absolutePath().toStdString();
    // Writes a small file below the program folder and returns its full path, so a table row can
    // create its file and name it in one expression.
    auto file = [&](const std::string& rel) {
        folder.write(QString::fromStdString(rel), "x");
        return root + "/" + rel;
    };
    // temp/ with files only: emptied and removed.
    file("temp/a.pdf");
    file("temp/.hidden");
    AnsiString temp = AnsiString(String(root + "/temp"));
    EXPECT_FALSE(DeleteDirectoryEx(temp)) << "a dot file stays, so the folder does";
    fs::remove(root + "/temp/.hidden");
    file("temp/b.pdf");
    EXPECT_TRUE(DeleteDirectoryEx(temp));
    EXPECT_FALSE(fs::exists(root + "/temp"));
    // A sub-folder is neither entered nor deleted.
    file("templ/c.txt");
    const std::string inner = file("templ/sub/d.txt");
    AnsiString templ = AnsiString(String(root + "/templ"));
    // The file beside the sub-folder is deleted, but the result is false because the folder itself
    // has to stay.
    EXPECT_FALSE(DeleteDirectoryEx(templ));
    EXPECT_FALSE(fs::exists(root + "/templ/c.txt"));
    EXPECT_TRUE(fs::exists(inner));
    // Elsewhere, too short, too long, or through a link out: refused.
    const std::string mine = file("data/user.csv");
    const std::string outside = root + "/data";
    // The folder was removed above, so it is made again to hold the link that leads out of it.
    fs::create_directories(root + "/temp");
    fs::create_symlink(outside, root + "/temp/link");
    // The path through "temp/../data" begins like an allowed one and still leads to the user's
    // folder. A comparison of the beginning of the text would not be enough to refuse it.
    for (std::string p : {outside, std::string("/tm"), root + "/temp/link", root + "/temp/" + std::string(1100, 'a'),
                          root + "/temp/../data"}) {
        SCOPED_TRACE(p.substr(0, 80));
        AnsiString a = AnsiString(String(p));
        EXPECT_FALSE(DeleteDirectoryEx(a));
    }
    EXPECT_TRUE(fs::exists(mine));
    struct Row {
        std::string path;
        // 0 means that the file was deleted, 1 that it was refused or could not be.
        int result;
        bool gone;
    } rows[] = {
        {file("temp/e.pdf"), 0, true},
        {root + "/temp", 1, false},           // a folder is no file
        {root + "/temp/none.pdf", 1, false},  // nothing there
        {mine, 1, false},                     // not ours
        {root + "/temp/link/user.csv", 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        // The state before the call is kept because one row names a file that does not exist. It
        // has to be absent afterwards although nothing was deleted.
        const bool was = fs::exists(r.path);
        EXPECT_EQ(DeleteDir(String(r.path)), r.result);
        EXPECT_EQ(fs::exists(r.path), was && !r.gone);
    }
    EXPECT_FALSE(fs::exists(root + "/temp/e.pdf"));
    EXPECT_TRUE(fs::exists(mine));
}

TEST_F(OutputDialog, ClosingAsksToSaveAndAFailedSaveKeepsTheWindowOpen)
{
    int asked = 0;
    // Takes the place of the hook from SetUp and answers yes to the question about saving.
    // TearDown removes it like the other one.
    vcl::SetMessageBoxHook([&](const String& text, const String&, int) {
        ++asked;
        messages.push_back(text.toStdString());
        return IDYES;
    });
    // The save goes nowhere (no file chosen): the window stays.
    vcl::SetDialogHook([](TCommonDialog*) { return false; });
    const String before = m->vdpfilename;
    m->vdpfilename = "";
    // The action starts as caHide, so caNone afterwards shows that the handler itself kept the
    // window open.
    TCloseAction action = caHide;
    m->FormClose(nullptr, action);
    EXPECT_GE(asked, 1);
    EXPECT_EQ(messages.front(), geti18("383").toStdString());
    EXPECT_EQ(action, caNone);
    const int before_login = asked;
    // With the login window showing, nothing is asked.
    Tloginfrm login(nullptr);
    loginfrm = &login;
    login.Show();
    action = caHide;
    m->FormClose(nullptr, action);
    EXPECT_EQ(asked, before_login);
    EXPECT_EQ(action, caHide);
    // The login window is a local object, so the global is cleared before the object goes out of
    // scope.
    loginfrm = nullptr;
    vcl::SetDialogHook(nullptr);
    m->vdpfilename = before;
}

TEST_F(OutputDialog, TimerThreeFinishesAWatchedJob)
{
    testsupport::ModalExpected modal;  // the dialogs it opens are answered by timers
    TProgress progress(nullptr);
    Progress = &progress;
    progress.Show();
    // A job without sheets: the progress window goes at once.
    m->printflag = 0;
    m->pagecnt = 0;
    EXPECT_TRUE(m->jobtick());
    EXPECT_FALSE(progress.Visible);
    EXPECT_EQ(m->printflag, 1);
    // Not watching a job: the tick is the command line's.
    EXPECT_FALSE(m->jobtick());
    // A job that has ended: the bar full, the missing pictures reported once.
    TMsgfrm msg(nullptr);
    Msgfrm = &msg;
    progress.Show();
    m->printflag = 0;
    m->pagecnt = 4;
    m->imagecnt = 3;
    m->imagedirlist = {"a.png", "b.png"};
    // The report of missing pictures is a modal window that opens inside the tick, so its answer
    // is queued beforehand.
    QTimer::singleShot(0, [&] { msg.ModalResult = mrOk; });
    EXPECT_TRUE(m->jobtick());
    // 200 is the position of the full bar, which is reached before the window is hidden.
    EXPECT_EQ(progress.ProgressBar1->Position, 200);
    EXPECT_FALSE(progress.Visible);
    EXPECT_EQ(m->printflag, 1);
    // The list is emptied once it has been reported, so the names cannot appear again with the
    // next job.
    EXPECT_TRUE(m->imagedirlist.empty());
    const String shown = msg.MsgRich->Text;
    const std::string text = shown.toStdString();
    // The head is the shipped language text with both counts in place.
    EXPECT_EQ(text.rfind("共3个图片元素，其中2个图片文件找不到：", 0), 0u) << text;
    EXPECT_NE(text.find("a.png"), std::string::npos) << text;
    EXPECT_LT(text.find("a.png"), text.find("b.png")) << text;
    // Both windows are locals of this test, so the globals must not keep pointing at them.
    Msgfrm = nullptr;
    Progress = nullptr;
}
