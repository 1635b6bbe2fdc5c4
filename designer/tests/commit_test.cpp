// The end of a drag of the selection handle: pixel boxes become millimetre
// boxes (small moves taken back), one undo step for the selection, each kind
// redrawn, the property grid and the fill button following the last member;
// and a template's elements dragged, saved and reopened where they were put.
#include <QFile>
#include <map>
#include <set>
#include <QTemporaryDir>

#include "designer/tests/canvas_window.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/mytrans.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "model/tests/code_controls_support.h"

namespace {

using canvastest::CanvasWindow;
using canvastest::mm;

struct Box {
    double l, t, w, h;
};

template <class T>
bool take(TControl* c, Box& b)
{
    auto* e = dynamic_cast<T*>(c);
    if (e) b = {e->l, e->t, e->w, e->h};
    return e;
}

// The millimetre box of an element control; false for other controls.
bool boxof(TControl* c, Box& b)
{
    if (auto* s = dynamic_cast<TMyShape*>(c)) {
        b = {s->x, s->y, s->w, s->h};
        return true;
    }
    return take<TRichImage>(c, b) || take<TMyImage>(c, b) || take<TCurveImage>(c, b) || take<TMyCode>(c, b) ||
           take<TQrCode>(c, b) || take<TRandQr>(c, b) || take<TMatrxCode>(c, b) || take<TMonCode>(c, b) ||
           take<TRandLine>(c, b) || take<TRandGrid>(c, b) || take<TWeCode>(c, b);
}

TEST_F(CanvasWindow, SmallMovesAreTakenBackOnTheirAxis)
{
    struct Case {
        int dx, dy;       // the drag
        int mx, my;       // the move that stays
        bool recorded;
    } cases[] = {
        {10, 2, 10, 0, true}, {3, 10, 0, 10, true},   {4, 10, 4, 10, true},
        {-3, -12, 0, -12, true}, {12, -3, 12, 0, true}, {2, 3, 0, 0, false},  // the handle raises nothing
    };
    // Dragged on the handle of a selected element, and straight from the
    // press that selects it.
    for (bool fromPress : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + (fromPress ? " from the press" : ""));
            undolist->ClearUndo();
            auto* e = place<TMyImage>(200, 150);
            const double l0 = e->l, t0 = e->t;
            if (fromPress) {
                guitest::press(e, 5, 5);
                guitest::drag(e, 5 + c.dx / 2, 5 + c.dy / 2);
                guitest::drag(e, 5 + c.dx, 5 + c.dy);
                guitest::release(e, 5 + c.dx, 5 + c.dy);
            } else {
                click(e);
                moveselection(c.dx, c.dy);
            }
            EXPECT_EQ(form->StretchHandle1->BoundsRect(), Rect(e->Left - 2, e->Top - 2, e->Left + 63, e->Top + 43));
            EXPECT_EQ(e->GetLeft(), 200 + c.mx);
            EXPECT_EQ(e->GetTop(), 150 + c.my);
            EXPECT_NEAR(e->l, mm(200 + c.mx) - 50, 1e-9);
            EXPECT_NEAR(e->t, mm(150 + c.my) - 5, 1e-9);
            EXPECT_EQ(e->oldx, e->Left);
            EXPECT_EQ(e->oldy, e->Top);
            EXPECT_EQ(e->GetWidth(), 60);
            std::vector<CResizeUndo*> r = records();
            ASSERT_EQ(r.size(), c.recorded ? 1u : 0u);
            if (c.recorded) {
                EXPECT_EQ(r[0]->m_UndoData.name, e->Name());
                EXPECT_DOUBLE_EQ(r[0]->m_UndoData.l, l0);
                EXPECT_DOUBLE_EQ(r[0]->m_UndoData.t, t0);
                EXPECT_EQ(r[0]->next, 0);
            }
            EXPECT_EQ(row("100"), FloatToStr(RoundTo(e->l, -2)));
            EXPECT_EQ(row("101"), FloatToStr(RoundTo(e->t, -2)));
            form->StretchHandle1->Detach();
            form->releaseelement(e);
            delete e;
        }
    }
}

TEST_F(CanvasWindow, AOnePixelResizeIsCommitted)
{
    auto* e = place<TMyImage>(200, 150);
    click(e);
    TStretchHandle* h = form->StretchHandle1;
    // The grip in the middle of the right edge, reached by hovering first.
    const int x = h->Width - 2, y = h->Height / 2;
    guitest::drag(h, x - 20, y, Qt::NoModifier, Qt::NoButton);
    guitest::drag(h, x, y, Qt::NoModifier, Qt::NoButton);
    ASSERT_EQ(h->GetCursor(), crSizeWE);
    guitest::press(h, x, y);
    guitest::drag(h, x + 1, y + 8);
    guitest::release(h, x + 1, y + 8);
    EXPECT_EQ(e->GetWidth(), 61);
    EXPECT_EQ(e->GetHeight(), 40);
    EXPECT_NEAR(e->w, mm(61), 1e-9);
    EXPECT_EQ(e->oldw, 61);
    EXPECT_EQ(records().size(), 1u);
}

