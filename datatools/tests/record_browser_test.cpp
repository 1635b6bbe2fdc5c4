// The record browser's marks: the range text, cancel, toggles, the copy
// for a job.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datatools/datatools_forms.h"
#include "output/range_calc.h"
#include "testsupport/gui_test_app.h"

namespace {

// The grid is indexed Cells[column][row]. Row 0 stays the heading, so record r sits in row r and
// RowCount is one more than the records. A mark is the text "1" in column 1, and a number in
// `marked` above `records` is ignored.
std::unique_ptr<TRecordFrm> browser(int records, const std::set<int>& marked)
{
    auto f = std::make_unique<TRecordFrm>(nullptr);
    TStringGrid* g = f->StringGrid1;
    g->ColCount = 5;   // number, mark, one field... the counter
    g->RowCount = records + 1;
    for (int r = 1; r <= records; ++r) {
        g->Cells[0][r] = IntToStr(r);
        g->Cells[1][r] = marked.count(r) ? "1" : "0";
        g->Cells[2][r] = "v" + IntToStr(r);
        g->Cells[4][r] = "0";
    }
    return f;
}

TEST(RecordBrowser, RangeTextOfTheMarks)
{
    // A run of two already gets a dash: 8 and 9 give "8-9", while 1, 3, 4 give "1,3-4".
    struct Case {
        std::set<int> marks;
        const char* text;
    } cases[] = {
        {{}, ""}, {{2}, "2"}, {{1, 2, 3, 5}, "1-3,5"}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, "1-9"},
        {{1, 3, 4, 7, 8, 9}, "1,3-4,7-9"}, {{9}, "9"}, {{8, 9}, "8-9"},
    };
    for (const Case& c : cases) {
        auto f = browser(9, c.marks);
        // The handler is called directly because the form is never shown; the text is expected in
        // Edit1 before any click.
        f->FormShow(nullptr);
        EXPECT_EQ(String(f->Edit1->Text), String(c.text));
        f->ConfirmBtn->Click();
        EXPECT_EQ(f->ModalResult, mrOk);
        EXPECT_EQ(String(f->Edit1->Text), String(c.text));
        // The output dialog reads the text back to the same records.
        std::set<int> read;
        // With no marks there is no text to parse, and `read` stays empty to match.
        if (*c.text) {
            EXPECT_EQ(markranges(String(c.text), [] { return String("1"); }, 10, [&](int r) { read.insert(r); }),
                      RangeResult::ok);
        }
        EXPECT_EQ(read, c.marks) << c.text;
    }
}

TEST(RecordBrowser, CancelRestoresTheMarksOfTheShowing)
{
    auto f = browser(5, {2, 3});
    // Cancel must come back to the marks held at this point, 2 and 3, whatever is toggled later.
    f->FormShow(nullptr);
    f->SelAllBtn->Click();
    EXPECT_EQ(f->rangetext(), String("1-5"));
    f->UnSelBtn->Click();
    EXPECT_EQ(f->rangetext(), String(""));
    // Column 1, row 5 is the mark cell of record 5; the 2 pixel offset puts the press inside the
    // cell.
    const TRect rc = f->StringGrid1->CellRect(1, 5);
    f->StringGrid1MouseDown(f->StringGrid1, mbLeft, TShiftState(), rc.Left + 2, rc.Top + 2);
    // The space key acts on the current row, so record 4 joins record 5.
    f->StringGrid1->Row = 4;
    WideChar space = u' ';
    f->StringGrid1KeyPress(f->StringGrid1, space);
    EXPECT_EQ(f->rangetext(), String("4-5"));
    // A press on a field cell marks nothing.
    const TRect field = f->StringGrid1->CellRect(2, 1);
    f->StringGrid1MouseDown(f->StringGrid1, mbLeft, TShiftState(), field.Left + 2, field.Top + 2);
    EXPECT_EQ(f->rangetext(), String("4-5"));
    f->CancelBtn->Click();
    EXPECT_EQ(f->ModalResult, mrCancel);
    EXPECT_EQ(f->rangetext(), String("2-3"));
    // Marking and restoring must leave the heading row alone.
    EXPECT_EQ(String(f->StringGrid1->Cells[1][0]), String(""));
}

TEST(RecordBrowser, UnselectTouchesDataRowsOnlyAndTheCopyIsDetached)
{
    // Without records only the heading row exists, so a loop that touched row 0 would overwrite
    // the text set next.
    auto f = browser(0, {});
    f->StringGrid1->Cells[1][0] = "标记";
    f->UnSelBtn->Click();
    EXPECT_EQ(String(f->StringGrid1->Cells[1][0]), String("标记"));
    f = browser(3, {1});
    const auto copy = f->recordcopy();
    f->StringGrid1->Cells[2][1] = "changed";
    // The copy is indexed [row][column], the reverse of Cells, and includes the heading: 1 + 3
    // rows.
    ASSERT_EQ(copy.size(), 4u);
    ASSERT_EQ(copy[1].size(), 5u);
    EXPECT_EQ(copy[1][2], String("v1"));
    EXPECT_EQ(copy[1][1], String("1"));
}

}  // namespace
