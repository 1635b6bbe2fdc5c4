// Rotation: the angle step, the quarter turn of the box about its centre,
// the millimetre refresh with its one-pixel tolerance, the turned picture
// pixels, the text-direction switch, one rotation record naming the element;
// and a turned text saved and reopened where it was.
#include <QFile>
#include <QTemporaryDir>

#include "designer/tests/canvas_window.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "vcl/math.h"

namespace {

using canvastest::CanvasWindow;
using canvastest::mm;

// Each test places elements at known pixel boxes, selects them with pick and presses the rotate
// button through rotate(). A turn changes several things that must agree: the angle, the pixel
// box, the millimetres derived from it, the drawn picture, the selection handle and the undo
// stack. The layout pass places elements from their millimetres, so a box whose two measures
// disagree would jump at the next zoom change. For texts the selected picture has a separate
// editor, which must stay centred on it.
class Rotation : public CanvasWindow {
protected:
    void SetUp() override
    {
        // The micro-dot element reads its code sizes from the settings.
        QFile ini(folder.path("design.ini"));
        // Appending keeps the settings that are already in the file.
        if (ini.open(QIODevice::Append)) ini.write("\r\n[WECODE]\r\nd=4\r\nc=30\r\n");
        ini.close();
        // The base set-up runs last, so the added section is on disk before the window exists.
        CanvasWindow::SetUp();
    }
    // The button, and the release that ends the handle's capture.
    void rotate()
    {
        form->RotateBtn->Click();
        ReleaseCapture();
    }
    std::vector<CRotateUndo*> turns() const
    {
        std::vector<CRotateUndo*> out;
        // A record of another kind becomes a null entry and is not dropped, so the size counts all
        // undo steps and callers test the pointer. The records still belong to undolist.
        for (auto& r : undolist->undostack()) out.push_back(dynamic_cast<CRotateUndo*>(r.get()));
        return out;
    }
};

TEST_F(Rotation, TheAngleStepsAQuarterAndWrapsAt270)
{
    // Angles below 270 gain 90, and those from 270 up go to 0: 45 gives 135, -90 gives 0, and 300
    // gives 0, not 30.
    const int steps[][2] = {{0, 90}, {90, 180}, {180, 270}, {270, 0}, {300, 0}, {45, 135}, {-90, 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s[0]));
        auto* m = place<TMatrxCode>(200, 150, 60, 60);
        m->caption = "turn";
        m->degree = s[0];
        auto* d = place<TMonCode>(400, 150, 60, 60);
        d->degree = s[0];
        // The casts give the braced list one element type, which cannot be deduced from pointers
        // to different classes.
        for (TControl* c : {static_cast<TControl*>(m), static_cast<TControl*>(d)}) {
            pick(c);
            rotate();
        }
        EXPECT_EQ(m->degree, s[1]);
        EXPECT_EQ(d->degree, s[1]);
        // The handle has to let go of the elements before they are deleted, or it would keep a
        // dangling child.
        form->StretchHandle1->Detach();
        for (TControl* c : {static_cast<TControl*>(m), static_cast<TControl*>(d)}) {
            form->releaseelement(c);
            delete c;
        }
    }
}

