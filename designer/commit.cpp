// The commit of a mouse move or resize: the selected controls' pixel boxes
// become their millimetre boxes, with one undo step for the whole selection.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "ado.h"
#include "base/i18.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "data/data_forms.h"
#include "template/placeholders.h"
#include "designer/element_boxes.h"
#include "designer/kind_table.h"
#include "designer/undo.h"
#include "dialogs/bardatabind.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "vcl/math.h"
#include "vcl/vcl_gui.h"

Boxes boxesof(TMyShape* s) { return {s->oldx, s->oldy, s->oldw, s->oldh, s->x, s->y, s->w, s->h}; }

void placeeditor(TRichImage* p)
{
    TMyTrans* e = p->myedit;
    if (!e) return;
    if (e->degree == 90 || e->degree == 270) {
        const int d = (p->Height - p->Width) / 2;
        e->SetBounds(p->Left - d, p->Top + d, p->Height, p->Width);
    } else {
        e->SetBounds(p->Left, p->Top, p->Width, p->Height);
    }
}

void sizebitmap(TImage* e)
{
    if (TBitmap* b = e->Picture()->Bitmap) b->SetSize(e->Width, e->Height);
}

namespace {

class CommitPass {
public:
    explicit CommitPass(TSmartForm* f) : f_(f)
    {
        TScrollBoxEx* box = f->getscrollbox();
        H_ = box ? box->HorzScrollBar()->Position : 0;
        V_ = box ? box->VertScrollBar()->Position : 0;
    }

    double width(int px) const { return commitlength(f_, px, true); }
    double height(int px) const { return commitlength(f_, px, false); }
    double left(int px) const { return commitposition(f_, px, H_, true); }
    double top(int px) const { return commitposition(f_, px, V_, false); }

    // Sizes follow every pixel; a move of 3 pixels or less on an axis is
    // taken back on that axis.
    void commitbox(TControl* c, Boxes b)
    {
        if (c->Width != b.oldw) {
            b.w = width(c->Width);
            changed_ = true;
        }
        if (c->Height != b.oldh) {
            b.h = height(c->Height);
            changed_ = true;
        }
        if (std::abs(c->Left - b.oldx) <= 3) {
            c->Left = b.oldx;
        } else {
            b.l = left(c->Left);
            changed_ = true;
        }
        if (std::abs(c->Top - b.oldy) <= 3) {
            c->Top = b.oldy;
        } else {
            b.t = top(c->Top);
            changed_ = true;
        }
    }
    // The four conversions, without taking any move back.
    void convert(TControl* c, Boxes b) const
    {
        b.l = left(c->Left);
        b.t = top(c->Top);
        b.w = width(c->Width);
        b.h = height(c->Height);
    }
    static void remember(TControl* c, Boxes b) { ::remember(c, b); }

    static CResizeUndo* before(const String& name, const Boxes& b)
    {
        auto* r = new CResizeUndo;
        r->m_UndoData.name = name;
        r->m_UndoData.l = b.l;
        r->m_UndoData.t = b.t;
        r->m_UndoData.w = b.w;
        r->m_UndoData.h = b.h;
        return r;
    }
    // Records R when the pass has changed anything; the first record of the
    // pass opens the undo step, the later ones join it.
    void record(CResizeUndo* r)
    {
        if (!changed_ || !undolist) {
            delete r;
            return;
        }
        r->next = recorded_ ? 1 : 0;
        recorded_ = true;
        undolist->AddUndo(r);
    }
    bool changed() const { return changed_; }

