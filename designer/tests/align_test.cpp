// Aligning, distributing and centring the selection: the pixels each command
// moves to, the millimetre positions and remembered boxes of the moved
// elements (every kind, at any zoom and scroll position), one undo step per
// command, the text editor following its picture, and the result saved and
// opened again.
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "designer/element_boxes.h"
#include "designer/tests/canvas_window.h"
#include "model/myimage.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "vcl/math.h"

namespace {

using canvastest::CanvasWindow;
using canvastest::mm;

// Fixture for the alignment commands, built on the canvas window's form, placing and clicking
// helpers. A selection is made in one of two ways: by clicks, as in select(), or by attaching
// straight to StretchHandle1. In both the order matters, because several commands take the first
// member as reference or walk the members in that order.
class AlignWindow : public CanvasWindow {
protected:
    // Selects the elements in the order given, the first with a click, the
    // others added with Shift.
    void select(std::initializer_list<TControl*> members)
    {
        bool first = true;
        for (TControl* c : members) {
            click(c, first ? Qt::NoModifier : Qt::ShiftModifier);
            first = false;
        }
        // Emptied after the clicks, so that records() afterwards shows just what the command under
        // test added.
        undolist->ClearUndo();
    }
    // Returns the members in the order the handle holds them, so comparing with a vector checks
    // the order of the selection as well as its content.
    std::vector<TControl*> selected() const
    {
        std::vector<TControl*> out;
        for (int i = 0; i < form->StretchHandle1->GetChildCount(); ++i)
            out.push_back(form->StretchHandle1->GetChildControl(i));
        return out;
    }
    // Picks a zoom step by its text, which has to be an item of ComboBox3, and calls the change
    // handler by hand. Calling it with the zoom already shown is of use too: the tests do so after
    // setbox() to have pixel boxes computed from the new millimetres. A failed ASSERT leaves this
    // helper but not the test that called it.
    void zoom(const char* text)
    {
        form->ComboBox3->ItemIndex = form->ComboBox3->Items()->IndexOf(text);
        ASSERT_GE(form->ComboBox3->ItemIndex, 0);
        form->ComboBox3Change(form->ComboBox3);
    }
    // Scrolls the shown page and the rulers that follow it.
    void scrollpage(int h, int v)
    {
        TScrollBoxEx* box = form->getscrollbox();
        box->HorzScrollBar()->Position = h;
        box->VertScrollBar()->Position = v;
        // The rulers take the position read back from the page's bars, not h and v, so they agree
        // with the page even where a bar limits the value it was given.
        form->ScrollBox1->HorzScrollBar()->Position = box->HorzScrollBar()->Position;
        form->ScrollBox2->VertScrollBar()->Position = box->VertScrollBar()->Position;
    }
    // Gives an element the millimetre box and lays the page out from it.
    static void setbox(TControl* c, double l, double t, double w, double h)
    {
        // The element must be of a kind elementboxes() knows, as the optional is dereferenced at
        // once. The assignments are made through the local b, which has an effect because its
        // members stand for the element's own fields. Only millimetres are written here; the pixel
        // bounds follow with the next zoom() call, so callers make one before they read Left or
        // Top.
        Boxes b = *elementboxes(c);
        b.l = l, b.t = t, b.w = w, b.h = h;
        // A text's layout places its picture from its editor.
        if (auto* p = dynamic_cast<TRichImage*>(c)) {
            // The editor gets the same box as its picture, which fits an unturned text; a turned
            // one has width and height exchanged between the two.
            p->myedit->l = l, p->myedit->t = t, p->myedit->w = w, p->myedit->h = h;
        }
    }
};

// The commands as a user reaches them: the Edit menu, the alignment pop-up
// and the format bar.
struct Command {
    // The name is the key for command() and the label in failure traces. It says which line the
    // members share, not which way they move: "horizontal centre" changes Top and "vertical
    // centre" changes Left.
    const char* name;
    // Three routes to one command. The page centre has a button only, and its other two functions
    // are empty; calling an empty std::function throws, so loops over the whole table use button.
    std::function<void(TSmartForm*)> menu, popup, button;
};
const std::vector<Command>& commands()
{
    static const std::vector<Command> all = {
        {"left", [](TSmartForm* f) { f->Nleftalign->Click(); }, [](TSmartForm* f) { f->N54->Click(); },
         [](TSmartForm* f) { f->SalignLeft->Click(); }},
        {"right", [](TSmartForm* f) { f->Nrightalign->Click(); }, [](TSmartForm* f) { f->N55->Click(); },
         [](TSmartForm* f) { f->SalignRight->Click(); }},
        {"top", [](TSmartForm* f) { f->Ntopalign->Click(); }, [](TSmartForm* f) { f->N58->Click(); },
         [](TSmartForm* f) { f->SalignTop->Click(); }},
        {"bottom", [](TSmartForm* f) { f->Nbottomalign->Click(); }, [](TSmartForm* f) { f->N59->Click(); },
         [](TSmartForm* f) { f->SalignBottom->Click(); }},
        {"horizontal centre", [](TSmartForm* f) { f->Nhcenteralign->Click(); }, [](TSmartForm* f) { f->N56->Click(); },
         [](TSmartForm* f) { f->SalignY->Click(); }},
        {"vertical centre", [](TSmartForm* f) { f->Nvcenteralign->Click(); }, [](TSmartForm* f) { f->N67->Click(); },
         [](TSmartForm* f) { f->SalignX->Click(); }},
        {"equal heights", [](TSmartForm* f) { f->N27->Click(); }, [](TSmartForm* f) { f->N571->Click(); },
         [](TSmartForm* f) { f->SalignSpace->Click(); }},
        {"equal widths", [](TSmartForm* f) { f->Nequidistribute->Click(); }, [](TSmartForm* f) { f->N57->Click(); },
         [](TSmartForm* f) { f->AlignHor->Click(); }},
        {"page centre", nullptr, nullptr, [](TSmartForm* f) { f->MidPageAlign->Click(); }},
    };
    return all;
}
// Looks a command up by the text of its name, not by pointer. The name has to be one in the table,
// since the found iterator is dereferenced directly.
const Command& command(const char* name)
{
    return *std::find_if(commands().begin(), commands().end(),
                         [&](const Command& k) { return k.name == std::string(name); });
}

// The reference is the outermost edge among the members, or the first member's centre. For "right"
// the right edges are 90 + 60 = 150 and 200 + 20 = 220, so the first goes to 220 - 60 = 160. For
// "vertical centre" the second lands on 100 + (51 - 20) / 2 = 115, the half pixel dropped. A
// member already in place stays and gets no undo record.
TEST_F(AlignWindow, EdgeAndCentreAlignmentMovesToTheReference)
{
    struct Case {
        const char* command;
        std::vector<std::array<int, 4>> boxes;  // Left, Top, Width, Height in selection order
        std::vector<int> expected;              // the new Left (horizontal) or Top (vertical)
        bool horizontal;
        // Indexes into boxes, ascending, because the records are expected in selection order.
        std::vector<int> recorded;              // members that get an undo record
    } cases[] = {
        {"left", {{100, 300, 60, 40}, {50, 400, 60, 40}, {200, 500, 60, 40}}, {50, 50, 50}, true, {0, 2}},
        {"right", {{90, 300, 60, 40}, {200, 400, 20, 40}}, {160, 200}, true, {0}},
        {"top", {{100, 300, 60, 40}, {300, 250, 60, 40}, {500, 400, 60, 40}}, {250, 250, 250}, false, {0, 2}},
        {"bottom", {{100, 300, 60, 40}, {300, 250, 60, 100}}, {310, 250}, false, {0}},
        {"vertical centre", {{100, 300, 51, 40}, {400, 400, 20, 40}}, {100, 115}, true, {1}},
        {"horizontal centre", {{100, 300, 60, 51}, {400, 400, 60, 20}}, {300, 315}, false, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const Command& cmd = command(c.command);
        // The same case runs through the menu, the pop-up and the button, with new elements for
        // each route so that no position carries over.
        for (auto reach : {&Command::menu, &Command::popup, &Command::button}) {
            std::vector<TControl*> els;
            std::vector<double> l0, t0;
            for (auto& b : c.boxes) els.push_back(place<TMyImage>(b[0], b[1], b[2], b[3]));
            bool first = true;
            for (TControl* e : els) {
                click(e, first ? Qt::NoModifier : Qt::ShiftModifier);
                first = false;
                // The millimetres before the command, which the undo records are expected to hold.
                l0.push_back(elementboxes(e)->l);
                t0.push_back(elementboxes(e)->t);
            }
            undolist->ClearUndo();
            (cmd.*reach)(form.get());
            std::vector<CResizeUndo*> r = records();
            ASSERT_EQ(r.size(), c.recorded.size());
            for (size_t i = 0; i < els.size(); ++i) {
                SCOPED_TRACE(i);
                TControl* e = els[i];
                Boxes b = *elementboxes(e);
                const bool moved = std::find(c.recorded.begin(), c.recorded.end(), int(i)) != c.recorded.end();
                // A member moved by the horizontal centre is measured against its own new
                // millimetres instead of expected: the half difference of heights 51 and 20 is
                // 15.5 pixels, so rounding from millimetres need not give the 315 of whole-pixel
                // arithmetic.
                const bool centred = std::string(c.command) == "horizontal centre" && moved;
                // The horizontal centre places from its millimetres.
                EXPECT_EQ(c.horizontal ? e->GetLeft() : e->GetTop(),
                          centred ? form->mmtoscreen(b.t + form->OriginY, false) : c.expected[i]);
                // The other axis must be untouched by the command.
                EXPECT_EQ(c.horizontal ? e->GetTop() : e->GetLeft(), c.horizontal ? c.boxes[i][1] : c.boxes[i][0]);
                EXPECT_EQ(b.oldx, e->GetLeft());
                EXPECT_EQ(b.oldy, e->GetTop());
                if (moved) {
                    // Records exist for moved members only, so the record's index is the position
                    // in recorded, not i: in the "left" case member 2 owns record 1.
                    const size_t k = std::find(c.recorded.begin(), c.recorded.end(), int(i)) - c.recorded.begin();
                    EXPECT_EQ(r[k]->m_UndoData.name, e->Name());
                    // The links make one undo step. CUndoList::Undo takes records from the back
                    // and goes on while the one it took has next 1, so with 0, 1 it undoes the
                    // second, then the first, and stops there. A first record with 1 would pull in
                    // the step before it.
                    EXPECT_EQ(r[k]->next, k == 0 ? 0 : 1);
                    EXPECT_DOUBLE_EQ(r[k]->m_UndoData.l, l0[i]);
                    EXPECT_DOUBLE_EQ(r[k]->m_UndoData.t, t0[i]);
                }
                if (centred) {
                    // Centred in millimetres on the first member.
                    const Boxes b0 = *elementboxes(els[0]);
                    EXPECT_DOUBLE_EQ(b.t, b0.t + (b0.h - b.h) / 2);
                } else if (moved) {
                    // The expected pixel converted back to millimetres, less 50 across or 5 down,
                    // where the other tests subtract OriginX and OriginY.
                    EXPECT_NEAR(c.horizontal ? b.l : b.t,
                                c.horizontal ? mm(c.expected[i]) - 50 : mm(c.expected[i]) - 5, 1e-9);
                } else {
                    EXPECT_DOUBLE_EQ(b.l, l0[i]);
                    EXPECT_DOUBLE_EQ(b.t, t0[i]);
                }
            }
            EXPECT_EQ(selected(), els);
            // Detached before the deletes, so the handle is not left holding elements that are
            // gone.
            form->StretchHandle1->Detach();
            for (TControl* e : els) delete e;
        }
    }
}

// Runs first with an empty selection, then with one member. Every command must leave position and
// undo list alone, except the page centre with one member, which has something to do and is
// skipped.
TEST_F(AlignWindow, OneMemberOrNoneChangesNothing)
{
    auto* a = place<TMyImage>(100, 100);
    for (bool one : {false, true}) {
        if (one) select({a});
        for (const Command& cmd : commands()) {
            SCOPED_TRACE(cmd.name);
            if (std::string(cmd.name) == "page centre" && one) continue;  // centres a single element
            cmd.button(form.get());
            EXPECT_TRUE(undolist->IsUndoEmpty());
            EXPECT_EQ(a->GetLeft(), 100);
            EXPECT_EQ(a->GetTop(), 100);
        }
    }
}

// The reference is found among the members themselves: a page at 400 %
// puts elements beyond 10000 pixels, and a scrolled page before 0.
TEST_F(AlignWindow, ReferencesComeFromTheMembersAtAnyPlace)
{
    // a and b are positions as seen in the scrolled window, so negative ones lie before its left
    // or top edge. Both elements have the same default size, which is why "right" and "bottom" can
    // also expect one common Left or Top.
    struct Case {
        const char* command;
        int a, b;  // the two members' client Left (horizontal) or Top
        int scroll;
        int expected;
        bool horizontal;
    } cases[] = {
        {"left", 21000, 20500, 0, 20500, true}, {"top", 12000, 11000, 0, 11000, false},
        {"right", -300, -200, 400, -200, true}, {"bottom", -300, -200, 400, -200, false},
        {"left", -300, -200, 400, -300, true},  {"top", -300, -200, 400, -300, false},
    };
    zoom("100%");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.a));
        scrollpage(0, 0);
        // Elements are placed while the page stands at 0, so the scroll distance is added first:
        // -300 at scroll 400 is placed at 100, and scrolling then brings it to -300.
        const int a = c.a + c.scroll, b = c.b + c.scroll;
        auto* x = place<TMyImage>(c.horizontal ? a : 100, c.horizontal ? 100 : a);
        auto* y = place<TMyImage>(c.horizontal ? b : 300, c.horizontal ? 300 : b);
        scrollpage(c.scroll, c.scroll);
        // Checks that the page really scrolled that far; the message shows the bar's range and
        // position in case it was held back.
        ASSERT_EQ(c.horizontal ? x->GetLeft() : x->GetTop(), c.a)
            << form->getscrollbox()->HorzScrollBar()->Range << " " << form->getscrollbox()->HorzScrollBar()->Position;
        form->StretchHandle1->Detach();
        form->StretchHandle1->Attach(x);
        form->StretchHandle1->Attach(y);
        undolist->ClearUndo();
        command(c.command).button(form.get());
        EXPECT_EQ(c.horizontal ? x->GetLeft() : x->GetTop(), c.expected);
        EXPECT_EQ(c.horizontal ? y->GetLeft() : y->GetTop(), c.expected);
        // One record, for the member that moved; the other one is the reference.
        EXPECT_EQ(records().size(), 1u);
        form->StretchHandle1->Detach();
        delete x;
        delete y;
    }
}

