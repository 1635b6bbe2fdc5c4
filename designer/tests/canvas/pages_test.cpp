// Design pages: the millimetre conversion, the shown page's box, inserting,
// deleting and switching pages, and page setup.
#include "designer/tests/canvas/canvas_env.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QTabBar>
#include <QTimer>

#include "layout/layout_forms.h"
#include "model/mycode.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/qrcode.h"
#include "testsupport/modal_guard.h"

namespace {

using canvastest::Canvas;

TEST_F(Canvas, MillimetresBecomeWholePixelsOnTheAskedAxis)
{
    struct Row {
        double ppi, mm;
        int px;
    };
    const Row rows[] = {
        {96, 10, 38}, {96, 210, 794}, {96, 297, 1123}, {96, -1, -3}, {96, -0.1, 0}, {96, 0, 0},
        {120, 210, 992}, {120, 297, 1403},
    };
    for (const Row& r : rows) {
        f->screenX = f->screenY = 25.39999968 / r.ppi;
        EXPECT_EQ(f->mmtoscreen(r.mm, true), r.px) << r.ppi << " dpi, " << r.mm << " mm";
        EXPECT_EQ(f->mmtoscreen(r.mm, false), r.px) << r.ppi << " dpi, " << r.mm << " mm";
        // Back to millimetres within half a pixel.
        if (r.mm > 0) {
            EXPECT_NEAR(f->screentomm(r.px, true), r.mm, 25.4 / r.ppi / 2);
        }
    }
    // A zero divisor spoils only its own axis.
    f->screenX = 0;
    f->screenY = canvastest::kMm96;
    EXPECT_EQ(f->mmtoscreen(10, true), -1);
    EXPECT_EQ(f->mmtoscreen(10, false), 38);
    f->screenX = canvastest::kMm96;
    f->screenY = 0;
    EXPECT_EQ(f->mmtoscreen(10, true), 38);
    EXPECT_EQ(f->mmtoscreen(10, false), -1);
    f->screenX = f->screenY = canvastest::kMm96;
}

TEST_F(Canvas, EveryPageFindsItsOwnBoxUpToPage100)
{
    EXPECT_EQ(f->PageControl1->Pages[0]->Caption(), "page0");
    EXPECT_EQ(f->getscrollbox(), f->Scroll0);
    for (int i = 1; i <= 100; ++i) {
        auto* tab = new TTabSheet(f->PageControl1);
        tab->PageControl = f->PageControl1;
        tab->Caption = "Page" + IntToStr(i);
        f->newpagebox(tab, i);
    }
    for (int i : {1, 9, 10, 12, 99, 100}) {
        f->PageControl1->ActivePageIndex = i;
        TScrollBoxEx* b = f->getscrollbox();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Name(), "Scroll" + IntToStr(i));
        EXPECT_EQ(f->Image1->Parent(), b);
        EXPECT_EQ(f->Image1->Left, 0);
        EXPECT_EQ(f->Image1->Top, 0);
    }
    // A tab without a page box is no page: nothing is found and the paint
    // box stays where it was.
    auto* stray = new TTabSheet(f->PageControl1);
    stray->PageControl = f->PageControl1;
    stray->Caption = "Page101";
    TWinControl* before = f->Image1->Parent();
    f->PageControl1->ActivePage = stray;
    EXPECT_EQ(f->getscrollbox(), nullptr);
    EXPECT_EQ(f->Image1->Parent(), before);
    delete stray;
}

TEST_F(Canvas, InsertingAddsTheNextNumberAndShowsTheFollowingPage)
{
    f->NinputpClick(nullptr);
    f->NinputpClick(nullptr);
    ASSERT_EQ(f->PageControl1->PageCount(), 3);
    f->PageControl1->ActivePageIndex = 0;
    f->Ndelp->Enabled = false;
    f->Ninputp->Click();
    ASSERT_EQ(f->PageControl1->PageCount(), 4);
    EXPECT_EQ(f->PageControl1->Pages[3]->Caption(), "Page3");
    ASSERT_NE(box(3), nullptr);
    EXPECT_EQ(box(3)->Parent(), f->PageControl1->Pages[3]);
    EXPECT_EQ(f->PageControl1->ActivePageIndex, 1) << "the page after the shown one";
    EXPECT_EQ(f->Image1->Parent(), box(1));
    EXPECT_TRUE(f->Ndelp->Enabled);
    EXPECT_TRUE(f->Ninput->Enabled);
    EXPECT_EQ(box(3)->Color, clSilver);
}

