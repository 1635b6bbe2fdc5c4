// "文本属性" on a text element: the text and paragraph window opens filled
// from the element, OK writes every option back (and the template keeps
// them), and a cancel, the close box or one bad entry leave the element and
// its saved node as they were.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <map>

#include "designer/tests/canvas_window.h"
#include "dialogs/dialog_forms.h"
#include "model/color_convert.h"
#include "testsupport/modal_guard.h"

namespace {

// A zero timer does not run its function here: it waits for the next turn of an event loop. The
// dialogs block the call that opens them, so the answer has to be queued first and then runs
// inside the dialog's own loop.
void later(std::function<void()> f) { QTimer::singleShot(0, std::move(f)); }

// Every field the command reads or writes, for comparing before and after.
std::string fields(TMyTrans* t)
{
    std::string s;
    // Entries have the form name=value; and the closing semicolon matters: the reopening check
    // searches this string for such pieces, and without it a 7 would be found inside 75.
    auto add = [&s](const char* k, const String& v) { s += std::string(k) + "=" + v.toStdString() + ";"; };
    auto num = [&add](const char* k, double v) { add(k, FloatToStr(v)); };
    num("type", t->type), num("randflag", t->randflag), num("colorstart", t->colorstart);
    num("supcheck", t->supcheck), num("rotatecheck", t->rotatecheck), num("randomchk", t->randomchk);
    num("LetterSpace", t->LetterSpace), num("RowSpace", t->RowSpace), num("angle", t->angle);
    num("rangle", t->rangle), num("horizscale", t->horizscale), num("rotate", t->rotate);
    num("rotatedir", t->rotatedir), num("patternindex", t->patternindex), num("alignment", t->alignment);
    num("align", t->align), num("opacity", t->opacity), num("rows", t->rows), num("cols", t->cols);
    num("overprintfill", t->overprintfill), num("vertical", t->Image->vertical);
    add("VPosition", t->VPosition), add("color_colname", t->color_colname), add("codecolor", t->codecolor);
    add("spacestr", t->spacestr), add("rtf", t->rtf);
    num("w", t->w), num("h", t->h), num("l", t->l), num("t", t->t);
    add("bounds", IntToStr(t->Left) + "," + IntToStr(t->Top) + "," + IntToStr(t->Width) + "," + IntToStr(t->Height));
    // The whole colour array goes in, not just the cells in use, so a write past the grid shows up
    // in a comparison too.
    for (TColor c : t->codecolorarr) s += std::to_string(c) + ",";
    return s;
}

std::vector<int> bounds(TControl* c) { return {c->Left, c->Top, c->Width, c->Height}; }

class RichProperty : public canvastest::CanvasWindow {
protected:
    // Every test here: the property dialogs open modally and are answered by later().
    testsupport::ModalExpected modal;
    void SetUp() override
    {
        CanvasWindow::SetUp();
        datatest::make(ColorForm);
        datatest::make(CustomizedColor);
        // The column list is set here so that indexes are known: "name" is 0 and "code" is 1,
        // whatever the form held before.
        d()->ColBox->Items()->Clear();
        for (const char* n : {"name", "code"}) d()->ColBox->Items()->Add(n);
    }
    TSelfFitForm* d() { return SelfFitForm; }

    // "文本属性" on the text picture; `edit` runs in the shown window.
    void open(TRichImage* p, std::function<void()> edit)
    {
        pick(p);
        // A failed ASSERT returns from open() alone and the calling test goes on. In that case
        // nothing is queued and no window opens, so the edit lambda never runs.
        ASSERT_EQ(form->StretchHandle1->GetChildCount(), 1);
        // Queue before Click: the click returns once the window has closed. That is also why
        // callers may capture locals by reference, and why each edit must end by closing the
        // window.
        later(std::move(edit));
        form->CodeProperty->Click();
    }

