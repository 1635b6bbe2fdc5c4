// Creating texts, pictures and barcodes on the design page: names and their
// clashes, the boxes in pixels and millimetres at several zooms, the
// selection, in-place editing, and files that cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/i18.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "dialogs/bardatabind.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/mytrans.h"
#include "model/pdf_pages.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "testsupport/tool_run.h"
#include "vcl/buttons.h"
#include "vcl/dialogs.h"
#include "vcl/menus.h"
#include "vcl/messages.h"

namespace {

// Expected millimetres for a pixel length at 96 dpi, rounded to hundredths: 100 px is 26.458, so
// 26.46. Where a zoom applies, some tests divide the pixels before this rounding and others divide
// its result, and the two can differ in the last digits.
double mm(int px) { return std::round(px * 25.39999968 / 96.0 * 100.0) / 100.0; }

// Each test gets a fresh window, with message boxes and file dialogs answered by hooks, so no test
// waits for a user. The name counters and the zoom are shared by the whole program and have to be
// reset here, or the names and boxes expected below would depend on which tests ran before.
class Create : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureQtApplication("designer_tests");
        vcl::EnsureGlobals();
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            messages.push_back(text.toStdString());
            return IDOK;
        });
        // Only an open dialog is answered, and only while a file is chosen. In the other cases the
        // hook returns false, which a test uses as a cancelled dialog by clearing the chosen path.
        vcl::SetDialogHook([this](TCommonDialog* d) {
            auto* open = dynamic_cast<TOpenDialog*>(d);
            if (!open || chosen.isEmpty()) return false;
            open->FileName = String(chosen);
            return true;
        });
        // Made once and left in place for the tests that follow; TearDown does not free it.
        if (!BardataBind) BardataBind = new TBardataBind(nullptr);
        form = std::make_unique<TSmartForm>(nullptr);
        // The rows below are worked out for a page origin of (50, 5) mm; the
        // window's first zoom pass moves the origin to fit its own width.
        form->OriginX = 50;
        form->OriginY = 5;
        // These counters are static and outlive the window, while picid belongs to the window.
        // Names such as "SIMAGE1" and "sedit0" hold only when all of them start from 0.
        TMyTrans::gid = TMyImage::gid = TMyCode::gid = 0;
        form->picid = 0;
        bl = 1.0;
    }
    void TearDown() override
    {
        // The window goes first, while the hooks still answer anything it may show. The hooks
        // capture this fixture, so they must be removed before it is destroyed.
        form.reset();
        bl = 1.0;
        vcl::SetDialogHook(nullptr);
        vcl::SetMessageBoxHook(nullptr);
    }
    // Null when no component has the name and also when the one that has it is of another type, so
    // a null check covers both.
    template <class T>
    T* named(const char* name) const
    {
        return dynamic_cast<T*>(form->FindComponent(name));
    }
    // Null unless exactly one element is selected. Comparing the result with an element therefore
    // also proves that nothing else is selected with it.
    TControl* selected() const
    {
        return form->StretchHandle1->GetChildCount() == 1 ? form->StretchHandle1->GetChildControl(0) : nullptr;
    }
    // A picture file of the test folder, in a gradient so that every pixel
    // differs from its neighbours.
    QString picture(const char* name, int w, int h) const
    {
        QImage img(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
        const QString path = folder.path(name);
        EXPECT_TRUE(img.save(path));
        return path;
    }
    QString pdf(const QString& rel) const
    {
        std::string report;
        const std::string out = folder.path(rel).toStdString();
        // A fatal ASSERT needs a function that returns void, so a failed conversion is only
        // recorded here, with the tool's report, and the caller still gets the path.
        EXPECT_TRUE(testsupport::psToPdf(std::string(TAVIK_TEST_DIR) + "/fixtures/page_595x841.ps", out, &report))
            << report;
        return folder.path(rel);
    }

    testsupport::ProgramFolder folder;
    std::unique_ptr<TSmartForm> form;
    std::vector<std::string> messages;
    QString chosen;
};