TEST_F(CanvasWindow, ThreeMembersMovedTogetherMakeOneUndoStep)
{
    auto* a = place<TMyImage>(100, 80);
    auto* b = place<TQrCode>(300, 80);
    auto* c = place<TRandLine>(100, 300, 80, 80);
    b->caption = "three";
    click(a);
    click(b, Qt::ShiftModifier);
    click(c, Qt::ShiftModifier);
    ASSERT_EQ(form->StretchHandle1->GetChildCount(), 3);
    ASSERT_TRUE(undolist->IsUndoEmpty());
    moveselection(20, 30);
    std::vector<CResizeUndo*> r = records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0]->next, 0);
    EXPECT_EQ(r[1]->next, 1);
    EXPECT_EQ(r[2]->next, 1);
    EXPECT_EQ(r[0]->m_UndoData.name, a->Name());
    EXPECT_EQ(r[2]->m_UndoData.name, c->Name());
    for (TControl* m : {static_cast<TControl*>(a), static_cast<TControl*>(b), static_cast<TControl*>(c)})
        EXPECT_EQ(m->GetLeft() % 100, 20) << m->Name().toStdString();
    EXPECT_NEAR(c->l, mm(120) - 50, 1e-9);
    EXPECT_NEAR(c->t, mm(330) - 5, 1e-9);
    // The grid shows the last member.
    EXPECT_EQ(row("100"), FloatToStr(RoundTo(c->l, -2)));
    EXPECT_EQ(row("89"), FloatToStr(mm(80)));
    // The next drag is a step of its own.
    moveselection(10, 10);
    r = records();
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[3]->next, 0);
    EXPECT_EQ(r[4]->next, 1);
}

TEST_F(CanvasWindow, TheFillButtonFollowsTheLastMember)
{
    auto* p = place<TMyImage>(100, 80);
    auto* q = place<TQrCode>(300, 80);
    q->caption = "fill";
    TRichImage* t = placetext(500, 80);
    auto* rq = place<TRandQr>(300, 300);
    auto* rect = place<TMyShape>(100, 300);
    rect->FShape = lsRect;
    auto* line = place<TMyShape>(100, 400, 60, 5);
    line->FShape = lsHorLine;
    struct Case {
        std::vector<TControl*> order;
        bool enabled;
    } cases[] = {
        {{t, q}, true}, {{q, t}, false}, {{p, q}, true},    {{q, p}, false},
        {{p, rq}, true}, {{rect}, true},  {{line}, false}, {{q, line}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        form->StretchHandle1->Detach();
        for (TControl* m : c.order) form->StretchHandle1->Attach(m);
        form->StretchHandle1MouseUp(form->StretchHandle1, mbLeft, TShiftState(), 0, 0);
        EXPECT_EQ(form->BackButton->GetEnabled(), c.enabled);
        // The grid shows the last member's box.
        EXPECT_EQ(row("100"), FloatToStr(mm(c.order.back()->Left) - 50));
    }
}

TEST_F(CanvasWindow, APressWithoutAMoveDrawsCodesAndRecordsNothing)
{
    auto* q = place<TQrCode>(100, 80, 120, 120);
    q->caption = "press only";
    auto* dm = place<TMatrxCode>(300, 80, 120, 120);
    dm->caption = "DM press";
    auto* bar = place<TMyCode>(100, 300, 200, 80);
    bar->FFont->Size = 9;
    bar->h = 15;
    bar->offseth = 0;
    for (TControl* c : {static_cast<TControl*>(q), static_cast<TControl*>(dm), static_cast<TControl*>(bar)}) click(c);
    EXPECT_TRUE(undolist->IsUndoEmpty());
    EXPECT_EQ(codetest::decode(q->Picture()->Bitmap->ToImage(), "QRCode").text, "press only");
    EXPECT_EQ(codetest::decode(dm->Picture()->Bitmap->ToImage(), "DataMatrix").text, "DM press");
    // The bar height follows the painted barcode: h less 0.4, the caption's
    // height (single precision) and the offset.
    EXPECT_DOUBLE_EQ(bar->bh, 15 - 0.4 - double(3.175f));
    EXPECT_EQ(row("90"), "15");
}

TEST_F(CanvasWindow, AnUprightTextGetsItsEditorTurnedAboutThePictureCentre)
{
    auto* e = new TMyTrans(form.get());
    e->Name = "sedit1";
    e->Parent = form->Scroll0;
    e->Visible = false;
    e->degree = 90;
    e->Text = "upright";
    auto* p = new TRichImage(form.get());
    p->Name = "seditimage1";
    p->Parent = form->Scroll0;
    p->SetBounds(200, 100, 100, 40);
    p->oldx = 200, p->oldy = 100, p->oldw = 100, p->oldh = 40;
    p->l = mm(200) - 50, p->t = mm(100) - 5, p->w = mm(100), p->h = mm(40);
    p->myedit = e;
    p->hollow = true;
    e->Image = p;
    // The editor as it stood before: unturned at the picture's place.
    e->SetBounds(200, 100, 100, 40);
    e->oldx = 200, e->oldy = 100, e->oldw = 100, e->oldh = 40;
    form->wireelement(p);
    click(p);
    EXPECT_EQ(e->BoundsRect(), Rect(230, 70, 270, 170));
    EXPECT_FALSE(p->hollow);
    EXPECT_EQ(records().size(), 1u) << "the editor's box changed";
    EXPECT_NEAR(e->l, mm(230) - 50, 1e-9);
    EXPECT_NEAR(e->t, mm(70) - 5, 1e-9);
    EXPECT_NEAR(e->w, mm(40), 1e-9);
    EXPECT_NEAR(e->h, mm(100), 1e-9);
    EXPECT_EQ(e->oldx, 230);
    EXPECT_EQ(p->oldx, p->GetLeft());
    EXPECT_EQ(row("89"), FloatToStr(mm(100)));

    // A text without a name says so and is committed all the same.
    p->Name = "";
    const size_t before = records().size();
    moveselection(10, 10);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "名字为空2");
    ASSERT_EQ(records().size(), before + 1);
    EXPECT_EQ(records().back()->m_UndoData.name, String());
}

