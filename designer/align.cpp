// The main window's alignment, distribution and page-centring commands:
// they move the selected elements, write each moved element's millimetre
// position and remembered pixel box, and record one undo step per command.
#include "app/smartform.h"

#include <optional>
#include <vector>

#include "model/stretch_handle.h"
#include "designer/element_boxes.h"
#include "designer/kind_table.h"
#include "designer/undo.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "vcl/math.h"

namespace {

// The conversions of one command on the shown page, at its scroll offsets.
class MovePass {
public:
    explicit MovePass(TSmartForm* f) : f_(f)
    {
        TScrollBoxEx* box = f->getscrollbox();
        H_ = box ? box->HorzScrollBar()->Position : 0;
        V_ = box ? box->VertScrollBar()->Position : 0;
    }

    double origin(bool hz) const { return hz ? f_->OriginX : f_->OriginY; }
    int scroll(bool hz) const { return hz ? H_ : V_; }
    // The client pixel of millimetre position p, as the zoom pass places it.
    int pixelof(double p, bool hz) const { return f_->mmtoscreen((p + origin(hz)) * bl, hz) - scroll(hz); }
    // The millimetre position of client pixel c, to 0.01 mm.
    double positionof(int c, bool hz) const
    {
        return RoundTo(f_->screentomm(c + scroll(hz), hz) / bl - origin(hz), -2);
    }
    // The client pixel a command places position p at: the zoom applied to
    // the pixels, truncated toward zero.
    int placeof(double p, bool hz) const { return int(f_->mmtoscreen(p + origin(hz), hz) * bl - scroll(hz)); }

    // Records C's box as it is now; the first record of the command opens
    // the undo step and the later ones join it.
    void record(TControl* c, const Boxes& b)
    {
        if (!undolist) return;
        auto* r = new CResizeUndo;
        r->m_UndoData.name = c->Name;
        r->m_UndoData.l = b.l;
        r->m_UndoData.t = b.t;
        r->m_UndoData.w = b.w;
        r->m_UndoData.h = b.h;
        r->keepbarheight(c);
        if (auto* s = elementas<TMyShape>(c)) {
            r->m_UndoData.x1 = s->x1;
            r->m_UndoData.y1 = s->y1;
        }
        r->next = recorded_ ? 1 : 0;
        recorded_ = true;
        undolist->AddUndo(r);
    }

    TSmartForm* form() const { return f_; }

private:
    TSmartForm* f_;
    int H_ = 0, V_ = 0;
    bool recorded_ = false;
};

// The editor of a text picture follows the picture: the same millimetre
// box, or for a text at 90 or 270 degrees the unturned box about the same
// centre, and the pixel box the mouse commit gives it.
void followpicture(TRichImage* p)
{
    TMyTrans* e = p->myedit;
    if (!e) return;
    if (e->degree == 90 || e->degree == 270) {
        const double d = (p->h - p->w) / 2;
        e->l = p->l - d;
        e->t = p->t + d;
        e->w = p->h;
        e->h = p->w;
    } else {
        e->l = p->l;
        e->t = p->t;
        e->w = p->w;
        e->h = p->h;
    }
    placeeditor(p);
    remember(e, boxesof(e));
}

TRichImage* textpicture(TControl* c) { return elementas<TRichImage>(c); }

std::vector<TControl*> selection(TStretchHandle* h)
{
    std::vector<TControl*> out;
    for (int i = 0; i < h->GetChildCount(); ++i) out.push_back(h->GetChildControl(i));
    return out;
}

void reattach(TStretchHandle* h, const std::vector<TControl*>& list)
{
    h->Detach();
    for (TControl* c : list) h->Attach(c);
}

enum class Edge { left, right, top, bottom, vcentre, hcentre };

// The six alignment commands. The references start from the first member,
// so a page at any zoom or scroll position has one.
void alignselection(TSmartForm* f, Edge edge)
{
    TStretchHandle* handle = f->StretchHandle1;
    const std::vector<TControl*> members = selection(handle);
    if (members.size() < 2) return;
    const bool hz = edge == Edge::left || edge == Edge::right || edge == Edge::vcentre;
    MovePass pass(f);

    TControl* first = members[0];
    int reference = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        TControl* c = members[i];
        int v = 0;
        switch (edge) {
        case Edge::left: v = c->Left; break;
        case Edge::right: v = c->Left + c->Width; break;
        case Edge::top: v = c->Top; break;
        case Edge::bottom: v = c->Top + c->Height; break;
        default: break;
        }
        const bool smaller = edge == Edge::left || edge == Edge::top;
        if (i == 0 || (smaller ? v < reference : v > reference)) reference = v;
    }
    // The horizontal-centre command keeps the first member's millimetres.
    std::optional<Boxes> b0 = elementboxes(first);
    const double y0 = b0 ? b0->t : 0, h0 = b0 ? b0->h : 0;

