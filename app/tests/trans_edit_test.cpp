// The see-through rich edit's search and transparency, and the scroll box's
// scroll actions.
#include "model/trans_edit.h"

#include <QMouseEvent>
#include <QScrollBar>

#include "testsupport/gui_test_app.h"
#include "vcl/extctrls.h"

namespace {

// The selection splits the text. With frDown the search starts at the selection's end, so "bc"
// selected at 1 with length 2 gives 4. Without frDown the match must lie wholly before the
// selection's start, so "aa" in "aaaa" from 4 gives 2. Results are zero-based offsets, -1 for no
// match. The last row expects a match inside a longer word although frWholeWord is set.
TEST(TransEdit, FindTextWSearchesAfterOrBeforeTheSelection)
{
    TForm form(nullptr);
    auto* e = new TTransEdit(&form);
    e->Parent = &form;
    const struct {
        const char* text;
        const char* what;
        int selStart, selLength;
        TFindOptions options;
        int expected;
    } rows[] = {
        {"abcabc", "BC", 0, 0, {frDown}, 1},
        {"abcabc", "BC", 2, 0, {frDown}, 4},
        {"abcabc", "BC", 1, 2, {frDown}, 4},
        {"abcabc", "BC", 0, 0, {frDown, frMatchCase}, -1},
        {"abcabc", "bc", 6, 0, {}, 4},
        {"abcabc", "bc", 3, 0, {}, 1},
        {"aaaa", "aa", 4, 0, {}, 2},
        {"abcabc", "x", 0, 0, {frDown}, -1},
        {"abcabc", "x", 6, 0, {}, -1},
        {"Abc", "a", 0, 0, {frDown, frWholeWord}, 0},
    };
    for (const auto& r : rows) {
        // The text goes in first because the offsets refer to it, and SelStart comes before
        // SelLength because in the VCL setting the start collapses the selection.
        e->Text = r.text;
        e->SelStart = r.selStart;
        e->SelLength = r.selLength;
        EXPECT_EQ(e->FindTextW(r.what, r.options), r.expected) << r.text << " " << r.what << " " << r.selStart;
    }
    // PosEx counts from 1, unlike FindTextW, and returns 0 for no match, also when the start lies
    // past the end of the string.
    EXPECT_EQ(PosEx("b", "abcb", 3), 4);
    EXPECT_EQ(PosEx("b", "abcb", 5), 0);
}

TEST(TransEdit, TransparentFromTheStartAndSettingTheSameValueRepaintsNothing)
{
    TForm form(nullptr);
    auto* e = new TTransEdit(&form);
    EXPECT_EQ(e->ClassName(), "TTransEdit");
    EXPECT_TRUE(e->Transparent());
    // The edit is already transparent, so this assignment must leave the counter at 0; only the
    // real change below raises it to 1.
    e->Transparent = true;
    EXPECT_EQ(e->TransparencyRepaints(), 0);
    e->Transparent = false;
    EXPECT_FALSE(e->Transparent());
    EXPECT_EQ(e->TransparencyRepaints(), 1);
}

// A scroll box whose ranges far exceed its 200 x 150 size, so it can scroll both ways. The child
// panel is the probe: its Left and Top fall by the distance scrolled, and each report is stored
// with that position.
struct Box {
    TForm form{nullptr};
    TScrollBoxEx* box = new TScrollBoxEx(&form);
    TPanel* child = new TPanel(&form);
    std::vector<std::pair<TScrollAction, int>> horz, vert;
    Box()
    {
        box->Parent = &form;
        box->AutoScroll = false;
        box->SetBounds(0, 0, 200, 150);
        box->HorzScrollBar()->Range = 1000;
        box->VertScrollBar()->Range = 1000;
        child->Parent = box;
        child->SetBounds(50, 50, 10, 10);
        // Each report sees the box already scrolled.
        box->OnScrollHorz = [this](TObject*, TScrollAction a) { horz.push_back({a, child->Left()}); };
        box->OnScrollVert = [this](TObject*, TScrollAction a) { vert.push_back({a, child->Top()}); };
    }
};

TEST(ScrollBoxEx, ReportsEachScrollAfterItHappened)
{
    Box b;
    QScrollBar* hbar = b.box->HorzScrollBar()->Bar();
    hbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    hbar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    ASSERT_EQ(b.horz.size(), 2u);
    // One line step is 8 pixels, so the child goes from 50 to 42. The page step's size is not
    // pinned down, only that it scrolls further the same way.
    EXPECT_EQ(b.horz[0], std::make_pair(saLineRight, 50 - 8));
    EXPECT_EQ(b.horz[1].first, saPageRight);
    EXPECT_LT(b.horz[1].second, 42);

    b.box->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    b.box->Perform(WM_VSCROLL, SB_BOTTOM, 0);
    b.box->Perform(WM_VSCROLL, SB_TOP, 0);
    b.box->Perform(WM_VSCROLL, SB_ENDSCROLL, 0);
    ASSERT_EQ(b.vert.size(), 4u);
    EXPECT_EQ(b.vert[0], std::make_pair(saLineDown, 42));
    EXPECT_EQ(b.vert[1].first, saBottom);
    // Back at the top the child stands at its starting 50 again, which shows that the scroll to
    // the bottom was fully undone.
    EXPECT_EQ(b.vert[2], std::make_pair(saTop, 50));
    EXPECT_EQ(b.vert[3].first, saEndScroll);
}

TEST(ScrollBoxEx, ADraggedThumbGivesTrackingThenPositionThenEnd)
{
    Box b;
    QScrollBar* vbar = b.box->VertScrollBar()->Bar();
    vbar->setSliderDown(true);
    vbar->setSliderPosition(30);
    vbar->setSliderPosition(60);
    vbar->setSliderDown(false);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vbar, &up);
    Application->ProcessMessages();
    std::vector<TScrollAction> actions;
    for (auto& a : b.vert) actions.push_back(a.first);
    EXPECT_EQ(actions, (std::vector<TScrollAction>{saThumbTrack, saThumbTrack, saThumbPos, saEndScroll}));
    // Slider positions are absolute: the second move puts the child at 50 - 60 = -10, not at 50 -
    // 90.
    EXPECT_EQ(b.vert[1].second, 50 - 60);
    // Line and page codes give a different action for each axis, while the thumb, top, bottom and
    // end codes give the same one for both.
    const struct {
        int code;
        TScrollAction h, v;
    } rows[] = {{SB_LINEUP, saLineLeft, saLineUp}, {SB_LINEDOWN, saLineRight, saLineDown},
                {SB_PAGEUP, saPageLeft, saPageUp}, {SB_PAGEDOWN, saPageRight, saPageDown},
                {SB_THUMBPOSITION, saThumbPos, saThumbPos}, {SB_THUMBTRACK, saThumbTrack, saThumbTrack},
                {SB_TOP, saTop, saTop}, {SB_BOTTOM, saBottom, saBottom}, {SB_ENDSCROLL, saEndScroll, saEndScroll}};
    for (const auto& r : rows) {
        TWMScroll m;
        m.ScrollCode = short(r.code);
        EXPECT_EQ(GetScrollAction(true, m), r.h) << r.code;
        EXPECT_EQ(GetScrollAction(false, m), r.v) << r.code;
    }
}

}  // namespace
