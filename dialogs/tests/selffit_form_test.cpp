// The text and paragraph window offscreen: its captions and lists, the
// checks before OK, the rainbow grid's sizes and the colour cells edited
// through the colour window, and the digit colours that only OK hands on.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QTableView>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/i18.h"
#include "dialogs/dialog_forms.h"
#include "model/color_convert.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "vcl/forms.h"
#include "testsupport/modal_guard.h"

namespace {

// Drives the text window through real modal runs: each test queues its clicks on a zero timer and
// then calls the blocking ShowModal or double click, whose event loop runs the queued step. The
// fixture owns the text, colour and custom colour windows and publishes them through the global
// form pointers, which it puts back afterwards. Message boxes go to a hook that records their
// text, so a rejected entry can be checked without a box waiting for an answer. Queue the answer
// before the call that opens a window, or that call does not return.
void later(std::function<void()> f) { QTimer::singleShot(0, std::move(f)); }

std::vector<std::string> items(TComboBox* c)
{
    std::vector<std::string> out;
    for (int i = 0; i < c->Items()->Count(); ++i) out.push_back(String(c->Items()->Strings[i]).toStdString());
    return out;
}

class TextWindow : public ::testing::Test {
protected:
    // Every test here: the text window is shown modally and answered by later().
    testsupport::ModalExpected modal;
    void SetUp() override
    {
        testsupport::ensureQtApplication("dialogs_tests");
        // Answers each box with IDOK at once and keeps its text, so the OK checks run through
        // without a second modal window.
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            messages.push_back(text.toStdString());
            return IDOK;
        });
        saved = {ColorForm, CustomizedColor, SelfFitForm};
    }
    // Runs before the fixture's members are destroyed, so the globals no longer point at the three
    // windows when the unique_ptrs delete them.
    void TearDown() override
    {
        ColorForm = saved.colour;
        CustomizedColor = saved.custom;
        SelfFitForm = saved.text;
        vcl::SetMessageBoxHook(nullptr);
    }
    // The three windows, made with the program folder as it is now.
    void make()
    {
        // May be called again within one test: assigning each unique_ptr deletes the previous
        // window, and the globals are then pointed at the new three.
        colour = std::make_unique<TColorForm>(nullptr);
        custom = std::make_unique<TCustomizedColor>(nullptr);
        form = std::make_unique<TSelfFitForm>(nullptr);
        ColorForm = colour.get();
        CustomizedColor = custom.get();
        SelfFitForm = form.get();
    }
    // Every number box with a text the checks accept.
    void goodboxes()
    {
        for (TWinControl* b : std::initializer_list<TWinControl*>{form->LetterSpace, form->RowSpace, form->Angle,
                                                                   form->Rotate, form->RAngle, form->TransEdit})
            b->Text = "0";
        // These get their own values because 0 is not valid everywhere: the OK test expects
        // HorizScale and CodeColNum to refuse it.
        form->HorizScale->Text = "100";
        form->CodeRowNum->Text = "1";
        form->CodeColNum->Text = "1";
    }
    // The colour window, shown by a double click, picks palette cell
    // (col, row) and confirms; col -1 cancels it instead.
    void answercolour(int col, int row)
    {
        // Must be called before the double click is emitted, since the emit returns only once the
        // colour window has closed.
        later([this, col, row] {
            if (col < 0) return colour->CancelBtn->Click();
            // The model's index takes the row first, the reverse of this method's argument order.
            // The signal is emitted directly, so no mouse position is involved.
            emit colour->PaletteGrid->Table()->clicked(colour->PaletteGrid->Table()->model()->index(row, col));
            colour->OKBtn->Click();
        });
    }

    struct Saved {
        TColorForm* colour;
        TCustomizedColor* custom;
        TSelfFitForm* text;
    } saved{};
    // Texts caught by the hook, oldest first. They pile up over a test, so a loop that compares
    // them has to clear them for each row.
    std::vector<std::string> messages;
    // Owners of the windows; the globals only borrow them. Destruction runs in reverse order, the
    // text window first and the colour window last.
    std::unique_ptr<TColorForm> colour;
    std::unique_ptr<TCustomizedColor> custom;
    std::unique_ptr<TSelfFitForm> form;
};