// Static texts are numbered from picid: the editor takes the count before it is raised and the
// picture the count after, hence sedit0 with seditimage1. The variable text has a number of its
// own and uses it for both names, so picid stays at 2.
TEST_F(Create, TextsAreNumberedAsTheirKindsCountAndEndSelected)
{
    form->NstatictextClick(nullptr);
    form->NstatictextClick(nullptr);
    form->NvarytextClick(nullptr);
    struct Pair {
        const char *editor, *image;
    };
    for (const Pair& p : {Pair{"sedit0", "seditimage1"}, Pair{"sedit1", "seditimage2"}, Pair{"vedit1", "veditimage1"}}) {
        auto* e = named<TMyTrans>(p.editor);
        ASSERT_NE(e, nullptr) << p.editor;
        ASSERT_NE(e->Image, nullptr) << p.editor;
        EXPECT_EQ(e->Image->Name(), String(p.image));
        // Editor and picture point at each other; checking both directions matters because later
        // code starts from either one.
        EXPECT_EQ(e->Image->myedit, e);
        EXPECT_FALSE(e->Visible) << p.editor;
        EXPECT_TRUE(e->Image->Visible) << p.image;
        EXPECT_EQ(e->Parent, form->Scroll0);
        EXPECT_EQ(e->Image->Parent, form->Scroll0);
    }
    EXPECT_EQ(form->picid, 2);
    auto* v = named<TMyTrans>("vedit1");
    EXPECT_EQ(v->id, 1);
    EXPECT_EQ(String(v->Text), geti18("152"));
    EXPECT_EQ(String(named<TMyTrans>("sedit0")->Text), geti18("127"));
    EXPECT_EQ(selected(), v->Image);
    EXPECT_EQ(form->transource, v);
    // Height 0 hides the row of the property grid.
    EXPECT_EQ(form->ValueListEditor1->RowHeights[5](), 0);
    // A variable text takes field drops and reports its changes; a static one does not.
    EXPECT_TRUE(bool(v->OnDragDrop) && bool(v->OnChange));
    EXPECT_FALSE(bool(named<TMyTrans>("sedit0")->OnDragDrop));
}

// Worked through for zoom 2: 50 mm becomes 100 mm, which is 378 px, and 70 more give Left = 448.
// Back at zoom 1 that is 224 px, so l is mm(224) - 50. The width is 150 px on screen at any zoom,
// so in millimetres it halves to mm(75).
TEST_F(Create, ATextsBoxIsPlacedInMillimetresAndItsHeightFitsTheText)
{
    struct Row {
        double zoom;
        int left, top;  // pixels of the scroll box
        double l, t, w;
    };
    // Left = mmtoscreen(50 x zoom) + 20 + 50; l = screentomm(trunc(Left / zoom)) - 50.
    const Row rows[] = {
        {1.0, 259, 89, mm(259) - 50, mm(89) - 5, mm(150)},
        {2.0, 448, 108, mm(224) - 50, mm(54) - 5, mm(75)},
        {0.5, 164, 79, mm(328) - 50, mm(158) - 5, mm(300)},
    };
    for (const Row& r : rows) {
        bl = r.zoom;
        form->NstatictextClick(nullptr);
        // transource is the editor made last. The elements of earlier rows stay in the window, so
        // a fixed name would not do here.
        auto* e = dynamic_cast<TMyTrans*>(form->transource);
        ASSERT_NE(e, nullptr);
        TRichImage* img = e->Image;
        EXPECT_EQ(e->Left, r.left) << r.zoom;
        EXPECT_EQ(e->Top, r.top) << r.zoom;
        EXPECT_EQ(e->Width, 150) << r.zoom;
        EXPECT_NEAR(e->l, r.l, 1e-9) << r.zoom;
        EXPECT_NEAR(e->t, r.t, 1e-9) << r.zoom;
        EXPECT_NEAR(e->w, r.w, 1e-9) << r.zoom;
        // The height on screen is the measured text height at the zoom; h is
        // that height's millimetres at zoom 1.
        TBitmap measure(1000, 1000);
        measure.Canvas()->Font->Assign(e->SelAttributes());
        const int E = measure.Canvas()->TextExtent(e->Text).cy;
        EXPECT_GT(E, 5);
        EXPECT_EQ(e->Height, int(E * r.zoom)) << r.zoom;
        EXPECT_EQ(img->Height, e->Height);
        // h comes from the measured height and not from the truncated screen height. With E = 19
        // at zoom 0.5 the screen shows 9 px, and going back from those would give 18 px instead of
        // 19.
        EXPECT_NEAR(e->h, mm(E), 1e-9) << r.zoom;
        EXPECT_EQ(img->h, e->h);
        EXPECT_EQ(img->l, e->l);
        EXPECT_EQ(img->Left, e->Left);
        // A new element starts with its old box equal to its present one, the same state a
        // finished drag leaves behind.
        EXPECT_EQ(img->oldx, img->Left);
        EXPECT_EQ(e->oldw, 150);
        EXPECT_EQ(e->fontname, String(e->SelAttributes()->Name()));
        EXPECT_EQ(e->fontsize, IntToStr(e->SelAttributes()->Size()));
        EXPECT_EQ(e->rtf.SubString(1, 5), String("{\\rtf"));
        EXPECT_EQ(selected(), img);
    }
}

