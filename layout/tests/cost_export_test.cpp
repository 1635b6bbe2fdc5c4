// The cost estimate's workbook, read back through the workbook layer and
// through openpyxl, and checked as a zip with unzip -t.
#include "layout_dialogs.h"

#include "libxl.h"
#include "testsupport/gui_test_app.h"
#include "testsupport/data_oracles.h"
#include "testsupport/tool_run.h"

using namespace layouttest;

namespace {

void fill(TStringGrid* g, int rows, int cols)
{
    g->RowCount = rows;
    g->ColCount = cols;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) g->Cells[c][r] = r == 0 ? "列" + IntToStr(c + 1) : IntToStr(r * 100 + c);
}

}  // namespace

TEST_F(Dialogs, CostExportWritesTheSheet)
{
    fill(cost->StringGrid1, 3, 4);
    cost->StringGrid1->Cells[1][1] = " 12 ";
    cost->StringGrid1->ColWidths[0] = 70;
    cost->Memo1->Text = "共需CTP板2,印数300,约浪费纸张20";
    const std::string path = env->folder->path("cost.xlsx").toStdString();
    String error;
    ASSERT_TRUE(cost->ExportWorkbook(String(path), error)) << error.toStdString();
    auto zip = testsupport::runTool({"unzip", "-t", path});
    EXPECT_EQ(zip.exitCode, 0) << zip.output;

    libxl::Book* book = xlCreateXMLBook();
    ASSERT_TRUE(book->load(path.c_str())) << book->errorMessage();
    libxl::Sheet* s = book->getSheet(0);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name(), "核对单");
    EXPECT_EQ(s->cellType(0, 0), libxl::CELLTYPE_EMPTY);   // row 1 stays empty
    EXPECT_STREQ(s->readStr(1, 0), "列1");
    EXPECT_STREQ(s->readStr(2, 1), "12");                 // trimmed, as text
    EXPECT_EQ(s->cellType(2, 1), libxl::CELLTYPE_STRING);
    EXPECT_STREQ(s->readStr(5, 0), "共需CTP板2,印数300,约浪费纸张20");
    book->release();

    std::string oerr;
    // Formats, frame, merge and widths as openpyxl reads them.
    auto rows = testsupport::openpyxlQuery(path, R"py(
ws = wb.active
print('R\t' + ','.join(str(r) for r in ws.merged_cells.ranges))
c = ws['B3']
print('R\t%s|%s|%s' % (c.value, c.data_type, c.number_format))
frame = all(ws.cell(r, k).border.left.style == 'thin' and ws.cell(r, k).border.right.style == 'thin' and
            ws.cell(r, k).border.top.style == 'thin' and ws.cell(r, k).border.bottom.style == 'thin'
            for r in range(2, 5) for k in range(1, 5))
print('R\t%s|%s|%s' % (frame, ws['E4'].border.bottom.style, ws['D5'].border.top.style))
print('R\t%s|%s' % (ws['A2'].fill.fgColor.rgb, ws['A3'].fill.fgColor.rgb))
print('R\t%s' % ws.column_dimensions['A'].width)
print('R\t%s|%s' % (ws['A6'].font.name, ws['A6'].alignment.horizontal))
print('R\t%s' % ws.row_dimensions[2].height)
)py", &oerr);
    ASSERT_EQ(rows.size(), 7u) << oerr;
    EXPECT_EQ(rows[0], "A6:F13");
    EXPECT_EQ(rows[1], "12|s|@");
    EXPECT_EQ(rows[2], "True|None|None");   // the frame is A2:D4 and nothing beyond
    EXPECT_EQ(rows[3], "FFD5FBCE|FFBCF4FE");   // row 2 the titles' fill, row 3 the other
    EXPECT_NE(rows[4].find("10"), std::string::npos) << rows[4];   // 70 pixels
    EXPECT_EQ(rows[5], "宋体|center");
    EXPECT_EQ(rows[6], "20.0");
}

TEST_F(Dialogs, CostExportGoesOnPastColumnZ)
{
    fill(cost->StringGrid1, 2, 27);
    const std::string path = env->folder->path("wide.xlsx").toStdString();
    String error;
    ASSERT_TRUE(cost->ExportWorkbook(String(path), error)) << error.toStdString();
    std::string oerr;
    auto rows = testsupport::openpyxlQuery(path,
                                           "ws = wb.active\n"
                                           "print('R\\t%s|%s|%s' % (ws['AA2'].value, ws['AA3'].value, ws['AA3'].border.right.style))\n"
                                           "print('R\\t%s' % ws['AB3'].value)\n",
                                           &oerr);
    ASSERT_EQ(rows.size(), 2u) << oerr;
    EXPECT_EQ(rows[0], "列27|126|thin");
    EXPECT_EQ(rows[1], "None");
}

TEST_F(Dialogs, CostExportRefusesAnUnwritablePathAndCancelStartsNothing)
{
    fill(cost->StringGrid1, 2, 2);
    String error;
    EXPECT_FALSE(cost->ExportWorkbook(String(env->folder->path("no/such/dir/x.xlsx")), error));
    EXPECT_FALSE(error.IsEmpty());

    int asked = 0;
    vcl::SetDialogHook([&](TCommonDialog* d) {
        auto* s = dynamic_cast<TSaveDialog*>(d);
        if (s) {
            ++asked;
            EXPECT_EQ(s->Filter, String("Excel files (.xlsx)|*.xlsx"));
            EXPECT_EQ(s->DefaultExt, String("xlsx"));
        }
        return false;
    });
    cost->ExportBtn->Click();
    vcl::SetDialogHook(nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(messages.empty());
}

// The bar between the grid and the summary: dragged as a user drags it, it
// moves the border between them, never past MinSize on either side.
TEST_F(Dialogs, CostSplitterMovesTheBorderBetweenGridAndSummary)
{
    cost->Show();
    cost->ClientHeight = 480;
    TSplitter* bar = cost->Splitter1;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Neighbour(), cost->Panel2);
    const int height = cost->ClientHeight;
    struct Drag {
        int dy, bottom;  // pointer movement; the bottom panel's height after it
    } drags[] = {
        {-50, 150},                        // up: the summary grows
        {30, 70},                          // down: it shrinks
        {-5000, height - 3 - bar->MinSize},  // the grid keeps MinSize
        {5000, bar->MinSize},              // and so does the summary
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.dy);
        cost->Panel2->Height = 100;
        cost->Realign();
        guitest::press(bar, 1, 1);
        guitest::drag(bar, 1, 1 + d.dy);
        guitest::release(bar, 1, 1 + d.dy);
        EXPECT_EQ(cost->Panel2->Height, d.bottom);
        // The three fill the form without gap or overlap.
        EXPECT_EQ(bar->Top + bar->Height, cost->Panel2->Top);
        EXPECT_EQ(cost->Panel1->Top + cost->Panel1->Height, bar->Top);
        EXPECT_EQ(cost->Panel2->Top + cost->Panel2->Height, height);
    }
    cost->Hide();
}
