#include "designer/undo_deleted.h"

#include <algorithm>

#include "base/log.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "designer/element_boxes.h"
#include "designer/kind_table.h"
#include "designer/undo_places.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "vcl/comctrls.h"
#include "vcl/forms.h"

using namespace undoplace;

namespace {

bool windowed(TControl* c) { return dynamic_cast<TWinControl*>(c) != nullptr; }

// The names of the controls of c's kind (windowed or not) stacked above it
// on its parent.
std::vector<String> stackedabove(TControl* c)
{
    std::vector<String> out;
    TWinControl* parent = c->GetParent();
    if (!parent) return out;
    bool seen = false;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* other = parent->GetControl(i);
        if (other == c) seen = true;
        else if (seen && windowed(other) == windowed(c) && !other->GetName().IsEmpty()) out.push_back(other->Name);
    }
    return out;
}

// c, new on top of its kind, goes back under the controls that stood above
// it: those are brought to the front again in their own order.
void restack(TControl* c, const std::vector<String>& above)
{
    TWinControl* parent = c->GetParent();
    if (!parent || above.empty()) return;
    std::vector<TControl*> lift;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* other = parent->GetControl(i);
        if (other != c && windowed(other) == windowed(c) &&
            std::find(above.begin(), above.end(), other->GetName()) != above.end())
            lift.push_back(other);
    }
    for (TControl* other : lift) other->BringToFront();
}

CUndoDeleted::Handlers handlersof(TControl* c)
{
    CUndoDeleted::Handlers h;
    h.OnClick = c->OnClick;
    h.OnDblClick = c->OnDblClick;
    h.OnResize = c->OnResize;
    h.OnMouseDown = c->OnMouseDown;
    h.OnMouseUp = c->OnMouseUp;
    h.OnMouseMove = c->OnMouseMove;
    h.OnDragOver = c->OnDragOver;
    h.OnDragDrop = c->OnDragDrop;
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
        h.OnEnter = w->OnEnter;
        h.OnExit = w->OnExit;
        h.OnKeyDown = w->OnKeyDown;
        h.OnKeyUp = w->OnKeyUp;
        h.OnKeyPress = w->OnKeyPress;
    }
    if (auto* e = dynamic_cast<TCustomRichEdit*>(c)) {
        h.OnChange = e->OnChange;
        h.OnSelectionChange = e->OnSelectionChange;
    }
    return h;
}

// The handlers c had; where it had none, the one the reader's wiring gave.
void restorehandlers(TControl* c, const CUndoDeleted::Handlers& h)
{
    auto put = [](auto& to, const auto& from) {
        if (from) to = from;
    };
    put(c->OnClick, h.OnClick);
    put(c->OnDblClick, h.OnDblClick);
    put(c->OnResize, h.OnResize);
    put(c->OnMouseDown, h.OnMouseDown);
    put(c->OnMouseUp, h.OnMouseUp);
    put(c->OnMouseMove, h.OnMouseMove);
    put(c->OnDragOver, h.OnDragOver);
    put(c->OnDragDrop, h.OnDragDrop);
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
        put(w->OnEnter, h.OnEnter);
        put(w->OnExit, h.OnExit);
        put(w->OnKeyDown, h.OnKeyDown);
        put(w->OnKeyUp, h.OnKeyUp);
        put(w->OnKeyPress, h.OnKeyPress);
    }
    if (auto* e = dynamic_cast<TCustomRichEdit*>(c)) {
        put(e->OnChange, h.OnChange);
        put(e->OnSelectionChange, h.OnSelectionChange);
    }
}

// The millimetre box of any element control (a shape's x, y, w, h, x1, y1).
void takegeometry(TControl* c, CUndoDeleted::Snapshot& s)
{
    if (std::optional<Boxes> b = elementboxes(c)) s.l = b->l, s.t = b->t, s.w = b->w, s.h = b->h;
    else if (auto* e = elementas<TMyTrans>(c)) s.l = e->l, s.t = e->t, s.w = e->w, s.h = e->h;
    if (auto* e = elementas<TMyShape>(c)) s.x1 = e->x1, s.y1 = e->y1;
}

