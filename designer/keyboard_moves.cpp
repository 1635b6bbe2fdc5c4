// The release of a Ctrl/Shift+arrow nudge (the handle moved the pixels on
// each press): the blue alignment guide for a single nudged element, and
// the keyboard commit of every member's new pixel box, without undo.
#include "app/smartform.h"

#include <optional>

#include "base/i18.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "designer/element_boxes.h"
#include "designer/kind_table.h"
#include "dialogs/bardatabind.h"
#include "model/datamatrix_code.h"
#include "model/draw_tools.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "vcl/math.h"
#include "vcl/vcl_gui.h"

namespace {

// The kinds another element may line up with; curve texts, editors, the
// paint box and the handle never do.
bool guidepartner(TControl* c)
{
    using K = ElementKind;
    return iskind(c, {K::richtext, K::picture, K::barcode, K::randline, K::randgrid, K::qrcode, K::datamatrix,
                      K::moncode, K::shape, K::randqr, K::wecode});
}

struct Segment {
    int x0, y0, x1, y1;
};
struct Guide {
    Segment a;
    std::optional<Segment> b;
};

// The first of the six tests that S and P pass, with its guide.
std::optional<Guide> lineup(TControl* S, TControl* P)
{
    const int SL = S->Left, ST = S->Top, SW = S->Width, SH = S->Height;
    const int PL = P->Left, PT = P->Top, PW = P->Width, PH = P->Height;
    if (SL == PL) return Guide{{SL, ST, PL, PT}, {}};
    if (SL + SW == PL + PW) return Guide{{SL + SW, ST, PL + PW, PT}, {}};
    if (SL + SW / 2 == PL + PW / 2) {
        if (SW > PW) return Guide{{PL, ST, PL, PT}, Segment{PL + PW, ST, PL + PW, PT}};
        return Guide{{SL, ST, SL, PT}, Segment{SL + SW, ST, SL + SW, PT}};
    }
    if (ST == PT) return Guide{{SL, ST, PL, PT}, {}};
    if (ST + SH == PT + PH) return Guide{{SL, ST + SH, PL, ST + SH}, {}};
    if (ST + SH / 2 == PT + PH / 2) {
        if (SH > PH) return Guide{{PL, PT, SL, PT}, Segment{PL, PT + PH, SL, PT + PH}};
        return Guide{{SL, ST, PL, ST}, Segment{SL, ST + SH, PL, ST + SH}};
    }
    return std::nullopt;
}

// Pixels to millimetres at the release's scroll offsets, to 0.001 mm; each
// value changes only where its pixel differs from the remembered one.
class KeyCommit {
public:
    KeyCommit(TSmartForm* f, TScrollBoxEx* box) : f_(f)
    {
        H_ = box ? box->HorzScrollBar()->Position : 0;
        V_ = box ? box->VertScrollBar()->Position : 0;
    }
    void convert(TControl* c, const Boxes& b) const
    {
        if (c->Width != b.oldw) b.w = RoundTo(f_->screentomm(c->Width, true) / bl, -3);
        if (c->Height != b.oldh) b.h = RoundTo(f_->screentomm(c->Height, false) / bl, -3);
        if (c->Left != b.oldx) b.l = RoundTo(f_->screentomm(c->Left + H_, true) / bl - f_->OriginX, -3);
        if (c->Top != b.oldy) b.t = RoundTo(f_->screentomm(c->Top + V_, false) / bl - f_->OriginY, -3);
    }
    void showbox(const Boxes& b) const
    {
        TValueListEditor* grid = f_->ValueListEditor1;
        grid->Values[geti18("100")] = FloatToStr(RoundTo(b.l, -3));
        grid->Values[geti18("101")] = FloatToStr(RoundTo(b.t, -3));
        grid->Values[geti18("89")] = FloatToStr(RoundTo(b.w, -3));
        grid->Values[geti18("90")] = FloatToStr(RoundTo(b.h, -3));
    }

private:
    TSmartForm* f_;
    int H_ = 0, V_ = 0;
};

// A text picture: its editor follows it, then both boxes are committed.
void committext(const KeyCommit& pass, TRichImage* p)
{
    TMyTrans* e = p->myedit;
    // The picture's bitmap keeps the element's size.
    sizebitmap(p);
    if (e) {
        placeeditor(p);
        pass.convert(e, boxesof(e));
    }
    pass.convert(p, boxesof(p));
    pass.showbox(boxesof(p));
    remember(p, boxesof(p));
    if (e) remember(e, boxesof(e));
}

// The redraw of each kind at its nudged box.
void redrawnothing(TControl*) {}

template <class Code>
void redrawcode(TControl* c)
{
    auto* e = static_cast<Code*>(c);
    if (!e->caption.IsEmpty()) e->setdata(e->caption);
}

template <class Pattern>
void redrawpattern(TControl* c)
{
    sizebitmap(static_cast<Pattern*>(c));
    static_cast<Pattern*>(c)->draw();
}

void redrawmoncode(TControl* c)
{
    if (BardataBind) BardataBind->DrawMon128(static_cast<TMonCode*>(c));
}

// A random QR is committed like the other codes, so that the next layout
// keeps the nudge.
void redrawrandqr(TControl* c)
{
    auto* e = static_cast<TRandQr*>(c);
    sizebitmap(e);
    e->setdata();
}

using K = ElementKind;
constexpr PerKind<void (*)(TControl*)> nudgeredraws = perkind<void (*)(TControl*)>({
    {K::text, redrawnothing},
    {K::richtext, redrawnothing},  // committed with its editor
    {K::picture, redrawnothing},
    {K::curvetext, redrawnothing},
    {K::shape, redrawnothing},
    {K::shapeimage, redrawnothing},
    {K::barcode, redrawnothing},
    {K::moncode, redrawmoncode},
    {K::qrcode, redrawcode<TQrCode>},
    {K::randqr, redrawrandqr},
    {K::datamatrix, redrawcode<TMatrxCode>},
    {K::randline, redrawpattern<TRandLine>},
    {K::randgrid, redrawpattern<TRandGrid>},
    {K::wecode, redrawnothing},
});

}  // namespace

