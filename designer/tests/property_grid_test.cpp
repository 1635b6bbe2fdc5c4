// The property grid: typed positions and sizes applied to the selection,
// rounded to 0.001 mm, placed at the zoom and scroll of the page, recorded
// as one undo step of the elements that changed, refused whole when a value
// does not read.
#include <QKeyEvent>

#include "designer/tests/canvas_window.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/qrcode.h"
#include "vcl/math.h"

namespace {

using canvastest::CanvasWindow;
using canvastest::mm;

class PropertyGrid : public CanvasWindow {
protected:
    // The selection made long enough ago for the grid to act.
    void settle() { datetime = Now() - 2.0 / 86400; }
    void type(const char* key, const String& value) { form->ValueListEditor1->Values[geti18(key)] = value; }
    void typebox(const String& l, const String& t, const String& w, const String& h)
    {
        type("100", l);
        type("101", t);
        type("89", w);
        type("90", h);
    }
    // Enter in the grid, as the user presses it.
    void enter()
    {
        QWidget* w = form->ValueListEditor1->Widget();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(w, &up);
    }
    int px(double v, bool horizontal) const { return form->mmtoscreen(v * bl, horizontal); }
};

TEST_F(PropertyGrid, OneElementTakesTheTypedBoxRoundedAndPlaced)
{
    auto* e = place<TMyImage>(200, 150);
    pick(e);
    settle();
    const double l0 = e->l, t0 = e->t, w0 = e->w, h0 = e->h;
    typebox("10.12345", "20.0004", "30.5", "15");
    enter();
    EXPECT_DOUBLE_EQ(e->l, 10.123);
    EXPECT_DOUBLE_EQ(e->t, 20.0);
    EXPECT_DOUBLE_EQ(e->w, 30.5);
    EXPECT_DOUBLE_EQ(e->h, 15);
    EXPECT_EQ(e->GetLeft(), px(10.123 + form->OriginX, true));
    EXPECT_EQ(e->GetTop(), px(20 + form->OriginY, false));
    EXPECT_EQ(e->GetWidth(), px(30.5, true));
    EXPECT_EQ(e->GetHeight(), px(15, false));
    EXPECT_EQ(e->oldx, e->Left);
    EXPECT_EQ(e->oldw, e->Width);
    // The handle frames the element where it now stands.
    EXPECT_EQ(form->StretchHandle1->BoundsRect(),
              Rect(e->Left - 2, e->Top - 2, e->Left + e->Width + 3, e->Top + e->Height + 3));
    EXPECT_TRUE(form->StretchHandle1->Visible);
    std::vector<CResizeUndo*> r = records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->m_UndoData.name, e->Name());
    EXPECT_DOUBLE_EQ(r[0]->m_UndoData.l, l0);
    EXPECT_DOUBLE_EQ(r[0]->m_UndoData.t, t0);
    EXPECT_DOUBLE_EQ(r[0]->m_UndoData.w, w0);
    EXPECT_DOUBLE_EQ(r[0]->m_UndoData.h, h0);
    EXPECT_EQ(r[0]->next, 0);
    EXPECT_EQ(form->posflag, -1);
    EXPECT_EQ(form->Validating, 0);

    // The same values again, or the grid losing the focus: nothing to do,
    // and the redo history survives.
    undolist->Undo();
    ASSERT_FALSE(undolist->IsRedoEmpty());
    enter();
    form->ValueListEditor1Exit(form->ValueListEditor1);
    EXPECT_FALSE(undolist->IsRedoEmpty());
}

TEST_F(PropertyGrid, AtZoomAndScrollTheBoxIsPlacedOnThePage)
{
    auto* e = place<TQrCode>(200, 150);
    e->caption = "grid";
    for (int zoom : {0, 1, 5}) {  // 400 %, 200 %, 50 %
        form->ComboBox3->ItemIndex = zoom;
        form->ComboBox3Change(form->ComboBox3);
        TScrollBoxEx* box = form->getscrollbox();
        box->HorzScrollBar()->Position = 37;
        box->VertScrollBar()->Position = 21;
        const int H = box->HorzScrollBar()->Position, V = box->VertScrollBar()->Position;
        SCOPED_TRACE(std::to_string(bl) + " scrolled " + std::to_string(H) + "," + std::to_string(V));
        pick(e);
        settle();
        typebox("12.5", "33", "20", "20");
        enter();
        EXPECT_DOUBLE_EQ(e->l, 12.5);
        EXPECT_EQ(e->GetLeft(), px(12.5 + form->OriginX, true) - H);
        EXPECT_EQ(e->GetTop(), px(33 + form->OriginY, false) - V);
        EXPECT_EQ(e->GetWidth(), px(20, true));
        // The next layout pass leaves it where the grid put it.
        const double l = e->l, t = e->t;
        form->ComboBox3Change(form->ComboBox3);
        EXPECT_DOUBLE_EQ(e->l, l);
        EXPECT_DOUBLE_EQ(e->t, t);
        // Moved away again for the next zoom.
        pick(e);
        settle();
        typebox("40", "50", "20", "20");
        enter();
    }
}

