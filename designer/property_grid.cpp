// The property grid: the left, top, width and height typed into
// ValueListEditor1 applied to the selected elements, with one undo step.
#include "app/smartform.h"

#include "base/i18.h"
#include "model/stretch_handle.h"
#include "designer/element_boxes.h"
#include "designer/kind_table.h"
#include "designer/property_commands.h"
#include "designer/undo.h"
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

// An element's millimetre box (a shape's x, y, w, h and corner radii).
struct MmBox {
    // These point into the element itself, so a write through them changes the element at once.
    // The box is valid only while the element lives.
    double *l, *t, *w, *h;
    // Null for every kind but a shape, so test x1 before reading either corner.
    double *x1 = nullptr, *y1 = nullptr;
    int *oldx, *oldy, *oldw, *oldh;
};

template <class E>
MmBox mmbox(E* e)
{
    // The values are matched to the fields by position, so a new field in MmBox has to be added
    // here and in shapebox in the same order.
    return {&e->l, &e->t, &e->w, &e->h, nullptr, nullptr, &e->oldx, &e->oldy, &e->oldw, &e->oldh};
}

// The cast is unchecked: E must be the class that belongs to the kind in the same table row.
template <class E>
bool boxofkind(TControl* c, MmBox& b)
{
    b = mmbox(static_cast<E*>(c));
    return true;
}

bool shapebox(TControl* c, MmBox& b)
{
    auto* s = static_cast<TMyShape*>(c);
    b = {&s->x, &s->y, &s->w, &s->h, &s->x1, &s->y1, &s->oldx, &s->oldy, &s->oldw, &s->oldh};
    return true;
}

// Text editors go with their picture; a shape's preview is no element.
bool notinthegrid(TControl*, MmBox&) { return false; }

using K = ElementKind;
// A new element kind needs a row here before the grid can edit it. A row with notinthegrid makes
// gridbox return false, and the validate pass then skips that control.
constexpr PerKind<bool (*)(TControl*, MmBox&)> gridboxes = perkind<bool (*)(TControl*, MmBox&)>({
    {K::text, notinthegrid},
    {K::richtext, boxofkind<TRichImage>},
    {K::picture, boxofkind<TMyImage>},
    {K::curvetext, boxofkind<TCurveImage>},
    {K::shape, shapebox},
    {K::shapeimage, notinthegrid},
    {K::barcode, boxofkind<TMyCode>},
    {K::moncode, boxofkind<TMonCode>},
    {K::qrcode, boxofkind<TQrCode>},
    {K::randqr, boxofkind<TRandQr>},
    {K::datamatrix, boxofkind<TMatrxCode>},
    {K::randline, boxofkind<TRandLine>},
    {K::randgrid, boxofkind<TRandGrid>},
    {K::wecode, boxofkind<TWeCode>},
});

// The box of an element kind the grid edits; false for any other control.
bool gridbox(TControl* c, MmBox& b)
{
    const auto* row = kindrow(gridboxes, c);
    return row && (*row)(c, b);
}

bool roundedshape(TControl* c)
{
    auto* s = elementas<TMyShape>(c);
    return s && (s->FShape == lsRoundRect || s->FShape == lsRoundSquare);
}

// Whether a row's text is the value v as the grid shows it: the commands
// and Undo write the rows rounded to 0.01 or 0.001 mm, so a row left as it
// was shown keeps the element's exact value instead of rounding it away.
bool showsvalue(const String& text, double v)
{
    // Both precisions count, with and without trailing zeros: for 12.3456 the texts "12.35" and
    // "12.346" match, and for 12.5 so do "12.5", "12.50" and "12.500".
    const String t = text.Trim();
    return t == FormatFloat("0.00", v) || t == FormatFloat("0.000", v) || t == FloatToStr(RoundTo(v, -2)) ||
           t == FloatToStr(RoundTo(v, -3));
}

// The values of the grid, read and checked once for the whole pass.
struct GridEntry {
    double l = 0, t = 0, w = 0, h = 0, arc = 0;
    bool hasarc = false;
};

}  // namespace

