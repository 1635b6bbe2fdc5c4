// The colour window and the custom colour editor offscreen, driven as a user
// drives them: palette clicks, typed boxes, OK, cancel and the close box.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QTableView>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/i18.h"
#include "dialogs/dialog_forms.h"
#include "model/color_convert.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "vcl/forms.h"
#include "vcl/grids.h"
#include "testsupport/modal_guard.h"

namespace {

// Runs `f` as soon as the event loop of the next modal window runs.
void later(std::function<void()> f) { QTimer::singleShot(0, std::move(f)); }

// Fixture that puts fresh windows behind the ColorForm and CustomizedColor globals for one test.
// The colour window's CustomBtn opens the editor held in the global, so both must be swapped
// before either is shown. A test queues its input with later() and then calls ShowModal(), which
// returns only once that input has ended the window.
class ColourWindows : public ::testing::Test {
protected:
    // Every test here: the colour windows are shown modally and answered by later().
    testsupport::ModalExpected modal;
    void SetUp() override
    {
        // The Qt application has to exist before a form is built, since the forms hold widgets.
        testsupport::ensureQtApplication("dialogs_tests");
        folder = std::make_unique<testsupport::ProgramFolder>();
        // Message boxes are recorded and answered with IDOK, so none waits for a user. The hook
        // captures this fixture, so TearDown has to take it out again.
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            messages.push_back(text.toStdString());
            return IDOK;
        });
        savedform = ColorForm;
        savedcustom = CustomizedColor;
        form = std::make_unique<TColorForm>(nullptr);
        custom = std::make_unique<TCustomizedColor>(nullptr);
        ColorForm = form.get();
        CustomizedColor = custom.get();
    }
    // Runs before the unique_ptr members are destroyed, so the globals stop pointing at the two
    // windows while these still exist.
    void TearDown() override
    {
        ColorForm = savedform;
        CustomizedColor = savedcustom;
        vcl::SetMessageBoxHook(nullptr);
        // Showing the editor loads this value from design.ini, and it outlives the windows.
        // Without the reset the next test would start with the last value loaded here.
        setrepval(0);
    }
    // Sends the table's own clicked signal for one palette cell. The arguments are column first
    // while the model wants row first: pick(4, 2) clicks index(2, 4).
    void pick(int col, int row)
    {
        QTableView* t = form->PaletteGrid->Table();
        emit t->clicked(t->model()->index(row, col));
    }
    // Snapshot of everything the colour window hands back. The defaulted comparison lets one check
    // cover all nine values, so a field added to the window's result must be added here, in
    // fields() and in preset().
    struct Fields {
        TColor color;
        int colortype, val1, val2, val3, val4;
        std::string pattern;
        int xlines, ylines;
        bool operator==(const Fields&) const = default;
    };
    Fields fields() const
    {
        return {form->color, form->colortype, form->val1, form->val2, form->val3, form->val4,
                form->pattern.toStdString(), form->xlines, form->ylines};
    }
    // Puts the window's result fields in a known state before it is shown. With colortype 0
    // nothing counts as chosen and OK starts disabled; with 1, 2 or 3 the preset itself can be
    // confirmed.
    void preset(const Fields& f)
    {
        form->color = f.color, form->colortype = f.colortype;
        form->val1 = f.val1, form->val2 = f.val2, form->val3 = f.val3, form->val4 = f.val4;
        form->pattern = String(f.pattern.c_str());
        form->xlines = f.xlines, form->ylines = f.ylines;
    }

    std::unique_ptr<testsupport::ProgramFolder> folder;
    std::vector<std::string> messages;
    std::unique_ptr<TColorForm> form;
    std::unique_ptr<TCustomizedColor> custom;
    TColorForm* savedform = nullptr;
    TCustomizedColor* savedcustom = nullptr;
};