// Places a rebuilt element from its exact millimetre box at the zoom in
// force, drawn as the layout pass draws its kind.
void putgeometry(TSmartForm* f, TControl* c, const CUndoDeleted::Snapshot& s)
{
    if (auto* e = elementas<TMyShape>(c)) {
        e->x = s.l, e->y = s.t, e->w = s.w, e->h = s.h, e->x1 = s.x1, e->y1 = s.y1;
        const int keep = f->Validating;
        f->Validating = -1;  // the shape's resize handler records nothing here
        placeshape(e);
        f->Validating = keep;
        remember(e, boxesof(e));
        return;
    }
    if (auto* e = elementas<TMyTrans>(c)) {
        e->l = s.l, e->t = s.t, e->w = s.w, e->h = s.h;
        placemm(e, s.l, s.t, s.w, s.h);
        remember(e, boxesof(e));
        return;
    }
    std::optional<Boxes> b = elementboxes(c);
    if (!b) return;
    // The layout pass's drawing of the kind (not for a text picture, which
    // its editor draws), then the box from millimetres on the page as it is
    // scrolled.
    b->l = s.l, b->t = s.t, b->w = s.w, b->h = s.h;
    if (!iskind(c, ElementKind::richtext)) f->layoutelement(c);
    placemm(c, s.l, s.t, s.w, s.h);
    remember(c, *b);
}

// A bound QR or Data Matrix code shows the shown record's value while a
// source is open, else its own data.
template <class Code>
void showboundcode(Code* e)
{
    const String own = e->caption;
    String value;
    if (boundfieldvalue(e->colname, value)) e->setdata(value);
    else if (!own.IsEmpty()) e->setdata(own);
    e->caption = own;  // showing the record keeps the code's own data
}

// The element number of a kind (the template's picid); null for a text
// picture (its editor holds the number) and a shape's preview.
template <class E>
int* idoffield(TControl* c)
{
    return &static_cast<E*>(c)->id;
}

int* noid(TControl*) { return nullptr; }

// What the record takes of an element besides its box, and its node.
void takenode(CUndoDeleted& r, TSmartForm* f, TControl* c) { writeelementnode(f, c, r.node); }

void taketext(CUndoDeleted& r, TSmartForm* f, TControl* c)
{
    auto* p = static_cast<TRichImage*>(c);
    r.fcolor = p->Fcolor;
    if (TMyTrans* e = p->myedit) {
        r.editorname = e->Name;
        // Its rich text is saved through its window.
        if (!e->GetParent()) e->Parent = f;
        takegeometry(e, r.editor);
        r.editor.id = e->id;
        r.editor.above = stackedabove(e);
        r.editor.visible = e->Visible;
        r.editor.handlers = handlersof(e);
        if (auto* qr = static_cast<TRandQr*>(e->randqr)) r.linked = qr->Name;
    }
    writeelementnode(f, c, r.node);
}

void takerandqr(CUndoDeleted& r, TSmartForm* f, TControl* c)
{
    // Its text is an element of its own, with a record of its own when it
    // goes too: the code's node is written without it.
    auto* q = static_cast<TRandQr*>(c);
    TRichImage* text = q->image;
    if (text) r.linked = text->Name;
    q->image = nullptr;
    try {
        writeelementnode(f, c, r.node);
    } catch (...) {
        q->image = text;
        throw;
    }
    q->image = text;
}

void takeqrcode(CUndoDeleted& r, TSmartForm* f, TControl* c)
{
    writeelementnode(f, c, r.node);
    r.caption = static_cast<TQrCode*>(c)->caption;
}

void takepicture(CUndoDeleted& r, TSmartForm* f, TControl* c)
{
    writeelementnode(f, c, r.node);
    if (TBitmap* b = static_cast<TMyImage*>(c)->Picture()->Bitmap) r.shown = b->ToImage();
}

// What a rebuilt element of a kind shows again once it is placed.
using Rebuilt = void (*)(const CUndoDeleted& r, TControl* c, const std::vector<String>& messages);

void rebuiltnothing(const CUndoDeleted&, TControl*, const std::vector<String>&) {}

void rebuiltqrcode(const CUndoDeleted& r, TControl* c, const std::vector<String>&)
{
    static_cast<TQrCode*>(c)->caption = r.caption;
    showboundcode(static_cast<TQrCode*>(c));
}

void rebuiltmatrix(const CUndoDeleted&, TControl* c, const std::vector<String>&)
{
    showboundcode(static_cast<TMatrxCode*>(c));
}

void rebuiltrandqr(const CUndoDeleted& r, TControl* c, const std::vector<String>&)
{
    auto* q = static_cast<TRandQr*>(c);
    if (auto* text = elementas<TRichImage>(findnamed(r.linked)); text && text->myedit) {
        q->image = text;
        text->myedit->randqr = q;
    }
}

void rebuiltpicture(const CUndoDeleted& r, TControl* c, const std::vector<String>& messages)
{
    // It shows what it showed: a file gone since, the page of a PDF, a turn
    // drawn at its size.
    auto* picture = static_cast<TMyImage*>(c);
    TBitmap* b = picture->Picture()->Bitmap;
    // At another zoom the reader's drawing at this zoom stands, unless it
    // could not load the picture.
    if (b && !r.shown.isNull() && (r.zoom == bl || !messages.empty() || b->Width == 0)) b->FromImage(r.shown);
    picture->Invalidate();
}