    void showbox(const Boxes& b) const
    {
        TValueListEditor* grid = f_->ValueListEditor1;
        grid->Values[geti18("100")] = FloatToStr(RoundTo(b.l, -2));
        grid->Values[geti18("101")] = FloatToStr(RoundTo(b.t, -2));
        grid->Values[geti18("89")] = FloatToStr(RoundTo(b.w, -2));
        grid->Values[geti18("90")] = FloatToStr(RoundTo(b.h, -2));
    }

private:
    TSmartForm* f_;
    int H_ = 0, V_ = 0;
    bool changed_ = false;
    bool recorded_ = false;
};

// The commit of one member of a kind other than text and shape.
template <class E>
void commitmember(CommitPass& pass, E* e)
{
    Boxes b = boxesof(e);
    CResizeUndo* r = CommitPass::before(e->Name, b);
    r->keepbarheight(e);
    pass.commitbox(e, b);
    pass.record(r);
    pass.showbox(b);
}

void committext(CommitPass& pass, TRichImage* p)
{
    p->hollow = false;
    if (p->Name().IsEmpty()) ShowMessage("名字为空2");
    Boxes pb = boxesof(p);
    CResizeUndo* r = CommitPass::before(p->Name, pb);
    TMyTrans* e = p->myedit;
    if (e) {
        r->m_UndoData.editor = true;
        r->m_UndoData.el = e->l;
        r->m_UndoData.et = e->t;
        r->m_UndoData.ew = e->w;
        r->m_UndoData.eh = e->h;
        placeeditor(p);
        pass.commitbox(e, boxesof(e));
    }
    pass.commitbox(p, pb);
    if (pass.changed()) {
        pass.record(r);
        if (e) {
            pass.convert(e, boxesof(e));
            CommitPass::remember(e, boxesof(e));
        }
    } else {
        delete r;
    }
    pass.showbox(pb);
    if (pass.changed() && e) e->showimage();
    CommitPass::remember(p, pb);
    if (e) CommitPass::remember(e, boxesof(e));
}

// Shapes paint themselves at their new size and keep no undo record here.
bool commitshape(CommitPass& pass, TSmartForm* f, TMyShape* s)
{
    Boxes b = boxesof(s);
    pass.commitbox(s, b);
    pass.showbox(b);
    f->ValueListEditor1->Values[geti18("102")] = FloatToStr(RoundTo(s->y1, -2));
    CommitPass::remember(s, b);
    return s->FShape >= lsRect && s->FShape <= lsRoundSquare;
}

}  // namespace

double commitlength(const TSmartForm* f, int px, bool horizontal)
{
    return RoundTo(f->screentomm(px, horizontal) / bl, -2);
}

double commitposition(const TSmartForm* f, int px, int scroll, bool horizontal)
{
    return RoundTo(f->screentomm(px + scroll, horizontal) / bl - (horizontal ? f->OriginX : f->OriginY), -2);
}

namespace {

bool bound(const String& column)
{
    return !column.IsEmpty() && SeldatasrcForm && SeldatasrcForm->ADOQuery1->Active;
}

// The current record's value of a bound column; false when nothing is open
// or bound, or the source lacks the column (noted in missing).
bool recordvalue(const String& column, String& value, std::vector<String>& missing)
{
    if (!bound(column)) return false;
    try {
        value = SeldatasrcForm->ADOQuery1->FieldByName(column)->AsString;
        return true;
    } catch (const Exception&) {
        bool known = false;
        for (const String& m : missing) known = known || m == column;
        if (!known) missing.push_back(column);
        return false;
    }
}

// A 2-D code shows the shown record's value of its column when it is bound,
// else its own data.
template <class Code>
void showcode(Code* e, std::vector<String>& missing)
{
    String value;
    if (bound(e->colname)) {
        if (recordvalue(e->colname, value, missing)) e->setdata(value);
    } else if (!e->caption.IsEmpty()) {
        e->setdata(e->caption);
    }
}

}  // namespace

void mirroreditor(TRichImage* p)
{
    TMyTrans* e = p->myedit;
    if (!e) return;
    if (e->degree == 90 || e->degree == 270) {
        e->w = p->h;
        e->h = p->w;
        e->l = p->l + (p->w - p->h) / 2;
        e->t = p->t + (p->h - p->w) / 2;
    } else {
        e->l = p->l, e->t = p->t, e->w = p->w, e->h = p->h;
    }
}

void barheight(TMyCode* e, bool heightchanged)
{
    const float s = float(e->FFont->Size() * 25.4 / 72);
    const double bh = e->h - 0.4 - s - e->offseth;
    // A height that did not change keeps a bar height that agrees with it
    // to the 0.01 mm the property grid shows (the stored "10.28" is not
    // rewritten as 10.2777777671814 by a click).
    if (heightchanged || std::abs(bh - e->bh) > 0.005) e->bh = bh;
}

void reportmissing(const std::vector<String>& missing)
{
    if (missing.empty()) return;
    String names;
    for (const String& m : missing) names += (names.IsEmpty() ? "" : "、") + bracket(m);
    ShowMessage("当前数据源中没有这些字段：" + names + "，这些元素的内容没有按当前记录重画");
}

