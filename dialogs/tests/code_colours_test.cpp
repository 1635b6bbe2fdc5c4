// The colour state of the code property dialog: the QR colour effects and
// what each enables, the three colour grids (sizes, drawing, editing a cell
// through the colour window), the seven swatches, the outline width's unit
// and the curve button.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <functional>
#include <map>
#include <string>

#include "designer/tests/canvas_window.h"
#include "dialogs/bardatabind.h"
#include "dialogs/color_form.h"
#include "dialogs/dialog_forms.h"
#include "model/mycode.h"
#include "model/qrcode.h"
#include "testsupport/modal_guard.h"

namespace {

class CodeColours : public canvastest::CanvasWindow {
protected:
    // Every test here: the code and colour dialogs open modally and are answered by timers.
    testsupport::ModalExpected modal;
    void SetUp() override
    {
        CanvasWindow::SetUp();
        datatest::make(ColorForm);
        datatest::make(CustomizedColor);
        datatest::make(GradientCurve);
        GradientCurve->Hide();
    }
    TBardataBind* d() { return BardataBind; }

    // The colour window, once it shows, picks palette cell (col, row) and
    // confirms; `seen` runs first, on the presets it was shown with.
    void choose(int col, int row, std::function<void()> seen = {})
    {
        QTimer::singleShot(0, [col, row, seen] {
            if (seen) seen();
            emit ColorForm->PaletteGrid->Table()->clicked(ColorForm->PaletteGrid->Table()->model()->index(row, col));
            ColorForm->OKBtn->Click();
        });
    }
    void cancelColour()
    {
        QTimer::singleShot(0, [] { ColorForm->CancelBtn->Click(); });
    }
    static String joined(std::initializer_list<const char*> entries)
    {
        String s;
        for (const char* e : entries) s += (s.IsEmpty() ? "" : ":") + String(e);
        return s;
    }
};

// Palette cells (column, row) of the colour window and what they give.
constexpr int kCmykBlack[2] = {0, 0};  // 0_0_0_100
constexpr int kCmykRed[2] = {0, 1};    // 0_100_100_0, shown 0x0000FF
constexpr int kRgbRed[2] = {2, 2};     // 255_0_0
constexpr int kRgbBlue[2] = {4, 2};    // 0_0_255

TEST_F(CodeColours, EachEffectEnablesItsGroupsAndLeavesTheRestAsTheLastEffectSetThem)
{
    TRadioButton* radios[5] = {d()->NormalRadio, d()->GradientRadio, d()->RandomRadio, d()->CrossRadio,
                               d()->CrossRandRadio};
    // The enabling table: 1 on, 0 off, -1 as the previous effect left it.
    struct Row {
        std::vector<TControl*> controls;
        int on[5];
    };
    const std::vector<Row> table = {
        {{d()->GroupBox6, d()->ColorGrid, d()->Label1}, {0, 0, 1, 0, 1}},
        {{d()->GroupBox8, d()->Label9}, {1, 1, 0, 0, 0}},
        {{d()->ForeImage}, {1, -1, -1, -1, -1}},
        {{d()->Label10, d()->Label11, d()->GradientBox}, {0, 1, 0, 0, 0}},
        {{d()->GradientImage}, {0, 1, -1, -1, -1}},
        {{d()->GroupBox9, d()->Label15, d()->Label20}, {0, 0, 0, 1, 0}},
        {{d()->CrossColorGrid}, {-1, -1, -1, 1, -1}},
        {{d()->CurveBtn}, {0, 1, 0, -1, 0}},
    };
    // Every effect after every other, so each "unchanged" cell meets both an
    // enabled and a disabled state before it.
    std::map<TControl*, bool> expected;
    for (const Row& r : table)
        for (TControl* c : r.controls) expected[c] = c->Enabled;
    const int order[] = {0, 1, 3, 0, 3, 2, 4, 1, 2, 0, 4, 3, 1, 0};
    for (int e : order) {
        // Clicking an effect that is already checked runs its handler too.
        radios[e]->Click();
        radios[e]->Checked = true;
        for (const Row& r : table)
            for (TControl* c : r.controls) {
                if (r.on[e] >= 0) expected[c] = r.on[e] == 1;
                EXPECT_EQ(c->Enabled, expected[c]) << "effect " << e << " " << c->Name().toStdString();
            }
    }
    // The edge cases by name: gradient enables the curve button and cross
    // keeps it; after normal, cross keeps it disabled.
    d()->GradientRadio->Click();
    d()->CrossRadio->Click();
    EXPECT_TRUE(d()->CurveBtn->Enabled);
    d()->NormalRadio->Click();
    d()->CrossRadio->Click();
    EXPECT_FALSE(d()->CurveBtn->Enabled);
}

TEST_F(CodeColours, SizeBoxesResizeWithinRangeAndResetTheGridsColours)
{
    struct Case {
        const char* box;
        const char* text;
        TStringGrid* grid;
        int cols, rows;  // grid before: cols x rows
        int wantCols, wantRows;
        const char* cell;  // the default string of each cell
    };
    const Case cases[] = {
        {"ColorNum", "0", d()->ColorGrid, 5, 1, 4, 1, "0_0_0"},
        {"ColorNum", "17", d()->ColorGrid, 5, 1, 4, 1, "0_0_0"},
        {"ColorNum", "16", d()->ColorGrid, 5, 1, 16, 1, "0_0_0"},
        {"ColNum", "17", d()->CrossColorGrid, 3, 3, 2, 3, "0_0_0"},
        {"RowNum", "2", d()->CrossColorGrid, 2, 5, 2, 2, "0_0_0"},
        {"ColNum", "16", d()->CrossColorGrid, 4, 16, 16, 16, "0_0_0"},
        {"CodeRowNum", "26", d()->CodeColorGrid, 2, 1, 2, 26, "0_0_0_100"},
        {"CodeRowNum", "27", d()->CodeColorGrid, 2, 5, 2, 2, "0_0_0_100"},
        {"CodeColNum", "17", d()->CodeColorGrid, 5, 1, 2, 1, "0_0_0_100"},
        // 16 x 26 would outgrow the 256 colours: the rows give way.
        {"CodeRowNum", "26", d()->CodeColorGrid, 16, 1, 16, 16, "0_0_0_100"},
        {"CodeColNum", "16", d()->CodeColorGrid, 2, 26, 16, 16, "0_0_0_100"},
        {"CodeColNum", "11", d()->CodeColorGrid, 2, 26, 11, 23, "0_0_0_100"},
        // Fewer columns give the rows of the row box back.
        {"CodeColNum", "8", d()->CodeColorGrid, 11, 23, 8, 26, "0_0_0_100"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.box) + "=" + k.text);
        k.grid->ColCount = k.cols;
        k.grid->RowCount = k.rows;
        String* list = k.grid == d()->ColorGrid        ? &d()->randomcolor
                       : k.grid == d()->CrossColorGrid ? &d()->crosscolor
                                                       : &d()->codecolor;
        TColor* cells = k.grid == d()->ColorGrid        ? d()->colorarr
                        : k.grid == d()->CrossColorGrid ? d()->crosscolorarr
                                                        : d()->codecolorarr;
        *list = "1_2_3";
        std::fill(cells, cells + 256, TColor(0x123456));
        auto* box = static_cast<TEdit*>(d()->FindComponent(k.box));
        box->Text = "";
        EXPECT_EQ(*list, String("1_2_3")) << "an empty box changes nothing";
        box->Text = k.text;
        EXPECT_EQ(k.grid->ColCount, k.wantCols);
        EXPECT_EQ(k.grid->RowCount, k.wantRows);
        String want;
        for (int i = 0; i < k.wantCols * k.wantRows; ++i) want += (i ? ":" : "") + String(k.cell);
        EXPECT_EQ(*list, want);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(cells[i], TColor(0)) << i;
    }
    d()->CrossColorGrid->ColCount = 2;
    d()->RowNum->Text = "";
    d()->RowNum->Text = "2";
    EXPECT_EQ(d()->crosscolor, String("0_0_0:0_0_0:0_0_0:0_0_0"));
}