TEST_F(CanvasWindow, ShapesCommitWithoutAnUndoRecord)
{
    auto* s = place<TMyShape>(100, 80);
    s->FShape = lsRoundRect;
    click(s);
    s->y1 = 1.234;
    moveselection(20, 20);
    EXPECT_EQ(s->GetLeft(), 120);
    EXPECT_NEAR(s->x, mm(120) - 50, 1e-9);
    EXPECT_NEAR(s->y, mm(100) - 5, 1e-9);
    EXPECT_EQ(s->oldx, 120);
    EXPECT_EQ(row("102"), "1.23");
    for (auto& r : undolist->undostack()) EXPECT_EQ(dynamic_cast<CResizeUndo*>(r.get()), nullptr);
}

// A column the source lacks: every member is committed all the same, in one
// step, and one message names the column.
TEST_F(CanvasWindow, AMissingBoundColumnStopsNoMember)
{
    // A database source keeps its query open on the current record.
    ASSERT_TRUE(databasesource(R"PY(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("create table t (code varchar(20), other varchar(20))")
c.execute("insert into t values ('record-one', 'x')")
c.commit()
)PY"));
    SeldatasrcForm->ADOQuery1->SQL->Text = "select * from t";
    form->NnewconnectClick(nullptr);
    ASSERT_TRUE(SeldatasrcForm->ADOQuery1->Active);
    boxes.clear();
    auto* first = place<TQrCode>(100, 80, 120, 120);
    first->colname = "code";
    auto* lost = place<TQrCode>(300, 80, 120, 120);
    lost->colname = "gone";
    auto* randqr = place<TRandQr>(100, 300, 120, 120);
    randqr->colname = "gone";
    auto* last = place<TMatrxCode>(300, 300, 120, 120);
    last->colname = "code";
    click(first);
    for (TControl* c : {static_cast<TControl*>(lost), static_cast<TControl*>(randqr), static_cast<TControl*>(last)})
        click(c, Qt::ShiftModifier);
    boxes.clear();
    undolist->ClearUndo();
    // The connect read the forward-only query through; opened again it
    // stands on the first record.
    SeldatasrcForm->ADOQuery1->Close();
    SeldatasrcForm->ADOQuery1->Open();
    moveselection(40, 20);
    EXPECT_EQ(first->GetTop(), 100);
    EXPECT_EQ(lost->GetTop(), 100);
    EXPECT_EQ(randqr->GetTop(), 320);
    EXPECT_NEAR(randqr->t, mm(320) - 5, 1e-9);
    EXPECT_EQ(last->GetTop(), 320);
    EXPECT_NEAR(last->l, mm(340) - 50, 1e-9);
    EXPECT_EQ(last->oldx, 340);
    std::vector<CResizeUndo*> r = records();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0]->next + r[1]->next + r[2]->next + r[3]->next, 3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("gone"), std::string::npos) << boxes[0];
    // The members whose column exists show the record.
    EXPECT_EQ(codetest::decode(first->Picture()->Bitmap->ToImage(), "QRCode").text, "record-one");
    EXPECT_EQ(codetest::decode(last->Picture()->Bitmap->ToImage(), "DataMatrix").text, "record-one");
}