TEST_F(Rotation, TheBoxTurnsAboutItsCentreAndItsMillimetresFollowThePixels)
{
    // The sides differ by 59, an odd number, so the halving has to round. The left edge goes to
    // 200 + 29 = 229 and the top to 150 - 29 = 121.
    auto* c = place<TMyCode>(200, 150, 100, 41);
    pick(c);
    rotate();
    // Halves truncated toward zero: (100 - 41) / 2 = 29, (41 - 100) / 2 = -29.
    EXPECT_EQ(c->BoundsRect(), Rect(229, 121, 229 + 41, 121 + 100));
    EXPECT_EQ(c->Fdegree, 90);
    EXPECT_NEAR(c->w, mm(41), 0.0005);
    EXPECT_NEAR(c->h, mm(100), 0.0005);
    // Positions in millimetres count from the page origin, while the pixel position includes it,
    // so the origin is taken off again.
    EXPECT_NEAR(c->l, form->screentomm(229, true) - form->OriginX, 0.0005);
    EXPECT_NEAR(c->t, form->screentomm(121, false) - form->OriginY, 0.0005);
    EXPECT_EQ(c->oldx, 229);
    EXPECT_EQ(c->oldh, 100);
    TBitmap* b = c->Picture()->Bitmap;
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Width, 41);
    EXPECT_EQ(b->Height, 100);
    // The grid shows the new box; the handle frames it on the element's page.
    EXPECT_EQ(row("89"), FloatToStr(RoundTo(c->w, -3)));
    EXPECT_EQ(row("101"), FloatToStr(RoundTo(c->t, -3)));
    EXPECT_EQ(form->StretchHandle1->GetChildControl(0), c);
    // The frame reaches 2 pixels beyond the left and top and 3 beyond the right and bottom: 229 -
    // 2 = 227, and 229 + 41 + 3 = 273.
    EXPECT_EQ(form->StretchHandle1->BoundsRect(), Rect(227, 119, 229 + 44, 121 + 103));
    std::vector<CRotateUndo*> r = turns();
    ASSERT_EQ(r.size(), 1u);
    ASSERT_TRUE(r[0]);
    EXPECT_EQ(r[0]->name, c->Name());
    EXPECT_EQ(r[0]->next, 0);
    EXPECT_EQ(form->control, c);

    // Every two turns bring the pixel box back; four turns the angle.
    rotate();
    // Truncation toward zero makes the two shifts cancel: 229 - 29 = 200. Rounding down would
    // shift by -30 and leave the box at 199, drifting with every pair of turns.
    EXPECT_EQ(c->BoundsRect(), Rect(200, 150, 300, 191));
    rotate();
    rotate();
    EXPECT_EQ(c->Fdegree, 0);
    EXPECT_EQ(c->BoundsRect(), Rect(200, 150, 300, 191));
    EXPECT_EQ(turns().size(), 4u);
}

TEST_F(Rotation, AtEveryZoomOnAScrolledPageTheNextLayoutKeepsTheTurnedBox)
{
    auto* c = place<TMyCode>(200, 150, 100, 41);
    for (int zoom : {1, 3, 5}) {  // 200 %, 100 %, 50 %
        form->ComboBox3->ItemIndex = zoom;
        form->ComboBox3Change(form->ComboBox3);
        TScrollBoxEx* box = form->getscrollbox();
        box->HorzScrollBar()->Position = 30;
        box->VertScrollBar()->Position = 17;
        SCOPED_TRACE(std::to_string(bl) + " scrolled " + std::to_string(box->HorzScrollBar()->Position) + "," +
                     std::to_string(box->VertScrollBar()->Position));
        // The same element is turned once per zoom, so each round starts from the box the previous
        // one left.
        pick(c);
        rotate();
        const TRect turned = c->BoundsRect();
        // The positions are read back because a scroll bar may limit what was set to its own
        // range.
        const int H = box->HorzScrollBar()->Position, V = box->VertScrollBar()->Position;
        // The layout pass places from millimetres, unscrolled.
        form->ComboBox3Change(form->ComboBox3);
        // Control positions are relative to the scrolled view, so the scroll offset is added back:
        // with H = 30, a left edge of 170 is expected at 200. One pixel is allowed for the trip
        // through rounded millimetres.
        EXPECT_LE(std::abs(c->GetLeft() - (turned.Left + H)), 1);
        EXPECT_LE(std::abs(c->GetTop() - (turned.Top + V)), 1);
        EXPECT_LE(std::abs(c->GetWidth() - turned.Width()), 1);
        EXPECT_LE(std::abs(c->GetHeight() - turned.Height()), 1);
    }
}