TEST_F(CodeColours, TypingATextOffsetOrTheStretchKeepsTheGroupColours)
{
    d()->CodeColNum->Text = "3";
    d()->CodeRowNum->Text = "2";
    d()->codecolor = "0_100_0_0:0_0_100_0:1_1_1_1:2_2_2_2:3_3_3_3:4_4_4_4";
    d()->codecolorarr[4] = 0x00FF00;
    for (TEdit* box : {d()->offsetx1, d()->Horizscaling, d()->offseth}) {
        box->Text = "7";
        box->Text = "";
        box->Text = "3";
        EXPECT_EQ(d()->codecolor, String("0_100_0_0:0_0_100_0:1_1_1_1:2_2_2_2:3_3_3_3:4_4_4_4"))
            << box->Name().toStdString();
        EXPECT_EQ(d()->codecolorarr[4], TColor(0x00FF00));
        EXPECT_EQ(d()->CodeColorGrid->ColCount, 3);
        EXPECT_EQ(d()->CodeColorGrid->RowCount, 2);
    }
}

TEST_F(CodeColours, CellsAreDrawnInTheirColourWithASunkenFrame)
{
    struct Case {
        TStringGrid* grid;
        TColor* cells;
        int cols, rows, col, row;
    };
    const Case cases[] = {
        {d()->ColorGrid, d()->colorarr, 4, 1, 2, 0},
        {d()->CrossColorGrid, d()->crosscolorarr, 3, 2, 1, 1},
        {d()->CodeColorGrid, d()->codecolorarr, 3, 2, 2, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.grid->Name().toStdString());
        k.grid->ColCount = k.cols;
        k.grid->RowCount = k.rows;
        k.grid->DefaultRowHeight = 20;
        std::fill(k.cells, k.cells + 256, TColor(0x00FF00));
        const int index = k.grid == d()->ColorGrid ? k.col : k.row * k.cols + k.col;
        k.cells[index] = TColor(0x0000FF);  // red, low byte
        k.grid->Widget()->resize(400, 200);
        const QImage shot = k.grid->Table()->viewport()->grab().toImage();
        const TRect r = k.grid->CellRect(k.col, k.row);
        ASSERT_GT(r.Right - r.Left, 6);
        const QPoint mid((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        EXPECT_EQ(shot.pixelColor(mid), QColor(255, 0, 0));
        // From the middle outwards, the first pixel that is not the cell's
        // colour: dark above and to the left, light below and to the right.
        const QColor red(255, 0, 0);
        auto edge = [&](int dx, int dy) {
            QPoint p = mid;
            while (shot.rect().contains(p) && shot.pixelColor(p) == red) p += QPoint(dx, dy);
            return shot.pixelColor(p);
        };
        EXPECT_EQ(edge(0, -1), QColor(0, 0, 0)) << "upper edge";
        EXPECT_EQ(edge(-1, 0), QColor(0, 0, 0)) << "left edge";
        EXPECT_EQ(edge(0, 1), QColor(255, 255, 255)) << "lower edge";
        EXPECT_EQ(edge(1, 0), QColor(255, 255, 255)) << "right edge";
        const TRect other = k.grid->CellRect(k.col == 0 ? 1 : 0, k.row);
        EXPECT_EQ(shot.pixelColor((other.Left + other.Right) / 2, (other.Top + other.Bottom) / 2), QColor(0, 255, 0));
    }
}

TEST_F(CodeColours, DoubleClickedCellTakesThePickIntoItsArrayAndItsListEntry)
{
    struct Case {
        const char* name;
        TStringGrid* grid;
        int cols, rows, col, row;
        const char* listBefore;
        const int* pick;
        const char* listAfter;
        TColor shown;
    };
    const Case cases[] = {
        {"third text group, CMYK black", d()->CodeColorGrid, 4, 1, 2, 0,
         "0_100_0_0:0_0_100_0:100_0_0_0:0_0_0_50", kCmykBlack, "0_100_0_0:0_0_100_0:0_0_0_100:0_0_0_50", 0},
        {"random colour, RGB red", d()->ColorGrid, 3, 1, 1, 0, "1_1_1:2_2_2:3_3_3", kRgbRed, "1_1_1:255_0_0:3_3_3",
         TColor(0x0000FF)},
        {"cross colour in the second row", d()->CrossColorGrid, 2, 2, 0, 1, "1_1_1:2_2_2:3_3_3:4_4_4", kRgbBlue,
         "1_1_1:2_2_2:0_0_255:4_4_4", TColor(0xFF0000)},
        // Lists shorter than their grids are filled up with the default.
        {"empty random list", d()->ColorGrid, 4, 1, 2, 0, "", kRgbRed, "0_0_0:0_0_0:255_0_0:0_0_0", TColor(0x0000FF)},
        {"short cross list", d()->CrossColorGrid, 2, 2, 1, 1, "9_9_9", kCmykRed, "9_9_9:0_0_0:0_0_0:0_100_100_0",
         TColor(0x0000FF)},
        {"short text list", d()->CodeColorGrid, 2, 2, 1, 1, "0_0_0_100", kRgbRed,
         "0_0_0_100:0_0_0_100:0_0_0_100:255_0_0", TColor(0x0000FF)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.grid->ColCount = k.cols;
        k.grid->RowCount = k.rows;
        String& list = k.grid == d()->ColorGrid        ? d()->randomcolor
                       : k.grid == d()->CrossColorGrid ? d()->crosscolor
                                                       : d()->codecolor;
        TColor* cells = k.grid == d()->ColorGrid        ? d()->colorarr
                        : k.grid == d()->CrossColorGrid ? d()->crosscolorarr
                                                        : d()->codecolorarr;
        std::fill(cells, cells + 256, TColor(0x777777));
        list = k.listBefore;
        k.grid->Col = k.col;
        k.grid->Row = k.row;
        const int index = k.grid == d()->ColorGrid ? k.col : k.row * k.cols + k.col;

        // Cancelled: neither the cell nor the list changes.
        cancelColour();
        k.grid->DblClick();
        EXPECT_EQ(list, String(k.listBefore));
        EXPECT_EQ(cells[index], TColor(0x777777));

        choose(k.pick[0], k.pick[1]);
        k.grid->DblClick();
        EXPECT_EQ(list, String(k.listAfter));
        EXPECT_EQ(cells[index], k.shown);
        for (int i = 0; i < 256; ++i)
            if (i != index) {
                ASSERT_EQ(cells[i], TColor(0x777777)) << i;
            }
    }
}

TEST_F(CodeColours, CellEditorsStartFromTheCellsEntry)
{
    // A text group's CMYK entry presets the colour window's values.
    d()->CodeColorGrid->ColCount = 3;
    d()->CodeColorGrid->RowCount = 1;
    d()->codecolor = "0_0_0_100:10_20_30_40:255_0_0";
    struct Case {
        int col;
        int colortype;
        int v[4];
    };
    const Case cases[] = {{1, 2, {10, 20, 30, 40}}, {2, 1, {-1, -1, -1, -1}}};
    for (const Case& k : cases) {
        ColorForm->colortype = 0;
        ColorForm->val1 = ColorForm->val2 = ColorForm->val3 = ColorForm->val4 = -1;
        d()->CodeColorGrid->Col = k.col;
        int type = -1, v[4] = {};
        QTimer::singleShot(0, [&] {
            type = ColorForm->colortype;
            v[0] = ColorForm->val1, v[1] = ColorForm->val2, v[2] = ColorForm->val3, v[3] = ColorForm->val4;
            ColorForm->CancelBtn->Click();
        });
        d()->CodeColorGrid->DblClick();
        EXPECT_EQ(type, k.colortype) << k.col;
        EXPECT_EQ((std::vector<int>(v, v + 4)), (std::vector<int>(k.v, k.v + 4))) << k.col;
    }
    // A cross cell's entry is where the custom colour editor starts from;
    // a cell past the list's end starts from the default.
    d()->CrossColorGrid->ColCount = 2;
    d()->CrossColorGrid->RowCount = 2;
    for (const auto& [list, col, row, want] :
         {std::tuple{"1_1_1:2_2_2:3_3_3:4_4_4", 1, 0, "2_2_2"}, std::tuple{"1_1_1", 1, 1, "0_0_0"}}) {
        d()->crosscolor = list;
        d()->CrossColorGrid->Col = col;
        d()->CrossColorGrid->Row = row;
        String start;
        QTimer::singleShot(0, [&start] {
            start = CustomizedColor->colorstr;
            ColorForm->CancelBtn->Click();
        });
        d()->CrossColorGrid->DblClick();
        EXPECT_EQ(start, String(want)) << list;
    }
}

TEST_F(CodeColours, SwatchesTakeThePickedColourAndItsString)
{
    struct Case {
        TImage* swatch;
        String* colour;
        TColor* value;  // the colour value kept beside, if any
        const int* pick;
        const char* want;
        TColor shown;
    };
    const Case cases[] = {
        {d()->BackImage, &d()->backcolor, nullptr, kRgbBlue, "0_0_255", TColor(0xFF0000)},
        {d()->SquareImage, &d()->squarecolor, nullptr, kCmykRed, "0_100_100_0", TColor(0x0000FF)},
        {d()->ForeImage, &d()->forecolor, &d()->ForeColor, kCmykBlack, "0_0_0_100", TColor(0)},
        {d()->GradientImage, &d()->gradientcolor, nullptr, kRgbRed, "255_0_0", TColor(0x0000FF)},
        {d()->BarImage, &d()->barcolor, &d()->BarColor, kCmykRed, "0_100_100_0", TColor(0x0000FF)},
        {d()->OutlineImage, &d()->outcolor, nullptr, kRgbBlue, "0_0_255", TColor(0xFF0000)},
        {d()->gsForeImage, &d()->forecolor, &d()->ForeColor, kRgbRed, "255_0_0", TColor(0x0000FF)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.swatch->Name().toStdString());
        *k.colour = "before";
        if (k.value) *k.value = TColor(0x777777);
        k.swatch->Canvas()->Brush->Color = TColor(0x777777);
        cancelColour();
        k.swatch->Click();
        EXPECT_EQ(*k.colour, String("before"));
        if (k.value) {
            EXPECT_EQ(*k.value, TColor(0x777777));
        }
        choose(k.pick[0], k.pick[1]);
        k.swatch->Click();
        EXPECT_EQ(*k.colour, String(k.want));
        if (k.value) {
            EXPECT_EQ(*k.value, k.shown);
        }
        EXPECT_EQ(k.swatch->Canvas()->Brush->Color, k.shown);
        const QImage& img = k.swatch->Picture()->Bitmap()->image();
        ASSERT_FALSE(img.isNull());
        const QRgb rgb = img.pixel(img.width() / 2, img.height() / 2);
        EXPECT_EQ((std::vector<int>{qRed(rgb), qGreen(rgb), qBlue(rgb)}),
                  (std::vector<int>{int(k.shown & 0xFF), int((k.shown >> 8) & 0xFF), int((k.shown >> 16) & 0xFF)}));
    }
}

TEST_F(CodeColours, OutlineWidthAlwaysCarriesItsUnit)
{
    // The barcode page of a one-dimensional code, where the box is reached.
    auto* c = place<TMyCode>(100, 100, 200, 80);
    c->FBarcodeType = 8;
    pick(c);
    d()->FormShow(d());
    TComboBox* box = d()->LinewidthBox;
    ASSERT_TRUE(box->Combo()->isEnabled());
    QLineEdit* typing = box->Combo()->lineEdit();
    ASSERT_NE(typing, nullptr);
    auto type = [typing](const QString& keys) {
        for (QChar ch : keys) {
            QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(typing, &down);
        }
    };
    // Typed key by key: the unit follows the digits.
    box->Text = "";
    type("0.1");
    EXPECT_EQ(box->Text, String("0.1 pt"));
    // Chosen items: "无" stays as it is, and so does an item with its unit.
    for (int i : {0, 3}) {
        box->ItemIndex = i;
        emit box->Combo()->activated(i);
        EXPECT_EQ(box->Text, box->Items()->Strings[i]);
    }
    EXPECT_EQ(box->Items()->Strings[0], String("无"));
    // Enter on a width set without its unit.
    box->Text = "0.3";
    WideChar enter = 13;
    box->OnKeyPress(box, enter);
    EXPECT_EQ(box->Text, String("0.3 pt"));
    WideChar other = 'x';
    box->Text = "0.4";
    box->OnKeyPress(box, other);
    EXPECT_EQ(box->Text, String("0.4"));
}

TEST_F(CodeColours, CurveButtonShowsTheEditorOnTheSelectedQrCodesPoints)
{
    auto* q = place<TQrCode>(100, 100, 120, 120);
    pick(q);
    d()->p = q->p;
    d()->CurveBtn->Enabled = true;
    d()->CurveBtn->Click();
    EXPECT_EQ(GradientCurve->p, q->p);
    EXPECT_TRUE(GradientCurve->Visible);
    EXPECT_EQ(GradientCurve->owner, q);
    GradientCurve->Hide();

    // Any other element: the points are handed over, the editor stays hidden.
    auto* c = place<TMyCode>(300, 100, 200, 80);
    pick(c);
    d()->CurveBtn->Click();
    EXPECT_FALSE(GradientCurve->Visible);
}

}  // namespace