TEST_F(ColourWindows, PalettePicksLeaveTheDocumentedFields)
{
    struct Row {
        int col, row;
        int colortype, c, m, y, k;
        TColor color;
    };
    // TColor keeps red in the low byte and blue in the third, so 0x0000FF is red and 0xFF0000 is
    // blue. The c, m, y and k numbers are compared just for colortype 2; the zeros in the RGB rows
    // are fillers.
    const Row rows[] = {
        {0, 0, 2, 0, 0, 0, 100, TColor(0x000000)},     // black
        {5, 0, 2, 100, 0, 0, 0, TColor(0xFFFF00)},     // cyan: blue and green on screen
        {0, 1, 2, 0, 100, 100, 0, TColor(0x0000FF)},   // CMYK red
        {2, 2, 1, 0, 0, 0, 0, TColor(0x0000FF)},       // RGB red, low byte
        {4, 2, 1, 0, 0, 0, 0, TColor(0xFF0000)},       // RGB blue
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(form->paletteentry(r.col, r.row).toStdString());
        preset({clBlack, 0, 0, 0, 0, 0, "", 0, 0});
        // A spot name is left in the editor's box so that the check after OK can see the palette
        // pick clear it.
        custom->SpotEdt->Text = "PANTONE 185";
        // Must be queued before ShowModal(), which blocks. The reference captures stay valid
        // because ShowModal() returns within the same loop round.
        later([&] {
            EXPECT_FALSE(form->OKBtn->Enabled);  // nothing chosen yet
            pick(r.col, r.row);
            EXPECT_TRUE(form->OKBtn->Enabled);
            form->OKBtn->Click();
        });
        ASSERT_EQ(form->ShowModal(), mrOk);
        EXPECT_EQ(form->colortype, r.colortype);
        EXPECT_EQ(form->color, r.color);
        if (r.colortype == 2) {
            EXPECT_EQ((std::vector<int>{form->val1, form->val2, form->val3, form->val4}),
                      (std::vector<int>{r.c, r.m, r.y, r.k}));
        }
        // A palette colour is not the spot colour named for an earlier one.
        EXPECT_EQ(custom->SpotEdt->Text, String(""));
    }
}

TEST_F(ColourWindows, CancelAndCloseBoxKeepThePresets)
{
    const std::string pic = folder->path("tile.png").toStdString();
    // UsePatternBtn refuses a path that does not exist, so the file has to be there for the
    // pattern to be taken before the window is left.
    folder->write("tile.png", "not really a picture, only needs to exist");
    // Every field gets a value of its own that differs from zero, so a field that is cleared,
    // swapped or overwritten shows up in the comparison.
    const Fields before{TColor(0x123456), 3, 10, 20, 30, 40, pic, 4, 5};
    const std::vector<std::function<void()>> endings = {
        [&] { form->CancelBtn->Click(); },
        [&] { form->HandleClose(); },
    };
    for (size_t i = 0; i < endings.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "cancel" : "close box");
        preset(before);
        // The presets are checked in the boxes first. Then a palette colour, a line count and the
        // pattern are all changed before the ending runs, so the window has real edits to drop.
        later([&] {
            EXPECT_TRUE(form->OKBtn->Enabled);  // a preset is a choice
            EXPECT_EQ(form->PatternEdt->Text, String(pic.c_str()));
            EXPECT_EQ(form->XLinesEdt->Text, String("4"));
            pick(2, 1);
            form->XLinesEdt->Text = "9";
            form->UsePatternBtn->Click();
            endings[i]();
        });
        EXPECT_EQ(form->ShowModal(), mrCancel);
        EXPECT_EQ(fields(), before);
    }
}

