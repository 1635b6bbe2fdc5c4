// Ctrl/Shift+arrow nudges: the handle moves the pixels on every press, the
// release commits each member once (three decimals, no undo record) and,
// for one element nudged with Ctrl, shows the blue guide to the first
// element it lines up with.
#include <array>
#include <optional>

#include "designer/element_boxes.h"
#include "designer/tests/canvas_window.h"
#include "model/draw_tools.h"
#include "model/myimage.h"
#include "model/outside_code.h"
#include "model/datamatrix_code.h"
#include "model/qrcode.h"
#include "model/tests/code_controls_support.h"
#include "vcl/math.h"

namespace {

using canvastest::CanvasWindow;
using canvastest::mm;

class KeyWindow : public CanvasWindow {
protected:
    TStretchHandle* handle() const { return form->StretchHandle1; }
    // Presses the key `times` times (the later ones auto-repeats) and
    // releases it once.
    void nudge(int key, Qt::KeyboardModifiers mods, int times = 1)
    {
        for (int i = 0; i < times; ++i) guitest::keydown(handle(), key, mods, i > 0);
        guitest::keyup(handle(), key, mods);
    }
    void zoom(const char* text)
    {
        form->ComboBox3->ItemIndex = form->ComboBox3->Items()->IndexOf(text);
        ASSERT_GE(form->ComboBox3->ItemIndex, 0);
        form->ComboBox3Change(form->ComboBox3);
    }
    // The guide's segments now shown, as (x0, y0, x1, y1); none without a guide.
    std::vector<std::array<long, 4>> guide() const
    {
        std::vector<std::array<long, 4>> out;
        if (!form->wline) return out;
        const WLine& w = *form->wline;
        out.push_back({w.m_ptOrigin.x, w.m_ptOrigin.y, w.m_ptMove.x, w.m_ptMove.y});
        if (w.m_ptOrigin1.x != w.m_ptMove1.x || w.m_ptOrigin1.y != w.m_ptMove1.y)
            out.push_back({w.m_ptOrigin1.x, w.m_ptOrigin1.y, w.m_ptMove1.x, w.m_ptMove1.y});
        return out;
    }
};

const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;

TEST_F(KeyWindow, HeldCtrlRightMovesTenPixelsAndCommitsOnceAtTheRelease)
{
    auto* e = place<TMyImage>(200, 150);
    click(e);
    undolist->ClearUndo();
    const double l0 = e->l;
    for (int i = 0; i < 10; ++i) guitest::keydown(handle(), Qt::Key_Right, ctrl, i > 0);
    EXPECT_EQ(e->GetLeft(), 210);
    EXPECT_DOUBLE_EQ(e->l, l0) << "committed before the release";
    EXPECT_EQ(row("100"), FloatToStr(l0));
    guitest::keyup(handle(), Qt::Key_Right, ctrl);
    EXPECT_EQ(e->GetLeft(), 210);
    EXPECT_DOUBLE_EQ(e->l, RoundTo(form->screentomm(210, true) - 50, -3));
    EXPECT_DOUBLE_EQ(e->t, mm(150) - 5) << "an unmoved axis keeps its value";
    EXPECT_EQ(e->oldx, 210);
    EXPECT_EQ(row("100"), FloatToStr(RoundTo(e->l, -3)));
    EXPECT_TRUE(undolist->IsUndoEmpty());
}

TEST_F(KeyWindow, OnlyCtrlOrShiftAloneMoveButEveryArrowReleaseCommits)
{
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
        std::array<int, 4> box;  // Left, Top, Width, Height afterwards
    } cases[] = {
        {"Ctrl+Up", Qt::Key_Up, ctrl, {200, 149, 60, 40}},
        {"Ctrl+Down", Qt::Key_Down, ctrl, {200, 151, 60, 40}},
        {"Ctrl+Left", Qt::Key_Left, ctrl, {199, 150, 60, 40}},
        {"Shift+Left", Qt::Key_Left, Qt::ShiftModifier, {200, 150, 59, 40}},
        {"Shift+Right", Qt::Key_Right, Qt::ShiftModifier, {200, 150, 61, 40}},
        {"Shift+Up", Qt::Key_Up, Qt::ShiftModifier, {200, 150, 60, 39}},
        {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, {200, 150, 60, 41}},
        {"no modifier", Qt::Key_Right, Qt::NoModifier, {200, 150, 60, 40}},
        {"Alt", Qt::Key_Right, Qt::AltModifier, {200, 150, 60, 40}},
        {"Ctrl+Shift", Qt::Key_Right, ctrl | Qt::ShiftModifier, {200, 150, 60, 40}},
        {"Ctrl+Alt", Qt::Key_Right, ctrl | Qt::AltModifier, {200, 150, 60, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* e = place<TMyImage>(200, 150);
        click(e);
        form->ValueListEditor1->Values[geti18("89")] = "stale";
        nudge(c.key, c.mods);
        EXPECT_EQ(e->BoundsRect(), Rect(c.box[0], c.box[1], c.box[0] + c.box[2], c.box[1] + c.box[3]));
        EXPECT_EQ(row("89"), FloatToStr(RoundTo(e->w, -3))) << "the release rewrites the grid";
        EXPECT_DOUBLE_EQ(e->w, c.box[2] == 60 ? mm(60) : RoundTo(form->screentomm(c.box[2], true), -3));
        EXPECT_EQ(e->oldw, c.box[2]);
        EXPECT_EQ(e->oldh, c.box[3]);
        // Another key's release commits nothing.
        form->ValueListEditor1->Values[geti18("89")] = "stale";
        nudge(Qt::Key_Shift, Qt::NoModifier);
        EXPECT_EQ(row("89"), "stale");
        form->StretchHandle1->Detach();
        delete e;
    }
    EXPECT_TRUE(undolist->IsUndoEmpty());
}

TEST_F(KeyWindow, TheGuideMarksTheFirstTestThatHolds)
{
    using Seg = std::array<long, 4>;
    struct Case {
        const char* what;
        std::array<int, 4> s, p;  // S after the nudge, and the partner
        std::vector<Seg> expected;
    } cases[] = {
        {"left edges", {100, 300, 60, 40}, {100, 100, 80, 30}, {{100, 300, 100, 100}}},
        {"right edges", {120, 300, 60, 40}, {100, 100, 80, 30}, {{180, 300, 180, 100}}},
        // 10 + 11/2 and 11 + 9/2 are both 15 in whole halves.
        {"vertical centres, S wider", {10, 300, 11, 40}, {11, 100, 9, 30}, {{11, 300, 11, 100}, {20, 300, 20, 100}}},
        {"vertical centres, S narrower", {11, 300, 9, 40}, {10, 100, 11, 30}, {{11, 300, 11, 100}, {20, 300, 20, 100}}},
        {"tops", {300, 100, 60, 40}, {500, 100, 50, 20}, {{300, 100, 500, 100}}},
        {"bottoms", {300, 100, 60, 40}, {500, 110, 50, 30}, {{300, 140, 500, 140}}},
        {"horizontal centres, S taller", {300, 10, 60, 11}, {500, 11, 50, 9}, {{500, 11, 300, 11}, {500, 20, 300, 20}}},
        {"horizontal centres, S shorter", {300, 11, 60, 9}, {500, 10, 50, 11}, {{300, 11, 500, 11}, {300, 20, 500, 20}}},
        {"left edges and tops: the first test only", {100, 100, 60, 40}, {100, 100, 80, 30}, {{100, 100, 100, 100}}},
        {"nothing lines up", {300, 300, 60, 40}, {500, 101, 50, 30}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* p = place<TMyImage>(c.p[0], c.p[1], c.p[2], c.p[3]);
        auto* s = place<TMyImage>(c.s[0] - 1, c.s[1], c.s[2], c.s[3]);
        click(s);
        nudge(Qt::Key_Right, ctrl);
        ASSERT_EQ(s->GetLeft(), c.s[0]);
        EXPECT_EQ(guide(), c.expected);
        // The next release of any key, Ctrl's included, takes it away.
        guitest::keyup(handle(), Qt::Key_Control, Qt::NoModifier);
        EXPECT_EQ(form->wline, nullptr);
        form->StretchHandle1->Detach();
        delete p;
        delete s;
    }
}

TEST_F(KeyWindow, GuidesComeOnlyForOneElementWithCtrlAtTheRelease)
{
    auto* a = place<TMyImage>(101, 100);
    auto* curve = place<TCurveImage>(100, 300);
    auto* b = place<TMyImage>(100, 500);
    // A curve text is never a partner: the guide goes to the next element.
    click(a);
    guitest::keydown(handle(), Qt::Key_Left, ctrl);
    // Releasing Ctrl first: the arrow's release shows no guide.
    guitest::keyup(handle(), Qt::Key_Control, Qt::NoModifier);
    guitest::keyup(handle(), Qt::Key_Left, Qt::NoModifier);
    EXPECT_TRUE(guide().empty());
    nudge(Qt::Key_Right, ctrl);
    nudge(Qt::Key_Left, ctrl);
    EXPECT_EQ(guide(), (std::vector<std::array<long, 4>>{{100, 100, 100, 500}}));
    // A nudged curve text gets one with an element.
    click(curve);
    nudge(Qt::Key_Right, ctrl);
    nudge(Qt::Key_Left, ctrl);
    EXPECT_EQ(guide(), (std::vector<std::array<long, 4>>{{100, 300, 100, 100}}));
    // With two members no guide is drawn, and the one shown stays.
    click(b, Qt::ShiftModifier);
    nudge(Qt::Key_Right, ctrl);
    EXPECT_EQ(guide(), (std::vector<std::array<long, 4>>{{100, 300, 100, 100}}));
    EXPECT_EQ(curve->GetLeft(), 101);
    EXPECT_EQ(b->GetLeft(), 101);
    EXPECT_EQ(curve->oldx, 101);
    EXPECT_EQ(b->oldx, 101);
}

// A widened QR code is drawn again square and still reads; so is a
// DataMatrix code that was moved.
TEST_F(KeyWindow, CodesAreDrawnAgainAtTheRelease)
{
    auto* q = place<TQrCode>(100, 80, 120, 120);
    q->caption = "nudged QR";
    auto* dm = place<TMatrxCode>(300, 80, 120, 120);
    dm->caption = "nudged DM";
    click(q);
    nudge(Qt::Key_Right, Qt::ShiftModifier, 5);
    EXPECT_EQ(q->GetWidth(), q->GetHeight());
    EXPECT_EQ(q->oldw, q->GetWidth());
    EXPECT_EQ(q->oldh, q->GetHeight());
    EXPECT_EQ(codetest::decode(q->Picture()->Bitmap->ToImage(), "QRCode").text, "nudged QR");
    click(dm);
    nudge(Qt::Key_Down, ctrl, 4);
    EXPECT_EQ(dm->GetTop(), 84);
    EXPECT_EQ(dm->oldy, 84);
    EXPECT_DOUBLE_EQ(dm->t, RoundTo(form->screentomm(84, false) - 5, -3));
    EXPECT_EQ(codetest::decode(dm->Picture()->Bitmap->ToImage(), "DataMatrix").text, "nudged DM");
    EXPECT_TRUE(undolist->IsUndoEmpty());
}

// A text at 90 degrees keeps its editor turned a quarter about the same
// centre, and its picture's bitmap keeps the element's size.
TEST_F(KeyWindow, AnUprightTextsEditorFollowsItsPicture)
{
    TRichImage* p = placetext(100, 50);
    TMyTrans* e = p->myedit;
    e->degree = 90;
    p->SetBounds(100, 50, 20, 60);
    p->oldw = 20, p->oldh = 60;
    p->w = mm(20), p->h = mm(60);
    // The editor holds the unturned box about the picture's centre.
    e->SetBounds(80, 70, 60, 20);
    e->oldx = 80, e->oldy = 70, e->oldw = 60, e->oldh = 20;
    e->l = mm(80) - 50, e->t = mm(70) - 5, e->w = mm(60), e->h = mm(20);
    click(p);
    guitest::keydown(handle(), Qt::Key_Right, ctrl);
    guitest::keydown(handle(), Qt::Key_Left, ctrl, true);
    guitest::keyup(handle(), Qt::Key_Left, ctrl);
    EXPECT_EQ(p->BoundsRect(), Rect(100, 50, 120, 110));
    EXPECT_EQ(e->BoundsRect(), Rect(80, 70, 140, 90));
    EXPECT_DOUBLE_EQ(e->l, mm(80) - 50);
    EXPECT_EQ(e->oldx, 80);
    nudge(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(p->GetWidth(), 21);
    ASSERT_NE(p->Picture()->Bitmap(), nullptr);
    EXPECT_EQ(p->Picture()->Bitmap()->Width(), 21);
    EXPECT_EQ(p->Picture()->Bitmap()->Height(), 60);
    EXPECT_EQ(e->BoundsRect(), Rect(81, 69, 141, 90));
    EXPECT_DOUBLE_EQ(e->l, RoundTo(form->screentomm(81, true) - 50, -3));
    EXPECT_DOUBLE_EQ(e->t, RoundTo(form->screentomm(69, false) - 5, -3));
    EXPECT_DOUBLE_EQ(e->w, mm(60));
    EXPECT_DOUBLE_EQ(e->h, RoundTo(form->screentomm(21, false), -3));
    EXPECT_EQ(e->oldx, 81);
    EXPECT_EQ(e->oldh, 21);
    EXPECT_EQ(row("89"), FloatToStr(RoundTo(p->w, -3)));
}

// Every kind the handle moves, random QR, curve text and micro-dot among
// them, at 50, 100 and 200 % on a scrolled page: committed from its pixels
// and where the next zoom pass puts it.
TEST_F(KeyWindow, EveryKindKeepsItsNudgeThroughTheNextZoom)
{
    microdotsettings();
    form->PageWidth = 200;
    form->PageHeight = 300;
    for (const char* z : {"50%", "100%", "200%"}) {
        SCOPED_TRACE(z);
        std::vector<TControl*> els = {place<TMyImage>(0, 0), place<TCurveImage>(0, 0), place<TWeCode>(0, 0),
                                      place<TRandQr>(0, 0), place<TMyShape>(0, 0), placetext(0, 0)};
        for (size_t i = 0; i < els.size(); ++i) {
            Boxes b = *elementboxes(els[i]);
            b.l = 13.37 + 17.9 * double(i), b.t = 21.3 + 23.1 * double(i), b.w = 15, b.h = 9;
            // A text's layout places its picture from its editor.
            if (auto* p = dynamic_cast<TRichImage*>(els[i])) {
                p->myedit->l = b.l, p->myedit->t = b.t, p->myedit->w = b.w, p->myedit->h = b.h;
            }
        }
        zoom(z);
        TScrollBoxEx* box = form->getscrollbox();
        box->HorzScrollBar()->Position = 37;
        box->VertScrollBar()->Position = 29;
        form->ScrollBox1->HorzScrollBar()->Position = 37;
        form->ScrollBox2->VertScrollBar()->Position = 29;
        const int H = box->HorzScrollBar()->Position, V = box->VertScrollBar()->Position;
        ASSERT_GT(H, 0);
        handle()->Detach();
        for (TControl* e : els) handle()->Attach(e);
        ASSERT_EQ(handle()->GetChildCount(), int(els.size()));
        undolist->ClearUndo();
        nudge(Qt::Key_Right, ctrl, 3);
        nudge(Qt::Key_Down, ctrl, 2);
        std::vector<std::array<int, 2>> content;
        for (TControl* e : els) {
            SCOPED_TRACE(e->ClassName().toStdString());
            const Boxes b = *elementboxes(e);
            EXPECT_DOUBLE_EQ(b.l, RoundTo(form->screentomm(e->Left + H, true) / bl - form->OriginX, -3));
            EXPECT_DOUBLE_EQ(b.t, RoundTo(form->screentomm(e->Top + V, false) / bl - form->OriginY, -3));
            EXPECT_EQ(b.oldx, e->GetLeft());
            EXPECT_EQ(b.oldy, e->GetTop());
            content.push_back({e->Left + H, e->Top + V});
        }
        EXPECT_TRUE(undolist->IsUndoEmpty());
        zoom(z);
        for (size_t i = 0; i < els.size(); ++i) {
            SCOPED_TRACE(els[i]->ClassName().toStdString());
            EXPECT_LE(std::abs(els[i]->GetLeft() - content[i][0]), 1);
            EXPECT_LE(std::abs(els[i]->GetTop() - content[i][1]), 1);
        }
        handle()->Detach();
        for (TControl* e : els) {
            if (auto* p = dynamic_cast<TRichImage*>(e)) delete p->myedit;
            delete e;
        }
    }
}

}  // namespace