TEST_F(Create, LeavingTheEditorRendersThePictureUnlessTheFocusWentToAFormattingControl)
{
    form->Show();
    form->NstatictextClick(nullptr);
    auto* e = dynamic_cast<TMyTrans*>(form->transource);
    ASSERT_NE(e, nullptr);
    // Taken before any edit; the later comparisons with it tell whether leaving the editor has
    // redrawn the picture.
    const QImage before = e->Image->rendered();

    // In-place editing: the text command shows the editor and focuses it.
    e->Visible = true;
    form->TransEditEnter(e);
    EXPECT_EQ(form->mouseflag, 3);
    e->Text = "WWWW MMMM";
    // A cached picture planted by hand. Whether the slot is null afterwards shows which way of
    // leaving the editor drops the cache.
    e->pdfimg[2] = new TBitmap(4, 4);

    // The size box took the focus: the editor stays as it is.
    form->ActiveControl = form->ComboBox2;
    form->TransEditExit(e);
    // The flag falls back to 1 even though the editor stays open, so it cannot be used to tell
    // whether an editor is still shown.
    EXPECT_EQ(form->mouseflag, 1);
    EXPECT_TRUE(e->Visible);
    EXPECT_NE(e->pdfimg[2], nullptr);
    EXPECT_EQ(e->Image->rendered(), before);

    // A click on the page ends it by force: cached pictures go, the picture
    // shows the new text and the editor hides.
    form->mouseflag = 7;
    // The size box is still the active control here, which kept the editor open a moment ago. Only
    // the flag value 7 differs, so it has to win over the focus.
    form->TransEditExit(e);
    EXPECT_EQ(form->mouseflag, 1);
    EXPECT_EQ(e->pdfimg[2], nullptr);
    EXPECT_FALSE(e->Visible);
    EXPECT_TRUE(e->Image->Visible);
    EXPECT_NE(e->Image->rendered(), before);

    // Focus elsewhere (not one of the formatting controls) ends it too.
    e->Visible = true;
    e->Text = "i";
    form->ActiveControl = form->Edit1;
    form->mouseflag = 3;
    // The flag is 3, as during normal editing, so this time the focus alone decides.
    form->TransEditExit(e);
    EXPECT_FALSE(e->Visible);
}