// Reads the rows itself and ignores its arguments, so the key and exit handlers can pass empty
// ones. All checks come first; elements are changed only in the last loop, each after its old box
// has gone into an undo record.
void TSmartForm::ValueListEditor1Validate(TObject*, int, int, const String&, const String&)
{
    if (handleflag == -100) return;
    // Now() counts in days, hence the factor to seconds. A call within half a second of the time
    // in datetime is dropped.
    if ((Now() - datetime) * 24 * 60 * 60 < 0.5) return;
    TValueListEditor* grid = ValueListEditor1;
    const String sl = grid->Values[geti18("100")], st = grid->Values[geti18("101")];
    const String sw = grid->Values[geti18("89")], sh = grid->Values[geti18("90")];
    const String sa = grid->Values[geti18("102")];
    const int n = StretchHandle1->GetChildCount();
    if (n == 0) return;
    if (sl.IsEmpty() || st.IsEmpty() || sw.IsEmpty() || sh.IsEmpty()) return;
    GridEntry v;
    try {
        v.l = StrToFloat(sl);
        v.t = StrToFloat(st);
        v.w = StrToFloat(sw);
        v.h = StrToFloat(sh);
        // The corner row may be blank, unlike the other four; the corners are then left alone.
        v.hasarc = !sa.Trim().IsEmpty();
        if (v.hasarc) v.arc = StrToFloat(sa);
    } catch (const EConvertError&) {
        ShowMessage(geti18("301"));
        return;
    }
    v.l = RoundTo(v.l, -3);
    v.t = RoundTo(v.t, -3);
    v.w = RoundTo(v.w, -3);
    v.h = RoundTo(v.h, -3);
    v.arc = RoundTo(v.arc, -3);
    // A size no element can take is refused before anything changes.
    if (v.w <= 0 || v.h <= 0) {
        ShowMessage(geti18("301"));
        return;
    }
    // The corner of a rounded shape must fit the new box: the row gets the
    // largest arc that does, and nothing changes.
    for (int i = 0; i < n; ++i) {
        TControl* c = StretchHandle1->GetChildControl(i);
        if (!roundedshape(c) || !v.hasarc) continue;
        // The arc counts at both ends of a side. In a box of 10 by 6 an arc of 4 is refused, since
        // 8 > 6, and the row becomes 3.000.
        if (2 * v.arc > v.w || 2 * v.arc > v.h || v.arc < 0) {
            ShowMessage(geti18("326"));
            const double fit = std::max(0.0, std::min(v.w, v.h) / 2);
            // Rounded down, because rounding up could give an arc that fails the same test again:
            // a side of 5.555 gives 2.777, while 2.778 doubled is 5.556.
            grid->Values[geti18("102")] = FormatFloat("0.000", std::floor(fit * 1000) / 1000);
            return;
        }
    }

    Validating = -1;
    TScrollBoxEx* box = getscrollbox();
    const int H = box ? box->HorzScrollBar()->Position : 0, V = box ? box->VertScrollBar()->Position : 0;
    std::vector<String> missing;
    bool recorded = false;
    for (int i = 0; i < n; ++i) {
        TControl* c = StretchHandle1->GetChildControl(i);
        MmBox b;
        if (!gridbox(c, b)) continue;
        // Position is applied only to a single selected element; several would otherwise land on
        // the same spot. Size goes to each of them: with widths 20 and 30 and a row of 25, both
        // become 25 and stay where they are.
        const double l = n == 1 && !showsvalue(sl, *b.l) ? v.l : *b.l;
        const double t = n == 1 && !showsvalue(st, *b.t) ? v.t : *b.t;
        const double w = showsvalue(sw, *b.w) ? *b.w : v.w, h = showsvalue(sh, *b.h) ? *b.h : v.h;
        const bool arcchanges = roundedshape(c) && v.hasarc && !showsvalue(sa, *b.x1) && !showsvalue(sa, *b.y1) &&
                                (*b.x1 != v.arc || *b.y1 != v.arc);
        // An unchanged element gets no undo record, so leaving the grid without an edit adds
        // nothing to the undo list.
        if (l == *b.l && t == *b.t && w == *b.w && h == *b.h && !arcchanges) continue;

        StretchHandle1->Visible = false;
        if (iskind(c, ElementKind::richtext) && c->Name().IsEmpty()) ShowMessage("名字为空1");
        auto* r = new CResizeUndo;
        // Filled before the new values are written below, since b points at the live fields.
        r->m_UndoData.name = c->Name;
        r->m_UndoData.l = *b.l;
        r->m_UndoData.t = *b.t;
        r->m_UndoData.w = *b.w;
        r->m_UndoData.h = *b.h;
        r->keepbarheight(c);
        if (b.x1) {
            r->m_UndoData.x1 = *b.x1;
            r->m_UndoData.y1 = *b.y1;
        }
        // The first record of the pass has 0 and later ones 1, which ties them into one step:
        // three changed elements give 0, 1, 1.
        r->next = recorded ? 1 : 0;
        recorded = true;
        undolist->AddUndo(r);

        // Must be worked out before the next line overwrites the old height.
        const bool heightchanged = *b.h != h;
        *b.l = l, *b.t = t, *b.w = w, *b.h = h;
        // Millimetres are counted from the origin and scaled by bl; the scroll position is then
        // taken off because control coordinates are relative to the visible part of the box.
        const int left = mmtoscreen((l + OriginX) * bl, true) - H;
        const int top = mmtoscreen((t + OriginY) * bl, false) - V;
        const int width = mmtoscreen(w * bl, true), height = mmtoscreen(h * bl, false);
        if (roundedshape(c)) {
            auto* s = static_cast<TMyShape*>(c);
            if (arcchanges) s->x1 = s->y1 = v.arc;
            // The corner arguments are full widths and heights, twice the radius: a radius of 3 mm
            // is passed as 6 mm.
            s->SetBounds(left, top, width, height, mmtoscreen(s->x1 * bl * 2, true), mmtoscreen(s->y1 * bl * 2, false));
        } else {
            c->SetBounds(left, top, width, height);
        }
        if (iskind(c, ElementKind::richtext)) {
            auto* p = static_cast<TRichImage*>(c);
            // The picture already has its new bounds here. The editor is brought into line with it
            // before its pixel box is stored and it is drawn again.
            placeeditor(p);
            mirroreditor(p);
            if (TMyTrans* e = p->myedit) {
                e->oldx = e->Left, e->oldy = e->Top, e->oldw = e->Width, e->oldh = e->Height;
                e->showimage();
            }
        } else {
            // Names gathered in missing are reported once after the loop, not per element.
            redrawkind(c, missing, heightchanged);
        }
        *b.oldx = c->Left, *b.oldy = c->Top, *b.oldw = c->Width, *b.oldh = c->Height;
    }
    if (recorded) {
        // Only a single rounded shape has its rows written back, so that they show the stored
        // values to three decimals.
        if (n == 1 && roundedshape(StretchHandle1->GetChildControl(0))) {
            auto* s = static_cast<TMyShape*>(StretchHandle1->GetChildControl(0));
            grid->Values[geti18("100")] = FormatFloat("0.000", s->x);
            grid->Values[geti18("101")] = FormatFloat("0.000", s->y);
            grid->Values[geti18("89")] = FormatFloat("0.000", s->w);
            grid->Values[geti18("90")] = FormatFloat("0.000", s->h);
            grid->Values[geti18("102")] = FormatFloat("0.000", s->y1);
        }
        // The frame was hidden at the first change; it is fitted to the new bounds before it is
        // shown again.
        StretchHandle1->FitFrame();
        StretchHandle1->Visible = true;
    }
    reportmissing(missing);
    posflag = -1;
    Validating = 0;
}