    for (TControl* c : members) {
        int coordinate = 0;
        switch (edge) {
        case Edge::left: coordinate = reference; break;
        case Edge::right: coordinate = reference - c->Width; break;
        case Edge::top: coordinate = reference; break;
        case Edge::bottom: coordinate = reference - c->Height; break;
        case Edge::vcentre: coordinate = first->Left + first->Width / 2 - c->Width / 2; break;
        case Edge::hcentre: coordinate = first->Top + first->Height / 2 - c->Height / 2; break;
        }
        if (hz) c->Left = coordinate;
        else c->Top = coordinate;
        std::optional<Boxes> b = elementboxes(c);
        if (!b) continue;
        double& position = hz ? b->l : b->t;
        TRichImage* text = textpicture(c);
        if (pass.pixelof(position, hz) != coordinate) {
            pass.record(c, *b);
            position = edge == Edge::hcentre && b0 ? y0 + (h0 - b->h) / 2 : pass.positionof(coordinate, hz);
            // A text picture keeps the pixel it was aligned to.
            if (!text) {
                if (hz) c->Left = pass.placeof(position, hz);
                else c->Top = pass.placeof(position, hz);
            }
        }
        if (text && edge == Edge::hcentre) c->Top = pass.placeof(b->t, false);
        remember(c, *b);
        if (text) followpicture(text);
    }
    reattach(handle, members);
}

}  // namespace

void TSmartForm::N54Click(TObject*) { alignselection(this, Edge::left); }
void TSmartForm::N55Click(TObject*) { alignselection(this, Edge::right); }
void TSmartForm::N58Click(TObject*) { alignselection(this, Edge::top); }
void TSmartForm::N59Click(TObject*) { alignselection(this, Edge::bottom); }
void TSmartForm::N67Click(TObject*) { alignselection(this, Edge::vcentre); }
void TSmartForm::N56Click(TObject*) { alignselection(this, Edge::hcentre); }

void TSmartForm::N57Click(TObject*)
{
    const std::vector<TControl*> members = selection(StretchHandle1);
    if (members.size() < 2) return;
    // Top to bottom; equal tops keep their selection order.
    std::vector<TControl*> list;
    for (TControl* c : members) {
        auto at = list.begin();
        while (at != list.end() && (*at)->Top <= c->Top) ++at;
        list.insert(at, c);
    }
    // Only elements have a millimetre box to space: anything else stays
    // where it is and is attached again at its place in the order.
    std::vector<TControl*> spaced;
    for (TControl* c : list)
        if (elementboxes(c)) spaced.push_back(c);
    const size_t n = spaced.size();
    if (n >= 3) {
        MovePass pass(this);
        const Boxes first = *elementboxes(spaced.front());
        const Boxes last = *elementboxes(spaced.back());
        double inner = 0;
        for (size_t k = 1; k + 1 < n; ++k) inner += elementboxes(spaced[k])->h;
        const double gap = (last.t - (first.t + first.h) - inner) / double(n - 1);
        for (size_t k = 1; k + 1 < n; ++k) {
            TControl* c = spaced[k];
            const Boxes prev = *elementboxes(spaced[k - 1]);
            Boxes b = *elementboxes(c);
            const double y = prev.t + prev.h + gap;
            if (pass.pixelof(y, false) == c->Top) continue;
            pass.record(c, b);
            b.t = y;
            c->Top = pass.placeof(y, false);
            if (TRichImage* text = textpicture(c)) {
                c->Left = pass.placeof(b.l, true);
                followpicture(text);
            }
            remember(c, b);
        }
    }
    reattach(StretchHandle1, list);
}

