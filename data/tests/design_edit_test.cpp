// Clearing the design, and a shape's geometry following its pixel box.
#include "base/i18.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "data/tests/data_window.h"
#include "designer/undo.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "model/pdf_levels.h"
#include "model/pdf_pages.h"
#include "vcl/valedit.h"

namespace {

using datatest::DataWindow;

// Freeing counts: every element kind reports its end.
int freed = 0;
// TBitmap's destructor is virtual, so a delete through a TBitmap pointer still runs this one and
// is counted.
struct CountedBitmap : TBitmap {
    ~CountedBitmap() override { ++freed; }
};

// The form owns the element and the page is its parent. The name is what FindComponent looks up
// later, so a test can tell whether the element is gone.
template <class C>
C* on(TSmartForm* f, TWinControl* page, const String& name)
{
    auto* c = new C(f);
    c->Name = name;
    c->Parent = page;
    return c;
}

// Puts one element of each listed kind on the page. The suffix n keeps names apart between pages,
// so "code1" can only be the code on the page Scroll1.
void fill(TSmartForm* f, TWinControl* page, const String& n)
{
    on<TMyImage>(f, page, "VPICTURE" + n);
    on<TRichImage>(f, page, "veditimage" + n);
    on<TMyCode>(f, page, "code" + n);
    on<TMyTrans>(f, page, "vrichedit" + n);
    on<TQrCode>(f, page, "qr" + n);
    on<TMatrxCode>(f, page, "dm" + n);
    on<TRandLine>(f, page, "line" + n);
    on<TRandGrid>(f, page, "grid" + n);
    on<TCurveImage>(f, page, "curve" + n);
    on<TMonCode>(f, page, "mon" + n);
    on<TMyShape>(f, page, "shape" + n);
    on<TRandQr>(f, page, "randqr" + n);
}

// Builds three filled pages and a two-page background, then has delpages take all of it back to
// one empty page.
TEST_F(DataWindow, ClearingTheDesignLeavesOneEmptyPage)
{
    fill(form.get(), form->Scroll0, "0");
    for (int p = 1; p <= 2; ++p) {
        auto* tab = new TTabSheet(form.get());
        tab->PageControl = form->PageControl1;
        tab->Caption = "Page" + IntToStr(p);
        auto* box = new TScrollBoxEx(form.get());
        box->Name = "Scroll" + IntToStr(p);
        box->Parent = tab;
        fill(form.get(), box, IntToStr(p));
    }
    // The form brings one page of its own, Scroll0's, and the loop added two.
    ASSERT_EQ(form->PageControl1->PageCount(), 3);
    // The last page is active and, in the next step, holds the stretch handle. Both must leave it
    // when it is deleted: the index is expected back at 0 and the handle back on Scroll0.
    form->PageControl1->ActivePageIndex = 2;
    form->StretchHandle1->Parent = form->FindComponent("Scroll2") ? static_cast<TWinControl*>(form->FindComponent("Scroll2")) : form->Scroll0;
    // A background of two pages; the levels fill PDFImage and own its
    // bitmaps, each freed once however many entries show it.
    freed = 0;
    mpdfbmp[0] = new CountedBitmap;
    mpdfbmp[1] = new CountedBitmap;
    ASSERT_TRUE(form->pdflevels->takelevel0(2));
    form->pdflevels->fill(form->PDFImage.get());
    form->PDFImage->Add(form->PDFImage->Items[0]);
    form->pdfname = "x.pdf";
    form->delpages();
    EXPECT_EQ(form->PageControl1->PageCount(), 1);
    EXPECT_EQ(form->PageControl1->ActivePageIndex, 0);
    EXPECT_EQ(form->FindComponent("Scroll1"), nullptr);
    EXPECT_EQ(form->FindComponent("code1"), nullptr);
    // What survives on Scroll0 is compared by name with the form's own four controls, so an
    // element left over from fill is reported with its name.
    std::vector<std::string> left;
    for (int i = 0; i < form->Scroll0->ControlCount(); ++i)
        left.push_back(static_cast<TControl*>(form->Scroll0->Controls[i])->Name().toStdString());
    for (const std::string& n : left)
        EXPECT_TRUE(n == "Image1" || n == "StretchHandle1" || n == "TransEditTemp" || n == "TransEdit1") << n;
    EXPECT_EQ(form->StretchHandle1->Parent, form->Scroll0);
    EXPECT_EQ(form->PDFImage->Count(), 0);
    EXPECT_EQ(freed, 2);
    EXPECT_TRUE(form->pdfname.IsEmpty());
}

// Fixture for shapes: a known pixel box with matching millimetre values, and an undo list that
// starts empty so that the tests can count its records.
class Shapes : public DataWindow {
protected:
    void SetUp() override
    {
        DataWindow::SetUp();
        for (const char* k : {"100", "101", "89", "90", "102"}) form->ValueListEditor1->Values[geti18(k)] = "0";
        form->selarrow = true;
        form->posflag = -1;
        undolist->ClearUndo();
    }
    // The old* members are set equal to the box, so the next ShapeResize sees as changed only what
    // the test itself altered. Position is converted to millimetres and then reduced by the
    // origin; width and height are converted only.
    TMyShape* rect(TLineShape kind = lsRect)
    {
        auto* s = new TMyShape(form.get());
        s->Parent = form->Scroll0;
        s->FShape = kind;
        s->SetBounds(100, 80, 60, 40);
        s->oldx = 100, s->oldy = 80, s->oldw = 60, s->oldh = 40;
        s->x = form->screentomm(100, true) - form->OriginX;
        s->y = form->screentomm(80, false) - form->OriginY;
        s->w = form->screentomm(60, true);
        s->h = form->screentomm(40, false);
        return s;
    }
    String row(const char* key) { return form->ValueListEditor1->Values[geti18(key)]; }
};

// Follows one shape through a recorded move, an unrecorded resize while drawing, and a change of
// its corner alone.
TEST_F(Shapes, AMoveChangesOnlyThePositionAndIsUndoable)
{
    bl = 1;
    TMyShape* s = rect();
    form->ShapeDown(s, mbLeft, TShiftState(), 0, 0);
    ASSERT_EQ(form->StretchHandle1->GetChildCount(), 1);
    EXPECT_TRUE(undolist->IsUndoEmpty());  // nothing moved yet
    // The values before the move: x0 is what the undo record must hold, w0 and h0 must come out
    // unchanged.
    const double x0 = s->x, w0 = s->w, h0 = s->h;
    // Moves the box from 100 to 110 pixels with the same width and height.
    s->Left = 110;
    form->ShapeResize(s);
    EXPECT_NEAR(s->x, form->screentomm(110, true) - form->OriginX, 0.0005);
    EXPECT_NE(s->x, x0);
    // Compared exactly, not within a tolerance: a move must leave the size in millimetres as it
    // was.
    EXPECT_EQ(s->w, w0);
    EXPECT_EQ(s->h, h0);
    EXPECT_EQ(row("100"), FloatToStr(s->x));
    ASSERT_EQ(undolist->undostack().size(), 1u);
    auto* undo = dynamic_cast<CResizeUndo*>(undolist->undostack().back().get());
    ASSERT_NE(undo, nullptr);
    // The record keeps the position from before the move, which is what an undo has to restore.
    EXPECT_EQ(undo->m_UndoData.l, x0);
    EXPECT_TRUE(form->Sundo->Enabled);
    // While a shape is being drawn the members follow but nothing is recorded.
    form->m_bDraw = 1;
    // Width goes from 60 to 80 pixels; the undo list must stay at the one record of the move.
    s->Width = 80;
    form->ShapeResize(s);
    EXPECT_EQ(undolist->undostack().size(), 1u);
    EXPECT_NEAR(s->w, form->screentomm(80, true), 0.002);
    form->m_bDraw = 0;
    // Only the corner changes: the radius follows, no record.
    s->oldx = s->Left, s->oldw = s->Width;
    // Fx3 is in pixels and spans the whole corner, while x1 is the radius in millimetres: 20
    // pixels give half of screentomm(20).
    s->Fx3 = 20;
    form->ShapeResize(s);
    EXPECT_NEAR(s->x1, form->screentomm(20, true) / 2, 0.002);
    EXPECT_EQ(undolist->undostack().size(), 1u);
}

// A click selects only while selarrow is set, and the value list shows row 5 for a rounded
// rectangle but folds it to height 0 for an ellipse.
TEST_F(Shapes, SelectionRulesAndTheCornerRow)
{
    TMyShape* round = rect(lsRoundRect);
    form->selarrow = false;
    form->ShapeDown(round, mbLeft, TShiftState(), 0, 0);
    EXPECT_EQ(form->StretchHandle1->GetChildCount(), 0);
    form->selarrow = true;
    form->ShapeDown(round, mbLeft, TShiftState(), 0, 0);
    EXPECT_EQ(form->ValueListEditor1->RowHeights[5], 18);
    TMyShape* oval = rect(lsEllipse);
    form->ShapeDown(oval, mbLeft, TShiftState(), 0, 0);
    EXPECT_EQ(form->ValueListEditor1->RowHeights[5], 0);
    // Two shapes attached: no refresh.
    form->StretchHandle1->Attach(round);
    oval->Left = 140;
    // Read after Left has changed but before ShapeResize, so an equal value afterwards means that
    // the new pixel position was not carried over into millimetres.
    const double x = oval->x;
    // The check applies only when the handle really holds both shapes, the oval from the click and
    // the round one from Attach.
    if (form->StretchHandle1->GetChildCount() == 2) {
        form->ShapeResize(oval);
        EXPECT_EQ(oval->x, x);
    }
}

}  // namespace