void TSmartForm::ValueListEditor1KeyPress(TObject*, WideChar& Key)
{
    if (Key == 13) ValueListEditor1Validate(ValueListEditor1, 0, 0, "", "");
}

// Leaving the grid applies the rows as Enter does. If Enter has already applied them, this pass
// finds no difference and changes nothing.
void TSmartForm::ValueListEditor1Exit(TObject*) { ValueListEditor1Validate(ValueListEditor1, 0, 0, "", ""); }

void TSmartForm::ValueListEditor1Enter(TObject*)
{
    // With none or several selected, selectobj and SelectClassRef keep their earlier values.
    if (StretchHandle1->GetChildCount() != 1) return;
    selectobj = StretchHandle1->GetChildControl(0);
    SelectClassRef = selectobj->ClassName();
}

void TSmartForm::bindpropertycommands()
{
    ValueListEditor1->OnValidate = [this](TObject* s, int c, int r, const String& k, const String& v) {
        ValueListEditor1Validate(s, c, r, k, v);
    };
    ValueListEditor1->OnKeyPress = [this](TObject* s, WideChar& k) { ValueListEditor1KeyPress(s, k); };
    ValueListEditor1->OnExit = [this](TObject* s) { ValueListEditor1Exit(s); };
    ValueListEditor1->OnEnter = [this](TObject* s) { ValueListEditor1Enter(s); };
    bindrotationcommands(this);
    bindfontcommands(this);
    bindcolourcommands(this);
}