TEST_F(Rotation, ASquareKeepsItsMillimetresUnlessTheyWereOffByMoreThanAPixel)
{
    auto* q = place<TQrCode>(200, 150, 60, 60);
    q->caption = "square";
    q->w = mm(60) + 0.2;   // within one pixel of its 60 pixels: kept
    q->h = mm(60) + 0.8;   // three pixels off: taken from the pixels
    pick(q);
    rotate();
    // A square has no pixel change to show, which leaves the millimetre rule alone to test. Width
    // and height are judged separately, so one is kept while the other is refreshed.
    EXPECT_EQ(q->BoundsRect(), Rect(200, 150, 260, 210));
    EXPECT_DOUBLE_EQ(q->w, mm(60) + 0.2);
    EXPECT_DOUBLE_EQ(q->h, RoundTo(form->screentomm(60, false), -3));
    EXPECT_EQ(q->Fdegree, 90);
}

TEST_F(Rotation, OtherKindsAndOtherSelectionsAreLeftAlone)
{
    // With 80 by 20 boxes an unwanted turn would show at once as a width of 20.
    auto* s = place<TMyShape>(100, 100, 80, 20);
    auto* l = place<TRandLine>(300, 100, 80, 20);
    auto* g = place<TRandGrid>(100, 300, 80, 20);
    auto* w = place<TWeCode>(300, 300, 80, 20);
    auto* v = place<TCurveImage>(700, 300, 80, 20);
    auto* a = place<TMyCode>(500, 100, 80, 20);
    auto* b = place<TMyCode>(500, 300, 80, 20);
    for (TControl* c : {static_cast<TControl*>(s), static_cast<TControl*>(l), static_cast<TControl*>(g),
                        static_cast<TControl*>(w), static_cast<TControl*>(v)}) {
        pick(c);
        rotate();
        EXPECT_EQ(c->GetWidth(), 80) << c->ClassName().toStdString();
        EXPECT_EQ(form->control, c);
    }
    // Two more cases follow in which the button must do nothing: no selection, then two elements
    // selected.
    form->StretchHandle1->Detach();
    rotate();
    pick(a);
    pick(b, Qt::ShiftModifier);
    rotate();
    EXPECT_EQ(a->GetWidth(), 80);
    EXPECT_EQ(b->Fdegree, 0);
    // This one check covers all the presses above, since nothing has cleared the undo list in
    // between.
    EXPECT_TRUE(undolist->IsUndoEmpty());
}

TEST_F(Rotation, APictureTurnsItsPixelsAQuarterCounterClockwise)
{
    auto* e = place<TMyImage>(200, 150, 3, 2);
    TBitmap src(3, 2);
    src.PixelFormat = pf24bit;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) src.Canvas()->Pixels[x][y] = TColor(0x10 * (x + 1) + 0x1000 * (y + 1));
    e->Picture()->Bitmap = &src;
    pick(e);
    rotate();
    EXPECT_EQ(e->degree, 90);
    EXPECT_EQ(e->GetWidth(), 2);
    EXPECT_EQ(e->GetHeight(), 3);
    EXPECT_TRUE(e->Visible);
    TBitmap* b = e->Picture()->Bitmap;
    // The size is settled first because the loop below addresses pixels by it. The source's top
    // right pixel (2, 0) must land at the top left, column 0 and row 2 - 2 = 0.
    ASSERT_EQ(b->Width, 2);
    ASSERT_EQ(b->Height, 3);
    // (x, y) of the source goes to column y, row W - 1 - x.
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(b->Canvas()->Pixels[y][2 - x], src.Canvas()->Pixels[x][y]) << x << "," << y;
}