template <class E, class Record>
std::unique_ptr<CUndoDeleted> makerecord(TControl* c)
{
    return std::make_unique<Record>(static_cast<E*>(c));
}

std::unique_ptr<CUndoDeleted> norecord(TControl*) { return nullptr; }

struct DeletedKind {
    std::unique_ptr<CUndoDeleted> (*record)(TControl*);  // null: no element of its own
    int* (*id)(TControl*);
    void (*take)(CUndoDeleted&, TSmartForm*, TControl*);
    Rebuilt rebuilt;
};

using K = ElementKind;
constexpr PerKind<DeletedKind> deletedkinds = perkind<DeletedKind>({
    // A text's editor alone goes with its picture's record.
    {K::text, {norecord, idoffield<TMyTrans>, takenode, rebuiltnothing}},
    {K::richtext, {makerecord<TRichImage, CUndoRich>, noid, taketext, rebuiltnothing}},
    {K::picture, {makerecord<TMyImage, CUndoImage>, idoffield<TMyImage>, takepicture, rebuiltpicture}},
    {K::curvetext, {makerecord<TCurveImage, CUndoCurveImage>, idoffield<TCurveImage>, takenode, rebuiltnothing}},
    {K::shape, {makerecord<TMyShape, CUndoShape>, idoffield<TMyShape>, takenode, rebuiltnothing}},
    {K::shapeimage, {norecord, noid, takenode, rebuiltnothing}},
    {K::barcode, {makerecord<TMyCode, CUndoMyCode>, idoffield<TMyCode>, takenode, rebuiltnothing}},
    {K::moncode, {makerecord<TMonCode, CUndoMonCode>, idoffield<TMonCode>, takenode, rebuiltnothing}},
    {K::qrcode, {makerecord<TQrCode, CUndoQrCode>, idoffield<TQrCode>, takeqrcode, rebuiltqrcode}},
    {K::randqr, {makerecord<TRandQr, CUndoRandQr>, idoffield<TRandQr>, takerandqr, rebuiltrandqr}},
    {K::datamatrix, {makerecord<TMatrxCode, CUndoMatrx>, idoffield<TMatrxCode>, takenode, rebuiltmatrix}},
    {K::randline, {makerecord<TRandLine, CUndoRandLine>, idoffield<TRandLine>, takenode, rebuiltnothing}},
    {K::randgrid, {makerecord<TRandGrid, CUndoRandGrid>, idoffield<TRandGrid>, takenode, rebuiltnothing}},
    {K::wecode, {makerecord<TWeCode, CUndoWeCode>, idoffield<TWeCode>, takenode, rebuiltnothing}},
});

int* idof(TControl* c)
{
    const DeletedKind* k = kindrow(deletedkinds, c);
    return k ? k->id(c) : nullptr;
}

}  // namespace

CUndoDeleted::CUndoDeleted(TControl* c) : name(c->Name), elementclass(c->ClassName()), kind(elementkind(c)->kind)
{
    take(c);
}

// Everything of c the rebuild needs, taken anew each time the element goes.
void CUndoDeleted::take(TControl* c)
{
    TSmartForm* f = SmartForm;
    page = dynamic_cast<TScrollBoxEx*>(c->GetParent());
    pagewidget = page ? page->Widget() : nullptr;
    element = Snapshot{};
    editor = Snapshot{};
    takegeometry(c, element);
    if (int* id = idof(c)) element.id = *id;
    zoom = bl;
    element.above = stackedabove(c);
    element.visible = c->Visible;
    element.handlers = handlersof(c);
    linked = "";
    shown = QImage();
    if (!f) return;
    deletedkinds[kind].take(*this, f, c);
}

void CUndoDeleted::UndoAction()
{
    TSmartForm* f = SmartForm;
    if (!f) return;
    if (toggle == 0) {
        toggle = 1;
        built = build(f);
    } else {
        toggle = 0;
        if (built) remove(f);
        else WriteLog("撤销/重做：元素“" + name + "”没有重建，跳过这一步");
        built = false;
    }
}