TEST_F(TextWindow, CaptionsListsAndGridsWithAndWithoutTheLanguageFile)
{
    struct Row {
        const char* what;
        bool resources;
        const char* ini;  // written as i18.ini when set
        const char *none, *ok, *cancel;
    };
    const Row rows[] = {
        {"no i18.ini", false, nullptr, "无", "确定", "取消"},
        {"shipped i18.ini", true, nullptr, "无", "确定", "取消"},
        {"English", false, "[lang]\r\nlanguage=en\r\n[en]\r\n331=None\r\n96=OK\r\n97=Cancel\r\n", "None", "OK",
         "Cancel"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        testsupport::ProgramFolder folder(r.resources);
        // The file has to be in place before make(), because the captions are compared right after
        // construction with no later reload.
        if (r.ini) folder.write("i18.ini", r.ini);
        make();
        // The window caption is expected in Chinese in all three rows, the English one included;
        // only the captions taken from the row follow i18.ini.
        EXPECT_EQ(form->Caption, String("文本与段落"));
        EXPECT_EQ(form->RadioNone->Caption, String(r.none));
        EXPECT_EQ(form->ColorRadio0->Caption, String(r.none));
        EXPECT_EQ(form->ConfirmBtn->Caption, String(r.ok));
        EXPECT_EQ(form->CancelBtn->Caption, String(r.cancel));
        // Only the first entry changes with the language; the other three pattern names stay the
        // same.
        EXPECT_EQ(items(form->patternBox), (std::vector<std::string>{r.none, "弧形", "拱形字符", "波浪形"}));
    }
    // From here on the form is the one made by the last row, with the English file, so these
    // Chinese texts are shown not to depend on it.
    EXPECT_EQ(items(form->AlignBox), (std::vector<std::string>{"左对齐", "居中对齐", "右对齐"}));
    EXPECT_EQ(items(form->AlignVBox), (std::vector<std::string>{"上部", "居中", "底部"}));
    EXPECT_EQ(items(form->ComboBox1), (std::vector<std::string>{"水平", "垂直"}));
    EXPECT_EQ(items(form->RotateDir), (std::vector<std::string>{"顺时针", "逆时针"}));
    const std::vector<std::string> fits = {"不适应", "向上延展", "向下延展", "多行垂直居中",
                                           "单行自动缩小", "单行自动扩满", "单行自适应"};
    TRadioButton* buttons[] = {form->RadioButton1, form->RadioButton2, form->RadioButton3, form->RadioButton4,
                               form->RadioButton5, form->RadioButton6, form->RadioButton7};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(String(buttons[i]->Caption).toStdString(), fits[i]);
    EXPECT_EQ(form->StringGrid1->RowCount, 11);
    EXPECT_EQ(form->StringGrid1->ColCount, 3);
    // Cells takes the column first, so these three are the header row across columns 0 to 2.
    EXPECT_EQ(form->StringGrid1->Cells[0][0], String("位置"));
    EXPECT_EQ(form->StringGrid1->Cells[1][0], String("数量"));
    EXPECT_EQ(form->StringGrid1->Cells[2][0], String("字符"));
    EXPECT_EQ(form->NumColorGrid->ColCount, 10);
    EXPECT_TRUE(form->CodeRowNum->NumbersOnly);
    EXPECT_TRUE(form->CodeColNum->NumbersOnly);
    // The digit colours start as ten blacks: digits 0 to 9 each have one.
    EXPECT_EQ(String(form->numcolor),
              String("0_0_0_100:0_0_0_100:0_0_0_100:0_0_0_100:0_0_0_100:0_0_0_100:0_0_0_100:0_0_0_100:0_0_0_100:"
                     "0_0_0_100"));
}

TEST_F(TextWindow, OkChecksEveryNumberBoxAndTheFirstBadOneTakesTheFocus)
{
    testsupport::ProgramFolder folder;
    make();
    const std::string notnumber = geti18("342").toStdString();
    // One message serves both ends of a range and names only the upper bound: HorizScale 0 and
    // LetterSpace -2001 both expect the text with 2000.
    auto above = [](int bound) { return Format(geti18("334"), bound).toStdString(); };
    struct Row {
        const char* box;
        const char* text;
        std::string message;  // empty: accepted
    };
    // Rows sit on or just past the limits, for example TransEdit 100 accepted, 101 and -1 refused.
    // Empty text, 1.5 and 99999999999, which is too large for a 32-bit integer, count as not a
    // number instead of out of range.
    const Row rows[] = {
        {"HorizScale", "x", notnumber},
        {"HorizScale", "0", above(2000)},
        {"HorizScale", "2000", ""},
        {"LetterSpace", "-2001", above(2000)},
        {"LetterSpace", "-2000", ""},
        {"RowSpace", "2001", above(2000)},
        {"Angle", "1.5", notnumber},
        {"Rotate", "", notnumber},
        {"RAngle", "99999999999", notnumber},
        {"TransEdit", "101", above(100)},
        {"TransEdit", "-1", above(100)},
        {"TransEdit", "100", ""},
        {"CodeRowNum", "17", above(16)},
        {"CodeColNum", "0", above(16)},
        {"CodeColNum", "16", ""},
    };
    for (const Row& r : rows) {
        // Looks the control up by component name and casts it unchecked, so the box column must
        // hold the exact name of a window control.
        auto* box = static_cast<TWinControl*>(form->FindComponent(r.box));
        SCOPED_TRACE(std::string(r.box) + " \"" + r.text + "\"");
        messages.clear();
        bool focused = false, stayed = false;
        // Capturing locals by reference works because ShowModal returns only after this step has
        // closed the window. The boxes are filled once the window is up, then the one under test
        // is overwritten.
        later([&] {
            goodboxes();
            box->Text = r.text;
            form->ConfirmBtn->Click();
            // Read before the cancel click below, which would hide the window and change
            // ModalResult.
            stayed = form->Visible && form->ModalResult == mrNone;
            focused = box->Focused() || form->GetActiveControl() == box;
            // A refused OK leaves the window open, so it has to be cancelled for ShowModal to
            // return. After an accepted OK the click is skipped and mrOk stands.
            if (stayed) form->CancelBtn->Click();
        });
        const int result = form->ShowModal();
        if (r.message.empty()) {
            EXPECT_EQ(result, mrOk);
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_EQ(result, mrCancel);
            EXPECT_TRUE(stayed);
            EXPECT_TRUE(focused);
            EXPECT_EQ(messages, std::vector<std::string>{r.message});
        }
    }
}

TEST_F(TextWindow, TheRainbowGridsCountsAndItsFreshBlackCells)
{
    testsupport::ProgramFolder folder;
    make();
    struct Row {
        const char *cols, *rows;
        int wantcols, wantrows;
    };
    // A count out of range becomes 2 on its own axis: 17 by 16 gives 2 by 16, and 0 by 1 gives 2
    // by 1. The order matters for the last row, whose 2 rows are those left by the row before it.
    const Row rows[] = {
        {"3", "2", 3, 2},  {"16", "16", 16, 16}, {"17", "16", 2, 16}, {"0", "1", 2, 1},
        {"26", "27", 2, 2}, {"5", "", 5, 2},    // an emptied box leaves the grid
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.cols) + " x " + r.rows);
        // Puts a colour other than black in the first cell, so the check at the end of the loop
        // proves that resizing reset it.
        form->codecolorarr[0] = 0x00FF00;
        form->CodeColNum->Text = r.cols;
        form->CodeRowNum->Text = r.rows;
        EXPECT_EQ(form->CodeColorGrid->ColCount, r.wantcols);
        EXPECT_EQ(form->CodeColorGrid->RowCount, r.wantrows);
        const QStringList list = form->codecolor.qt().split(':');
        EXPECT_EQ(list.size(), r.wantcols * r.wantrows);
        EXPECT_EQ(list.count("0_0_0_100"), list.size());
        EXPECT_EQ(form->codecolorarr[0], clBlack);
    }
}

