// The code property dialog over the code kinds, as a user drives it: the
// one-dimensional barcode as EAN-13, Code 128, PDF417 and a type the design
// page cannot draw, the drug code, QR codes in each colour effect, the
// random-colour QR code and a Data Matrix of fixed size with GS1, colours
// picked through the colour window (palette RGB and CMYK, and the custom
// editor). Confirming writes
// exactly the fields the row changed, the template keeps them and reopens
// to the same element, and the symbol reads back as the new data. Cancel,
// the close box and a refused confirm leave the element and its saved node
// byte for byte as they were.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dialogs/tests/code_window.h"
#include "dialogs/color_form.h"
#include "dialogs/dialog_forms.h"
#include "dialogs/tests/gray_of.h"
#include "model/color_convert.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/qrcode.h"
#include "template/tests/roundtrip/design_props.h"
#include "template/write_forms.h"

namespace {

using codetest::Attrs;
using codetest::Props;

// A colour as the user picks it in the colour window.
struct Pick {
    // A column of zero or more selects the palette and the box lists are ignored. With -1 the
    // custom editor is used, in CMYK if `cmyk` has entries and otherwise in RGB.
    int col = -1, row = -1;                   // a palette cell, or
    // The lists are read by position without a length check, so a custom pick needs exactly four
    // CMYK or three RGB entries.
    std::vector<const char*> cmyk, rgb;       // boxes typed in the custom editor
};
// The first number is the column, the second the row. A `TColor` keeps red in its lowest byte and
// blue in the third, so this red is 0x0000FF and the blue below is 0xFF0000.
const Pick kPaletteCmykRed{0, 1, {}, {}};     // 0_100_100_0, shown 0x0000FF
const Pick kPaletteRgbBlue{4, 2, {}, {}};     // 0_0_255, shown 0xFF0000
const Pick kPaletteRgbRed{2, 2, {}, {}};      // 255_0_0
const Pick kCustomCmyk{-1, -1, {"20", "40", "60", "80"}, {}};
const Pick kCustomRgb{-1, -1, {}, {"200", "100", "50"}};
const Pick kCustomLightYellow{-1, -1, {"0", "0", "20", "0"}, {}};
// Red, green and blue go to the first, second and third byte: 200, 100 and 50 are 0xC8, 0x64 and
// 0x32, which gives 0x3264C8.
const TColor kCustomRgbShown = TColor(200 | 100 << 8 | 50 << 16);

// Captions and font names stand url-encoded in the template node, so expected attributes pass
// through the template writer's own function.
std::string enc(const char* caption) { return tplwrite::urlenc(caption).toStdString(); }

// Element fields show a colour as a decimal number: 0x0000FF becomes "255". The template
// attributes use other spellings of the same colour.
std::string colourText(TColor c) { return std::to_string(static_cast<long long>(c)); }

// The 256 cell colours as the comparison writes them: zero but the cells named.
std::string cellsText(std::map<int, TColor> set)
{
    // Cells that are not named stay zero. The keys of `set` index this array directly, so they
    // must lie between 0 and 255.
    TColor cells[256] = {};
    for (auto [i, c] : set) cells[i] = c;
    // Uses the comparison's own formatter, so the expected text cannot differ from the actual one
    // in layout alone.
    return designcompare::str(cells, 256);
}

// The fixture adds two things to the shared code window: answering the colour windows from inside
// the dialog, and saving and reopening the design in a temporary folder. `rows` says what to do,
// and both tests below run the same rows through it.
class CodeKinds : public codetest::CodeWindow {
public:
    // The colour window, the custom editor and the gradient curve window are created for each
    // test, because `pickColour` reaches the first two through their global pointers.
    void SetUp() override
    {
        CanvasWindow::SetUp();
        datatest::make(ColorForm);
        datatest::make(CustomizedColor);
        datatest::make(GradientCurve);
        // Everything is saved into this folder, so a test without it must stop here.
        ASSERT_TRUE(dir.isValid());
    }
    // Clicks `target` (a swatch) or double-clicks it (a grid) and answers the
    // colour window with `p`.
    static void pickColour(TControl* target, const Pick& p)
    {
        // The answer is queued before the click, because the click does not return until the
        // colour window is closed. The zero timer fires in the event loop that runs meanwhile. The
        // pick is captured by value, since the lambda is run later by the event loop.
        QTimer::singleShot(0, [p] {
            if (p.col >= 0) {
                // The palette reacts to the table's `clicked` signal, emitted here directly. The
                // model index takes row before column, the reverse of the order in `Pick`.
                emit ColorForm->PaletteGrid->Table()->clicked(ColorForm->PaletteGrid->Table()->model()->index(p.row, p.col));
            } else {
                // The same arrangement one level deeper: the answer to the custom editor is queued
                // before the button that opens it is clicked.
                QTimer::singleShot(0, [p] {
                    if (!p.cmyk.empty()) {
                        TEdit* boxes[] = {CustomizedColor->Cedt, CustomizedColor->Medt, CustomizedColor->Yedt,
                                          CustomizedColor->Kedt};
                        // The colour mode is chosen before its boxes are filled, as a user would
                        // have to do.
                        CustomizedColor->RadioCMYK->Checked = true;
                        for (int i = 0; i < 4; ++i) boxes[i]->Text = p.cmyk[size_t(i)];
                    } else {
                        TEdit* boxes[] = {CustomizedColor->Redt, CustomizedColor->Gedt, CustomizedColor->Bedt};
                        CustomizedColor->RadioRGB->Checked = true;
                        for (int i = 0; i < 3; ++i) boxes[i]->Text = p.rgb[size_t(i)];
                    }
                    CustomizedColor->OKBtn->Click();
                });
                ColorForm->CustomBtn->Click();
            }
            // Reached for a custom colour only after the editor has closed, because
            // `CustomBtn->Click()` returns then. This confirms the colour window itself and lets
            // the outer click return.
            ColorForm->OKBtn->Click();
        });
        // A grid opens the colour window on a double-click, a swatch on a single click, so the
        // control's type decides which is sent.
        if (auto* g = dynamic_cast<TStringGrid*>(target))
            g->DblClick();
        else
            target->Click();
    }
    static void cell(TStringGrid* g, int col, int row, const Pick& p)
    {
        // The double-click carries no position. The grid works on its current cell, so column and
        // row must be set first.
        g->Col = col;
        g->Row = row;
        pickColour(g, p);
    }
    // A control the user can reach: it and every group around it enabled.
    static bool usable(TControl* c)
    {
        // Walks up through the parents until there is none. A control can be enabled itself and
        // still be out of reach because a group around it is not.
        for (; c; c = c->Parent)
            if (!c->Enabled) return false;
        return true;
    }