void TSmartForm::StretchHandle1KeyUp(TObject*, WORD& Key, TShiftState Shift)
{
    TScrollBoxEx* box = getscrollbox();
    const int count = StretchHandle1->GetChildCount();
    if (count == 1 && wline) {
        wline->OnMouseUp();
        wline.reset();
    }
    if (Key < VK_LEFT || Key > VK_DOWN) return;
    if (count == 1 && Shift.Contains(ssCtrl) && box) {
        TControl* S = StretchHandle1->GetChildControl(0);
        for (int i = 0; i < box->ControlCount(); ++i) {
            TControl* P = box->GetControl(i);
            if (P == S || !guidepartner(P)) continue;
            const std::optional<Guide> g = lineup(S, P);
            if (!g) continue;
            TCanvas* canvas = Image1->Canvas();
            canvas->Pen->Width = 1;
            canvas->Pen->Style = psSolid;
            wline = std::make_unique<WLine>(canvas);
            if (g->b) {
                wline->OnMouseDown(g->a.x0, g->a.y0, g->b->x0, g->b->y0);
                wline->OnMouseMove(g->a.x1, g->a.y1, g->b->x1, g->b->y1);
            } else {
                wline->OnMouseDown(g->a.x0, g->a.y0);
                wline->OnMouseMove(g->a.x1, g->a.y1);
            }
            break;
        }
    }

    KeyCommit pass(this, box);
    for (int i = 0; i < StretchHandle1->GetChildCount(); ++i) {
        TControl* c = StretchHandle1->GetChildControl(i);
        ElementKind kind;
        if (!kindof(c, kind)) continue;
        if (kind == ElementKind::richtext) {
            committext(pass, static_cast<TRichImage*>(c));
            continue;
        }
        std::optional<Boxes> b = elementboxes(c);
        if (!b) continue;
        pass.convert(c, *b);
        pass.showbox(*b);
        nudgeredraws[kind](c);
        // A redraw may square a code: the remembered box takes its size after.
        remember(c, *b);
    }
}