// Here the enter and exit handlers are not called directly; moving the focus has to run them,
// which proves that a new text is wired to them.
TEST_F(Create, TheEditorsFocusStartsAndEndsInPlaceEditing)
{
    form->Show();
    form->NvarytextClick(nullptr);
    auto* e = dynamic_cast<TMyTrans*>(form->transource);
    ASSERT_NE(e, nullptr);
    e->Visible = true;
    form->ActiveControl = e;
    // Lets pending focus events arrive before the flag is read.
    QApplication::processEvents();
    // Some platforms give a test window no keyboard focus. Without it neither handler runs, so the
    // test is skipped rather than failed.
    if (form->GetActiveControl() != e) GTEST_SKIP() << "no keyboard focus on this platform";
    EXPECT_EQ(form->mouseflag, 3);
    e->Text = "WWWW MMMM";
    const QImage before = e->Image->rendered();
    form->ActiveControl = form->Edit1;
    QApplication::processEvents();
    EXPECT_EQ(form->mouseflag, 1);
    EXPECT_FALSE(e->Visible);
    EXPECT_NE(e->Image->rendered(), before);
}

TEST_F(Create, LeavingAnEditorWithoutAPictureOnlyDropsItsCachedPictures)
{
    form->Show();
    // Edit1 is not a formatting control, so the focus gives no reason to keep either editor open.
    form->ActiveControl = form->Edit1;
    // The bordered rich edit has no picture and stays shown.
    form->NstaticetextClick(nullptr);
    auto* bordered = named<TMyTrans>("richedit0");
    ASSERT_NE(bordered, nullptr);
    EXPECT_EQ(bordered->Image, nullptr);
    EXPECT_EQ(form->picid, 1);
    // A text whose editor is named without "edit" keeps its picture as it was.
    form->NstatictextClick(nullptr);
    auto* plain = dynamic_cast<TMyTrans*>(form->transource);
    plain->Name = "words9";
    const QImage before = plain->Image->rendered();
    plain->Text = "WWWW";
    // Both editors are left with the forcing flag 7, which would hide an ordinary text's editor.
    // They stay visible, so only the cache clearing applies to them.
    for (TMyTrans* e : {bordered, plain}) {
        e->Visible = true;
        e->pdfimg[0] = new TBitmap(2, 2);
        form->mouseflag = 7;
        form->TransEditExit(e);
        EXPECT_EQ(e->pdfimg[0], nullptr) << e->Name().toStdString();
        EXPECT_TRUE(e->Visible) << e->Name().toStdString();
    }
    EXPECT_EQ(plain->Image->rendered(), before);
}

TEST_F(Create, TheFontBoxesFollowTheSelection)
{
    form->NstatictextClick(nullptr);
    auto* e = dynamic_cast<TMyTrans*>(form->transource);
    // The format below is sent for the selection, so there has to be one for it to act on.
    e->SelectAll();
    CHARFORMATW cf;
    cf.dwMask = CFM_SIZE;
    // The height is in twentieths of a point: 210 / 20 = 10.5, the "10.5 pt" expected in the size
    // box.
    cf.yHeight = 210;
    TMessage set{EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&cf), 0};
    e->WndProc(set);
    e->fontname = "Liberation Serif";
    form->RichEdit1SelectionChange(e);
    EXPECT_EQ(String(form->ComboBox2->Text), String("10.5 pt"));
    EXPECT_TRUE(form->ComboBox2->Enabled);
    // One element selected with a face of its own: that face.
    EXPECT_EQ(String(form->ComboBox1->Text), String("Liberation Serif"));
    // With nothing selected the element's own face no longer counts, and the box falls back to the
    // face at the text selection.
    form->StretchHandle1->Detach();
    form->RichEdit1SelectionChange(e);
    EXPECT_EQ(String(form->ComboBox1->Text), String(e->SelAttributes()->Name()));
}