    // A text with every option away from the window's own starting values.
    TRichImage* text(int x = 100, int y = 100)
    {
        TRichImage* p = placetext(x, y);
        TMyTrans* t = p->myedit;
        t->type = 3, t->randflag = 1, t->colorstart = 1, t->supcheck = 1, t->rotatecheck = 1, t->randomchk = 1;
        t->LetterSpace = 7, t->RowSpace = 33, t->angle = -12, t->rangle = 25, t->horizscale = 90, t->rotate = 8;
        t->rotatedir = 1, t->patternindex = 3, t->alignment = 2, t->opacity = 60, t->overprintfill = true;
        t->VPosition = "center", t->color_colname = "name", t->rows = 1, t->cols = 2;
        // Cells are separated by colons and their parts by underscores: four parts are CMYK, three
        // are RGB. The list and the array below describe the same two cells; 255_0_0 is 0x0000FF
        // because a TColor keeps red in its low byte.
        t->codecolor = "0_100_100_0:255_0_0";
        t->codecolorarr[0] = cmyktocolor(0, 100, 100, 0), t->codecolorarr[1] = 0x0000FF;
        t->spacestr = "3_2_-";
        // The vertical flag sits on the picture, while the other options sit on its editor.
        p->vertical = true;
        t->showimage();
        return p;
    }