namespace {

using Missing = std::vector<String>;

// The redraw of each kind after its box changed (element_boxes.h).
void redrawnothing(TControl*, Missing&, bool) {}

void redrawbarcode(TControl* c, Missing&, bool heightchanged)
{
    auto* e = static_cast<TMyCode*>(c);
    e->PaintCode();
    barheight(e, heightchanged);
}

template <class E>
void redrawpattern(TControl* c, Missing&, bool)
{
    auto* e = static_cast<E*>(c);
    sizebitmap(e);
    e->draw();
}

void redrawcurve(TControl* c, Missing&, bool) { sizebitmap(static_cast<TCurveImage*>(c)); }

void redrawrandqr(TControl* c, Missing& missing, bool)
{
    auto* e = static_cast<TRandQr*>(c);
    String value;
    sizebitmap(e);
    if (recordvalue(e->colname, value, missing)) e->code = value;
    e->setdata();
}

template <class Code>
void redrawcode(TControl* c, Missing& missing, bool)
{
    auto* e = static_cast<Code*>(c);
    sizebitmap(e);
    showcode(e, missing);
}

void redrawmoncode(TControl* c, Missing&, bool)
{
    if (BardataBind) BardataBind->DrawMon128(static_cast<TMonCode*>(c));
}

// The commit of one selected control of each kind; true when the kind
// enables the fill button.
using Commit = bool (*)(CommitPass&, TSmartForm*, TControl*, Missing&);

bool commitnothing(CommitPass&, TSmartForm*, TControl*, Missing&) { return false; }

bool committextpicture(CommitPass& pass, TSmartForm*, TControl* c, Missing&)
{
    committext(pass, static_cast<TRichImage*>(c));
    return false;
}

bool commitshapecontrol(CommitPass& pass, TSmartForm* f, TControl* c, Missing&)
{
    return commitshape(pass, f, static_cast<TMyShape*>(c));
}

// A member of a kind other than text and shape, redrawn at its new box.
template <class E, bool fill = false>
bool commitelement(CommitPass& pass, TSmartForm*, TControl* c, Missing& missing)
{
    auto* e = static_cast<E*>(c);
    const double h = e->h;
    commitmember(pass, e);
    redrawkind(e, missing, e->h != h);
    CommitPass::remember(e, boxesof(e));
    return fill;
}

template <class E>
std::optional<Boxes> boxesofkind(TControl* c)
{
    return boxesof(static_cast<E*>(c));
}

std::optional<Boxes> noboxes(TControl*) { return std::nullopt; }

struct CommitKind {
    std::optional<Boxes> (*boxes)(TControl*);
    void (*redraw)(TControl*, Missing&, bool);
    Commit commit;
};

using K = ElementKind;
constexpr PerKind<CommitKind> commitkinds = perkind<CommitKind>({
    {K::text, {noboxes, redrawnothing, commitnothing}},
    {K::richtext, {boxesofkind<TRichImage>, redrawnothing, committextpicture}},
    {K::picture, {boxesofkind<TMyImage>, redrawnothing, commitelement<TMyImage>}},
    {K::curvetext, {boxesofkind<TCurveImage>, redrawcurve, commitelement<TCurveImage>}},
    {K::shape, {boxesofkind<TMyShape>, redrawnothing, commitshapecontrol}},
    {K::shapeimage, {noboxes, redrawnothing, commitnothing}},
    {K::barcode, {boxesofkind<TMyCode>, redrawbarcode, commitelement<TMyCode>}},
    {K::moncode, {boxesofkind<TMonCode>, redrawmoncode, commitelement<TMonCode>}},
    {K::qrcode, {boxesofkind<TQrCode>, redrawcode<TQrCode>, commitelement<TQrCode, true>}},
    {K::randqr, {boxesofkind<TRandQr>, redrawrandqr, commitelement<TRandQr, true>}},
    {K::datamatrix, {boxesofkind<TMatrxCode>, redrawcode<TMatrxCode>, commitelement<TMatrxCode>}},
    {K::randline, {boxesofkind<TRandLine>, redrawpattern<TRandLine>, commitelement<TRandLine>}},
    {K::randgrid, {boxesofkind<TRandGrid>, redrawpattern<TRandGrid>, commitelement<TRandGrid>}},
    {K::wecode, {boxesofkind<TWeCode>, redrawnothing, commitelement<TWeCode>}},
});

}  // namespace

std::optional<Boxes> elementboxes(TControl* c)
{
    const CommitKind* k = kindrow(commitkinds, c);
    return k ? k->boxes(c) : std::nullopt;
}

void redrawkind(TControl* c, std::vector<String>& missing, bool heightchanged)
{
    if (const CommitKind* k = kindrow(commitkinds, c)) k->redraw(c, missing, heightchanged);
}

void TSmartForm::StretchHandle1MouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    CommitPass pass(this);
    std::vector<String> missing;
    for (int i = 0; i < StretchHandle1->GetChildCount(); ++i) {
        BackButton->Enabled = false;
        TControl* c = StretchHandle1->GetChildControl(i);
        const CommitKind* k = kindrow(commitkinds, c);
        if (k && k->commit(pass, this, c, missing)) BackButton->Enabled = true;
    }
    // A move taken back leaves the frame where the drag put it.
    StretchHandle1->FitFrame();
    reportmissing(missing);
}