// The flag decides two things. Row 5 opens to 18 pixels for flag 4, closes for the other flags
// from 1 to 8 tried here, and is left as it was for 9 and 0. The two fill buttons are set by flags
// 1 to 4 and have to keep their state for the rest.
TEST_F(Create, TheToolBarFollowsTheKindAtHand)
{
    struct Row {
        int flag, rowheight;
        bool fill;  // BackButton and TransButton1 enabled
    };
    // Before each row: row 5 at 7 pixels and both buttons in the state the
    // row does not set, so an unchanged one shows.
    const Row rows[] = {{1, 0, false}, {2, 0, true}, {3, 0, true}, {4, 18, true},
                        {5, 0, false}, {7, 0, true}, {8, 0, false}, {9, 7, true}, {0, 7, false}};
    for (const Row& r : rows) {
        form->ValueListEditor1->RowHeights[5] = 7;
        // For flags 1 to 4 the buttons start in the opposite state, so a pass means that showbar
        // set them. For the other flags they start in the expected state, so a pass means that it
        // left them alone.
        const bool start = r.flag <= 4 && r.flag >= 1 ? !r.fill : r.fill;
        form->BackButton->Enabled = start;
        form->TransButton1->Enabled = start;
        form->showbar(r.flag);
        EXPECT_EQ(form->ValueListEditor1->RowHeights[5](), r.rowheight) << r.flag;
        EXPECT_EQ(bool(form->BackButton->Enabled), r.fill) << r.flag;
        EXPECT_EQ(bool(form->TransButton1->Enabled), r.fill) << r.flag;
    }
}