// Every kind of the sample template dragged through the handle at 100 % and
// at 150 %, saved and opened again: each box is where the drag left it.
TEST_F(CanvasWindow, DraggedElementsOfATemplateReopenWhereTheyWerePut)
{
    for (const char* zoom : {"100%", "150%"}) {
        SCOPED_TRACE(zoom);
        form->openxml(String(TAVIK_SOURCE_DIR) + "/resources/sample/sample.vdp");
        form->ComboBox3->ItemIndex = form->ComboBox3->Items()->IndexOf(zoom);
        ASSERT_GE(form->ComboBox3->ItemIndex, 0);
        form->ComboBox3Change(form->ComboBox3);
        // A pixel is 1/bl of a screen pixel's millimetres: the commit's
        // rounding may take either neighbour.
        const double pixel = mm(1) / bl + 0.0001;
        // Elements are told apart by page, kind and place among their kind: the
        // reader names them anew.
        std::map<std::string, Box> moved, reopened;
        std::map<std::string, int> seen;
        auto key = [&seen](int page, TControl* c) {
            std::string k = std::to_string(page) + " " + c->ClassName().toStdString();
            return k + " " + std::to_string(seen[k]++);
        };
        std::set<std::string> kinds;
        for (int page = 0; page < form->PageControl1->PageCount(); ++page) {
            form->PageControl1->ActivePageIndex = page;
            TScrollBoxEx* box = form->getscrollbox();
            std::vector<TControl*> elements;
            for (int k = 0; k < box->ControlCount(); ++k) {
                TControl* c = box->GetControl(k);
                Box b;
                if (c->Visible && boxof(c, b)) elements.push_back(c);
            }
            for (TControl* c : elements) {
                SCOPED_TRACE(c->Name().toStdString());
                c->OnMouseDown(c, mbLeft, TShiftState() << ssLeft, 2, 2);
                ReleaseCapture();
                ASSERT_EQ(form->StretchHandle1->GetChildControl(0), c);
                const int x = c->Left, y = c->Top;
                moveselection(17, 11);
                Box b;
                boxof(c, b);
                ASSERT_EQ(c->GetLeft(), x + 17);
                ASSERT_EQ(c->GetTop(), y + 11);
                // Committed from the pixels, scrolled page or not (a half-way
                // pixel may round either way).
                EXPECT_NEAR(b.l, mm(c->Left + box->HorzScrollBar()->Position) / bl - form->OriginX, pixel);
                EXPECT_NEAR(b.t, mm(c->Top + box->VertScrollBar()->Position) / bl - form->OriginY, pixel);
                moved[key(page, c)] = b;
                kinds.insert(c->ClassName().toStdString());
            }
        }
        EXPECT_EQ(kinds, (std::set<std::string>{"TCurveImage", "TMatrxCode", "TMonCode", "TMyCode", "TMyImage", "TMyShape",
                                                "TQrCode", "TRandGrid", "TRandLine", "TRandQr", "TRichImage"}));
        QTemporaryDir out;
        form->vdpfilename = String(out.filePath("moved.vdp"));
        form->savexml();
        form->openxml(form->vdpfilename);
        seen.clear();
        for (int page = 0; page < form->PageControl1->PageCount(); ++page) {
            form->PageControl1->ActivePageIndex = page;
            TScrollBoxEx* box = form->getscrollbox();
            for (int k = 0; k < box->ControlCount(); ++k) {
                TControl* c = box->GetControl(k);
                Box b;
                if (c->Visible && boxof(c, b)) reopened[key(page, c)] = b;
            }
        }
        ASSERT_EQ(reopened.size(), moved.size());
        for (const auto& [name, b] : moved) {
            SCOPED_TRACE(name);
            ASSERT_EQ(reopened.count(name), 1u);
            const Box& r = reopened[name];
            EXPECT_NEAR(r.l, b.l, 0.01);
            EXPECT_NEAR(r.t, b.t, 0.01);
            EXPECT_NEAR(r.w, b.w, 0.01);
            EXPECT_NEAR(r.h, b.h, 0.01);
        }
    }
}

}  // namespace