TEST_F(Canvas, DeletingAPageKeepsTheSharedControlsAndRenumbersTheRest)
{
    for (int i = 0; i < 3; ++i) f->NinputpClick(nullptr);
    ASSERT_EQ(f->PageControl1->PageCount(), 4);
    auto* shape = put<TMyShape>(box(1), "shape71");
    auto* kept = put<TMyShape>(box(2), "shape72");
    (void)shape;
    // The paint box, the handle (holding an element of the page) and the
    // in-place editor all sit on the page that goes.
    f->PageControl1->ActivePageIndex = 1;
    f->getscrollbox();
    auto* pic = put<TMyCode>(box(1), "BARCODE71");
    f->StretchHandle1->Attach(pic);
    f->TransEdit1->Parent = box(1);
    f->transource = f->TransEdit1;
    f->Ndelp->Click();

    ASSERT_EQ(f->PageControl1->PageCount(), 3);
    EXPECT_EQ(f->FindComponent("shape71"), nullptr);
    EXPECT_EQ(f->FindComponent("BARCODE71"), nullptr);
    EXPECT_EQ(f->StretchHandle1->GetChildCount(), 0);
    for (int i = 0; i < 3; ++i) {
        TTabSheet* tab = f->PageControl1->Pages[i];
        EXPECT_EQ(tab->Caption(), i == 0 ? String("page0") : "Page" + IntToStr(i));
        ASSERT_NE(box(i), nullptr) << i;
        EXPECT_EQ(box(i)->Parent(), tab);
    }
    EXPECT_EQ(box(3), nullptr);
    EXPECT_EQ(kept->Parent(), box(1)) << "the old page 2 is page 1 now";
    EXPECT_EQ(f->PageControl1->ActivePageIndex, 1);
    EXPECT_EQ(f->Image1->Parent(), box(1));
    EXPECT_EQ(f->TransEdit1->Parent(), box(1));
    EXPECT_FALSE(bool(f->TransEdit1->Visible));
    EXPECT_EQ(f->transource, f->TransEdit1) << "the shared editor lives on";

    // Links from a page that stays to one that goes are let go.
    auto* text = put<TMyTrans>(f->Scroll0, "sedit71");
    auto* qr = put<TRandQr>(box(2), "RANDQR71");
    auto* tied = put<TRichImage>(box(2), "editimage71");
    auto* stay = put<TRandQr>(f->Scroll0, "RANDQR72");
    text->randqr = qr;
    stay->image = tied;
    f->PageControl1->ActivePageIndex = 2;
    f->NdelpClick(nullptr);
    EXPECT_EQ(text->randqr, nullptr);
    EXPECT_EQ(stay->image, nullptr);
    ASSERT_EQ(f->PageControl1->PageCount(), 2);

    // A new page takes the next free number, with no clash.
    f->NinputpClick(nullptr);
    EXPECT_EQ(f->PageControl1->Pages[2]->Caption(), "Page2");
    EXPECT_NE(box(2), nullptr);

    // The first page can go too: the next page becomes page0 with Scroll0.
    f->PageControl1->ActivePageIndex = 0;
    f->NdelpClick(nullptr);
    EXPECT_EQ(f->PageControl1->Pages[0]->Caption(), "page0");
    EXPECT_EQ(f->Scroll0, box(0));
    EXPECT_EQ(f->Scroll0->Parent(), f->PageControl1->Pages[0]);
    EXPECT_EQ(f->TabSheet1, f->PageControl1->Pages[0]);
    EXPECT_EQ(kept->Parent(), f->Scroll0);

    // Down to one page: the command is disabled and the last page stays.
    while (f->PageControl1->PageCount() > 1) f->NdelpClick(nullptr);
    EXPECT_FALSE(bool(f->Ndelp->Enabled));
    EXPECT_FALSE(bool(f->Ndelp1->Enabled));
    f->NdelpClick(nullptr);
    EXPECT_EQ(f->PageControl1->PageCount(), 1);
    EXPECT_EQ(f->getscrollbox(), f->Scroll0);
    // The zoom pass lays the remaining page out as page 0.
    zoom(2);
    EXPECT_EQ(f->Image1->Parent(), f->Scroll0);
}