TEST_F(Create, AStaticPictureIsAQuarterOfItsPixelsAtAnyZoom)
{
    chosen = picture("p.png", 401, 301);
    struct Row {
        double zoom;
        const char* name;
    };
    for (const Row& r : {Row{1.0, "SIMAGE1"}, Row{2.0, "SIMAGE2"}}) {
        bl = r.zoom;
        form->NstaticimgClick(nullptr);
        auto* img = named<TMyImage>(r.name);
        ASSERT_NE(img, nullptr) << r.name;
        // A quarter of 401 x 301, cut to whole pixels: 100 x 75.
        EXPECT_EQ(img->Width, 100);
        EXPECT_EQ(img->Height, 75);
        EXPECT_EQ(img->Left, form->mmtoscreen(50 * r.zoom, true));
        EXPECT_EQ(img->Top, form->mmtoscreen(5 * r.zoom, false));
        // The pixel size is the same at both zooms, so the size in millimetres shrinks: 26.46 at
        // zoom 1 and 13.23 at zoom 2.
        EXPECT_NEAR(img->w, mm(100) / r.zoom, 1e-9);
        EXPECT_NEAR(img->h, mm(75) / r.zoom, 1e-9);
        EXPECT_NEAR(img->l, mm(int(img->Left / r.zoom)) - 50, 1e-9);
        EXPECT_EQ(img->filename, String(chosen));
        EXPECT_EQ(img->pathname, String(chosen));
        EXPECT_FALSE(img->AutoSize);
        EXPECT_EQ(img->oldw, 100);
        EXPECT_EQ(img->oldx, img->Left);
        EXPECT_EQ(selected(), img);
        // The element holds the whole picture as a bitmap, unchanged.
        TBitmap* b = img->Picture()->Bitmap;
        // Only the element's box is a quarter; the bitmap keeps all 401 columns, so no detail is
        // lost for later use.
        ASSERT_EQ(b->Width, 401);
        EXPECT_EQ(b->image().pixel(200, 100), QImage(chosen).pixel(200, 100));
    }
    form->NvaryimgClick(nullptr);
    // Static and variable pictures share one counter, so after SIMAGE1 and SIMAGE2 the next is
    // VPICTURE3.
    EXPECT_NE(named<TMyImage>("VPICTURE3"), nullptr);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Create, APdfPictureIsItsFirstPageAtItsSizeInMillimetres)
{
    const QString lower = pdf("page.pdf");
    // The same page under an upper-case extension, which has to be recognised as a PDF as well.
    QDir().rename(pdf("upper.pdf"), folder.path("UPPER.PDF"));
    for (const QString& file : {lower, folder.path("UPPER.PDF")}) {
        chosen = file;
        form->NstaticimgClick(nullptr);
        auto* img = dynamic_cast<TMyImage*>(selected());
        ASSERT_NE(img, nullptr) << file.toStdString();
        // The page is 595 x 841 points, and 2.83465 points make a millimetre. Unlike other
        // pictures, a PDF gets its size from the page first, and the pixels are derived from it.
        EXPECT_NEAR(img->w, 595 / 2.83465, 1e-9);
        EXPECT_NEAR(img->h, 841 / 2.83465, 1e-9);
        EXPECT_NEAR(img->w, 209.902, 0.001);
        EXPECT_EQ(img->Width, form->mmtoscreen(img->w, true));
        EXPECT_EQ(img->Height, form->mmtoscreen(img->h, false));
        // The page rendered at 144 dpi: its blue square near the top left.
        TBitmap* b = img->Picture()->Bitmap;
        // 144 dpi is two pixels to a point, so 595 points give 1190 pixels.
        EXPECT_EQ(b->Width, 1190);
        EXPECT_EQ(b->image().pixel(100, 100), qRgb(0, 0, 255));
        EXPECT_EQ(b->image().pixel(600, 600), qRgb(255, 255, 255));
    }
    EXPECT_EQ(TMyImage::gid, 2);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Create, AFileThatCannotBeReadGivesAMessageAndNoElement)
{
    folder.writeBytes("bad.pdf", "%PDF-1.4 nothing that parses");
    folder.writeBytes("bad.png", "not a picture at all");
    folder.writeBytes("empty.jpg", "");
    // An earlier conversion's page must not stand in for a PDF that fails.
    chosen = pdf("good.pdf");
    form->NstaticimgClick(nullptr);
    ASSERT_NE(named<TMyImage>("SIMAGE1"), nullptr);
    // Makes sure that a converted page really is left in the global list, since the failing PDFs
    // below are only a real trial with one there.
    ASSERT_NE(mpdfbmp[0], nullptr);
    // A pipe would block any reader: it is refused before anything reads it.
    ASSERT_EQ(::mkfifo(folder.path("pipe.png").toLocal8Bit().constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(folder.path("pipe.pdf").toLocal8Bit().constData(), 0600), 0);
    for (const char* file : {"bad.pdf", "bad.png", "empty.jpg", "missing.png", "missing.pdf", "pipe.png", "pipe.pdf"}) {
        chosen = folder.path(file);
        messages.clear();
        const int components = form->ComponentCount();
        form->NstaticimgClick(nullptr);
        // A file has to be refused before its element is created or taken out again, since even an
        // unnamed leftover would raise this count.
        EXPECT_EQ(form->ComponentCount(), components) << file;
        // Fatal, because the next line reads the first message.
        ASSERT_EQ(messages.size(), 1u) << file;
        EXPECT_NE(messages[0].find(chosen.toStdString()), std::string::npos) << file;
        // Still 1 from the good PDF: a failed file uses up no number, so the names of later
        // pictures have no gaps.
        EXPECT_EQ(TMyImage::gid, 1) << file;
    }
    // A cancelled dialog changes nothing and says nothing.
    chosen.clear();
    messages.clear();
    const int components = form->ComponentCount();
    form->NstaticimgClick(nullptr);
    EXPECT_EQ(form->ComponentCount(), components);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Create, TheMosaicKeepsOneLineBetweenBlocks)
{
    chosen = picture("g.png", 38, 29);
    const QImage original(chosen);
    form->mosaic_start = 1;
    form->mosaic_width = 1;
    form->mosaic_height = 1;
    form->NstaticimgClick(nullptr);
    auto* single = dynamic_cast<TMyImage*>(selected());
    ASSERT_NE(single, nullptr);
    // A block of one pixel takes the colour of that same pixel, so the whole picture has to come
    // out unchanged.
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 38; ++x)
            ASSERT_EQ(single->Picture()->Bitmap->image().pixel(x, y), original.pixel(x, y)) << x << "," << y;

    form->mosaic_width = 3;
    form->mosaic_height = 2;
    form->NstaticimgClick(nullptr);
    const QImage m = dynamic_cast<TMyImage*>(selected())->Picture()->Bitmap->image();
    // Blocks of 3 x 2 start every 4 pixels across and 3 down.
    EXPECT_EQ(m.pixel(2, 1), original.pixel(0, 0));
    EXPECT_EQ(m.pixel(3, 1), original.pixel(3, 1));  // the line between blocks
    // 6 / 4 and 4 / 3 both give 1, so the pixel lies in the second block each way, which starts at
    // (4, 3).
    EXPECT_EQ(m.pixel(6, 4), original.pixel(4, 3));
    // 5 mod 3 is 2, the row left between blocks, so the pixel is untouched although its column
    // lies inside a block.
    EXPECT_EQ(m.pixel(5, 5), original.pixel(5, 5));
    // The tenth block across starts at column 36 and has only two of its three columns left in a
    // picture 38 wide.
    EXPECT_EQ(m.pixel(37, 28), original.pixel(36, 27));  // a block cut by the edge
    // Sizes below 1 leave the picture as it is.
    form->mosaic_width = -1;
    form->NstaticimgClick(nullptr);
    EXPECT_EQ(dynamic_cast<TMyImage*>(selected())->Picture()->Bitmap->image().pixel(2, 1), original.pixel(2, 1));
}