    // Saves the design and returns the node of the element whose "picid" is id.
    QByteArray savedNode(int id)
    {
        const String path = String(dir.filePath("design.vdp"));
        // Saving goes to the name the form holds, so it is pointed at the temporary folder first.
        // Each call overwrites the same file, so a caller that needs an earlier node must keep the
        // returned bytes.
        form->vdpfilename = path;
        form->savexml();
        return nodeOf(designcompare::readfile(dir.filePath("design.vdp")), id);
    }
    // Opens the saved design; the element of that class holding `caption`.
    TControl* reopened(const String& cls, const String& caption)
    {
        // Loads whatever `savedNode` wrote last. Pointers to elements placed before this call
        // should not be used after it.
        form->openxml(String(dir.filePath("design.vdp")));
        TWinControl* page = form->getscrollbox();
        for (int i = 0; page && i < page->ControlCount(); ++i) {
            TControl* c = page->GetControl(i);
            // The first element with the same class and caption wins, so each row needs a pair of
            // its own. The GS1 QR code and the Data Matrix share their data and are told apart by
            // class.
            if (c->ClassName() != cls) continue;
            const Props p = props(c);
            // Barcodes list their data as `FCaption`, the other kinds as `caption`, so the key
            // depends on which of the two is present.
            const char* key = p.count("FCaption") ? "FCaption" : "caption";
            if (p.count(key) && p.at(key) == caption.toStdString()) return c;
        }
        return nullptr;
    }

    template <class E>
    E* element(int x, int y, int w = 200, int h = 200)
    {
        auto* e = place<E>(x, y, w, h);
        // `savedNode` finds an element by this id, so it must not occur twice on the page. The
        // number comes from `made`: with 3 placed, the id is 7003.
        e->id = 7000 + made;
        return e;
    }

    // The design page's pixels of a length in millimetres.
    int screenOf(double mm) { return form->mmtoscreen(mm, false); }