TEST_F(ColourWindows, PatternChoiceAndItsChecks)
{
    folder->write("tile.png", "x");
    const String pic = String(folder->path("tile.png"));
    // file is null for the existing tile.png and "" for an empty box; other names are looked up in
    // the program folder. x and y are typed as text so that rows can hold bad numbers.
    struct Row {
        const char *file, *x, *y;
        std::string message;  // empty: accepted
    };
    // Text that is no number gives message 342; a number out of range gives message 334 filled
    // with the upper limit. The accepted range is 1 to 1000: 0 and 1001 are refused, while 1000
    // and 1 pass in the last row.
    const Row rows[] = {
        {"missing.png", "2", "3", "图案文件不存在！"},
        {"", "2", "3", "图案文件不存在！"},
        {nullptr, "abc", "3", geti18("342").toStdString()},
        {nullptr, "2", "", geti18("342").toStdString()},
        {nullptr, "0", "3", Format(geti18("334"), 1000).toStdString()},
        {nullptr, "2", "1001", Format(geti18("334"), 1000).toStdString()},
        {nullptr, "1000", "1", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.file ? r.file : "tile.png") + " " + r.x + " x " + r.y);
        // Starts from a confirmed RGB green, so OK works even after a refused pattern. The
        // colortype then tells the outcomes apart: still 1 when refused, 3 when accepted.
        preset({TColor(0x00FF00), 1, 0, 0, 0, 0, "", 0, 0});
        messages.clear();
        later([&] {
            form->PatternEdt->Text = r.file ? String(folder->path(r.file)) : pic;
            // The row with "" needs a box that is really empty, not the path built from an empty
            // name.
            if (r.file && !*r.file) form->PatternEdt->Text = "";
            form->XLinesEdt->Text = r.x;
            form->YLinesEdt->Text = r.y;
            form->UsePatternBtn->Click();
            EXPECT_TRUE(form->Visible);  // a refused pattern keeps the window open
            form->OKBtn->Click();
        });
        ASSERT_EQ(form->ShowModal(), mrOk);
        if (r.message.empty()) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(form->colortype, 3);
            EXPECT_EQ(form->pattern, pic);
            EXPECT_EQ(form->xlines, 1000);
            EXPECT_EQ(form->ylines, 1);
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], r.message);
            EXPECT_EQ(form->colortype, 1);  // the preset colour went back unchanged
        }
        EXPECT_EQ(form->color, TColor(0x00FF00));  // a pattern leaves the colour
    }
    // A colour picked after the pattern wins.
    later([&] {
        // The line counts are not typed here: xlines and ylines still hold the 1000 and 1 stored
        // by the last accepted row.
        form->PatternEdt->Text = pic;
        form->UsePatternBtn->Click();
        pick(1, 2);
        form->OKBtn->Click();
    });
    ASSERT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->colortype, 1);
    EXPECT_EQ(form->color, TColor(0xFFFFFF));
}