    // The element's node in the template saved now.
    QString node(TRichImage* p)
    {
        // Saving goes through the form's current file name, which stays set afterwards; the OK
        // test relies on that when it reopens the template. An unreadable file or an element that
        // is not found gives an empty string.
        form->vdpfilename = String(dir.filePath("t.vdp"));
        form->savexml();
        QFile f(dir.filePath("t.vdp"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QString xml = QString::fromUtf8(f.readAll());
        const QRegularExpression object("<object type=\"(stxt|vtxt|etext)\"[^>]*>");
        QRegularExpressionMatchIterator it = object.globalMatch(xml);
        while (it.hasNext()) {
            // The closing quote is part of the search, so id 1 does not match picid="12".
            const QString n = it.next().captured(0);
            if (n.contains("picid=\"" + QString::number(p->myedit->id) + "\"")) return n;
        }
        return {};
    }
    static std::map<std::string, std::string> attributes(const QString& node)
    {
        std::map<std::string, std::string> out;
        // The leading space ties the match to a whole attribute name, and a value may be empty.
        // Values stay as written in the file, with no decoding.
        const QRegularExpression a(" ([A-Za-z_]+)=\"([^\"]*)\"");
        for (QRegularExpressionMatchIterator it = a.globalMatch(node); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out[m.captured(1).toStdString()] = m.captured(2).toStdString();
        }
        return out;
    }
    QTemporaryDir dir;
};

TEST_F(RichProperty, OpensFilledFromTheElement)
{
    TRichImage* gradient = text(100, 300);
    // One element cannot show both states: randomchk 2 ticks the gradient box, while the element
    // below uses 0 and expects RadioNone.
    gradient->myedit->randomchk = 2;
    open(gradient, [this] { d()->CancelBtn->Click(); });
    EXPECT_TRUE(d()->GradientChk->Checked);

    TRichImage* p = text();
    p->myedit->randomchk = 0;
    std::map<std::string, String> shown;
    open(p, [&] {
        // The list type is spelled out because the boxes are of different classes and need a
        // common base pointer.
        for (TWinControl* c : std::initializer_list<TWinControl*>{d()->LetterSpace, d()->RowSpace, d()->Angle,
                                                                   d()->HorizScale, d()->Rotate, d()->RAngle,
                                                                   d()->TransEdit, d()->CodeRowNum, d()->CodeColNum,
                                                                   d()->ColBox})
            shown[c->GetName().toStdString()] = c->Text;
        for (TComboBox* c : {d()->patternBox, d()->AlignBox, d()->RotateDir, d()->AlignVBox, d()->ComboBox1, d()->ColBox})
            shown[c->GetName().toStdString() + ".index"] = IntToStr(c->ItemIndex);
        // Check boxes and radio buttons each read Checked through their own class, so the cast
        // picks the right one and both end up as "1" or "0".
        for (TButtonControl* c : std::initializer_list<TButtonControl*>{
                 d()->RadioButton3, d()->AntiCheck, d()->SupCheck, d()->RotateCheck, d()->ColorRadio1,
                 d()->RadioNone, d()->Overprintfillchk})
            shown[c->GetName().toStdString()] = dynamic_cast<TCheckBox*>(c)
                                               ? (static_cast<TCheckBox*>(c)->Checked ? "1" : "0")
                                               : (static_cast<TRadioButton*>(c)->Checked ? "1" : "0");
        shown["grid"] = IntToStr(d()->CodeColorGrid->ColCount) + "x" + IntToStr(d()->CodeColorGrid->RowCount);
        shown["codecolor"] = d()->codecolor;
        shown["cell1"] = IntToStr(int(d()->codecolorarr[1]));
        // Cells takes the column first, then the row. The first rule is in row 1, and its three
        // parts 3_2_- fill columns 0 to 2.
        shown["space1"] = d()->StringGrid1->Cells[0][1]() + "|" + d()->StringGrid1->Cells[1][1]() + "|" +
                          d()->StringGrid1->Cells[2][1]();
        shown["space2"] = d()->StringGrid1->Cells[0][2]();
        d()->CancelBtn->Click();
    });
    // Some entries are converted on the way in: opacity 60 is shown as transparency 40 (100 - 60),
    // "center" is index 1 of AlignVBox, and the vertical flag is index 1 of ComboBox1.
    const std::map<std::string, String> want = {
        {"LetterSpace", "7"},  {"RowSpace", "33"},  {"Angle", "-12"}, {"HorizScale", "90"},   {"Rotate", "8"},
        {"RAngle", "25"},      {"TransEdit", "40"}, {"CodeRowNum", "1"}, {"CodeColNum", "2"}, {"ColBox", "name"},
        {"patternBox.index", "3"}, {"AlignBox.index", "2"}, {"RotateDir.index", "1"}, {"AlignVBox.index", "1"},
        {"ComboBox1.index", "1"},  {"ColBox.index", "0"},   {"RadioButton3", "1"},    {"AntiCheck", "1"},
        {"SupCheck", "1"},     {"RotateCheck", "1"}, {"ColorRadio1", "1"}, {"RadioNone", "1"},
        {"Overprintfillchk", "1"}, {"grid", "2x1"}, {"codecolor", "0_100_100_0:255_0_0"},
        {"cell1", IntToStr(0x0000FF)}, {"space1", "3|2|-"}, {"space2", ""},
    };
    // A key that was never filled reads as an empty string and fails against its wanted value. The
    // one empty value wanted, space2, is set explicitly above.
    for (const auto& [k, v] : want) EXPECT_EQ(shown[k], v) << k;
}

TEST_F(RichProperty, OkWritesEveryOptionAndTheTemplateKeepsIt)
{
    TRichImage* p = text();
    TMyTrans* t = p->myedit;
    // Taken before the command, so the redraw can be proved by comparing pictures at the end.
    const QImage before = p->rendered();
    open(p, [this] {
        d()->RadioButton5->Checked = true;
        d()->ComboBox1->ItemIndex = 0;
        d()->AntiCheck->Checked = false;
        d()->Overprintfillchk->Checked = false;
        d()->TransEdit->Text = "25";
        d()->SupCheck->Checked = false;
        d()->ColorRadio2->Checked = true;
        d()->RotateCheck->Checked = false;
        d()->GradientChk->Checked = true;
        d()->ColBox->Text = "code";
        // The new size has to be entered before the double click below: the element starts with 2
        // columns and 1 row, so row 1 would not exist yet.
        d()->CodeColNum->Text = "3";
        d()->CodeRowNum->Text = "2";
        // Cell 4 (row 1, column 1) through the colour window, as CMYK.
        later([] {
            // Runs inside the colour window, which the double click opens on top of the property
            // window. Palette column 6 of row 0 is the colour expected later as 0_100_0_0.
            emit ColorForm->PaletteGrid->Table()->clicked(ColorForm->PaletteGrid->Table()->model()->index(0, 6));
            ColorForm->OKBtn->Click();
        });
        // Cells are numbered along the rows: row 1, column 1 in a grid of 3 columns is 1 * 3 + 1 =
        // 4.
        emit d()->CodeColorGrid->Table()->doubleClicked(d()->CodeColorGrid->Table()->model()->index(1, 1));
        d()->RowSpace->Text = "40";
        d()->LetterSpace->Text = "-10";
        d()->Angle->Text = "15";
        d()->RAngle->Text = "30";
        d()->HorizScale->Text = "120";
        d()->RotateDir->ItemIndex = 0;
        d()->Rotate->Text = "45";
        d()->patternBox->ItemIndex = 1;
        d()->AlignBox->ItemIndex = 1;
        d()->AlignVBox->ItemIndex = 2;
        d()->StringGrid1->Cells[0][1] = "2";
        d()->StringGrid1->Cells[1][1] = "3";
        d()->StringGrid1->Cells[2][1] = "x";
        d()->ConfirmBtn->Click();
    });
    // Six entries for 3 columns by 2 rows. The element's two former colours are gone, since
    // changing the grid size starts it again in black, and entry 4 alone has the picked colour.
    const String list = "0_0_0_100:0_0_0_100:0_0_0_100:0_0_0_100:0_100_0_0:0_0_0_100";
    EXPECT_EQ(t->type, 5);
    EXPECT_FALSE(p->vertical);
    EXPECT_EQ(t->randflag, 0);
    EXPECT_FALSE(t->overprintfill);
    EXPECT_EQ(t->opacity, 75);
    EXPECT_EQ(t->supcheck, 0);
    EXPECT_EQ(t->colorstart, 2);
    // The main form holds a colorstart of its own, which has to follow the element's.
    EXPECT_EQ(form->colorstart, 2);
    EXPECT_EQ(t->rotatecheck, 0);
    EXPECT_EQ(t->randomchk, 2);
    EXPECT_EQ(t->color_colname, String("code"));
    EXPECT_EQ(t->cols, 3);
    EXPECT_EQ(t->rows, 2);
    EXPECT_EQ(t->codecolor, list);
    EXPECT_EQ(t->codecolorarr[4], cmyktocolor(0, 100, 0, 0));
    EXPECT_EQ(t->codecolorarr[0], clBlack);
    EXPECT_EQ(t->RowSpace, 40);
    EXPECT_EQ(t->LetterSpace, -10);
    EXPECT_EQ(t->angle, 15);
    EXPECT_EQ(t->rangle, 30);
    EXPECT_EQ(t->horizscale, 120);
    EXPECT_EQ(t->rotatedir, 0);
    EXPECT_EQ(t->rotate, 45);
    EXPECT_EQ(t->patternindex, 1);
    EXPECT_EQ(t->alignment, 1);
    EXPECT_EQ(t->VPosition, String("bottom"));
    EXPECT_EQ(t->spacestr, String("2_3_x"));
    // The alignment is kept in three places that must agree: the index on the element, the live
    // paragraph and the saved RTF, where \qc means centred.
    EXPECT_EQ(t->Paragraph()->Alignment.get(), taCenter);
    EXPECT_TRUE(AnsiString(t->rtf).bytes().contains("\\qc"));  // the kept copy has the new alignment
    // The editor over its picture, its millimetres from those pixels.
    EXPECT_EQ(bounds(t), bounds(p));
    // Positions are counted from the form's origin, so it is subtracted here, but sizes are not.
    // The tolerance admits a value rounded to hundredths of a millimetre, which is off by 0.005 at
    // most.
    EXPECT_NEAR(t->l, canvastest::mm(100) - form->OriginX, 0.006);
    EXPECT_NEAR(t->t, canvastest::mm(100) - form->OriginY, 0.006);
    EXPECT_NEAR(t->w, canvastest::mm(120), 0.006);
    EXPECT_NEAR(t->h, canvastest::mm(30), 0.006);
    EXPECT_TRUE(p->rendered() != before);  // drawn again
    ASSERT_TRUE(t->OnChange);

    // Taken before the template is opened again. From there on the test works with the element it
    // finds in the reopened page and leaves p and t alone.
    const std::string saved = fields(t);
    const auto a = attributes(node(p));
    const std::map<std::string, std::string> want = {
        {"autotype", "5"},    {"RowSpace", "40"},      {"LetterSpace", "-10"}, {"VPosition", "bottom"},
        {"angle", "15"},      {"alignment", "1"},      {"rangle", "30"},       {"patternindex", "1"},
        {"horizscale", "120"}, {"spacestr", "2_3_x"},  {"rotate", "45"},       {"opacity", "75"},
        {"codecolor", list.toStdString()}, {"rows", "2"}, {"cols", "3"},       {"randomchk", "2"},
        {"vertical", "false"}, {"randflag", "0"},      {"supcheck", "0"},      {"colorstart", "2"},
        {"overprintfill", "false"}, {"color_colname", "%63%6F%64%65"},  // "code", URL-encoded
    };
    // The "(none)" marker tells an attribute that was not written from one written empty.
    for (const auto& [k, v] : want) EXPECT_EQ(a.count(k) ? a.at(k) : "(none)", v) << k;

    // Reopened, the element is the one saved.
    form->openxml(form->vdpfilename);
    form->PageControl1->ActivePageIndex = 0;
    TMyTrans* back = nullptr;
    TScrollBoxEx* box = form->getscrollbox();
    // The loop keeps the last editor that has a picture. One text was placed in this test, so that
    // is the element wanted.
    for (int k = 0; box && k < box->ControlCount(); ++k)
        if (auto* r = dynamic_cast<TMyTrans*>(box->GetControl(k)); r && r->Image) back = r;
    ASSERT_TRUE(back);
    // Each number is turned into the same name=value; form and looked up in the string taken
    // before reopening, for example opacity=75; after entering 25.
    for (auto [field, v] : std::map<std::string, double>{
             {"type", back->type}, {"opacity", back->opacity}, {"colorstart", back->colorstart},
             {"randomchk", back->randomchk}, {"cols", back->cols}, {"rows", back->rows},
             {"RowSpace", back->RowSpace}, {"LetterSpace", back->LetterSpace}, {"angle", back->angle},
             {"rangle", back->rangle}, {"horizscale", back->horizscale}, {"rotate", back->rotate},
             {"patternindex", back->patternindex}, {"alignment", back->alignment},
             {"vertical", back->Image->vertical}})
        EXPECT_NE(saved.find(field + "=" + FloatToStr(v).toStdString() + ";"), std::string::npos) << field;
    EXPECT_EQ(back->VPosition, String("bottom"));
    EXPECT_EQ(back->spacestr, String("2_3_x"));
    EXPECT_EQ(back->codecolor, list);
    EXPECT_EQ(back->color_colname, String("code"));
    EXPECT_EQ(back->codecolorarr[4], cmyktocolor(0, 100, 0, 0));
    EXPECT_EQ(back->Paragraph()->Alignment.get(), taCenter);
}

TEST_F(RichProperty, CancelCloseBoxAndOneBadEntryChangeNothing)
{
    TRichImage* p = text();
    TMyTrans* t = p->myedit;
    const std::string before = fields(t);
    const QString savedbefore = node(p);
    // node() returns an empty string when it finds nothing, and two empty strings would compare
    // equal below, so an empty start must stop the test.
    ASSERT_FALSE(savedbefore.isEmpty());
    // The expected messages come from the string table by key, so the comparison does not depend
    // on the wording of a language.
    const std::string notnumber = geti18("342").toStdString();
    auto above = [](int bound) { return Format(geti18("334"), bound).toStdString(); };
    struct Row {
        const char* what;
        const char* box;  // the bad entry, none for cancel and close
        const char* text;
        std::string message;
        bool closebox;
    };
    // The number entries are one past their limits: 101 against 100, 17 against 16 and 2001
    // against 2000. The two nullptr rows never press OK and expect no message.
    const Row rows[] = {
        {"cancel", nullptr, "", "", false},
        {"close box", nullptr, "", "", true},
        {"letters in HorizScale", "HorizScale", "abc", notnumber, false},
        {"TransEdit 101", "TransEdit", "101", above(100), false},
        {"CodeColNum 17", "CodeColNum", "17", above(16), false},
        {"empty Angle", "Angle", "", notnumber, false},
        {"Rotate 2001", "Rotate", "2001", above(2000), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The recorded messages pile up from row to row, so they are cleared to let the check
        // below ask for exactly one or none.
        boxes.clear();
        open(p, [&] {
            // Everything else changed as well: none of it may arrive.
            d()->RadioButton1->Checked = true;
            d()->AlignBox->ItemIndex = 0;
            d()->ComboBox1->ItemIndex = 0;
            d()->ColorRadio0->Checked = true;
            d()->RowSpace->Text = "1";
            d()->StringGrid1->Cells[0][1] = "9";
            // This sets the window's working copy of the colours directly, without going through
            // the grid.
            d()->codecolor = "1_1_1";
            if (r.box) {
                static_cast<TWinControl*>(d()->FindComponent(r.box))->Text = r.text;
                d()->ConfirmBtn->Click();
                // A refused entry must leave the window open, which is why the cancel below is
                // still needed to end the modal loop.
                EXPECT_TRUE(d()->Visible);
            }
            r.closebox ? d()->Close() : d()->CancelBtn->Click();
        });
        EXPECT_EQ(boxes, r.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.message});
        // The rows share one element, so a row that changed it would also spoil the ones after it.
        EXPECT_EQ(fields(t), before);
        EXPECT_EQ(node(p), savedbefore);
    }
}

TEST_F(RichProperty, SpacingRulesFromTheGrid)
{
    struct Row {
        const char* what;
        std::vector<std::vector<const char*>> cells;  // rows 1.. of the grid
        const char* want;
    };
    // Cells are joined with underscores and rules with commas. A row whose first cell is 0, blank
    // or not a number is left out, but a negative one stays: "-3", "" and " " give "-3__ ". The
    // last row shows that skipped rows do not end the reading.
    const Row rows[] = {
        {"rows 1 and 3, row 2 starts with 0", {{"2", "1", "a"}, {"0", "9", "z"}, {"5", "2", "b"}}, "2_1_a,5_2_b"},
        {"empty grid", {}, ""},
        {"not a number counts as 0", {{"x", "1", "a"}, {"", "2", "b"}}, ""},
        {"negative and blank cells", {{"-3", "", " "}}, "-3__ "},
        {"row 10 is the last", {{"0"}, {"0"}, {"0"}, {"0"}, {"0"}, {"0"}, {"0"}, {"0"}, {"0"}, {"7", "1", "c"}},
         "7_1_c"},
    };
    TRichImage* p = text();
    // Ten rules fill all ten rows, so the first pass starts from a full grid and leftovers would
    // be seen.
    p->myedit->spacestr = "1_1_a,2_2_b,3_3_c,4_4_d,5_5_e,6_6_f,7_7_g,8_8_h,9_9_i,10_10_j";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        bool emptied = true;
        open(p, [&] {
            // Opened with the element's rules, then typed over.
            for (int row = 1; row <= 10; ++row)
                for (int c = 0; c < 3; ++c) d()->StringGrid1->Cells[c][row] = "";
            // Row 0 of the grid is not a rule, hence the shift by one: cells[0] goes to grid row
            // 1.
            for (size_t row = 0; row < r.cells.size(); ++row)
                for (size_t c = 0; c < r.cells[row].size(); ++c)
                    d()->StringGrid1->Cells[int(c)][int(row) + 1] = r.cells[row][c];
            d()->ConfirmBtn->Click();
        });
        EXPECT_EQ(p->myedit->spacestr, String(r.want));
        // The next showing starts from the new rules: rows past them empty.
        open(p, [&] {
            // For "2_1_a,5_2_b" the count is 2, so rows 1 and 2 are filled and 3 to 10 are empty;
            // the gap typed in row 2 has closed up. Skipping empty parts matters for an empty
            // result, which would otherwise count as one rule.
            for (int row = 1; row <= 10; ++row)
                if (d()->StringGrid1->Cells[0][row]().IsEmpty() != (row > int(QString(r.want).split(',', Qt::SkipEmptyParts).size())))
                    emptied = false;
            d()->CancelBtn->Click();
        });
        EXPECT_TRUE(emptied);
    }
}

TEST_F(RichProperty, GridCountsFromTheElementAndAShortColourList)
{
    struct Row {
        int cols, rows;
        const char *boxcols, *boxrows;
    };
    // Both counts are held between 1 and 16: 0 becomes 1, and 17, 20, 26 and 27 become 16.
    const Row rows[] = {{0, 0, "1", "1"},     {16, 16, "16", "16"}, {16, 20, "16", "16"}, {17, 1, "16", "1"},
                        {26, 1, "16", "1"},   {27, 2, "16", "2"},   {16, 26, "16", "16"}, {3, 2, "3", "2"}};
    TRichImage* p = text();
    TMyTrans* t = p->myedit;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.cols) + " x " + std::to_string(r.rows));
        t->cols = r.cols, t->rows = r.rows;
        // One colour for a grid that is mostly larger: the cells after the first have to be filled
        // with black when OK writes them back.
        t->codecolor = "255_0_0";
        t->codecolorarr[0] = 0x0000FF;
        open(p, [&] {
            EXPECT_EQ(d()->CodeColNum->Text, String(r.boxcols));
            EXPECT_EQ(d()->CodeRowNum->Text, String(r.boxrows));
            EXPECT_EQ(IntToStr(d()->CodeColorGrid->ColCount), String(r.boxcols));
            EXPECT_EQ(IntToStr(d()->CodeColorGrid->RowCount), String(r.boxrows));
            EXPECT_EQ(d()->codecolorarr[0], TColor(0x0000FF));  // the element's colours, not the reset
            d()->ConfirmBtn->Click();
        });
        // Written back within the 256 colours, the list as long as the grid.
        EXPECT_LE(t->cols * t->rows, 256);
        const QStringList list = t->codecolor.qt().split(':');
        EXPECT_EQ(list.size(), t->cols * t->rows);
        EXPECT_EQ(list.first(), "255_0_0");
        // For 3 by 2 the list has 6 entries, red first and then 5 black. For 0 by 0 it becomes 1
        // by 1, with red alone and no black.
        EXPECT_EQ(list.count("0_0_0_100"), list.size() - 1);
        // A single cell has no second colour to compare.
        if (t->cols * t->rows > 1) {
            EXPECT_EQ(t->codecolorarr[1], cmyktocolor(0, 0, 0, 100));
        }
    }
}