// Members are sorted by y and the inner ones spaced between the fixed first and last. In the first
// case the space from 20 to 100 is 80, less the inner height 20 leaves 60, so two gaps of 30 put
// the middle one at 20 + 30 = 50. With overlap the gap goes negative: (30 - 20 - 50) / 2 = -20,
// which gives 20 - 20 = 0.
TEST_F(AlignWindow, VerticalDistributionSpacesInMillimetresAndOrdersTheSelection)
{
    struct Case {
        std::vector<std::array<double, 2>> yh;  // y and height in mm, in selection order
        std::vector<double> expected;           // y afterwards
        std::vector<int> order;                 // the selection afterwards, by index
    } cases[] = {
        {{{100, 10}, {10, 10}, {40, 20}}, {100, 10, 50}, {1, 2, 0}},
        // Overlap: the inner heights exceed the span.
        {{{10, 10}, {15, 50}, {30, 10}}, {10, 0, 30}, {0, 1, 2}},
        {{{10, 10}, {50, 10}}, {10, 50}, {0, 1}},
        // Equal tops keep their selection order.
        {{{20, 10}, {20, 10}, {60, 10}}, {20, 40, 60}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected[1]);
        std::vector<TControl*> els;
        for (size_t i = 0; i < c.yh.size(); ++i) {
            auto* e = place<TMyImage>(100 + 100 * int(i), 100);
            setbox(e, 20 + 30 * double(i), c.yh[i][0], 20, c.yh[i][1]);
            els.push_back(e);
        }
        // Turns the millimetre boxes just set into pixels before the command runs.
        zoom("100%");
        form->StretchHandle1->Detach();
        for (TControl* e : els) form->StretchHandle1->Attach(e);
        undolist->ClearUndo();
        form->N27->Click();
        std::vector<TControl*> order;
        for (int k : c.order) order.push_back(els[k]);
        EXPECT_EQ(selected(), order);
        size_t moved = 0;
        for (size_t i = 0; i < els.size(); ++i) {
            const Boxes b = *elementboxes(els[i]);
            EXPECT_NEAR(b.t, c.expected[i], 1e-9);
            EXPECT_EQ(els[i]->GetTop(), form->mmtoscreen(b.t + form->OriginY, false));
            // Compared exactly on purpose: a member that stays must keep its millimetre value bit
            // for bit, and has no record.
            moved += b.t != c.yh[i][0];
        }
        EXPECT_EQ(records().size(), moved);
        for (TControl* e : els) delete e;
    }
}

