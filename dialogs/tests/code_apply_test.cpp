// Editing a code element through "文本属性": the dialog opens on the element,
// confirming writes every entry and redraws the symbol (ZXing reads the new
// data), and a cancel, the close box or one bad entry leave the element as it
// was.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "dialogs/tests/code_window.h"
#include "dialogs/tests/gray_of.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/qrcode.h"

namespace {

// What the element holds, field by field, for comparing before and after.
std::string fields(TMyCode* c)
{
    // The result is one string in which each value stands behind its key, so a failed comparison
    // prints which field of the element changed.
    std::string s;
    auto add = [&s](const char* k, const String& v) { s += std::string(k) + "=" + v.toStdString() + ";"; };
    add("type", IntToStr(c->FBarcodeType));
    add("caption", c->FCaption);
    add("colname", c->colname);
    add("font", c->FFont->Name + "/" + IntToStr(int(c->FFont->Size)));
    add("fontsize", FloatToStr(c->fontsize));
    add("fore", IntToStr(int(c->ForeColor)) + "/" + c->forecolor);
    add("grid", IntToStr(c->cols) + "x" + IntToStr(c->rows) + "/" + c->codecolor);
    add("offset", c->offset + "/" + IntToStr(c->horizscaling));
    add("outline", c->outcolor + "/" + c->pathwidth);
    add("level", IntToStr(c->PDF417ECLevel));
    add("flags", IntToStr(c->autoerr) + IntToStr(c->hasText) + IntToStr(c->upcscale) + IntToStr(c->overprintfill));
    add("align", IntToStr(c->BarcodeAlign) + "/" + IntToStr(c->autothin));
    add("geometry", FloatToStr(c->thin) + "/" + FloatToStr(c->bh) + "/" + FloatToStr(c->offseth) + "/" +
                        FloatToStr(c->offsetx1) + "/" + FloatToStr(c->h));
    add("bounds", IntToStr(c->Left) + "," + IntToStr(c->Top) + "," + IntToStr(c->Width) + "," + IntToStr(c->Height));
    // All 256 colours go in, not only the cells the grid currently shows, so a write to a cell
    // beyond cols x rows is noticed too.
    for (int i = 0; i < 256; ++i) s += std::to_string(c->codecolorarr[i]) + ",";
    return s;
}

// Each test places an element, opens the dialog on it and acts as the user inside the lambda given
// to open(). The element is examined after open() returns, when the dialog has been answered.
class CodeApply : public codetest::CodeWindow {
protected:
    // Places a Code 128 element with known old data. The fields are set before PaintCode, so the
    // bitmap already shows "OLD128", and a test that decodes new data afterwards proves that the
    // symbol was really redrawn.
    TMyCode* ean()
    {
        auto* c = place<TMyCode>(100, 100, 300, 150);
        c->FBarcodeType = 8;
        c->SetCaption("OLD128");
        c->bh = 15;
        c->thin = 0.33;
        c->PaintCode();
        return c;
    }