TEST_F(Rotation, TheTextDirectionSwitchTurnsATextVerticalAndBack)
{
    TRichImage* p = placetext(200, 150);
    TMyTrans* e = p->myedit;
    // Starting from 180 shows that the switch sets 270 whatever the angle was, and that switching
    // back gives 0, not the old 180.
    e->degree = 180;
    const TRect before = p->BoundsRect();
    pick(p);
    form->VerticalBtn->Click();
    ReleaseCapture();
    EXPECT_TRUE(p->vertical);
    EXPECT_EQ(e->degree, 270);
    EXPECT_EQ(p->GetWidth(), 30);
    EXPECT_EQ(p->GetHeight(), 120);
    EXPECT_EQ(form->transource, e);
    // Its editor stands over the picture's centre, turned with it.
    EXPECT_EQ(e->GetWidth(), 120);
    EXPECT_EQ(e->GetHeight(), 30);
    // Twice the centre is 2 * left + width, which avoids halves in whole pixels. A difference of 1
    // is thus half a pixel.
    EXPECT_LE(std::abs(2 * e->GetLeft() + e->GetWidth() - 2 * p->GetLeft() - p->GetWidth()), 1);
    EXPECT_DOUBLE_EQ(e->l + e->w / 2, p->l + p->w / 2);
    EXPECT_DOUBLE_EQ(e->t + e->h / 2, p->t + p->h / 2);
    EXPECT_DOUBLE_EQ(e->w, p->h);
    // A vertical text stays at 270 when rotated; its box still turns.
    rotate();
    EXPECT_EQ(e->degree, 270);
    EXPECT_EQ(p->GetWidth(), 120);
    // The second turn brings the upright box back, so that switching the direction off ends
    // exactly at the starting box.
    rotate();
    form->VerticalBtn->Click();
    ReleaseCapture();
    EXPECT_FALSE(p->vertical);
    EXPECT_EQ(e->degree, 0);
    EXPECT_EQ(p->BoundsRect(), before);
    EXPECT_EQ(form->StretchHandle1->GetChildControl(0), p);
    // Two direction switches and two turns: the switch leaves one step on the undo stack, as the
    // button does.
    EXPECT_EQ(turns().size(), 4u);
}

TEST_F(Rotation, ATurnedTextIsSavedAndReopenedWithItsBoxAndCentredEditor)
{
    form->NstatictextClick(form.get());
    ASSERT_EQ(form->StretchHandle1->GetChildCount(), 1);
    // The command leaves its new text selected, so the handle is where the test finds it.
    auto* p = dynamic_cast<TRichImage*>(form->StretchHandle1->GetChildControl(0));
    ASSERT_TRUE(p);
    rotate();
    ASSERT_EQ(p->myedit->degree, 90);
    // The values are copied because the comparison below is made with the element found after
    // reopening, and p is not used again.
    const double l = p->l, t = p->t, w = p->w, h = p->h;
    QTemporaryDir out;
    form->vdpfilename = String(out.filePath("turned.vdp"));
    form->savexml();
    ASSERT_TRUE(form->lastsaveok);
    form->openxml(form->vdpfilename);
    TRichImage* q = nullptr;
    TScrollBoxEx* box = form->getscrollbox();
    for (int i = 0; i < box->ControlCount(); ++i)
        if (auto* r = dynamic_cast<TRichImage*>(box->GetControl(i))) q = r;
    ASSERT_TRUE(q);
    ASSERT_TRUE(q->myedit);
    EXPECT_EQ(q->myedit->degree, 90);
    EXPECT_NEAR(q->l, l, 0.01);
    EXPECT_NEAR(q->t, t, 0.01);
    EXPECT_NEAR(q->w, w, 0.01);
    EXPECT_NEAR(q->h, h, 0.01);
    TMyTrans* e = q->myedit;
    // Centred to within half a pixel (an odd difference of the sides).
    EXPECT_NEAR(e->l + e->w / 2, q->l + q->w / 2, mm(1) / 2 + 0.01);
    EXPECT_NEAR(e->t + e->h / 2, q->t + q->h / 2, mm(1) / 2 + 0.01);
    EXPECT_LE(std::abs(2 * e->GetLeft() + e->GetWidth() - 2 * q->GetLeft() - q->GetWidth()), 1);
    EXPECT_LE(std::abs(2 * e->GetTop() + e->GetHeight() - 2 * q->GetTop() - q->GetHeight()), 1);
}

}  // namespace