// The leftmost member starts the row and the rest follow in selection order, not by position. With
// G = 95 and the leftmost ending at 150, the first selected goes to 150 + 95 = 245 and ends at
// 315, the next goes to 315 + 95 = 410. Unlike the vertical distribution this works in whole
// pixels, and the millimetres are derived from them.
TEST_F(AlignWindow, HorizontalChainFollowsTheSelectionOrder)
{
    struct Case {
        const char* what;
        std::vector<std::array<int, 2>> lw;  // Left and Width in selection order
        std::vector<int> expected;
    } cases[] = {
        {"two stay", {{100, 50}, {400, 60}}, {100, 400}},
        // Selected right to left: the former rightmost becomes the middle one.
        // S = 180, I = 60, F = 400 - 100 - 50 - 60 = 190, G = 95; the row
        // ends on R's former right edge, 470.
        {"right to left", {{400, 70}, {250, 60}, {100, 50}}, {245, 410, 100}},
        // Too wide: S = 330, I = 200, F = 200 - 100 - 100 - 200 = -200, G = -100.
        {"negative gap", {{100, 100}, {150, 200}, {200, 30}}, {100, 100, 200}},
        // One shared Left: the first counts twice. I = 180 - 120 = 60,
        // F = -60 - 60 = -120, G = -60.
        {"shared left", {{100, 60}, {100, 60}, {100, 60}}, {100, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TControl*> els;
        int y = 100;
        // Each element is 40 high and stands 60 below the one before, so they never cover each
        // other even when their Lefts are equal.
        for (auto& e : c.lw) els.push_back(place<TMyImage>(e[0], y += 60, e[1], 40));
        form->StretchHandle1->Detach();
        for (TControl* e : els) form->StretchHandle1->Attach(e);
        undolist->ClearUndo();
        form->AlignHor->Click();
        size_t moved = 0;
        for (size_t i = 0; i < els.size(); ++i) {
            SCOPED_TRACE(i);
            const Boxes b = *elementboxes(els[i]);
            EXPECT_EQ(els[i]->GetLeft(), c.expected[i]);
            EXPECT_NEAR(b.l, mm(c.expected[i]) - 50, 1e-9);
            EXPECT_EQ(b.oldx, c.expected[i]);
            moved += c.expected[i] != c.lw[i][0];
        }
        EXPECT_EQ(records().size(), moved);
        EXPECT_EQ(selected(), els);
        for (TControl* e : els) delete e;
    }
}

// Each member is centred by itself: (100 - 20) / 2 = 40, and for the one wider than the page (100
// - 130) / 2 = -15, so it hangs over both sides equally.
TEST_F(AlignWindow, PageCentringCentresEachOnItsOwnWidth)
{
    form->PageWidth = 100;
    zoom("100%");
    // 20 mm on a 100 mm page, and one wider than the page.
    struct Case {
        double w, l;
        double expected;
    } cases[] = {{20, 5, 40}, {130, 0, -15}};
    std::vector<TControl*> els;
    for (const Case& c : cases) {
        auto* e = place<TMyImage>(100, 100 + 80 * int(els.size()));
        setbox(e, c.l, 10 + 25 * double(els.size()), c.w, 10);
        els.push_back(e);
    }
    auto* still = place<TMyImage>(0, 400, 90, 30);
    zoom("100%");
    // One standing where the command puts it already.
    const int P = form->mmtoscreen(100, true), O = form->mmtoscreen(form->OriginX, true);
    // Set after the last zoom, which would lay the element out anew from its old millimetres. The
    // remembered box and the millimetres are brought in line by hand, so that the command finds
    // nothing to change.
    still->Left = (P - still->Width) / 2 + O;
    still->oldx = still->GetLeft();
    still->l = form->screentomm(still->Left, true) - form->OriginX;
    const double stilll = still->l;
    els.push_back(still);
    form->StretchHandle1->Detach();
    for (TControl* e : els) form->StretchHandle1->Attach(e);
    undolist->ClearUndo();
    form->MidPageAlign->Click();
    for (size_t i = 0; i < els.size(); ++i) {
        SCOPED_TRACE(i);
        const Boxes b = *elementboxes(els[i]);
        EXPECT_DOUBLE_EQ(b.l, i < 2 ? cases[i].expected : stilll);
        EXPECT_EQ(b.oldx, els[i]->GetLeft());
    }
    // Three members but two records: the one already centred adds none and keeps its exact
    // millimetres.
    ASSERT_EQ(records().size(), 2u);
    EXPECT_EQ(records()[0]->next, 0);
    EXPECT_EQ(records()[1]->next, 1);
    EXPECT_DOUBLE_EQ(records()[0]->m_UndoData.l, 5);
    // The centres meet on the page's middle line.
    const int middle = form->mmtoscreen(form->OriginX + 50, true);
    // One pixel of play for halving odd widths and for rounding to whole pixels.
    for (TControl* e : els) EXPECT_LE(std::abs(e->GetLeft() + e->GetWidth() / 2 - middle), 1);
    // The command leaves only the first member selected.
    EXPECT_EQ(selected(), std::vector<TControl*>{els[0]});
    EXPECT_EQ(form->MidPageAlign->Hint(), String("页面居中"));
}

// A text at 90 degrees: its picture moves, and the editor holds the
// unturned box about the picture's centre, in millimetres and in pixels.
TEST_F(AlignWindow, AnUprightTextsEditorStaysCentredOnItsPicture)
{
    form->PageWidth = 100;
    zoom("100%");
    for (const Command& cmd : commands()) {
        SCOPED_TRACE(cmd.name);
        TRichImage* p = placetext(300, 300);
        TMyTrans* e = p->myedit;
        e->degree = 90;
        // Pixel box, remembered size and millimetre size are set together, as the text is turned
        // here without a layout pass.
        p->SetBounds(300, 300, 30, 120);
        p->oldw = 30, p->oldh = 120;
        p->w = mm(30), p->h = mm(120);
        // The two images lie on either side of the text on both axes, and a is selected first, so
        // the text is never the reference of an alignment.
        auto* a = place<TMyImage>(101, 133, 60, 40);
        auto* b = place<TMyImage>(705, 581, 60, 40);
        form->StretchHandle1->Detach();
        for (TControl* c : std::initializer_list<TControl*>{a, p, b}) form->StretchHandle1->Attach(c);
        cmd.button(form.get());
        EXPECT_NEAR(e->l + e->w / 2, p->l + p->w / 2, 1e-9);
        EXPECT_NEAR(e->t + e->h / 2, p->t + p->h / 2, 1e-9);
        EXPECT_DOUBLE_EQ(e->w, p->h);
        EXPECT_DOUBLE_EQ(e->h, p->w);
        // The picture is 30 by 120 and the editor 120 by 30 about the same centre. That centre is
        // Left + 15, Top + 60, so the editor runs from Left - 45 to Left + 75 and from Top + 45 to
        // Top + 75.
        EXPECT_EQ(e->BoundsRect(), Rect(p->GetLeft() - 45, p->GetTop() + 45, p->GetLeft() + 75, p->GetTop() + 75));
        EXPECT_EQ(e->oldx, e->GetLeft());
        EXPECT_EQ(p->oldx, p->GetLeft());
        form->StretchHandle1->Detach();
        delete a;
        delete b;
        delete e;
        delete p;
    }
}

// Every kind a selection holds, at 50, 100 and 200 % on a scrolled page:
// each moved element's millimetre position is the command's pixel converted
// back, its remembered box is its pixel box, and a zoom pass afterwards puts
// it where the command left it.
TEST_F(AlignWindow, EveryKindKeepsItsMoveThroughTheNextZoom)
{
    microdotsettings();
    form->PageWidth = 200;
    form->PageHeight = 300;
    for (const char* z : {"50%", "100%", "200%"}) {
        for (const Command& cmd : commands()) {
            SCOPED_TRACE(std::string(z) + " " + cmd.name);
            std::vector<TControl*> els = {place<TMyImage>(0, 0), place<TCurveImage>(0, 0), place<TWeCode>(0, 0),
                                          place<TRandQr>(0, 0),  place<TMyShape>(0, 0),    placetext(0, 0)};
            // Uneven steps and sizes keep the members from sharing an edge or a centre before the
            // command.
            for (size_t i = 0; i < els.size(); ++i)
                setbox(els[i], 13.37 + 17.9 * double(i), 21.3 + 23.1 * double(i), 15 + double(i), 9 + double(i));
            // A shape's record carries its corner values too.
            auto* shape = static_cast<TMyShape*>(els[4]);
            shape->x1 = 1.5, shape->y1 = 2.5;
            zoom(z);
            scrollpage(37, 29);
            TScrollBoxEx* box = form->getscrollbox();
            // The positions the page really took; both must be above 0, or the scrolled case would
            // not be covered.
            const int H = box->HorzScrollBar()->Position, V = box->VertScrollBar()->Position;
            ASSERT_GT(H, 0);
            ASSERT_GT(V, 0);
            form->StretchHandle1->Detach();
            for (TControl* e : els) form->StretchHandle1->Attach(e);
            std::vector<std::array<int, 2>> px0;
            for (TControl* e : els) px0.push_back({e->GetLeft(), e->GetTop()});
            undolist->ClearUndo();
            cmd.button(form.get());
            // One screen pixel in millimetres at this zoom, plus a little for floating-point
            // error: a position rounded to pixels cannot be expected to convert back more closely.
            const double pixel = mm(1) / bl + 0.0001;
            std::map<TControl*, std::array<int, 2>> content;
            size_t moved = 0;
            for (size_t i = 0; i < els.size(); ++i) {
                TControl* e = els[i];
                SCOPED_TRACE(e->ClassName().toStdString());
                const Boxes b = *elementboxes(e);
                EXPECT_NEAR(b.l, form->screentomm(e->Left + H, true) / bl - form->OriginX, pixel);
                EXPECT_NEAR(b.t, form->screentomm(e->Top + V, false) / bl - form->OriginY, pixel);
                // Scrolling leaves remembered boxes as they were; a move
                // brings them up to date.
                const bool move = px0[i][0] != e->GetLeft() || px0[i][1] != e->GetTop();
                if (move) {
                    EXPECT_EQ(b.oldx, e->GetLeft());
                    EXPECT_EQ(b.oldy, e->GetTop());
                }
                // Kept as a position on the page, scroll included. After the zoom pass below it is
                // compared with the bare Left and Top, which expects the page back at scroll 0.
                content[e] = {e->Left + H, e->Top + V};
                moved += move;
            }
            // Needed before the next check too: moved is unsigned, and moved - 1 would wrap round
            // at 0.
            ASSERT_GT(moved, 0u);
            EXPECT_GE(records().size(), moved - 1);
            for (size_t k = 0; k < records().size(); ++k) {
                EXPECT_EQ(records()[k]->next, k == 0 ? 0 : 1);
                if (records()[k]->m_UndoData.name == shape->Name()) {
                    EXPECT_EQ(records()[k]->m_UndoData.x1, 1.5);
                    EXPECT_EQ(records()[k]->m_UndoData.y1, 2.5);
                }
            }
            zoom(z);
            for (TControl* e : els) {
                SCOPED_TRACE(e->ClassName().toStdString());
                EXPECT_LE(std::abs(e->GetLeft() - content[e][0]), 1);
                EXPECT_LE(std::abs(e->GetTop() - content[e][1]), 1);
            }
            form->StretchHandle1->Detach();
            for (TControl* e : els) {
                // The editor is a separate object reached through the picture, so it has to be
                // deleted while the picture still exists.
                if (auto* p = dynamic_cast<TRichImage*>(e)) delete p->myedit;
                delete e;
            }
        }
    }
}

// A distributed and a centred selection of the sample template, saved and
// opened again: the same millimetre boxes, each text editor on its picture.
TEST_F(AlignWindow, DistributedAndCentredElementsReopenWhereTheyWerePut)
{
    form->openxml(String(TAVIK_SOURCE_DIR) + "/resources/sample/sample.vdp");
    zoom("100%");
    form->PageControl1->ActivePageIndex = 0;
    TScrollBoxEx* box = form->getscrollbox();
    std::vector<TControl*> els;
    for (int k = 0; k < box->ControlCount(); ++k) {
        TControl* c = box->GetControl(k);
        // Hidden controls are left out, and so are those without a millimetre box.
        if (c->Visible && elementboxes(c)) els.push_back(c);
    }
    ASSERT_GE(els.size(), 6u);
    const size_t half = els.size() / 2;
    // A centred text of the template turned upright first.
    bool upright = false;
    // Turns the first text in the second half only, the half that is centred later. Swapping w and
    // h gives the picture its upright size, and the zoom that follows lays it out.
    for (size_t i = half; i < els.size() && !upright; ++i)
        if (auto* p = dynamic_cast<TRichImage*>(els[i])) {
            p->myedit->degree = 90;
            std::swap(p->w, p->h);
            upright = true;
        }
    ASSERT_TRUE(upright);
    zoom("100%");
    form->StretchHandle1->Detach();
    for (size_t i = 0; i < half; ++i) form->StretchHandle1->Attach(els[i]);
    form->N27->Click();
    form->StretchHandle1->Detach();
    for (size_t i = half; i < els.size(); ++i) form->StretchHandle1->Attach(els[i]);
    form->MidPageAlign->Click();
    ASSERT_FALSE(undolist->IsUndoEmpty());

    // The reader places an editor from the pixels of its picture.
    auto boxesbyname = [&](double within) {
        std::map<std::string, std::array<double, 4>> out;
        std::map<std::string, int> seen;
        TScrollBoxEx* b = form->getscrollbox();
        for (int k = 0; k < b->ControlCount(); ++k) {
            TControl* c = b->GetControl(k);
            if (!c->Visible) continue;
            std::optional<Boxes> x = elementboxes(c);
            if (!x) continue;
            std::string key = c->ClassName().toStdString();
            key += " " + std::to_string(seen[key]++);
            out[key] = {x->l, x->t, x->w, x->h};
            if (auto* p = dynamic_cast<TRichImage*>(c)) {
                EXPECT_NEAR(p->myedit->l + p->myedit->w / 2, p->l + p->w / 2, within) << key;
                EXPECT_NEAR(p->myedit->t + p->myedit->h / 2, p->t + p->h / 2, within) << key;
            }
        }
        return out;
    };
    const auto moved = boxesbyname(1e-9);
    QTemporaryDir out;
    // Saving goes to a new name in a temporary directory, so the sample template is not written
    // over. The directory is removed with its object, which therefore has to live until the file
    // is opened again.
    form->vdpfilename = String(out.filePath("aligned.vdp"));
    form->savexml();
    form->openxml(form->vdpfilename);
    form->PageControl1->ActivePageIndex = 0;
    // The editors get one pixel of tolerance here instead of 1e-9, because reopening places them
    // from whole pixels.
    const auto reopened = boxesbyname(mm(1));
    ASSERT_EQ(reopened.size(), moved.size());
    for (const auto& [name, b] : moved) {
        SCOPED_TRACE(name);
        // Asserted before at(), which would throw for a key that did not come back.
        ASSERT_EQ(reopened.count(name), 1u);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(reopened.at(name)[k], b[k], 0.01);
    }
}

}  // namespace