TEST_F(TextWindow, ColourCellsAreEditedThroughTheColourWindow)
{
    testsupport::ProgramFolder folder;
    make();
    form->CodeColNum->Text = "2";
    form->CodeRowNum->Text = "2";
    struct Row {
        const char* what;
        const char* list;  // before
        int col, row;      // the cell double-clicked
        int pcol, prow;    // the palette cell picked, -1 cancels
        const char* want;
        TColor shown;
    };
    // Three-part entries are RGB and four-part ones CMYK. In a TColor red is the low byte, so
    // 255_0_0 shows as 0x0000FF. Editing cell 3 of a one-entry list fills entries 1 and 2 with
    // black, while cancelling leaves the short list as it was.
    const Row rows[] = {
        {"CMYK", "0_0_0_100:0_0_0_100:0_0_0_100:0_0_0_100", 1, 0, 5, 0,
         "0_0_0_100:100_0_0_0:0_0_0_100:0_0_0_100", cmyktocolor(100, 0, 0, 0)},
        {"RGB", "0_0_0_100:0_0_0_100:0_0_0_100:0_0_0_100", 0, 1, 2, 2,
         "0_0_0_100:0_0_0_100:255_0_0:0_0_0_100", TColor(0x0000FF)},
        {"short list padded", "10_20_30_40", 1, 1, 6, 0, "10_20_30_40:0_0_0_100:0_0_0_100:0_100_0_0",
         cmyktocolor(0, 100, 0, 0)},
        {"cancelled", "10_20_30_40", 1, 1, -1, 0, "10_20_30_40", TColor(0x123456)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        form->codecolor = r.list;
        // Entries run row by row over two columns: column 0 of row 1 is entry 2, and column 1 of
        // row 1 is entry 3.
        const int k = r.row * 2 + r.col;
        // A marker colour that the cancelled row expects to find again and the confirmed rows
        // expect to be replaced.
        form->codecolorarr[k] = 0x123456;
        answercolour(r.pcol, r.prow);
        emit form->CodeColorGrid->Table()->doubleClicked(form->CodeColorGrid->Table()->model()->index(r.row, r.col));
        EXPECT_EQ(form->codecolor, String(r.want));
        EXPECT_EQ(form->codecolorarr[k], r.shown);
    }
    // The colour window opened on the cell's own CMYK colour.
    form->codecolor = "1_2_3_4:0_0_0_100:0_0_0_100:0_0_0_100";
    // Starts as zeros, so the comparison fails if the colour window never opens and the queued
    // step does not run in it.
    int preset[5] = {};
    later([&] {
        preset[0] = colour->colortype;
        preset[1] = colour->val1, preset[2] = colour->val2, preset[3] = colour->val3, preset[4] = colour->val4;
        colour->CancelBtn->Click();
    });
    emit form->CodeColorGrid->Table()->doubleClicked(form->CodeColorGrid->Table()->model()->index(0, 0));
    EXPECT_EQ((std::vector<int>(preset, preset + 5)), (std::vector<int>{2, 1, 2, 3, 4}));
}

TEST_F(TextWindow, DigitColoursReachNumcolorOnlyOnOk)
{
    testsupport::ProgramFolder folder;
    make();
    // A digit edited through the custom colour editor: cell 3 of a list of
    // two gives four entries, the fourth the new colour.
    auto edit = [this](std::function<void()> end) {
        // Three steps nest, each queued just before the click that opens the next window. They
        // unwind inside out: the custom editor's OK, the colour window's OK, then end() closes the
        // text window.
        later([this, end] {
            goodboxes();
            later([this] {
                later([this] {
                    custom->Cedt->Text = "20";
                    custom->Medt->Text = "40";
                    custom->Yedt->Text = "60";
                    custom->Kedt->Text = "80";
                    custom->OKBtn->Click();
                });
                colour->CustomBtn->Click();
                colour->OKBtn->Click();
            });
            emit form->NumColorGrid->Table()->doubleClicked(form->NumColorGrid->Table()->model()->index(0, 3));
            end();
        });
        return form->ShowModal();
    };
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "cancel" : "close box");
        // Set again for each way out, before the window is shown. Both must leave the two-entry
        // list without even the black padding.
        form->numcolor = String("255_0_0:0_0_255");
        EXPECT_EQ(edit([this, way] { way == 0 ? form->CancelBtn->Click() : form->Close(); }), mrCancel);
        EXPECT_EQ(String(form->numcolor), String("255_0_0:0_0_255"));
    }
    // Starts from the two-entry list the cancelled runs left untouched; entry 2 is padded with
    // black and entry 3 becomes 20_40_60_80.
    EXPECT_EQ(edit([this] { form->ConfirmBtn->Click(); }), mrOk);
    EXPECT_EQ(String(form->numcolor), String("255_0_0:0_0_255:0_0_0_100:20_40_60_80"));
}

}  // namespace