void TSmartForm::AlignHorClick(TObject*)
{
    const std::vector<TControl*> members = selection(StretchHandle1);
    const int n = int(members.size());
    if (n < 2) return;
    int sum = 0;
    size_t li = 0, ri = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        sum += members[i]->Width;
        if (members[i]->Left < members[li]->Left) li = i;
        if (members[i]->Left > members[ri]->Left) ri = i;
    }
    TControl* L = members[li];
    TControl* R = members[ri];
    const int inner = sum - L->Width - R->Width;
    const int space = R->Left - L->Left - L->Width - inner;
    const int gap = space / (n - 1);

    MovePass pass(this);
    TControl* prev = L;
    for (TControl* c : members) {
        if (c == L) continue;
        c->Left = prev->Left + prev->Width + gap;
        prev = c;
        std::optional<Boxes> b = elementboxes(c);
        if (!b) continue;
        if (pass.pixelof(b->l, true) != c->Left) {
            pass.record(c, *b);
            b->l = pass.positionof(c->Left, true);
        }
        if (iskind(c, ElementKind::moncode)) c->Left = pass.placeof(b->l, true);
        remember(c, *b);
        if (TRichImage* text = textpicture(c)) followpicture(text);
    }
    reattach(StretchHandle1, members);
}

void TSmartForm::MidPageAlignClick(TObject*)
{
    const std::vector<TControl*> members = selection(StretchHandle1);
    if (members.empty()) return;
    MovePass pass(this);
    const int P = mmtoscreen(PageWidth * bl, true);
    const int O = mmtoscreen(OriginX * bl, true);
    for (TControl* c : members) {
        c->Left = (P - c->Width) / 2 + O - pass.scroll(true);
        std::optional<Boxes> b = elementboxes(c);
        if (!b) continue;
        const double centred = (double(PageWidth) - b->w) / 2;
        const bool already = pass.pixelof(b->l, true) == c->Left;
        if (!already) pass.record(c, *b);
        if (TRichImage* text = textpicture(c)) {
            text->l = centred;
            text->SetBounds(pass.pixelof(text->l, true), pass.pixelof(text->t, false), mmtoscreen(text->w * bl, true),
                            mmtoscreen(text->h * bl, false));
            followpicture(text);
        } else if (iskind(c, ElementKind::shape) || !already) {
            b->l = centred;
            if (!already) c->Left = pass.placeof(b->l, true);
        }
        remember(c, *b);
    }
    StretchHandle1->Detach();
    StretchHandle1->Attach(members.front());
}

void TSmartForm::bindaligncommands()
{
    const auto bind = [](std::initializer_list<TMenuItem*> items, TSpeedButton* button, auto handler) {
        for (TMenuItem* m : items)
            if (m) m->OnClick = handler;
        if (button) button->OnClick = handler;
    };
    bind({Nleftalign, N54}, SalignLeft, [this](TObject* s) { N54Click(s); });
    bind({Nrightalign, N55}, SalignRight, [this](TObject* s) { N55Click(s); });
    bind({Ntopalign, N58}, SalignTop, [this](TObject* s) { N58Click(s); });
    bind({Nbottomalign, N59}, SalignBottom, [this](TObject* s) { N59Click(s); });
    bind({Nhcenteralign, N56}, SalignY, [this](TObject* s) { N56Click(s); });
    bind({Nvcenteralign, N67}, SalignX, [this](TObject* s) { N67Click(s); });
    bind({N27, N571}, SalignSpace, [this](TObject* s) { N57Click(s); });
    bind({Nequidistribute, N57}, AlignHor, [this](TObject* s) { AlignHorClick(s); });
    bind({}, MidPageAlign, [this](TObject* s) { MidPageAlignClick(s); });
    StretchHandle1->OnKeyUp = [this](TObject* s, WORD& key, TShiftState shift) { StretchHandle1KeyUp(s, key, shift); };
}