TEST_F(ColourWindows, CustomColoursThroughTheEditor)
{
    struct Row {
        const char* what;
        // Pointers to members let the table name boxes without an editor instance; they are
        // applied to the fixture's editor when the row runs.
        std::vector<std::pair<TEdit* TCustomizedColor::*, const char*>> typed;
        int colortype, c, m, y, k;
        TColor color;
        const char* spot;
    };
    // The RGB row's colour is 200 | 100 << 8 | 50 << 16 = 0x3264C8, red in the low byte. The CMYK
    // row takes its screen colour from cmyktocolor, so it follows the conversion in use.
    const Row rows[] = {
        {"CMYK", {{&TCustomizedColor::Cedt, "20"}, {&TCustomizedColor::Medt, "40"},
                  {&TCustomizedColor::Yedt, "60"}, {&TCustomizedColor::Kedt, "80"},
                  {&TCustomizedColor::SpotEdt, "Gold 871"}},
         2, 20, 40, 60, 80, cmyktocolor(20, 40, 60, 80), "Gold 871"},
        {"RGB", {{&TCustomizedColor::Redt, "200"}, {&TCustomizedColor::Gedt, "100"},
                 {&TCustomizedColor::Bedt, "50"}},
         1, 0, 0, 0, 0, TColor(200 | 100 << 8 | 50 << 16), ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        preset({clBlack, 0, 0, 0, 0, 0, "", 0, 0});
        custom->SpotEdt->Text = "";
        later([&] {
            // The inner call has to be queued before CustomBtn is clicked. That click blocks in
            // the editor's own modal loop, where the inner timer then fires; it returns once the
            // editor is closed, and the outer steps go on.
            later([&] {
                // No radio button is clicked: the typed boxes alone lead to the expected
                // colortype.
                for (const auto& [box, text] : r.typed) (custom.get()->*box)->Text = text;
                custom->OKBtn->Click();
            });
            form->CustomBtn->Click();
            EXPECT_TRUE(form->OKBtn->Enabled);
            form->OKBtn->Click();
        });
        ASSERT_EQ(form->ShowModal(), mrOk);
        EXPECT_EQ(form->colortype, r.colortype);
        EXPECT_EQ(form->color, r.color);
        if (r.colortype == 2) {
            EXPECT_EQ((std::vector<int>{form->val1, form->val2, form->val3, form->val4}),
                      (std::vector<int>{r.c, r.m, r.y, r.k}));
        }
        EXPECT_EQ(custom->SpotEdt->Text, String(r.spot));  // the name the user typed stays
    }
    // The RGB boxes followed the typed CMYK through the conversion, with the
    // grey replacement of the shipped design.ini (10).
    int cmyk[4];
    rgbtocmyk(200, 100, 50, cmyk);
    // The plain complements of 200, 100 and 50 are about 21.6, 60.8 and 80.4 percent. Moving a
    // tenth of the smallest, about 2.2, to black leaves 19.4, 58.6, 78.2 and 2.2, which match the
    // expected numbers without their decimals.
    EXPECT_EQ((std::vector<int>{cmyk[0], cmyk[1], cmyk[2], cmyk[3]}), (std::vector<int>{19, 58, 78, 2}));
    // Depends on the RGB row being the last one run, as the box still shows that row's black.
    EXPECT_EQ(custom->Kedt->Text, String("2"));
}

TEST_F(ColourWindows, EditorStartsFromItsStringOnceThenFromTheWindow)
{
    struct Row {
        const char* colorstr;
        bool cmyk;
        const char *r, *g, *b, *c, *m, *y, *k;
    };
    // Four parts are read as CMYK and three as RGB, and the other group of boxes is filled by
    // conversion. Only the low byte of an RGB part counts: 511 becomes 255 and 256 becomes 0, so
    // the third row shows the same boxes as the second.
    const Row rows[] = {
        {"0_0_0_100", true, "0", "0", "0", "0", "0", "0", "100"},
        {"255_0_0", false, "255", "0", "0", "0", "100", "100", "0"},
        {"511_256_0", false, "255", "0", "0", "0", "100", "100", "0"},  // low bytes
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.colorstr);
        custom->colorstr = r.colorstr;
        later([&] { custom->CancelBtn->Click(); });
        custom->ShowModal();
        // The string is used up by the showing itself, even though the editor was cancelled. A
        // caller has to set it again for each showing that should start from it.
        EXPECT_TRUE(custom->colorstr.IsEmpty());
        EXPECT_EQ(custom->RadioCMYK->Checked, r.cmyk);
        EXPECT_EQ(custom->RadioRGB->Checked, !r.cmyk);
        const std::vector<String> got = {custom->Redt->Text, custom->Gedt->Text, custom->Bedt->Text,
                                         custom->Cedt->Text, custom->Medt->Text, custom->Yedt->Text,
                                         custom->Kedt->Text};
        EXPECT_EQ(got, (std::vector<String>{r.r, r.g, r.b, r.c, r.m, r.y, r.k}));
    }
    // Without a new string the editor starts from the window's choice.
    preset({clBlack, 2, 0, 100, 0, 0, "", 0, 0});
    later([&] {
        later([&] { custom->CancelBtn->Click(); });
        form->CustomBtn->Click();
        form->CancelBtn->Click();
    });
    form->ShowModal();
    EXPECT_TRUE(custom->RadioCMYK->Checked);
    // The preset's val2 of 100 arrives in the M box.
    EXPECT_EQ(custom->Medt->Text, String("100"));
    EXPECT_EQ(custom->Cedt->Text, String("0"));
    EXPECT_EQ(custom->Gedt->Text, String("0"));
}