TEST_F(Canvas, SwitchingPagesScrollsTheLeftPageBackToItsCorner)
{
    f->NinputpClick(nullptr);
    zoom(0);
    f->PageControl1->ActivePageIndex = 0;
    f->getscrollbox();
    f->Scroll0->HorzScrollBar()->Position = 300;
    f->Scroll0->VertScrollBar()->Position = 200;
    ASSERT_EQ(f->Scroll0->HorzScrollBar()->Position, 300);
    f->Nnextpage->Click();
    EXPECT_EQ(f->PageControl1->ActivePageIndex, 1);
    EXPECT_EQ(f->Scroll0->HorzScrollBar()->Position, 0);
    EXPECT_EQ(f->Scroll0->VertScrollBar()->Position, 0);
    EXPECT_EQ(f->Image1->Parent(), box(1));
    f->Nnextpage->Click();   // past the last page: the first again
    EXPECT_EQ(f->PageControl1->ActivePageIndex, 0);
    f->Npriorpage->Click();
    EXPECT_EQ(f->PageControl1->ActivePageIndex, 1);
}

// A right click: to the widget under the point, passed up as unhandled.
void rightclick(QWidget* w, QPoint at)
{
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &e);
}

TEST_F(Canvas, ThePageMenuOpensOnATabOnly)
{
    std::vector<TPopupMenu*> shown;
    vcl::SetPopupHook([&](TPopupMenu* m, int, int) { shown.push_back(m); });
    QTabBar* tabs = f->PageControl1->TabBar();
    rightclick(tabs, tabs->tabRect(0).center());
    rightclick(f->Scroll0->ClientWidget(), QPoint(200, 200));
    vcl::SetPopupHook(nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], f->PopupMenu1);
    EXPECT_EQ(f->PopupMenu1->Items()->Count(), 3);
    f->Ninputp1->Click();
    EXPECT_EQ(f->PageControl1->PageCount(), 2);
    EXPECT_TRUE(bool(f->Ndelp1->Enabled));
    f->Ndelp1->Click();
    EXPECT_EQ(f->PageControl1->PageCount(), 1);
}

// Confirms or cancels the page setup dialog once it shows.
void answer(bool ok)
{
    QTimer::singleShot(0, [ok] { (ok ? PageSetForm->Button1 : PageSetForm->Button2)->Click(); });
}

TEST_F(Canvas, PageSetupChecksBothNumbersBeforeChangingThePage)
{
    testsupport::ModalExpected modal;  // the dialog is answered by answer()
    TPageSetForm* d = PageSetForm;
    d->ComboBox1->ItemIndex = d->ComboBox1->Items()->Count() - 1;  // a size of one's own
    d->ComboBox3->ItemIndex = 1;
    d->ComboBox3Change(d->ComboBox3);
    d->WidthEdt->Text = "8.5";
    d->HeightEdt->Text = "11";
    answer(true);
    f->NpagesetClick(nullptr);
    EXPECT_NEAR(f->PageWidth, 215.9, 1e-4);
    EXPECT_NEAR(f->PageHeight, 279.4, 1e-4);
    EXPECT_EQ(f->LMargin + f->RMargin + f->TMargin + f->BMargin, 0);
    EXPECT_TRUE(bool(f->Enabled));
    // The zoom pass ran for the new size: the paint box holds the page.
    EXPECT_GE(f->Image1->Width, canvastest::px96(215.9) + 40);
    EXPECT_GE(f->OriginX, 5);

    // A height that is no number changes nothing, the width neither.
    f->TMargin = 5;
    d->WidthEdt->Text = "4";
    d->HeightEdt->Text = "11x";
    answer(true);
    EXPECT_THROW(f->NpagesetClick(nullptr), Exception);
    EXPECT_NEAR(f->PageWidth, 215.9, 1e-4);
    EXPECT_EQ(f->TMargin, 5);

    // Cancel: nothing either.
    d->WidthEdt->Text = "3";
    d->HeightEdt->Text = "3";
    answer(false);
    f->NpagesetClick(nullptr);
    EXPECT_NEAR(f->PageWidth, 215.9, 1e-4);
}

}  // namespace