bool CUndoDeleted::build(TSmartForm* f)
{
    if (!pagewidget || !page) {
        WriteLog("撤销删除：元素“" + name + "”所在的页面已删除，跳过这一步");
        return false;
    }
    if (findnamed(name) || (!editorname.IsEmpty() && findnamed(editorname))) {
        WriteLog("撤销删除：设计中已有名为“" + name + "”的元素，跳过这一步");
        return false;
    }
    std::vector<String> messages;
    std::vector<TControl*> made;
    // The reader's name counter is the design's own: a rebuilt element
    // keeps its name and id, and takes no new number.
    const int keeppicid = f->picid;
    try {
        made = readelementnode(f, node, page, &messages);
    } catch (const std::exception& e) {
        f->picid = keeppicid;
        WriteLog("撤销删除：元素“" + name + "”无法重建：" + String(e.what()));
        return false;
    }
    f->picid = keeppicid;
    for (const String& m : messages) WriteLog("撤销删除：元素“" + name + "”：" + m);
    if (made.empty()) {
        WriteLog("撤销删除：元素“" + name + "”无法重建");
        return false;
    }
    try {
        TControl* c = made.front();
        TMyTrans* e = kind == ElementKind::richtext ? static_cast<TRichImage*>(c)->myedit : nullptr;
        // Elements are found by name among the window's components.
        for (TControl* m : made)
            if (m->Owner() != f) f->InsertComponent(m);
        c->Name = name;
        if (int* id = idof(c)) *id = element.id;
        if (e && !editorname.IsEmpty()) e->Name = editorname;
        if (e) e->id = editor.id;
        f->wireelement(c);

        if (e) {
            putgeometry(f, c, element);
            putgeometry(f, e, editor);
            e->Hide();
            // The renderer puts the picture at the editor's corner, as the
            // layout pass leaves it; under a turned editor it stays centred
            // where its millimetres put it.
            const int left = c->Left, top = c->Top;
            e->showimage();
            if (e->degree == 90 || e->degree == 270) c->SetBounds(left, top, c->Width, c->Height);
            auto* p = static_cast<TRichImage*>(c);
            p->Fcolor = fcolor;
            p->oldx = p->Left, p->oldy = p->Top, p->oldw = p->Width, p->oldh = p->Height;
            e->Visible = editor.visible;
            restack(e, editor.above);
            restorehandlers(e, editor.handlers);
            if (auto* qr = elementas<TRandQr>(findnamed(linked))) {
                qr->image = p;
                e->randqr = qr;
            }
        } else {
            putgeometry(f, c, element);
        }
        if (const DeletedKind* k = kindrow(deletedkinds, c)) k->rebuilt(*this, c, messages);
        c->Visible = element.visible;
        restack(c, element.above);
        restorehandlers(c, element.handlers);
    } catch (const std::exception& ex) {
        // Nothing half built stays on the page.
        WriteLog("撤销删除：元素“" + name + "”无法重建：" + String(ex.what()));
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            f->forgetcontrol(*it);
            f->releaseelement(*it);
            delete *it;
        }
        return false;
    }
    return true;
}

void CUndoDeleted::remove(TSmartForm* f)
{
    TControl* c = findelement(name, "删除");
    if (!c) return;
    if (!iskind(c, kind)) {
        WriteLog("撤销/重做：名为“" + name + "”的元素已是另一种元素，跳过这一步");
        return;
    }
    try {
        take(c);
    } catch (const std::exception& e) {
        // Deleted without a snapshot it could not come back from: it stays.
        WriteLog("撤销/重做：元素“" + name + "”无法保存，没有删除：" + String(e.what()));
        return;
    }
    f->StretchHandle1->Detach();
    f->StretchHandle1->Parent = f;
    freeelement(f, c);
}

CUndoMyCode::CUndoMyCode(TMyCode* c) : CUndoDeleted(c) {}
CUndoRich::CUndoRich(TRichImage* c) : CUndoDeleted(c) {}
CUndoQrCode::CUndoQrCode(TQrCode* c) : CUndoDeleted(c) {}
CUndoRandQr::CUndoRandQr(TRandQr* c) : CUndoDeleted(c) {}
CUndoMatrx::CUndoMatrx(TMatrxCode* c) : CUndoDeleted(c) {}
CUndoMonCode::CUndoMonCode(TMonCode* c) : CUndoDeleted(c) {}
CUndoRandLine::CUndoRandLine(TRandLine* c) : CUndoDeleted(c) {}
CUndoRandGrid::CUndoRandGrid(TRandGrid* c) : CUndoDeleted(c) {}
CUndoShape::CUndoShape(TMyShape* c) : CUndoDeleted(c) {}
CUndoImage::CUndoImage(TMyImage* c) : CUndoDeleted(c) {}
CUndoCurveImage::CUndoCurveImage(TCurveImage* c) : CUndoDeleted(c) {}
CUndoWeCode::CUndoWeCode(TWeCode* c) : CUndoDeleted(c) {}

std::unique_ptr<CUndoDeleted> deletedrecord(TControl* c)
{
    const DeletedKind* k = kindrow(deletedkinds, c);
    return k ? k->record(c) : nullptr;
}