TEST_F(ColourWindows, EditorRefusesBadBoxesAndStaysOpen)
{
    struct Row {
        TEdit* TCustomizedColor::*box;
        const char* text;
        std::string message;
    };
    // RGB boxes go up to 255 and CMYK boxes up to 100. "-1" parses as a number and fails the range
    // check, while "4.5" and an empty box fail as not being whole numbers.
    const Row rows[] = {
        {&TCustomizedColor::Redt, "x", geti18("342").toStdString()},
        {&TCustomizedColor::Gedt, "", geti18("342").toStdString()},
        {&TCustomizedColor::Bedt, "256", Format(geti18("334"), 255).toStdString()},
        {&TCustomizedColor::Cedt, "-1", Format(geti18("334"), 100).toStdString()},
        {&TCustomizedColor::Kedt, "101", Format(geti18("334"), 100).toStdString()},
        {&TCustomizedColor::Yedt, "4.5", geti18("342").toStdString()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // Each showing empties colorstr, so it is set again to give every row good values in all
        // boxes but the one under test.
        custom->colorstr = "10_20_30_40";
        messages.clear();
        bool open = false;
        later([&] {
            (custom.get()->*r.box)->Text = r.text;
            custom->OKBtn->Click();
            // Visible is read between the refused OK and the cancel; once ShowModal() has
            // returned, the window is closed in either case.
            open = custom->Visible;
            custom->CancelBtn->Click();
        });
        EXPECT_EQ(custom->ShowModal(), mrCancel);
        EXPECT_TRUE(open);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], r.message);
    }
}

TEST_F(ColourWindows, ShowingTheEditorReadsTheGreyReplacementEachTime)
{
    struct Row {
        const char* ini;
        int expected;
    };
    // A value in [COLOR] is used as it is up to 100, and 250 is cut to 100. A file without the key
    // in that section, or with text that is no number, gives the default 10.
    const Row rows[] = {
        {"[COLOR]\nrepval=37\n", 37},
        {"[COLOR]\nrepval=0\n", 0},
        {"[OTHER]\nrepval=50\n", 10},
        {"[COLOR]\nrepval=ten\n", 10},
        {"[COLOR]\nrepval=250\n", 100},  // clamped
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ini);
        // Clears what the previous row loaded, so a default of 10 has to come from this showing.
        setrepval(0);
        folder->write("design.ini", r.ini);
        later([&] { custom->CancelBtn->Click(); });
        custom->ShowModal();
        EXPECT_EQ(repval(), r.expected);
    }
    folder->remove("design.ini");
    later([&] { custom->CancelBtn->Click(); });
    custom->ShowModal();
    // The last row left 100 behind, so 10 here means that an absent file puts the default back
    // instead of keeping the old value.
    EXPECT_EQ(repval(), 10);
}

// The digit colours are assigned on the window thread while a job's thread
// copies them; every copy is one whole list. Run it in a
// -DTAVIK_SANITIZE=thread build to see races that tear no value.
TEST(DigitColours, ConcurrentReadsSeeWholeLists)
{
    TSelfFitForm* saved = SelfFitForm;
    testsupport::ensureQtApplication("dialogs_tests");
    auto fit = std::make_unique<TSelfFitForm>(nullptr);
    SelfFitForm = fit.get();
    // The two lists differ in length and content, so a copy mixed from both equals neither of
    // them.
    const String a = "0_0_0_100:255_0_0:0_0_255", b = "100_0_0_0";
    // Set before the reader starts, because the reader counts every value other than a or b as
    // bad.
    SelfFitForm->numcolor = a;
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop) {
            const String s = SelfFitForm->numcolor;
            if (!(s == a) && !(s == b)) ++bad;
        }
    });
    // Even rounds write b and odd rounds write a, so the value changes each time.
    for (int i = 0; i < 20000; ++i) SelfFitForm->numcolor = (i % 2) ? a : b;
    // The reader loops until it sees stop, so the flag must be set before join() or the join would
    // not return.
    stop = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
    // The global is put back while fit still exists; fit is destroyed at the end of the test.
    SelfFitForm = saved;
}

}  // namespace
