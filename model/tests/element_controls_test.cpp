// What every element control of shapes, pictures, curve text and text starts
// with, and that a freed control leaves the selection handle.
#include <gtest/gtest.h>

#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "model/myimage.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "testsupport/element_page.h"

namespace {

using testsupport::ElementPage;

// Builds the element controls on a test form and checks the values they start with, their class
// counters, what deleting them does to the selection and to linked objects, and how colours are
// set and read back. Expectations on start values are compared as text: the two str overloads turn
// strings and numbers into std::string, so that one table row can join several members and compare
// them at once. Form and page come from ElementPage, which a test declares before the controls it
// builds on them.
std::string str(const String& s) { return s.toStdString(); }
// Takes int and bool arguments too, by conversion to double, so numbers compare with six decimals:
// 65 becomes "65.000000" and true becomes "1.000000". Expected values must go through the same
// function or they will not match.
std::string str(double v) { return std::to_string(v); }

TEST(ElementControls, NewControlsStartWithTheirValues)
{
    // Locals are destroyed in reverse order, so the five controls go before the page whose form
    // they were given.
    ElementPage page;
    TMyShape shape(page.form());
    TMyImage image(page.form());
    TCurveImage curve(page.form());
    TMyTrans text(page.form());
    TRichImage preview(page.form());
    // Values are joined without separators, and an empty text adds nothing. The fill row joins six
    // members but expects four zeros, so BColor and pattern must both be empty; the row without a
    // main window expects just the type 2, so FColor must be empty there.
    const struct {
        const char* what;
        std::string got, want;
    } rows[] = {
        {"shape class", str(shape.ClassName()), "TMyShape"},
        {"shape size", str(shape.Width()) + "x" + str(shape.Height()), str(65) + "x" + str(65)},
        {"shape replicatable", str(shape.ControlStyle.Contains(csReplicatable)), str(1)},
        {"shape pen width, colour, type", str(shape.pen_width) + str(shape.FColor) + str(shape.FColorType),
         str(0.2) + "0_0_0_100" + str(2)},
        {"shape fill, pattern, flag", str(shape.BColor) + str(shape.BColorType) + str(shape.pattern) + str(shape.flag) +
                                          str(shape.FTransparent) + str(shape.Fx3),
         str(0) + str(0) + str(0) + str(0)},
        {"image class", str(image.ClassName()), "TMyImage"},
        {"image handle, option, stretch", str(image.imghandle) + str(image.option) + str(image.Stretch()),
         str(-1) + str(1) + str(1)},
        {"curve class", str(curve.ClassName()), "TCurveImage"},
        {"curve font", str(curve.fontname) + str(curve.fontsize) + str(curve.bold_ratio) + str(curve.charspacing) +
                           str(curve.fontcolor),
         "Arial" + str(0.3) + str(20) + str(0) + "0_0_0_100"},
        {"curve handle, option, stretch", str(curve.imghandle) + str(curve.option) + str(curve.Stretch()),
         str(-1) + str(1) + str(1)},
        {"text class", str(text.ClassName()), "TMyTrans"},
        {"text kind, spacing, scales, opacity",
         str(text.type) + str(text.RowSpace) + str(text.LetterSpace) + str(text.horizscale) + str(text.scale) +
             str(text.opacity),
         str(7) + str(20) + str(0) + str(100) + str(100) + str(100)},
        {"text colour without a main window", str(text.FColor) + str(text.FColorType), str(2)},
        {"text options", str(text.rows) + str(text.cols) + str(text.rotatecheck) + str(text.angle) + str(text.degree) +
                             str(text.overprintfill) + str(text.randqr == nullptr) + str(text.Image == nullptr),
         str(0) + str(0) + str(0) + str(0) + str(0) + str(0) + str(1) + str(1)},
        {"text positions list", str(text.poslist != nullptr) + str(text.poslist->Count()), str(1) + str(0)},
        {"text see-through", str(text.Transparent()), str(1)},
        {"preview class", str(preview.ClassName()), "TRichImage"},
        {"preview outline", str(preview.hollow) + str(preview.stroke) + str(preview.vertical) + str(preview.pathwidth) +
                                str(preview.flag) + str(preview.Lcolor),
         str(0) + str(0) + str(0) + str(0.0) + str(0)},
        {"calc", str(text.calc("")) + str(text.calc("abc")), "abc"},
    };
    for (const auto& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
    // The picture slots must start as null pointers, since a text element can be deleted before
    // any slot is filled.
    for (TBitmap* p : text.pdfimg) EXPECT_EQ(p, nullptr);
}

TEST(ElementControls, CountersAreTheirClassesOwn)
{
    // Zeroing all five first and then writing to two makes a shared counter show: if TCurveImage
    // used the one of TMyImage it would read 5, and if TMyTrans did, both would read 6.
    TMyShape::gid = 0;
    TMyImage::gid = 0;
    TCurveImage::gid = 0;
    TMyTrans::gid = 0;
    TRichImage::gid = 0;
    TMyImage::gid = 5;
    TMyTrans::gid++;
    EXPECT_EQ(TMyShape::gid, 0);
    EXPECT_EQ(TCurveImage::gid, 0);
    EXPECT_EQ(TRichImage::gid, 0);
    EXPECT_EQ(TMyImage::gid, 5);
    EXPECT_EQ(TMyTrans::gid, 1);
}

TEST(ElementControls, AFreedControlLeavesTheSelection)
{
    ElementPage page;
    TStretchHandle* handle = new TStretchHandle(page.form());
    std::vector<TControl*> made = {new TMyShape(page.form()), new TMyImage(page.form()), new TCurveImage(page.form()),
                                   new TMyTrans(page.form()), new TRichImage(page.form())};
    // Attached first and left out of the list, so it is the one child that must remain, at index
    // 0.
    TControl* keep = new TMyShape(page.form());
    page.place(keep, 1, 1, 5, 5);
    // Steps of 8 with a width of 5 put the controls side by side at 10, 18, 26, 34 and 42, without
    // overlap.
    double x = 10;
    for (TControl* c : made) {
        page.place(c, x, 10, 5, 5);
        x += 8;
    }
    handle->Attach(keep);
    for (TControl* c : made) handle->Attach(c);
    ASSERT_EQ(handle->GetChildCount(), 6);
    for (size_t i = 0; i < made.size(); ++i) {
        // The class name is read before the delete, because the failure message needs it when the
        // object is gone.
        const String name = made[i]->ClassName();
        delete made[i];
        // Six children were attached, so 5 - i remain after deletion i: 5 after the first, 1 after
        // the last.
        EXPECT_EQ(handle->GetChildCount(), int(5 - i)) << name.toStdString();
    }
    EXPECT_EQ(handle->GetChildControl(0), keep);
    // The handle's bounds follow the one control left.
    EXPECT_EQ(handle->Left(), keep->Left() - 2);
    // Starting 2 pixels further left and being 5 wider, the handle reaches 3 pixels past the
    // control's right edge.
    EXPECT_EQ(handle->Width(), keep->Width() + 5);
}

TEST(ElementControls, FreeingATextElementFreesItsPicturesButNotItsPreview)
{
    ElementPage page;
    auto* text = new TMyTrans(page.form());
    auto* preview = new TRichImage(page.form());
    text->Image = preview;
    // Slots 0 and 6 are filled and those between stay null, so the clean-up has to pass over gaps.
    text->pdfimg[0] = new TBitmap(4, 4);
    text->pdfimg[6] = new TBitmap(2, 2);
    page.place(preview, 1, 1, 10, 5);
    delete text;   // the sanitizer and the next line see that the preview stays
    EXPECT_EQ(preview->ClassName(), "TRichImage");
    EXPECT_EQ(preview->Parent(), static_cast<TWinControl*>(page.page()));
}

TEST(ElementControls, TextColourSettersAndReaders)
{
    TMyTrans text(nullptr);
    // The stored text keeps the components as given, 0 to 255 for RGB and 0 to 100 for CMYK, while
    // the reader scales them to 0 to 1. FColorType tells which scale applies: 1 for RGB, 2 for
    // CMYK.
    text.setrgb(255, 255, 255);
    EXPECT_EQ(text.FColor, "255_255_255");
    EXPECT_EQ(text.getcolor(), "fillcolor={rgb 1 1 1}");
    EXPECT_EQ(text.FColorType, 1);
    text.setcmyk(0, 0, 0, 100);
    EXPECT_EQ(text.getcolor(), "fillcolor={cmyk 0 0 0 1}");
    EXPECT_EQ(text.FColorType, 2);
    TRichImage preview(nullptr);
    // With no outline colour set the reader returns an empty text.
    EXPECT_EQ(preview.getlcolor(), "");
    preview.setlrgb(255, 0, 0);
    preview.linecolor = clBlue;   // an RGB outline is read from the screen colour
    EXPECT_EQ(preview.Lcolor, "255_0_0");
    EXPECT_EQ(preview.LColorType, 1);
    EXPECT_EQ(preview.getlcolor(), "strokecolor={rgb 0 0 1}");
    preview.setlcmyk(100, 0, 0, 0);
    EXPECT_EQ(preview.getlcolor(), "strokecolor={cmyk 1 0 0 0}");
    // Fill and outline are kept apart: Fcolor with FColorType here, Lcolor with LColorType above.
    preview.setcmyk(0, 100, 0, 0);
    EXPECT_EQ(preview.Fcolor, "0_100_0_0");
    EXPECT_EQ(preview.FColorType, 2);
    preview.setrgb(1, 2, 3);
    EXPECT_EQ(preview.Fcolor, "1_2_3");
    EXPECT_EQ(preview.FColorType, 1);
}

}  // namespace