TEST_F(PropertyGrid, ASizeForSeveralElementsKeepsTheirPlacesAndMakesOneStep)
{
    auto* a = place<TMyImage>(100, 80);
    auto* b = place<TMyCode>(300, 80, 120, 60);
    auto* same = place<TMyImage>(100, 300, 60, 40);
    // One member already has the size: it is neither moved nor recorded.
    same->w = 25, same->h = 12;
    pick(a);
    pick(same, Qt::ShiftModifier);
    pick(b, Qt::ShiftModifier);
    settle();
    const double al = a->l, bt0 = b->t;
    typebox("1", "2", "25", "12");
    enter();
    EXPECT_DOUBLE_EQ(a->l, al);
    EXPECT_DOUBLE_EQ(b->t, bt0);
    for (auto* e : {static_cast<TControl*>(a), static_cast<TControl*>(b)}) {
        EXPECT_EQ(e->GetWidth(), px(25, true)) << e->Name().toStdString();
        EXPECT_EQ(e->GetHeight(), px(12, false)) << e->Name().toStdString();
    }
    EXPECT_EQ(same->GetLeft(), 100);
    std::vector<CResizeUndo*> r = records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]->m_UndoData.name, a->Name());
    EXPECT_EQ(r[0]->next, 0);
    EXPECT_EQ(r[1]->m_UndoData.name, b->Name());
    EXPECT_EQ(r[1]->next, 1);
    // The barcode's bars follow its new height as the mouse commit's do.
    EXPECT_NEAR(b->bh, 12 - 0.4 - b->FFont->Size() * 25.4 / 72 - b->offseth, 1e-5);
}

TEST_F(PropertyGrid, AValueThatDoesNotReadChangesNothing)
{
    struct Case {
        const char *l, *t, *w, *h;
        bool message;
    } cases[] = {
        {"10", "20", "30", "", false},       // an empty row ends the pass silently
        {"", "20", "30", "15", false},
        {"10", "20", "3x", "15", true},      // not a number: message 301
        {"10", "20", "30", "1.2.3", true},
    };
    auto* a = place<TMyImage>(100, 80);
    auto* b = place<TMyImage>(300, 80);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.l) + "|" + c.t + "|" + c.w + "|" + c.h);
        boxes.clear();
        pick(a);
        pick(b, Qt::ShiftModifier);
        settle();
        typebox(c.l, c.t, c.w, c.h);
        enter();
        EXPECT_EQ(a->GetWidth(), 60);
        EXPECT_EQ(b->GetWidth(), 60);
        EXPECT_TRUE(undolist->IsUndoEmpty());
        EXPECT_EQ(boxes.size(), c.message ? 1u : 0u);
        if (c.message && !boxes.empty()) {
            EXPECT_EQ(boxes[0], geti18("301").toStdString());
        }
    }
}

TEST_F(PropertyGrid, EnterWithinHalfASecondOfTheClickIsIgnored)
{
    auto* e = place<TMyImage>(200, 150);
    pick(e);
    typebox("10", "10", "10", "10");
    enter();
    EXPECT_EQ(e->GetWidth(), 60);
    EXPECT_TRUE(undolist->IsUndoEmpty());
    // While the canvas handles a press the grid does nothing either.
    settle();
    form->handleflag = -100;
    enter();
    form->handleflag = 0;
    EXPECT_EQ(e->GetWidth(), 60);
    enter();
    EXPECT_EQ(e->GetWidth(), form->mmtoscreen(10, true));
}

TEST_F(PropertyGrid, TheArcOfARoundedShapeMustFitItsBox)
{
    auto* s = place<TMyShape>(200, 150, 100, 60);
    s->SetShape(lsRoundRect);
    s->x1 = s->y1 = 2;
    s->SetBounds(200, 150, 100, 60, px(4, true), px(4, false));
    pick(s);
    settle();
    // Too wide for the new height: message 326, the row rewritten, nothing moved.
    typebox("10", "20", "30", "8");
    type("102", "5");
    enter();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], geti18("326").toStdString());
    EXPECT_EQ(row("102"), "4.000");
    EXPECT_EQ(s->GetWidth(), 100);
    EXPECT_TRUE(undolist->IsUndoEmpty());
    // A fitting arc is applied with the box and recorded with the old corner.
    type("102", "3");
    enter();
    EXPECT_DOUBLE_EQ(s->x, 10);
    EXPECT_DOUBLE_EQ(s->x1, 3);
    EXPECT_DOUBLE_EQ(s->y1, 3);
    EXPECT_DOUBLE_EQ(s->Fx3, px(6, true));
    std::vector<CResizeUndo*> r = records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_DOUBLE_EQ(r[0]->m_UndoData.x1, 2);
    EXPECT_DOUBLE_EQ(r[0]->m_UndoData.y1, 2);
    // The grid shows the five values as the shape holds them.
    EXPECT_EQ(row("100"), "10.000");
    EXPECT_EQ(row("90"), "8.000");
    EXPECT_EQ(row("102"), "3.000");
}

TEST_F(PropertyGrid, AnUprightTextKeepsItsEditorCentredOnItsPicture)
{
    TRichImage* p = placetext(200, 150);
    TMyTrans* e = p->myedit;
    e->degree = 90;
    pick(p);
    settle();
    typebox("20", "30", "10", "40");
    enter();
    EXPECT_DOUBLE_EQ(p->l, 20);
    EXPECT_DOUBLE_EQ(p->w, 10);
    // The editor is the picture's box turned about its centre.
    EXPECT_DOUBLE_EQ(e->w, 40);
    EXPECT_DOUBLE_EQ(e->h, 10);
    EXPECT_DOUBLE_EQ(e->l + e->w / 2, p->l + p->w / 2);
    EXPECT_DOUBLE_EQ(e->t + e->h / 2, p->t + p->h / 2);
    EXPECT_EQ(e->GetWidth(), p->GetHeight());
    EXPECT_EQ(e->GetHeight(), p->GetWidth());
    EXPECT_LE(std::abs(2 * e->GetLeft() + e->GetWidth() - 2 * p->GetLeft() - p->GetWidth()), 1);
    EXPECT_LE(std::abs(2 * e->GetTop() + e->GetHeight() - 2 * p->GetTop() - p->GetHeight()), 1);
}

}  // namespace