TEST_F(RichProperty, ATextTurnedAQuarterGetsItsEditorTurnedOverThePicture)
{
    TRichImage* p = text(200, 200);
    TMyTrans* t = p->myedit;
    t->degree = 90;
    // The picture is 40 wide and 100 high, with its centre at (220, 250). The editor stays
    // unturned at 100 by 40 around the same centre, so its left is 220 - 50 = 170 and its top is
    // 250 - 20 = 230.
    p->SetBounds(200, 200, 40, 100);
    open(p, [this] { d()->ConfirmBtn->Click(); });
    EXPECT_EQ(bounds(t), (std::vector<int>{170, 230, 100, 40}));  // 30 left and 30 down
    EXPECT_NEAR(t->w, canvastest::mm(100), 0.006);
    EXPECT_NEAR(t->h, canvastest::mm(40), 0.006);
    EXPECT_NEAR(t->l, canvastest::mm(170) - form->OriginX, 0.006);
    EXPECT_NEAR(t->t, canvastest::mm(230) - form->OriginY, 0.006);
}

TEST_F(RichProperty, TheTemplateKeepsTheDigitColours)
{
    text();
    // Mixes RGB and CMYK entries, to show that both lengths survive the file.
    d()->numcolor = String("255_0_0:0_0_255:10_20_30_40");
    form->vdpfilename = String(dir.filePath("digits.vdp"));
    form->savexml();
    QFile f(dir.filePath("digits.vdp"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Cuts the file off at the end of the root tag, so an attribute of the same name further down
    // cannot satisfy the check.
    const QByteArray root = bytes.left(bytes.indexOf('>', bytes.indexOf("<root ")));
    EXPECT_TRUE(root.contains(" numcolor=\"255_0_0:0_0_255:10_20_30_40\"")) << root.toStdString();
    // A different value goes in before reopening; otherwise the last check would pass even if
    // nothing were read.
    d()->numcolor = String("0_0_0_100");
    form->openxml(form->vdpfilename);
    EXPECT_EQ(String(d()->numcolor), String("255_0_0:0_0_255:10_20_30_40"));
}

TEST_F(RichProperty, WithARecordShownTheTemplateTextTakesTheAlignmentToo)
{
    TRichImage* p = text();
    TMyTrans* t = p->myedit;
    // With the handler removed, the Text assignments below do not trigger it, and rtf holds just
    // what this test puts there.
    t->OnChange = nullptr;
    t->Text = "[name]";
    // The order matters: the RTF is kept while the text is still the placeholder, and the next
    // assignment changes the live text alone. The element then has "[name]" in its template copy
    // and "Alice" on show.
    t->rtf = AnsiString::FromBytes(t->Rtf()).toUnicode();
    t->Text = "Alice";  // the record's value on show
    // The disabled preview button stands for a record being shown, and it is enabled again once
    // the window has closed.
    form->OpenPreview->Enabled = false;
    open(p, [this] {
        d()->AlignBox->ItemIndex = 1;
        d()->ConfirmBtn->Click();
    });
    form->OpenPreview->Enabled = true;
    EXPECT_EQ(t->Text, String("Alice"));
    EXPECT_EQ(t->Paragraph()->Alignment.get(), taCenter);
    const QByteArray kept = AnsiString(t->rtf).bytes();
    // The kept copy must gain the centring without taking over the shown value: the placeholder is
    // still there, next to \qc.
    EXPECT_TRUE(kept.contains("[name]")) << kept.toStdString();
    EXPECT_TRUE(kept.contains("\\qc")) << kept.toStdString();
    EXPECT_EQ(t->align, 1);
    EXPECT_EQ(t->alignment, 1);
}

}  // namespace