    // Fills every box the write converts with good values.
    void goodEntries()
    {
        // RadioButton1 takes the data from Edit1; RadioButton2 takes it from a record column
        // instead. Tests call this helper first and then override single entries, so anything they
        // set before the call may be lost.
        d()->RadioButton1->Checked = true;
        d()->Edit1->Text = "400638133393";
        d()->BarType->ItemIndex = 0;
        // Assigning ItemIndex is followed by a direct call of the handler, so that the dialog
        // reacts to the kind as it would to a pick by the user. The entries below come after it
        // and so have the last word.
        d()->BarTypeClick(d()->BarType);
        d()->BarfontSize->Text = "10";
        d()->CodeColNum->Text = "2";
        d()->CodeRowNum->Text = "1";
        d()->Horizscaling->Text = "100";
        d()->MaskLevel->Text = "4";
        d()->NarrowValue->Text = "0.66";  // whole pixels per module at 96 dpi
        d()->bhEdit->Text = "20";
        d()->offseth->Text = "1";
        d()->offsetx1->Text = "2";
        d()->OutlineBox->Checked = true;
        d()->LinewidthBox->Text = "0.25 pt";
        d()->outcolor = "0_0_0_100";
    }
};

TEST_F(CodeApply, ConfirmWritesTheBarcodeAndItDecodesToItsNewData)
{
    TMyCode* c = ean();
    open(c, [this] {
        // These two checks run before anything is typed: they show that the dialog was filled from
        // the element when it opened.
        EXPECT_EQ(d()->Edit1->Text, String("OLD128"));
        EXPECT_EQ(d()->BarType->ItemIndex, 8);
        goodEntries();
        d()->BarColor = 0x0000FF;
        d()->barcolor = "0_100_100_0";
        // The colours must follow goodEntries(), because typing into CodeColNum or CodeRowNum
        // resets the colour list and its array to the defaults. The list has two entries because
        // the grid is 2 x 1.
        d()->codecolor = "0_0_0_100:0_100_0_0";
        // TColor holds red in the low byte and blue in the high one, so 0xFF00FF is magenta, the
        // counterpart of the second list entry 0_100_0_0.
        d()->codecolorarr[1] = 0xFF00FF;
        d()->AlignBox->ItemIndex = 2;
        d()->ConfirmBtn->Click();
    });
    EXPECT_EQ(int(d()->ModalResult), int(mrOk));
    EXPECT_EQ(c->FBarcodeType, 0);
    EXPECT_TRUE(c->colname.IsEmpty());
    EXPECT_EQ(int(c->FFont->Size), 10);
    EXPECT_EQ(c->fontsize, 10);
    EXPECT_EQ(c->ForeColor, TColor(0x0000FF));
    EXPECT_EQ(c->forecolor, String("0_100_100_0"));
    EXPECT_EQ(c->cols, 2);
    EXPECT_EQ(c->rows, 1);
    EXPECT_EQ(c->codecolorarr[1], TColor(0xFF00FF));
    EXPECT_EQ(c->pathwidth, String("0.25"));
    EXPECT_EQ(c->outcolor, String("0_0_0_100"));
    EXPECT_EQ(c->BarcodeAlign, 2);
    EXPECT_DOUBLE_EQ(c->bh, 20);
    EXPECT_DOUBLE_EQ(c->offsetx1, 2);
    // The total height in millimetres adds the bar height 20, a fixed 0.4, the 10 point text
    // converted at 25.4/72 mm per point (about 3.53) and the text offset 1, which gives about
    // 24.93.
    EXPECT_NEAR(c->h, 20 + 0.4 + 10 * 25.4 / 72 + 1, 1e-5);
    EXPECT_EQ(c->Height, form->mmtoscreen(c->h * bl, false));
    const auto r = testsupport::decode(grayOf(c->Picture()->Bitmap()->image()), "EAN13");
    // Twelve digits were typed and thirteen are read, because the symbol carries the check digit:
    // 20 + 3 x 23 = 89, and 1 more reaches the next multiple of ten.
    EXPECT_EQ(r.bytes, "4006381333931") << r.error;
}

// A bar colour picked in the dialog shows on the design page for the kinds
// whose bitmap twin paints the bars in the element's colour (Code 128 here),
// while EAN-13 keeps black bars.
TEST_F(CodeApply, PickedBarColourShowsOnTheDesignPage)
{
    constexpr TColor kBlue = TColor(0xFF0000);  // blue in the high byte
    struct Row {
        int kind;
        const char* data;
        bool coloured;
    } rows[] = {{8, "ABC-12345", true}, {0, "400638133393", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        TMyCode* c = ean();
        open(c, [&] {
            goodEntries();
            // The row's own data and kind replace those of goodEntries(), so they have to be set
            // after it.
            d()->Edit1->Text = r.data;
            d()->BarType->ItemIndex = r.kind;
            d()->BarTypeClick(d()->BarType);
            d()->BarColor = kBlue;
            d()->barcolor = "100_100_0_0";
            d()->ConfirmBtn->Click();
        });
        const QImage img = c->Picture()->Bitmap()->image();
        int blue = 0, black = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // The mask drops the alpha byte. QRgb has blue in the low byte, the reverse of
                // TColor, so the picked 0xFF0000 is found here as 0x0000ff.
                const QRgb p = img.pixel(x, y) & 0xffffff;
                if (p == 0x0000ffu) ++blue;
                if (p == 0u) ++black;
            }
        // Only exact matches were counted, so blended edge pixels add nothing, and the limit of
        // 200 asks for real bar area rather than a few stray dots.
        if (r.coloured) EXPECT_GT(blue, 200);
        else EXPECT_GT(black, 200);
        // The element is removed before the next row places its own at the same position.
        delete c;
    }
}

TEST_F(CodeApply, BoundCodeTakesTheCurrentRecordsValue)
{
    // Cells is indexed column first. The field names stand in column 1 of the form's grid, and a
    // field in row n has its values in column n + 1 of the record grid: "code" is in row 2, so its
    // values are in column 3.
    form->StringGrid1->RowCount = 3;
    form->StringGrid1->Cells[0][1] = "name";
    form->StringGrid1->Cells[0][2] = "code";
    RecordFrm->StringGrid1->RowCount = 3;
    RecordFrm->StringGrid1->ColCount = 4;
    RecordFrm->StringGrid1->Cells[3][1] = "FIRST01";
    RecordFrm->StringGrid1->Cells[3][2] = "SECOND2";
    struct Case {
        int recno;
        const char* field;
        const char* caption;
    };
    // Record number 0 gives the first record, grid row 1, and number 2 gives row 2. A field name
    // that is not in the grid is still stored in colname, but leaves the caption empty.
    const Case cases[] = {{0, "code", "FIRST01"}, {2, "code", "SECOND2"}, {1, "absent", ""}};
    for (const Case& k : cases) {
        TMyCode* c = ean();
        form->recno = k.recno;
        open(c, [this, &k] {
            goodEntries();
            d()->BarType->ItemIndex = 8;
            d()->BarTypeClick(d()->BarType);
            // This switches away from the typed text that goodEntries() selected; Edit1 still
            // holds its digits, yet the caption must come from the record.
            d()->RadioButton2->Checked = true;
            d()->Colname->Text = k.field;
            d()->ConfirmBtn->Click();
        });
        EXPECT_EQ(c->FCaption, String(k.caption)) << k.recno << k.field;
        EXPECT_EQ(c->colname, String(k.field));
        // An empty caption leaves no data to compare, so only the found fields are decoded.
        if (*k.caption) {
            const auto r = testsupport::decode(grayOf(c->Picture()->Bitmap()->image()), "Code128");
            EXPECT_EQ(r.bytes, k.caption) << r.error;
        }
    }
    form->recno = 0;
}

// One bad entry each: its message shows, the dialog stays open and the
// element keeps every field; then the user cancels.
TEST_F(CodeApply, AFailedCheckWritesNothing)
{
    struct Case {
        const char* box;
        const char* text;
        String message;
    };
    // Empty data and an empty column name have messages of their own. The other rows are text that
    // does not convert to a number: "0,3" is refused for its comma and "1..2" for its second
    // point.
    const Case cases[] = {
        {"Edit1", "", geti18("340")},        {"Colname", "", geti18("341")},
        {"BarfontSize", "big", geti18("342")}, {"CodeColNum", "", geti18("342")},
        {"Horizscaling", "", geti18("342")}, {"LinewidthBox", "thin", geti18("342")},
        {"MaskLevel", "x", geti18("342")},   {"NarrowValue", "0,3", "非数字"},
        {"bhEdit", "", "非数字"},             {"offseth", "a", "非数字"},
        {"offsetx1", "1..2", "非数字"},
    };
    for (const Case& k : cases) {
        TMyCode* c = ean();
        std::string before;
        QImage picture;
        open(c, [this, &k, c, &before, &picture] {
            // The state is taken once the dialog is open but before any entry is typed, so the
            // later comparison covers the typing, the refused confirm and the cancel.
            before = fields(c);
            picture = c->Picture()->Bitmap()->image();
            // Messages from earlier are dropped, so that exactly one box, the one for this entry,
            // can be expected below.
            boxes.clear();
            goodEntries();
            // The column name is checked only for a bound code; with RadioButton1 an empty one
            // passes, as the other tests show by never filling it.
            if (String(k.box) == "Colname") d()->RadioButton2->Checked = true;
            TComponent* box = d()->FindComponent(k.box);
            ASSERT_NE(box, nullptr) << k.box;
            // The named box may be an edit or a combo box, such as LinewidthBox, so both casts are
            // tried and the text is set through the one that fits.
            if (auto* e = dynamic_cast<TCustomEdit*>(box)) e->Text = k.text;
            if (auto* b = dynamic_cast<TComboBox*>(box)) b->Text = k.text;
            // Zeroed first, so that a nonzero result after the click could only come from the
            // confirm button.
            d()->ModalResult = 0;
            d()->ConfirmBtn->Click();
            EXPECT_EQ(int(d()->ModalResult), 0) << k.box;
            // The refused confirm left the dialog open; cancelling ends it and lets open() return.
            d()->CancelBtn->Click();
        });
        // Must be an ASSERT, since the next line reads boxes[0].
        ASSERT_EQ(boxes.size(), 1u) << k.box;
        EXPECT_EQ(boxes[0], k.message.toStdString()) << k.box;
        EXPECT_EQ(fields(c), before) << k.box;
        EXPECT_EQ(c->Picture()->Bitmap()->image(), picture) << k.box;
    }
}

TEST_F(CodeApply, CancelAndTheCloseBoxLeaveTheElement)
{
    for (bool closeBox : {false, true}) {
        TMyCode* c = ean();
        std::string before;
        open(c, [this, closeBox, c, &before] {
            // Taken before the entries are filled in, so a box that wrote straight to the element
            // while being typed into would also fail the comparison.
            before = fields(c);
            goodEntries();
            if (closeBox)
                d()->Close();
            else
                d()->CancelBtn->Click();
        });
        EXPECT_EQ(fields(c), before) << closeBox;
    }
}

TEST_F(CodeApply, PdfCodeTakesItsSymbolSizeAndOtherTypesTheTextGrid)
{
    struct Case {
        int type;
        int wantCols, wantRows;
    };
    // PDF417: columns and rows of its own group; Code11 (no renderer) and
    // Code 128: the text-colour grid's size.
    const Case cases[] = {{kPdf417Type, 5, 12}, {26, 2, 1}, {8, 2, 1}};
    int level = 2;
    for (const Case& k : cases) {
        TMyCode* c = ean();
        // The level runs 3, 4, 5, a different one for each type, and is typed over the 4 that
        // goodEntries() enters.
        ++level;
        open(c, [this, &k, level] {
            goodEntries();
            d()->Edit1->Text = "DATA11";
            d()->BarType->ItemIndex = k.type;
            d()->BarTypeClick(d()->BarType);
            d()->cols->Text = "5";
            d()->rows->Text = "12";
            d()->MaskLevel->Text = IntToStr(level);
            d()->ConfirmBtn->Click();
        });
        EXPECT_EQ(c->FBarcodeType, k.type);
        EXPECT_EQ(c->FCaption, String("DATA11"));
        EXPECT_EQ(c->cols, k.wantCols) << k.type;
        EXPECT_EQ(c->rows, k.wantRows) << k.type;
        EXPECT_EQ(c->PDF417ECLevel, level);
        // The design page draws no PDF417 or Code11: an empty white box of the
        // element's size, not the Code 128 it showed before.
        const QImage img = c->Picture()->Bitmap()->image();
        if (k.type == 8) {
            EXPECT_EQ(testsupport::decode(grayOf(img), "Code128").bytes, "DATA11");
        } else {
            // The size is checked first because a null or wrongly sized image should not get as
            // far as the colour check.
            ASSERT_EQ(img.size(), QSize(c->Width, c->Height)) << k.type;
            EXPECT_TRUE(allWhite(img)) << k.type;
        }
    }
}

// The outline width, with and without the language file: "无" is the width
// box's own first entry, whatever the file says.
TEST_F(CodeApply, OutlineWidthIsStoredWithoutItsUnit)
{
    struct Case {
        bool outline;
        const char* typed;
        const char* pathwidth;
        const char* outcolor;
        const char* boxAfter;
    };
    // The unit is cut off for storing and added in the box: "0.3" is stored as 0.3 and shown as
    // "0.3 pt". "无" is stored as 0 and keeps the colour, while an unchecked outline stores 0 and
    // an empty colour, whatever the width box says.
    const Case cases[] = {
        {true, "0.25 pt", "0.25", "0_0_0_100", "0.25 pt"},
        {true, "0.3", "0.3", "0_0_0_100", "0.3 pt"},
        {true, "无", "0", "0_0_0_100", "无"},
        {false, "0.25 pt", "0", "", "0.25 pt"},
    };
    // The pass with the language file has to come first, because the second one deletes it.
    for (bool languageFile : {true, false}) {
        if (!languageFile) {
            ASSERT_TRUE(QFile::remove(folder.path("i18.ini")));
        }
        for (const Case& k : cases) {
            TMyCode* c = ean();
            open(c, [this, &k] {
                goodEntries();
                d()->OutlineBox->Checked = k.outline;
                d()->LinewidthBox->Text = k.typed;
                d()->ModalResult = 0;
                d()->ConfirmBtn->Click();
                // A refused confirm would leave the dialog waiting, so the failure is recorded and
                // the dialog cancelled, and the remaining cases still run.
                if (int(d()->ModalResult) != int(mrOk)) {
                    ADD_FAILURE() << "refused: " << k.typed;
                    d()->CancelBtn->Click();
                }
            });
            EXPECT_EQ(c->pathwidth, String(k.pathwidth)) << k.typed << languageFile;
            EXPECT_EQ(c->outcolor, String(k.outcolor)) << k.typed << languageFile;
            if (k.outline) {
                EXPECT_EQ(d()->LinewidthBox->Text, String(k.boxAfter)) << k.typed;
            }
        }
    }
}

TEST_F(CodeApply, DrugCodeFallsBackToArialAndEightPoints)
{
    auto* m = place<TMonCode>(100, 100, 300, 100);
    m->caption = "12345678901234567890";
    // The old font and size differ from Arial and 8, so the values expected at the end cannot
    // simply be left over.
    m->fontname = "DejaVu Sans";
    m->fontsize = "9";
    open(m, [this] {
        d()->RadioButton1->Checked = true;
        d()->Edit1->Text = "10203040506070809000";
        d()->BarFont->Text = "";
        d()->BarfontSize->Text = "";
        // The first entry together with a typed width gives a fixed module width: thin becomes 0.4
        // and autothin 0.
        d()->BarnarrowWidth->ItemIndex = 0;
        d()->NarrowValue->Text = "0.4";
        d()->ConfirmBtn->Click();
    });
    EXPECT_EQ(m->caption, String("10203040506070809000"));
    EXPECT_EQ(m->fontname, String("Arial"));
    EXPECT_EQ(m->fontsize, String("8"));
    EXPECT_DOUBLE_EQ(m->thin, 0.4);
    EXPECT_EQ(m->autothin, 0);
}

TEST_F(CodeApply, QrCodeIsRedrawnWithTheGs1ChoiceJustMade)
{
    auto* q = place<TQrCode>(100, 100, 200, 200);
    open(q, [this] {
        d()->RadioButton1->Checked = true;
        d()->Edit1->Text = "(01)09501101530003";
        d()->QrcodeCheck->Checked = true;
        d()->LevelBox->ItemIndex = 1;
        d()->ConfirmBtn->Click();
    });
    EXPECT_EQ(q->gs1, 1);
    EXPECT_EQ(q->Level, 1);
    EXPECT_EQ(q->caption, String("(01)09501101530003"));
    const auto r = testsupport::decode(grayOf(q->Picture()->Bitmap()->image()), "QRCode");
    // "]Q3" is what a reader reports for a QR code with the GS1 marker in first position, so the
    // flag reached the drawn symbol and not just the gs1 field.
    EXPECT_EQ(r.symbologyIdentifier, "]Q3") << r.error;
    // The number is searched for within the text, since the reader may put the application
    // identifier 01 around it in its own form.
    EXPECT_NE(r.text.find("09501101530003"), std::string::npos) << r.text;
}

TEST_F(CodeApply, DataMatrixTakesItsGs1ChoiceAndData)
{
    auto* m = place<TMatrxCode>(100, 100, 200, 200);
    open(m, [this] {
        d()->RadioButton1->Checked = true;
        d()->Edit1->Text = "(01)09501101530003";
        d()->MatrixRadio2->Checked = true;
        d()->VersionCombo->ItemIndex = 0;
        d()->ConfirmBtn->Click();
    });
    // The choice is kept here as the string "1", where the QR element has a number.
    EXPECT_EQ(m->gs1, String("1"));
    EXPECT_EQ(m->caption, String("(01)09501101530003"));
    const auto r = testsupport::decode(grayOf(m->Picture()->Bitmap()->image()), "DataMatrix");
    // "]d2" is the Data Matrix counterpart, reported when the GS1 marker opens the data.
    EXPECT_EQ(r.symbologyIdentifier, "]d2") << r.error;
}

}  // namespace
