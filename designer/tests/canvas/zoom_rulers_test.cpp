// The zoom pass, the rulers and the page sheet: millimetre boxes become the
// same pixels at every zoom, on every page, however the pages were scrolled.
#include "designer/tests/canvas/canvas_env.h"

#include <QDir>

#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/random_pattern.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/qrcode.h"

namespace {

using canvastest::Canvas;
using canvastest::pixel;
using canvastest::px96;

const TColor ink = RGB(51, 51, 51), ground = RGB(238, 238, 238);

// Whether column x of the horizontal ruler has ink in rows [from, to).
bool hinked(TSmartForm* f, int x, int from, int to)
{
    const QImage img = f->Image2->Picture()->Bitmap()->ToImage();
    for (int y = from; y < to; ++y)
        if (pixel(img, x, y) == ink) return true;
    return false;
}

TEST_F(Canvas, TheZoomBoxHasSevenRatiosAndTakesNoTypedText)
{
    ASSERT_EQ(f->ComboBox3->Items()->Count(), 7);
    const char* texts[] = {"400%", "200%", "150%", "100%", "75%", "50%", "25%"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(f->ComboBox3->Items()->Get(i), String(texts[i]));
    EXPECT_EQ(f->ComboBox3->ItemIndex, 3);
    WideChar k = 'x';
    f->ComboBox3KeyPress(f->ComboBox3, k);
    EXPECT_EQ(k, 0);

    // The steps stop at both ends; the larger step goes up the list.
    zoom(1);
    f->SButtonzoomout->Click();
    EXPECT_EQ(f->ComboBox3->ItemIndex, 0);
    EXPECT_DOUBLE_EQ(bl, 4);
    f->Nzoomout->Click();
    EXPECT_EQ(f->ComboBox3->ItemIndex, 0);
    zoom(5);
    f->SButtonzoomin->Click();
    EXPECT_DOUBLE_EQ(bl, 0.25);
    f->Nzoomin->Click();
    EXPECT_EQ(f->ComboBox3->ItemIndex, 6);
    EXPECT_EQ(f->Nzoomout->ShortCut, TShortCut(16429));
    EXPECT_EQ(f->Nzoomin->ShortCut, TShortCut(8237));
    f->Nrealsize->Click();
    EXPECT_DOUBLE_EQ(bl, 1);

    // Above 100 % a step whose page edges leave the view scrolls the margin
    // area's corner to the view's corner, rulers alike: from 400 % down to
    // 200 % the far edges lie beyond the page control.
    zoom(0);
    f->SButtonzoomin->Click();
    ASSERT_DOUBLE_EQ(bl, 2);
    TScrollBoxEx* p = f->getscrollbox();
    EXPECT_EQ(p->HorzScrollBar()->Position, px96((f->OriginX + 5) * 2));
    EXPECT_EQ(p->VertScrollBar()->Position, px96((f->OriginY + 5) * 2));
    EXPECT_EQ(f->ScrollBox1->HorzScrollBar()->Position, p->HorzScrollBar()->Position);
    EXPECT_EQ(f->ScrollBox2->VertScrollBar()->Position, p->VertScrollBar()->Position);
    // Up to 400 %: the margin corner (15 mm) is still in view, nothing scrolls.
    f->SButtonzoomout->Click();
    ASSERT_DOUBLE_EQ(bl, 4);
    EXPECT_EQ(p->HorzScrollBar()->Position, 0);
}

TEST_F(Canvas, TheWorkedExamplesOfTheOrigin)
{
    ASSERT_EQ(f->PageControl1->ClientWidth, 1051);
    // 100 %: the page control's width taken as millimetres, the sheet centred.
    EXPECT_EQ(f->Image1->Width, px96(f->PageControl1->Width));
    EXPECT_NEAR(f->OriginX, 24.04, 0.005);
    EXPECT_EQ(f->mmtoscreen(f->OriginX * bl, true), 91);
    // 50 %.
    zoom(5);
    EXPECT_NEAR(f->OriginX, 153.08, 0.005);
    EXPECT_EQ(f->mmtoscreen(f->OriginX * bl, true), 289);
    // 400 %: wider than the page control, so the origin is 10 mm and 5 mm.
    zoom(0);
    EXPECT_DOUBLE_EQ(f->OriginX, 10);
    EXPECT_DOUBLE_EQ(f->OriginY, 5);
    EXPECT_EQ(f->Image1->Width, px96(210 * 4) + 40);
}

// One element of each placed kind on two pages, scrolled before each pass:
// after the pass every pixel box is the millimetre box at that zoom, every
// remembered box equals it, and every page is back at its corner.
TEST_F(Canvas, MillimetreBoxesBecomeTheSamePixelsAtEveryZoom)
{
    f->NinputpClick(nullptr);
    struct Mm {
        double l, t, w, h;
    };
    const Mm boxes[] = {{12.5, 20, 40, 15}, {100, 150.25, 30.5, 30.5}, {3, 260, 80, 12}};
    std::vector<TControl*> placed;
    for (int p = 0; p < 2; ++p) {
        auto* s = put<TMyShape>(box(p), "shape" + IntToStr(80 + p));
        s->x = boxes[0].l, s->y = boxes[0].t, s->w = boxes[0].w, s->h = boxes[0].h;
        auto* q = put<TQrCode>(box(p), "QRCODE" + IntToStr(80 + p));
        q->l = boxes[1].l, q->t = boxes[1].t, q->w = boxes[1].w, q->h = boxes[1].h;
        q->caption = "";  // resized, not drawn again
        auto* c = put<TCurveImage>(box(p), "CURVE" + IntToStr(80 + p));
        c->l = boxes[2].l, c->t = boxes[2].t, c->w = boxes[2].w, c->h = boxes[2].h;
        placed.insert(placed.end(), {s, q, c});
    }
    auto* text = put<TMyTrans>(box(1), "sedit80");
    text->l = 50, text->t = 50, text->w = 40, text->h = 10;

    const double ratios[] = {4, 2, 1.5, 1, 0.75, 0.5, 0.25};
    for (int z = 0; z < 7; ++z) {
        SCOPED_TRACE(z);
        for (int p = 0; p < 2; ++p) {
            box(p)->HorzScrollBar()->Position = 150;
            box(p)->VertScrollBar()->Position = 90;
        }
        f->StretchHandle1->Attach(placed[0]);
        zoom(z);
        const double b = ratios[z];
        EXPECT_DOUBLE_EQ(bl, b);
        EXPECT_EQ(f->StretchHandle1->GetChildCount(), 0);
        EXPECT_EQ(curPoint.x, -2);
        EXPECT_EQ(curPoint.y, -2);
        EXPECT_TRUE(f->zoomfinish);
        EXPECT_EQ(f->wenziflag, 1);
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(box(p)->HorzScrollBar()->Position, 0);
            EXPECT_EQ(box(p)->VertScrollBar()->Position, 0);
            EXPECT_EQ(box(p)->HorzScrollBar()->Range, f->Image1->Width + px96(2 * f->OriginX * b));
        }
        for (size_t k = 0; k < placed.size(); ++k) {
            const Mm& m = boxes[k % 3];
            TControl* c = placed[k];
            EXPECT_EQ(c->Left, px96((f->OriginX + m.l) * b)) << c->Name().toStdString();
            EXPECT_EQ(c->Top, px96((f->OriginY + m.t) * b)) << c->Name().toStdString();
            EXPECT_EQ(c->Width, px96(m.w * b)) << c->Name().toStdString();
            EXPECT_EQ(c->Height, px96(m.h * b)) << c->Name().toStdString();
        }
        auto* s = static_cast<TMyShape*>(placed[0]);
        EXPECT_EQ(s->oldx, s->Left);
        EXPECT_EQ(s->oldw, s->Width);
        auto* q = static_cast<TQrCode*>(placed[1]);
        EXPECT_EQ(q->oldy, q->Top);
        EXPECT_EQ(q->oldh, q->Height);
        EXPECT_NEAR(text->Zoom(), int(b * 100) / 100.0, 1e-9);
        EXPECT_EQ(text->Width, px96(40 * b));
        // The sheet: silver left of it, white at its first pixel, the
        // darkest grey on the margin's first grid line, inside the window
        // the page is shown in (page 1 after the pass).
        const QImage img = f->Image1->BackingImage();
        const int sheetx = px96(f->OriginX * b), sheety = px96(f->OriginY * b);
        // A row 3 mm into the margin area, between two horizontal grid lines.
        const int row = px96((f->OriginY + 5 + 3) * b);
        const int left = px96((f->OriginX + 5) * b);
        ASSERT_LT(row, img.height());
        EXPECT_EQ(pixel(img, sheetx - 1, row), clSilver);
        EXPECT_EQ(pixel(img, sheetx, row), clWhite);
        EXPECT_EQ(pixel(img, sheetx + 1, sheety - 1), clSilver);
        EXPECT_EQ(pixel(img, sheetx + 1, sheety), clWhite);
        // At 25 % the 2-mm lines lie in nearly every pixel row.
        if (b >= 0.5) {
            EXPECT_EQ(pixel(img, left, row), RGB(208, 208, 208));
            EXPECT_EQ(pixel(img, left + px96(2 * b), row), RGB(240, 240, 240));
            EXPECT_EQ(pixel(img, left + px96(8 * b), row), RGB(224, 224, 224));
            EXPECT_EQ(pixel(img, left + px96(16 * b), row), RGB(208, 208, 208));
            EXPECT_EQ(pixel(img, left + px96(3 * b), row), clWhite);
        }
        EXPECT_EQ(f->ScrollBox1->HorzScrollBar()->Range, box(1)->HorzScrollBar()->Range + 80);
    }
    EXPECT_EQ(f->PageControl1->ActivePageIndex, 1) << "the shown page stays";
    // Seven passes read the millimetres and never write them back.
    auto* s = static_cast<TMyShape*>(placed[0]);
    EXPECT_EQ(std::vector<double>({s->x, s->y, s->w, s->h}), std::vector<double>({12.5, 20, 40, 15}));
    auto* q = static_cast<TQrCode*>(placed[1]);
    EXPECT_EQ(std::vector<double>({q->l, q->t, q->w, q->h}), std::vector<double>({100, 150.25, 30.5, 30.5}));
    EXPECT_EQ(text->l, 50);
}

// The stored millimetre box of each element of every page, sorted. A text's
// editor is left out: the template stores its picture's box, and the reader
// derives the editor's from the pixels at the zoom of the moment.
std::vector<std::string> mmboxes(TSmartForm* f)
{
    std::vector<std::string> out;
    for (int p = 0; p < f->PageControl1->PageCount(); ++p) {
        auto* b = dynamic_cast<TScrollBoxEx*>(f->FindComponent("Scroll" + IntToStr(p)));
        for (int i = 0; b && i < b->ControlCount(); ++i) {
            TControl* c = b->GetControl(i);
            double l = 0, t = 0, w = 0, h = 0;
            if (auto* s = dynamic_cast<TMyShape*>(c)) l = s->x, t = s->y, w = s->w, h = s->h;
#define MM(T) else if (auto* e = dynamic_cast<T*>(c)) l = e->l, t = e->t, w = e->w, h = e->h;
            MM(TRichImage) MM(TMyImage) MM(TCurveImage) MM(TMyCode) MM(TQrCode) MM(TRandQr)
            MM(TMatrxCode) MM(TMonCode) MM(TRandLine) MM(TRandGrid)
#undef MM
            else continue;
            out.push_back(QString("%1 %2 %3,%4,%5,%6").arg(p).arg(c->ClassName().qt())
                              .arg(l, 0, 'f', 2).arg(t, 0, 'f', 2).arg(w, 0, 'f', 2).arg(h, 0, 'f', 2).toStdString());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The sample saved after a pass at 150 % and at 400 % reopens with every
// element's millimetre box as it was (to 0.01 mm).
TEST_F(Canvas, TheSampleSavedAtAnyZoomReopensWithTheSameMillimetres)
{
    const String sample = String(TAVIK_SOURCE_DIR) + "/resources/sample/sample.vdp";
    f->openxml(sample);
    const std::vector<std::string> opened = mmboxes(f);
    ASSERT_GT(opened.size(), 15u);
    // The zoom pass itself leaves the editors' boxes as they were too.
    auto* editor = dynamic_cast<TMyTrans*>(f->FindComponent("sedit1"));
    ASSERT_NE(editor, nullptr);
    const std::vector<double> editorbox{editor->l, editor->t, editor->w, editor->h};
    zoom(0);
    zoom(6);
    EXPECT_EQ(std::vector<double>({editor->l, editor->t, editor->w, editor->h}), editorbox);
    for (int z : {2, 0}) {
        SCOPED_TRACE(z);
        zoom(z);
        EXPECT_EQ(mmboxes(f), opened);
        const String copy = ProgramDir() + "templ/zoomed" + IntToStr(z) + ".vdp";
        f->vdpfilename = copy;
        f->savexml();
        f->openxml(copy);
        zoom(3);
        EXPECT_EQ(mmboxes(f), opened);
    }
}

TEST_F(Canvas, RulerMarksFollowTheZoomBands)
{
    // 100 %: the 0 mark at the sheet's edge, a tick every millimetre.
    EXPECT_TRUE(hinked(f, 91, 0, 4)) << "the long mark of 0";
    EXPECT_TRUE(hinked(f, px96(f->OriginX + 1), 16, 20));
    EXPECT_TRUE(hinked(f, px96(f->OriginX + 10), 4, 16));
    EXPECT_FALSE(hinked(f, 90, 16, 20)) << "nothing left of 0";
    EXPECT_EQ(pixel(f->Image2->Picture()->Bitmap()->ToImage(), 0, 25), ground);
    // The vertical ruler: the 0 mark on its own origin.
    {
        const QImage v = f->Image3->Picture()->Bitmap()->ToImage();
        const int y = px96(f->OriginY);
        EXPECT_EQ(pixel(v, 1, y), ink);
        EXPECT_EQ(pixel(v, 18, px96(f->OriginY + 1)), ink);
        EXPECT_EQ(pixel(v, 10, px96(f->OriginY + 0.5)), ground);
    }
    // 75 %: ten-millimetre ticks only.
    zoom(4);
    EXPECT_FALSE(hinked(f, px96((f->OriginX + 1) * bl), 16, 20));
    EXPECT_TRUE(hinked(f, px96((f->OriginX + 10) * bl), 4, 16));
    // 50 %: hundreds only.
    zoom(5);
    EXPECT_FALSE(hinked(f, px96((f->OriginX + 10) * bl), 4, 16));
    EXPECT_TRUE(hinked(f, px96((f->OriginX + 100) * bl), 0, 4));
    // 400 %, origin 10 mm: the last mark that fits is 386 mm.
    zoom(0);
    const int last = px96((10 + 386) * 4.0);
    EXPECT_EQ(last, 5987);
    EXPECT_TRUE(hinked(f, last, 16, 20));
    for (int x = last + 1; x < 6000; ++x) EXPECT_FALSE(hinked(f, x, 16, 20)) << x;
}

TEST_F(Canvas, TheSheetShowsTheBackgroundOnlyWhenThereIsOneAndOverprintIsOff)
{
    const int x = px96(f->OriginX + 1), y = px96(f->OriginY + 1);
    f->Image1->BackingImage().fill(Qt::red);
    f->pdfname = "back.pdf";
    f->overprint = 0;
    f->drawcell();
    EXPECT_EQ(pixel(f->Image1->BackingImage(), x, y), clRed) << "the background picture's turn";
    f->overprint = 1;
    f->drawcell();
    EXPECT_EQ(pixel(f->Image1->BackingImage(), x, y), clWhite);
    f->pdfname = "";

    // Without margins the grid starts on the sheet's edge; its far edge has none.
    f->LMargin = f->RMargin = f->TMargin = f->BMargin = 0;
    f->drawcell();
    const QImage img = f->Image1->BackingImage();
    const int row = px96(f->OriginY + 3);
    EXPECT_EQ(pixel(img, px96(f->OriginX), row), RGB(208, 208, 208));
    EXPECT_EQ(pixel(img, px96(f->OriginX) + px96(209), row), clWhite);
    EXPECT_EQ(pixel(img, px96(f->OriginX) + px96(206), row), RGB(240, 240, 240));
    EXPECT_EQ(pixel(img, px96(f->OriginX) + px96(208), row), RGB(208, 208, 208));
}

TEST_F(Canvas, ScrollingAPageScrollsTheRulersAndRepaintsTheSheetInPlace)
{
    zoom(1);
    TScrollBoxEx* p = f->getscrollbox();
    ASSERT_GT(p->HorzScrollBar()->MaxPosition(), 40);
    p->Perform(WM_HSCROLL, WPARAM(SB_THUMBPOSITION | (40 << 16)), 0);
    p->Perform(WM_VSCROLL, WPARAM(SB_THUMBPOSITION | (30 << 16)), 0);
    EXPECT_EQ(p->HorzScrollBar()->Position, 40);
    EXPECT_EQ(f->ScrollBox1->HorzScrollBar()->Position, 40);
    EXPECT_EQ(f->ScrollBox2->VertScrollBar()->Position, 30);
    EXPECT_EQ(f->Image1->Left, 0);
    EXPECT_EQ(f->Image1->Top, 0);
    const QImage img = f->Image1->BackingImage();
    const int sheetx = px96(f->OriginX * 2) - 40;
    const int row = px96((f->OriginY + 8) * 2) - 30;
    ASSERT_GT(sheetx, 0);
    EXPECT_EQ(pixel(img, sheetx - 1, row), clSilver);
    EXPECT_EQ(pixel(img, sheetx, row), clWhite);
}

TEST_F(Canvas, RulerAndGridSwitchesShowTheirStateAndRestoreTheLayout)
{
    const TRect before = f->PageControl1->BoundsRect();
    EXPECT_TRUE(f->Nruler->Caption().Pos("  √") > 0);
    f->Nruler->Click();
    EXPECT_EQ(f->ruler, 0);
    EXPECT_EQ(f->Nruler->Caption().Pos("√"), 0);
    EXPECT_FALSE(bool(f->ScrollBox1->Visible));
    EXPECT_EQ(f->PageControl1->Left, before.Left - 24);
    EXPECT_EQ(f->PageControl1->Height, before.Height() + 24);
    f->Nruler->Click();
    EXPECT_EQ(f->ruler, 20);
    EXPECT_EQ(f->PageControl1->BoundsRect(), before);
    EXPECT_TRUE(bool(f->ScrollBox2->Visible));

    const int x = px96(f->OriginX + 5), row = px96(f->OriginY + 8);
    f->Ngrid->Click();
    EXPECT_EQ(f->grid, 0);
    EXPECT_EQ(f->Ngrid->Caption().Pos("√"), 0);
    EXPECT_EQ(pixel(f->Image1->BackingImage(), x, row), clWhite);
    f->Ngrid->Click();
    EXPECT_TRUE(f->Ngrid->Caption().Pos("  √") > 0);
    EXPECT_EQ(pixel(f->Image1->BackingImage(), x, row), RGB(208, 208, 208));
}

}  // namespace