    // The folder and the saved design in it are removed when the fixture is destroyed.
    QTemporaryDir dir;
};

// One row of the table: the element as it is before, what the user does
// in the dialog, and the fields and node attributes that change.
struct Row {
    const char* name;
    // The exact class name, used to find the element again after reopening and to recognise
    // barcodes, for which two fields are not compared.
    const char* cls;
    // Places a new element with known starting values. Both tests call it afresh, so no run sees
    // an element that an earlier one changed.
    std::function<TControl*(CodeKinds&)> make;
    std::function<void(TBardataBind*)> edit;
    // Only what changes is listed. The test lays these over the state before the edit, so a field
    // that changes without being named here fails the row just as a wrong value does.
    Props fields;   // changed element fields
    Attrs attrs;    // changed node attributes
    // Empty for a type the design page does not draw: the picture must then be a white box of the
    // element's size.
    const char* format;  // ZXing format of the symbol
    // Empty with a format set means that the text is not compared whole. The test then looks only
    // for the digits 09501101530003 in it, as the GS1 rows need.
    const char* decoded;
    const char* symbology;  // expected ZXing symbology identifier, or ""
    // Fields and attributes that follow from others (the barcode's height
    // and place), worked out from the element as it was.
    std::function<void(CodeKinds&, const Props& before, Props& fields, Attrs& attrs)> derived = {};
};

// What a confirmed barcode's height and place become: its height from the
// bar height, the font size and the text offset, its top-left and width kept.
void barcodeHeight(CodeKinds& t, const Props& before, Props& fields, Attrs& attrs, double bh, int points,
                   double offh)
{
    // The font size is turned from points into millimetres. With a bar height of 20, 10 points and
    // an offset of 1 this is 20 + 0.4 + 3.528 + 1, about 24.928. The cast through `float` repeats
    // the single-precision rounding, without which the printed digits could differ.
    const double h = bh + 0.4 + double(float(points * 25.4 / 72)) + offh;
    fields["h"] = designcompare::str(h);
    const String b = String(before.at("bounds").c_str());
    // The bounds are four numbers joined by commas. The first three are kept as they were and the
    // last, the height, is replaced by the new one in pixels.
    const QStringList parts = b.qt().split(',');
    fields["bounds"] = (parts[0] + "," + parts[1] + "," + parts[2] + ",").toStdString() +
                       std::to_string(t.screenOf(h));
    // The new pixel box is the element's own, so that the next click on it
    // is no resize.
    fields["oldh"] = std::to_string(t.screenOf(h));
    // The node stores the box in millimetres, so it takes left, top and width from the element as
    // it was and the unrounded `h`, not the pixel height.
    attrs["foreground"] = tplwrite::box(std::stod(before.at("l")), std::stod(before.at("t")),
                                        std::stod(before.at("w")), h)
                              .toStdString();
}

// Builds the whole table anew on each call. The local lambdas below are shared makers, edits and
// expectations, and each is copied into the rows that use it.
std::vector<Row> rows()
{
    auto qr = [](int qrtype) {
        // The starting effect is a parameter so that it differs from the one the row selects: the
        // normal row starts as gradient, the others as normal. A radio button that did nothing
        // would then show up in `qrtype`.
        return [qrtype](CodeKinds& t) -> TControl* {
            auto* q = t.element<TQrCode>(100, 100);
            q->qrtype = qrtype;
            q->caption = "OLD";
            q->forecolor = "0_0_0_100";
            q->backcolor = q->squarecolor = q->gradientcolor = "0_0_0_0";
            q->BackColor = clWhite;
            q->SquareColor = clBlack;
            q->GradientColor = clBlack;
            // The count and the lists agree from the start: four random colours, and two columns
            // by two rows for the four cross colours.
            q->randomnum = 4;
            q->randomcolor = "0_0_0:0_0_0:0_0_0:0_0_0";
            q->cols = q->rows = 2;
            q->crosscolor = "0_0_0:0_0_0:0_0_0:0_0_0";
            q->shapetype = 1;
            // Called last, when all the fields above are in place.
            q->setdata(q->caption);
            return q;
        };
    };
    // The hexadecimal spelling of red, shared by the rows below. Palette CMYK red and palette RGB
    // red are both shown as this colour and differ only in the text kept beside it.
    const String h = tplwrite::hexcolor(TColor(0x0000FF));
    std::vector<Row> out;

    // A Code 128 barcode as the designer leaves it, then retyped by the row.
    auto barcode = [](CodeKinds& t) -> TControl* {
        auto* c = t.element<TMyCode>(100, 100, 700, 150);
        // Type 8 is Code 128. The Code 128 row therefore keeps the type, while the other barcode
        // rows change it.
        c->FBarcodeType = 8;
        c->SetCaption("OLD128");
        c->forecolor = "0_0_0_100";
        c->codecolor = "0_0_0_100";
        c->thin = 0.33;
        // The bar height follows the element's height, as selecting it sets it.
        c->bh = c->h - 0.4 - double(float(c->FFont->Size() * 25.4 / 72)) - c->offseth;
        // Painted after the bar height is known. That height is the formula of `barcodeHeight`
        // solved for the bars: element height less 0.4, the font's height and the text offset.
        c->PaintCode();
        return c;
    };
    // Every box of the barcode page changed; `type` and `data` are the row's.
    auto barcodeEdit = [](int type, const char* data) {
        // Both parameters are captured by value because the edit runs long after `rows` has
        // returned. `data` is a bare pointer, so it must point to a string literal.
        return [type, data](TBardataBind* d) {
            d->RadioButton1->Checked = true;
            // The type comes before the other boxes because picking it enables and disables groups
            // and can replace the narrow width. Done later, it could overwrite the "0.66" typed
            // below.
            d->BarType->ItemIndex = type;
            d->BarTypeClick(d->BarType);
            d->Edit1->Text = data;
            d->BarFont->Text = "DejaVu Sans";
            d->BarfontSize->Text = "10";
            CodeKinds::pickColour(d->BarImage, kPaletteCmykRed);
            // The grid gets its two columns and one row before a cell is picked, since column 1
            // has to exist by then.
            d->CodeColNum->Text = "2";
            d->CodeRowNum->Text = "1";
            CodeKinds::cell(d->CodeColorGrid, 1, 0, kCustomCmyk);
            d->Offset->Text = "3";
            d->Horizscaling->Text = "90";
            // Item 0 is the fixed width, which enables the width box. In automatic mode the typed
            // value would not survive.
            d->BarnarrowWidth->ItemIndex = 0;
            d->NarrowValue->Text = "0.66";  // whole pixels per module at 96 dpi
            d->bhEdit->Text = "20";
            d->offseth->Text = "1";
            d->offsetx1->Text = "2";
            d->OutlineBox->Checked = true;
            d->LinewidthBox->Text = "0.3 pt";
            CodeKinds::pickColour(d->OutlineImage, kPaletteRgbBlue);
            d->BarShowfont->Checked = true;
            d->BarUpcScale->Checked = true;
            d->Overprintfillchk->Checked = true;
            d->AlignBox->ItemIndex = 2;
        };
    };
    // The fields and attributes every barcode row changes alike.
    auto barcodeFields = [](int type, const char* caption) {
        // The colour list has one entry per cell: the first keeps the starting black "0_0_0_100"
        // and the second is the custom pick. In the array only cell 1 is named, so cell 0 is
        // expected to stay zero although the list has a colour for it.
        Props f{{"FBarcodeType", std::to_string(type)},
                {"FCaption", caption},
                {"FFont->Name", "DejaVu Sans"},
                {"FFont->Size", "10"},
                {"fontsize", "10"},
                {"ForeColor", colourText(0x0000FF)},
                {"forecolor", "0_100_100_0"},
                {"cols", "2"},
                {"rows", "1"},
                {"codecolor", "0_0_0_100:20_40_60_80"},
                {"codecolorarr", cellsText({{1, cmyktocolor(20, 40, 60, 80)}})},
                {"offset", "3"},
                {"horizscaling", "90"},
                {"autothin", "0"},
                {"thin", "0.66"},
                {"bh", "20"},
                {"offseth", "1"},
                {"offsetx1", "2"},
                {"pathwidth", "0.3"},
                {"outcolor", "0_0_255"},
                {"hasText", "true"},
                {"upcscale", "true"},
                {"overprintfill", "true"},
                {"BarcodeAlign", "2"}};
        // The attributes mirror the fields under their own spelling, such as `hastext` for
        // `hasText` and `codealign` for `BarcodeAlign`. The cell array has no attribute here,
        // because only the colour list is expected in the node.
        Attrs a{{"codetype", std::to_string(type)},
                {"caption", enc(caption)},
                {"fontname", enc("DejaVu Sans")},
                {"fontsize", "10"},
                {"forecolor", "0_100_100_0"},
                {"Forecolor", tplwrite::colorvalue(TColor(0x0000FF)).toStdString()},
                {"cols", "2"},
                {"rows", "1"},
                {"codecolor", "0_0_0_100:20_40_60_80"},
                {"offset", "3"},
                {"horizscaling", "90"},
                {"autothin", "0"},
                {"thin", "0.66"},
                {"bh", "20"},
                {"offseth", "1"},
                {"offsetx1", "2"},
                {"pathwidth", "0.3"},
                {"outcolor", "0_0_255"},
                {"hastext", "true"},
                {"upcscale", "true"},
                {"overprintfill", "true"},
                {"codealign", "2"}};
        return std::pair{f, a};
    };
    auto barcodeHeightOf = [](CodeKinds& t, const Props& before, Props& f, Attrs& a) {
        // The three numbers repeat what `barcodeEdit` types for bar height, font size and text
        // offset. Change them together.
        barcodeHeight(t, before, f, a, 20, 10, 1);
    };
    {
        auto [f, a] = barcodeFields(0, "4006381333931");
        // All 13 digits are given with a valid check digit, so the decoded text can equal the
        // caption. The first twelve weigh 20 + 3 * 23 = 89, and 1 brings that to 90.
        out.push_back({"barcode EAN-13", "TMyCode", barcode, barcodeEdit(0, "4006381333931"), f, a, "EAN13",
                       "4006381333931", "", barcodeHeightOf});
    }
    {
        auto [f, a] = barcodeFields(8, "ROW-128");
        out.push_back({"barcode Code 128", "TMyCode", barcode, barcodeEdit(8, "ROW-128"), f, a, "Code128",
                       "ROW-128", "", barcodeHeightOf});
    }
    {
        // PDF417 takes its symbol's columns and rows, and its level.
        auto edit = [base = barcodeEdit(kPdf417Type, "ROW-PDF")](TBardataBind* d) {
            // The common edit runs first because choosing PDF417 there enables the boxes filled
            // next.
            base(d);
            d->cols->Text = "5";
            d->rows->Text = "12";
            d->MaskLevel->Text = "3";
        };
        auto [f, a] = barcodeFields(kPdf417Type, "ROW-PDF");
        // Replaces the 2 and 1 of the common expectation: for PDF417 the two fields hold the
        // symbol's own columns and rows. The two-colour list stays as the common edit made it.
        f["cols"] = a["cols"] = "5";
        f["rows"] = a["rows"] = "12";
        f["PDF417ECLevel"] = a["pdf417eclevel"] = "3";
        out.push_back({"barcode PDF417", "TMyCode", barcode, edit, f, a, "", "", "", barcodeHeightOf});
    }
    {
        // Type 26 is Code11 in the type list. The fields, node and height must change as for the
        // other barcodes even though no symbol is drawn.
        auto [f, a] = barcodeFields(26, "ROW-11");
        out.push_back({"barcode without renderer", "TMyCode", barcode, barcodeEdit(26, "ROW-11"), f, a, "", "",
                       "", barcodeHeightOf});
    }
    out.push_back({"drug code", "TMonCode",
                   [](CodeKinds& t) -> TControl* {
                       auto* m = t.element<TMonCode>(100, 100, 700, 100);
                       m->caption = "12345678901234567890";
                       m->fontname = "Arial";
                       m->fontsize = "8";
                       m->thin = 0.33;
                       m->autothin = 1;
                       // The drug code is drawn through the dialog form's own function, so the
                       // element has a picture before the edit and the cancel test has something
                       // to compare.
                       BardataBind->DrawMon128(m);
                       return m;
                   },
                   [](TBardataBind* d) {
                       d->RadioButton1->Checked = true;
                       d->Edit1->Text = "10203040506070809000";
                       d->BarFont->Text = "DejaVu Sans";
                       d->BarfontSize->Text = "9";
                       // The element starts in automatic mode, so the switch to fixed is itself
                       // one of the expected changes and makes the typed width count.
                       d->BarnarrowWidth->ItemIndex = 0;
                       d->NarrowValue->Text = "0.4";
                   },
                   {{"caption", "10203040506070809000"},
                    {"fontname", "DejaVu Sans"},
                    {"fontsize", "9"},
                    {"autothin", "0"},
                    {"thin", "0.4"}},
                   {{"caption", "10203040506070809000"},
                    {"fontname", enc("DejaVu Sans")},
                    {"fontsize", "9"},
                    {"autothin", "0"},
                    {"thin", "0.4"}},
                   // The symbol carries FNC1 and the application identifier 21.
                   "Code128", "2110203040506070809000", ""});
    out.push_back(
        {"QR normal", "TQrCode", qr(qrgradient),
         [](TBardataBind* d) {
             // The effect is chosen first. The element was a gradient one, and the check two lines
             // on shows that the foreground swatch can be reached once normal is selected.
             d->NormalRadio->Checked = true;
             d->Edit1->Text = "ROW-NORMAL";
             EXPECT_TRUE(CodeKinds::usable(d->ForeImage));
             CodeKinds::pickColour(d->ForeImage, kPaletteCmykRed);
             // The three swatches are answered in three ways, a CMYK palette cell, a typed CMYK
             // colour and an RGB palette cell, so each notation must be kept as it was picked.
             CodeKinds::pickColour(d->BackImage, kCustomLightYellow);
             CodeKinds::pickColour(d->SquareImage, kPaletteRgbBlue);
             d->RadioShape2->Checked = true;
             d->LevelBox->ItemIndex = 3;
             d->overfillprint1->Checked = true;
         },
         {{"qrtype", "-1"},
          {"caption", "ROW-NORMAL"},
          {"forecolor", "0_100_100_0"},
          {"ForeColor", colourText(0x0000FF)},
          {"backcolor", "0_0_20_0"},
          {"BackColor", colourText(cmyktocolor(0, 0, 20, 0))},
          {"squarecolor", "0_0_255"},
          {"SquareColor", colourText(0xFF0000)},
          {"shapetype", "2"},
          {"Level", "3"},
          {"overfillprint1", "1"}},
         {{"qrtype", "-1"},
          {"caption", enc("ROW-NORMAL")},
          {"forecolor", "0_100_100_0"},
          {"ForeColor", h.toStdString()},
          {"backcolor", "0_0_20_0"},
          {"BackColor", tplwrite::hexcolor(cmyktocolor(0, 0, 20, 0)).toStdString()},
          {"squarecolor", "0_0_255"},
          {"SquareColor", tplwrite::hexcolor(TColor(0xFF0000)).toStdString()},
          {"shapetype", "2"},
          {"level", "3"},
          {"overfillprint1", "1"}},
         "QRCode", "ROW-NORMAL", ""});
    out.push_back({"QR gradient", "TQrCode", qr(qrnormal),
                   [](TBardataBind* d) {
                       d->GradientRadio->Checked = true;
                       d->Edit1->Text = "ROW-GRADIENT";
                       EXPECT_TRUE(CodeKinds::usable(d->GradientImage));
                       // The counterpart of the initial state, where this button is disabled:
                       // choosing the gradient effect must free it and the groups around it.
                       EXPECT_TRUE(CodeKinds::usable(d->CurveBtn));
                       CodeKinds::pickColour(d->GradientImage, kPaletteRgbRed);
                       d->GradientBox->ItemIndex = 1;
                   },
                   {{"qrtype", "1"},
                    {"caption", "ROW-GRADIENT"},
                    {"gradientcolor", "255_0_0"},
                    {"GradientColor", colourText(0x0000FF)},
                    {"GradientDirect", "1"}},
                   {{"qrtype", "1"},
                    {"caption", enc("ROW-GRADIENT")},
                    {"gradientcolor", "255_0_0"},
                    {"GradientColor", h.toStdString()},
                    {"gradientdirect", "1"}},
                   "QRCode", "ROW-GRADIENT", ""});
    out.push_back({"QR random", "TQrCode", qr(qrnormal),
                   [](TBardataBind* d) {
                       d->RandomRadio->Checked = true;
                       d->Edit1->Text = "ROW-RANDOM";
                       // Shortens the list from four colours to three before a cell is picked.
                       // With cell 1 turned red the list reads "0_0_0:0_100_100_0:0_0_0".
                       d->ColorNum->Text = "3";
                       EXPECT_TRUE(CodeKinds::usable(d->ColorGrid));
                       CodeKinds::cell(d->ColorGrid, 1, 0, kPaletteCmykRed);
                   },
                   {{"qrtype", "2"},
                    {"caption", "ROW-RANDOM"},
                    {"randomnum", "3"},
                    {"randomcolor", "0_0_0:0_100_100_0:0_0_0"},
                    {"randomcolorarr", cellsText({{1, TColor(0x0000FF)}})}},
                   {{"qrtype", "2"},
                    {"caption", enc("ROW-RANDOM")},
                    {"randomnum", "3"},
                    {"randomcolor", "0_0_0:0_100_100_0:0_0_0"}},
                   "QRCode", "ROW-RANDOM", ""});
    out.push_back({"QR cross", "TQrCode", qr(qrnormal),
                   [](TBardataBind* d) {
                       d->CrossRadio->Checked = true;
                       d->Edit1->Text = "ROW-CROSS";
                       d->ColNum->Text = "2";
                       d->RowNum->Text = "3";
                       EXPECT_TRUE(CodeKinds::usable(d->CrossColorGrid));
                       // Cells are numbered row by row: column 1 of row 2 in a grid two wide is 2
                       // * 2 + 1 = 5, the last of six. Both the colour list and the cell array are
                       // expected to change there.
                       CodeKinds::cell(d->CrossColorGrid, 1, 2, kCustomRgb);
                   },
                   {{"qrtype", "3"},
                    {"caption", "ROW-CROSS"},
                    {"cols", "2"},
                    {"rows", "3"},
                    {"crosscolor", "0_0_0:0_0_0:0_0_0:0_0_0:0_0_0:200_100_50"},
                    {"crosscolorarr", cellsText({{5, kCustomRgbShown}})}},
                   {{"qrtype", "3"},
                    {"caption", enc("ROW-CROSS")},
                    {"cols", "2"},
                    {"rows", "3"},
                    {"crosscolor", "0_0_0:0_0_0:0_0_0:0_0_0:0_0_0:200_100_50"}},
                   "QRCode", "ROW-CROSS", ""});
    out.push_back({"QR cross random, GS1", "TQrCode", qr(qrnormal),
                   [](TBardataBind* d) {
                       d->CrossRandRadio->Checked = true;
                       d->Edit1->Text = "(01)09501101530003";
                       // The mixed effect takes its colours from the random list, not from the
                       // cross grid, so two colours are expected and the cross fields must stay as
                       // they were.
                       d->ColorNum->Text = "2";
                       EXPECT_TRUE(CodeKinds::usable(d->ColorGrid));
                       CodeKinds::cell(d->ColorGrid, 0, 0, kPaletteRgbBlue);
                       // Switches GS1 on. The identifier "]Q3" read back from the symbol shows
                       // that the setting reached the encoding and not just the field.
                       d->QrcodeCheck->Checked = true;
                   },
                   {{"qrtype", "4"},
                    {"caption", "(01)09501101530003"},
                    {"gs1", "1"},
                    {"randomnum", "2"},
                    {"randomcolor", "0_0_255:0_0_0"},
                    {"randomcolorarr", cellsText({{0, TColor(0xFF0000)}})}},
                   {{"qrtype", "4"},
                    {"caption", enc("(01)09501101530003")},
                    {"gs1", "1"},
                    {"randomnum", "2"},
                    {"randomcolor", "0_0_255:0_0_0"}},
                   "QRCode", "", "]Q3"});
    out.push_back({"random-colour QR", "TRandQr",
                   [](CodeKinds& t) -> TControl* {
                       auto* r = t.element<TRandQr>(100, 100);
                       r->caption = "OLD";
                       r->qrtype = qrrandom;
                       r->randomnum = 4;
                       r->randomcolor = "0_0_0:0_0_0:0_0_0:0_0_0";
                       r->crosscolor = "0_0_0:0_0_0:0_0_0:0_0_0";
                       r->setdata();
                       return r;
                   },
                   [](TBardataBind* d) {
                       // Checks the loading direction as well: the element was made with the
                       // random effect, so the dialog must open with that button checked before
                       // the edit changes it.
                       EXPECT_TRUE(d->RandomRadio->Checked);
                       d->CrossRadio->Checked = true;
                       d->Edit1->Text = "ROW-RANDQR";
                       d->ColNum->Text = "3";
                       d->RowNum->Text = "2";
                       // With three columns, column 2 of row 1 is cell 1 * 3 + 2 = 5. The QR cross
                       // row reaches the same number with two columns, so the pair would expose
                       // swapped rows and columns.
                       CodeKinds::cell(d->CrossColorGrid, 2, 1, kCustomCmyk);
                       d->LevelBox->ItemIndex = 2;
                   },
                   {{"qrtype", "3"},
                    {"caption", "ROW-RANDQR"},
                    {"cols", "3"},
                    {"rows", "2"},
                    {"crosscolor", "0_0_0:0_0_0:0_0_0:0_0_0:0_0_0:20_40_60_80"},
                    {"crosscolorarr", cellsText({{5, cmyktocolor(20, 40, 60, 80)}})},
                    {"Level", "2"}},
                   {{"qrtype", "3"},
                    {"caption", enc("ROW-RANDQR")},
                    {"cols", "3"},
                    {"rows", "2"},
                    {"crosscolor", "0_0_0:0_0_0:0_0_0:0_0_0:0_0_0:20_40_60_80"},
                    {"level", "2"}},
                   "QRCode", "ROW-RANDQR", ""});
    out.push_back({"Data Matrix 32 x 32, GS1", "TMatrxCode",
                   [](CodeKinds& t) -> TControl* {
                       auto* m = t.element<TMatrxCode>(100, 100);
                       m->caption = "OLD";
                       m->gs1 = "0";
                       m->forecolor = "0_0_0_100";
                       m->setdata(m->caption);
                       return m;
                   },
                   [](TBardataBind* d) {
                       d->Edit1->Text = "(01)09501101530003";
                       // This button stands for GS1 here: the element starts with `gs1` at "0" and
                       // "1" is expected after the confirm.
                       d->MatrixRadio2->Checked = true;
                       // The position in the size list is itself the stored value. Position 0 is
                       // the automatic size, so 10 is the tenth fixed size, 32 x 32.
                       d->VersionCombo->ItemIndex = 10;
                       CodeKinds::pickColour(d->gsForeImage, kPaletteCmykRed);
                   },
                   {{"caption", "(01)09501101530003"},
                    {"gs1", "1"},
                    {"ver", "10"},
                    {"forecolor", "0_100_100_0"},
                    {"ForeColor", colourText(0x0000FF)}},
                   {{"caption", enc("(01)09501101530003")},
                    {"gs1", "1"},
                    {"ver", "10"},
                    {"forecolor", "0_100_100_0"},
                    {"ForeColor", h.toStdString()}},
                   "DataMatrix", "", "]d2"});
    return out;
}

TEST_F(CodeKinds, ConfirmWritesTheRowsFieldsTheTemplateKeepsThemAndTheSymbolReadsBack)
{
    for (const Row& r : rows()) {
        SCOPED_TRACE(r.name);
        TControl* e = r.make(*this);
        const Props before = props(e);
        // Saved before the dialog opens, because the expected node is this one with the row's
        // attributes laid over it.
        const Attrs nodeBefore = attrsOf(savedNode(int(std::stoi(before.at("id")))));
        ASSERT_FALSE(nodeBefore.empty());
        // The lambda works on the open dialog. It has to end by closing it, here through the
        // confirm button, or the test would not get past this call.
        open(e, [this, &r] {
            r.edit(d());
            d()->ConfirmBtn->Click();
        });
        EXPECT_EQ(int(d()->ModalResult), int(mrOk));
        // Starts from the complete earlier state, then lays the row's fields and the derived ones
        // over it. A side effect on any other compared field shows up as a difference.
        Props want = before;
        for (const auto& [k, v] : r.fields) want[k] = v;
        Props derivedFields;
        Attrs derivedAttrs;
        // The derived values are worked out from the state before the edit. Taking them from the
        // element afterwards would compare the result with itself.
        if (r.derived) r.derived(*this, before, derivedFields, derivedAttrs);
        for (const auto& [k, v] : derivedFields) want[k] = v;
        const Props after = props(e);
        EXPECT_EQ(designcompare::propdiff(want, after), "");

        const QImage img = static_cast<TImage*>(e)->Picture()->Bitmap()->image();
        // Without a design-page renderer: an empty white box of the element's
        // size, not the symbol it showed before.
        if (!*r.format) {
            ASSERT_EQ(img.size(), QSize(e->Width, e->Height));
            EXPECT_TRUE(allWhite(img));
        } else {
            // Colours are reduced to grey for the reader, so a coloured symbol must still have
            // enough contrast to be decoded.
            const auto code = testsupport::decode(grayOf(img), r.format);
            if (*r.decoded) {
                EXPECT_EQ(code.text, r.decoded) << code.error;
            } else {
                EXPECT_NE(code.text.find("09501101530003"), std::string::npos) << code.error;
            }
            if (*r.symbology) {
                EXPECT_EQ(code.symbologyIdentifier, r.symbology) << code.error;
            }
        }

        const Attrs node = attrsOf(savedNode(int(std::stoi(before.at("id")))));
        Attrs wantNode = nodeBefore;
        for (const auto& [k, v] : r.attrs) wantNode[k] = v;
        for (const auto& [k, v] : derivedAttrs) wantNode[k] = v;
        EXPECT_EQ(node, wantNode);

        // The caption comes from the copied properties, not from the element. From here on only
        // `after` is used, since reopening loads the design anew.
        TControl* back = reopened(r.cls, after.at(after.count("FCaption") ? "FCaption" : "caption").c_str());
        // Fatal, because the lines below read through this pointer.
        ASSERT_NE(back, nullptr);
        Props again = props(back);
        // Not stored: a barcode's font colour is written as a plain colour
        // and its previous height is the reopened one.
        for (const char* k : {"FFont->Color", "oldh"})
            if (r.cls == std::string("TMyCode")) again[k] = after.at(k);
        EXPECT_EQ(designcompare::propdiff(after, again, true), "");
    }
}

// A cancel, the close box, or a confirm refused for its data source: after
// the row's whole edit the element and its saved node are as before.
TEST_F(CodeKinds, CancelCloseAndARefusedConfirmLeaveElementAndNode)
{
    struct Ending {
        const char* name;
        std::function<void(TBardataBind*)> end;
        // The expected message is looked up with this key at run time, so the test holds for
        // whatever text the language settings give.
        const char* message;  // the language key of the refusal, or nullptr
    };
    const Ending endings[] = {
        {"cancel", [](TBardataBind* d) { d->CancelBtn->Click(); }, nullptr},
        {"close box", [](TBardataBind* d) { d->Close(); }, nullptr},
        {"empty fixed data",
         [](TBardataBind* d) {
             // The refusal is provoked after the row's full edit, so there are many pending
             // changes that must not reach the element.
             d->RadioButton1->Checked = true;
             d->Edit1->Text = "";
             d->ConfirmBtn->Click();
             // Still 0 means that the refused confirm left the dialog open. The cancel after it is
             // what closes the window and lets `open` return.
             EXPECT_EQ(int(d->ModalResult), 0);
             d->CancelBtn->Click();
         },
         "340"},
        {"no field name",
         [](TBardataBind* d) {
             // Switches the data source from fixed text to a field and leaves the field's name
             // empty, which has a message of its own.
             d->RadioButton2->Checked = true;
             d->Colname->Text = "";
             d->ConfirmBtn->Click();
             EXPECT_EQ(int(d->ModalResult), 0);
             d->CancelBtn->Click();
         },
         "341"},
    };
    for (const Row& r : rows()) {
        for (const Ending& end : endings) {
            SCOPED_TRACE(std::string(r.name) + ", " + end.name);
            // A new element for each pairing of row and ending, so a change that slipped through
            // in one does not disturb the next.
            TControl* e = r.make(*this);
            const int id = std::stoi(props(e).at("id"));
            const QByteArray nodeBefore = savedNode(id);
            // Read after the save, so anything saving does to the element is already part of the
            // baseline and is not blamed on the dialog.
            const Props before = props(e);
            // The picture is kept as well as the fields, because an edit could redraw the element
            // and leave its properties alone.
            const QImage picture = static_cast<TImage*>(e)->Picture()->Bitmap()->image();
            // Empties the list of recorded messages so that the count below covers this ending
            // alone.
            boxes.clear();
            open(e, [this, &r, &end] {
                r.edit(d());
                // Reset after the edit and before the ending, so the endings that expect 0 after a
                // refused confirm test the confirm and not a leftover value.
                d()->ModalResult = 0;
                end.end(d());
            });
            EXPECT_EQ(designcompare::propdiff(before, props(e)), "");
            EXPECT_EQ(static_cast<TImage*>(e)->Picture()->Bitmap()->image(), picture);
            if (end.message) {
                ASSERT_EQ(boxes.size(), 1u) << boxes[0];
                EXPECT_EQ(boxes[0], geti18(end.message).toStdString());
            } else {
                EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
            }
            // Compares the raw bytes of the node, stricter than the attribute maps of the confirm
            // test: a changed order or spelling fails too.
            EXPECT_EQ(savedNode(id), nodeBefore);
        }
    }
}

}  // namespace
