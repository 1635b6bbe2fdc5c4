// What the text element takes from the main window and gives back to it: the
// current text colour, the selection handle, the output's cached pictures.
#include <gtest/gtest.h>

#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "model/mytrans.h"
#include "testsupport/element_page.h"
#include "testsupport/program_folder.h"
#include "vcl/buttons.h"

namespace {

class TextWithMainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        vcl::EnsureGlobals();
        vcl::SetMessageBoxHook([](const String&, const String&, int) { return IDOK; });
        form = std::make_unique<TSmartForm>(nullptr);
    }
    void TearDown() override
    {
        form.reset();
        vcl::SetMessageBoxHook(nullptr);
    }
    testsupport::ProgramFolder folder;
    std::unique_ptr<TSmartForm> form;
};

TEST_F(TextWithMainWindow, NewTextTakesTheCurrentColourAndThePreviewTakesTheSelection)
{
    form->fontcolor = "255_0_0";
    form->colortype = 1;
    testsupport::ElementPage page;
    auto* text = new TMyTrans(page.form());
    auto* preview = new TRichImage(page.form());
    EXPECT_EQ(text->FColor, "255_0_0");
    EXPECT_EQ(text->FColorType, 1);
    EXPECT_EQ(preview->Fcolor, "255_0_0");
    EXPECT_EQ(preview->FColorType, 1);

    text->Image = preview;
    page.place(text, 5, 5, 30, 10);
    page.place(preview, 5, 5, 30, 10);
    text->Text = "Ab";
    form->StretchHandle1->Attach(text);
    form->wenziflag = 3;
    text->showimage();
    // The one selected control is now the preview; no cached picture: flag 0.
    ASSERT_EQ(form->StretchHandle1->GetChildCount(), 1);
    EXPECT_EQ(form->StretchHandle1->GetChildControl(0), preview);
    EXPECT_EQ(form->wenziflag, 0);
    delete preview;
    EXPECT_EQ(form->StretchHandle1->GetChildCount(), 0);
}

TEST_F(TextWithMainWindow, TheOutputsPictureOfTheZoomStepIsShownWhileThePreviewRuns)
{
    testsupport::ElementPage page(1.5);
    auto* text = new TMyTrans(page.form());
    auto* preview = new TRichImage(page.form());
    text->Image = preview;
    page.place(text, 5, 5, 30, 10);
    page.place(preview, 5, 5, 30, 10);
    text->Text = "Ab";
    auto* cached = new TBitmap(40, 20);
    cached->image().fill(Qt::white);
    for (int x = 0; x < 40; ++x) cached->image().setPixel(x, 7, qRgb(0, 0, 0));
    text->pdfimg[4] = cached;   // zoom 1.5 is step 4
    form->recno = 1;
    form->wenziflag = 0;
    form->OpenPreview->Enabled = false;
    text->showimage();
    EXPECT_EQ(text->firstline, 7);
    EXPECT_EQ(preview->rendered().size(), QSize(40, 20));
    EXPECT_EQ(text->overflow, 0);
    // While the output makes its pictures (flag 2), the own drawing is shown.
    form->wenziflag = 2;
    text->showimage();
    EXPECT_EQ(preview->rendered().size(), QSize(text->Width(), text->Height()));
    // Without the preview running, too.
    form->wenziflag = 0;
    form->OpenPreview->Enabled = true;
    text->showimage();
    EXPECT_EQ(preview->rendered().size(), QSize(text->Width(), text->Height()));
    EXPECT_EQ(form->wenziflag, 0);
}

}  // namespace