TEST_F(Create, AVariablePictureShowsItsPlaceholder)
{
    bl = 1.5;
    form->NvaryimgClick(nullptr);
    auto* img = named<TMyImage>("VPICTURE1");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(selected(), img);
    EXPECT_EQ(img->Width, 105);
    EXPECT_EQ(img->Height, 105);
    EXPECT_EQ(img->Left, form->mmtoscreen(75, true) + 70);
    EXPECT_NEAR(img->w, mm(105) / 1.5, 1e-9);
    EXPECT_NEAR(img->l, mm(int(img->Left / 1.5)) - 50, 1e-9);
    EXPECT_TRUE(bool(img->OnDragDrop));
    // The placeholder bitmap at (10, 10), above the name written at y = 30.
    const QImage shown = img->Picture()->Bitmap->image();
    const QImage icon = form->bt->image();
    // The loop reads rows 0 to 19 of the icon, so it has to be taller than that. Drawn from y =
    // 10, those rows end at 29, just above the name.
    ASSERT_GT(icon.height(), 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < icon.width(); ++x)
            ASSERT_EQ(shown.pixel(10 + x, 10 + y), icon.pixel(x, y)) << x << "," << y;
}

TEST_F(Create, ABarcodeIsPlacedInPixelsOfTheBoxAndTakesTheNextFreeName)
{
    // A pasted barcode already holds the first name the counter would give.
    auto* pasted = new TMyCode(form.get());
    // The name is set by hand, so the counter stays at 0 and offers 1 first. The creator has to
    // find that taken and go on to 2, and the element's id and the counter have to follow.
    pasted->Name = "BARCODE1";
    form->ValueListEditor1->RowHeights[5] = 18;
    bl = 0.5;
    form->CodeButtonClick(nullptr);
    auto* code = named<TMyCode>("BARCODE2");
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->id, 2);
    EXPECT_EQ(TMyCode::gid, 2);
    EXPECT_EQ(form->picid, 1);
    EXPECT_EQ(selected(), code);
    // 125 px at zoom 0.5 are 250 px at zoom 1, so l is mm(250) - 50 = 16.15. In the same way the
    // 95 x 25 px box stands for 190 x 50.
    EXPECT_EQ(code->Left, 125);
    EXPECT_EQ(code->Top, 125);
    EXPECT_EQ(code->Width, 95);
    EXPECT_EQ(code->Height, 25);
    EXPECT_EQ(code->oldw, 95);
    EXPECT_NEAR(code->w, mm(190), 1e-9);
    EXPECT_NEAR(code->h, mm(50), 1e-9);
    EXPECT_NEAR(code->l, mm(250) - 50, 1e-9);
    // The bars get what the caption and margins leave over. The caption's height is its font size
    // in points turned into millimetres, so 9 pt is 3.175. The cast to float repeats the single
    // precision rounding, without which the tolerance of 1e-9 could fail.
    EXPECT_NEAR(code->bh, code->h - 0.4 - double(float(code->FFont->Size() * 25.4 / 72.0)) - code->offseth, 1e-9);
    EXPECT_EQ(code->FCaption, String("0000000000000"));
    EXPECT_EQ(code->FBarcodeType, 0);
    EXPECT_EQ(code->BarcodeAlign, 1);
    EXPECT_EQ(code->BackColor, clWindow);
    EXPECT_DOUBLE_EQ(code->thin, 0.33);
    // The row was opened to 18 before the click, and creating a barcode has to leave it open.
    EXPECT_EQ(form->ValueListEditor1->RowHeights[5](), 18);
    // Every component has a name: none was left half made.
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (dynamic_cast<TMyCode*>(form->GetComponent(i))) {
            EXPECT_FALSE(form->GetComponent(i)->Name().IsEmpty());
        }
}

// The taken name is sometimes the editor's and sometimes the picture's. Either clash has to move
// both on together, so that the two halves of a text keep matching numbers.
TEST_F(Create, EveryCreatorStepsOverANameThatIsTaken)
{
    chosen = picture("s.png", 8, 8);
    struct Row {
        const char* taken;
        std::function<void()> create;
        const char *first, *second;  // the new element's names
    };
    const Row rows[] = {
        {"sedit0", [this] { form->NstatictextClick(nullptr); }, "sedit1", "seditimage2"},
        {"veditimage1", [this] { form->NvarytextClick(nullptr); }, "vedit2", "veditimage2"},
        {"SIMAGE1", [this] { form->NstaticimgClick(nullptr); }, "SIMAGE2", "SIMAGE2"},
        {"VPICTURE1", [this] { form->NvaryimgClick(nullptr); }, "VPICTURE2", "VPICTURE2"},
    };
    for (const Row& r : rows) {
        // Reset for each row, so that the creator tries the taken name first. The elements of
        // earlier rows remain, but their names belong to other kinds and cannot clash.
        TMyTrans::gid = TMyImage::gid = TMyCode::gid = 0;
        form->picid = 0;
        (new TComponent(form.get()))->Name = r.taken;
        const int count = form->ComponentCount();
        r.create();
        EXPECT_NE(form->FindComponent(r.first), nullptr) << r.taken;
        EXPECT_NE(form->FindComponent(r.second), nullptr) << r.taken;
        // A picture is one component and a text is two, its editor and its image. Equal names in
        // the row mark the first case, and any further component would be a leftover of the
        // refused name.
        EXPECT_EQ(form->ComponentCount(), count + (String(r.first) == String(r.second) ? 1 : 2)) << r.taken;
    }
    // Left by the last row: number 1 was used up on the taken name and 2 on the new picture.
    EXPECT_EQ(TMyImage::gid, 2);
}

TEST_F(Create, TheButtonsAndMenuItemsMakeTheirElements)
{
    chosen = picture("b.png", 8, 8);
    struct Row {
        std::function<void()> press;
        const char* made;
    };
    // The order matters, since the numbers run on from row to row: the two static pictures take 1
    // and 2 of the shared counter, so the variable ones begin at 3.
    const Row rows[] = {
        {[this] { form->StaticButton->Click(); }, "seditimage1"},
        {[this] { form->Nstatictext->Click(); }, "seditimage2"},
        {[this] { form->VTextButton->Click(); }, "veditimage1"},
        {[this] { form->Nvarytext->Click(); }, "veditimage2"},
        {[this] { form->SImageButton->Click(); }, "SIMAGE1"},
        {[this] { form->Nstaticimg->Click(); }, "SIMAGE2"},
        {[this] { form->VImageButton->Click(); }, "VPICTURE3"},
        {[this] { form->Nvaryimg->Click(); }, "VPICTURE4"},
        {[this] { form->CodeButton->Click(); }, "BARCODE1"},
        {[this] { form->Nbar->Click(); }, "BARCODE2"},
    };
    for (const Row& r : rows) {
        r.press();
        TComponent* c = form->FindComponent(r.made);
        ASSERT_NE(c, nullptr) << r.made;
        EXPECT_EQ(selected(), c) << r.made;
    }
}

}  // namespace
