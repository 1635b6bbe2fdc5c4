#include "designer/undo.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTransform>
#include <cstring>
#include <map>
#include <string>
#include <exception>

#include "base/i18.h"
#include "base/log.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "designer/element_boxes.h"
#include "designer/kind_table.h"
#include "designer/undo_places.h"
#include "dialogs/bardatabind.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "vcl/controls.h"
#include "vcl/math.h"
#include "vcl/menus.h"
#include "vcl/valedit.h"

CUndoList* undolist = nullptr;

namespace undoplace {

TControl* findnamed(const String& name)
{
    TSmartForm* f = SmartForm;
    if (!f || name.IsEmpty()) return nullptr;
    if (auto* c = dynamic_cast<TControl*>(f->FindComponent(name))) return c;
    // Shapes a template brought belong to their page.
    for (int i = 0; i < f->ComponentCount(); ++i) {
        TComponent* owned = f->Components[i];
        auto* page = dynamic_cast<TScrollBoxEx*>(owned);
        if (!page) continue;
        for (int k = 0; k < page->ControlCount(); ++k)
            if (page->GetControl(k)->GetName() == name) return page->GetControl(k);
    }
    return nullptr;
}

TControl* findelement(const String& name, const char* what)
{
    TControl* c = findnamed(name);
    if (!c) WriteLog(String("撤销/重做：") + what + "的元素“" + name + "”已不在设计中，跳过这一步");
    return c;
}

int scrollof(TControl* c, bool horizontal)
{
    auto* page = c ? dynamic_cast<TScrollBoxEx*>(c->GetParent()) : nullptr;
    if (!page) return 0;
    return horizontal ? page->HorzScrollBar()->Position : page->VertScrollBar()->Position;
}

void placemm(TControl* c, double l, double t, double w, double h)
{
    TSmartForm* f = SmartForm;
    c->SetBounds(f->mmtoscreen((l + f->OriginX) * bl, true) - scrollof(c, true),
                 f->mmtoscreen((t + f->OriginY) * bl, false) - scrollof(c, false), f->mmtoscreen(w * bl, true),
                 f->mmtoscreen(h * bl, false));
}

void placeshape(TMyShape* s)
{
    TSmartForm* f = SmartForm;
    const int left = f->mmtoscreen((s->x + f->OriginX) * bl, true) - scrollof(s, true);
    const int top = f->mmtoscreen((s->y + f->OriginY) * bl, false) - scrollof(s, false);
    const int w = f->mmtoscreen(s->w * bl, true), h = f->mmtoscreen(s->h * bl, false);
    // The corner ellipse of the rounded kinds is twice the corner size, as
    // the template reader and Paste draw it.
    if (s->FShape == lsRoundRect || s->FShape == lsRoundSquare)
        s->SetBounds(left, top, w, h, f->mmtoscreen(s->x1 * bl * 2, true), f->mmtoscreen(s->y1 * bl * 2, false));
    else
        s->SetBounds(left, top, w, h);
}

namespace {

// The grid rows a step writes: the last record applied shows its box, so
// the rows are written once, at the end of the step (the language file is
// read once a step, not four times a record).
struct GridRows {
    int steps = 0;  // > 0 while a step is applied
    std::vector<std::pair<const char*, String>> rows;
};
GridRows& gridrows()
{
    static GridRows r;
    return r;
}

// The row keys are language texts; they are read again only when the
// language file changes, so ten thousand steps do not read it each time.
String rowkey(const char* key)
{
    static QDateTime stamp;
    static qint64 size = -1;
    static std::map<std::string, String> keys;
    const QFileInfo file(i18path().qt());
    if (file.lastModified() != stamp || file.size() != size) {
        stamp = file.lastModified();
        size = file.size();
        keys.clear();
    }
    auto it = keys.find(key);
    if (it == keys.end()) it = keys.emplace(key, geti18(key)).first;
    return it->second;
}

void writegrid(const std::vector<std::pair<const char*, String>>& rows)
{
    if (rows.empty() || !SmartForm) return;
    TValueListEditor* grid = SmartForm->ValueListEditor1;
    for (const auto& [key, value] : rows) grid->Values[rowkey(key)] = value;
}

}  // namespace

void showgridrow(const char* key, double v)
{
    GridRows& g = gridrows();
    if (g.steps == 0) {
        writegrid({{key, FormatFloat("0.00", v)}});
        return;
    }
    for (auto& row : g.rows)
        if (std::strcmp(row.first, key) == 0) {
            row.second = FormatFloat("0.00", v);
            return;
        }
    g.rows.emplace_back(key, FormatFloat("0.00", v));
}

void showgrid(double l, double t, double w, double h)
{
    GridRows& g = gridrows();
    const int keep = g.steps;
    if (keep == 0) g.steps = 1;  // the four rows in one write
    showgridrow("100", l);
    showgridrow("101", t);
    showgridrow("89", w);
    showgridrow("90", h);
    if (keep == 0) {
        g.steps = 0;
        writegrid(g.rows);
        g.rows.clear();
    }
}

void selectalone(TControl* c)
{
    TStretchHandle* handle = SmartForm->StretchHandle1;
    handle->Detach();
    if (c->GetParent()) handle->Parent = c->GetParent();
    handle->Attach(c);
}

void editoroverpicture(TRichImage* p)
{
    TMyTrans* e = p->myedit;
    if (!e) return;
    placeeditor(p);
    // The editor's millimetres from its pixels, as the mouse commit and the
    // template reader set them.
    const TSmartForm* f = SmartForm;
    e->w = commitlength(f, e->Width, true);
    e->h = commitlength(f, e->Height, false);
    e->l = commitposition(f, e->Left, scrollof(e, true), true);
    e->t = commitposition(f, e->Top, scrollof(e, false), false);
    remember(e, boxesof(e));
    showinplace(p);
}

void showinplace(TRichImage* p)
{
    // The renderer puts the picture at the editor's corner; the picture
    // stays where it was placed, centred under a turned editor.
    const int left = p->Left, top = p->Top;
    p->myedit->showimage();
    p->SetBounds(left, top, p->Width, p->Height);
    remember(p, boxesof(p));
}

}  // namespace undoplace

using namespace undoplace;

CUndoList::CUndoList(TControl* undoButton, TControl* redoButton, TMenuItem* undoItem, TMenuItem* redoItem)
    : undoButton_(undoButton), redoButton_(redoButton), undoItem_(undoItem), redoItem_(redoItem)
{
}

void CUndoList::showstate()
{
    if (undoButton_) undoButton_->Enabled = !undo_.empty();
    if (undoItem_) undoItem_->Enabled = !undo_.empty();
    if (redoButton_) redoButton_->Enabled = !redo_.empty();
    if (redoItem_) redoItem_->Enabled = !redo_.empty();
}

void CUndoList::AddUndo(CUndoData* data)
{
    if (!data) return;
    if (applying_) {
        // An element placed by a record can report its own change; that is
        // part of the step being applied, not a new edit.
        delete data;
        return;
    }
    if (auto* r = dynamic_cast<CRotateUndo*>(data)) r->before = r->geometrynow();
    undo_.emplace_back(data);
    redo_.clear();
    showstate();
}

void CUndoList::ClearUndo()
{
    undo_.clear();
    if (undoButton_) undoButton_->Enabled = false;
    if (undoItem_) undoItem_->Enabled = false;
}

void CUndoList::ClearRedo()
{
    redo_.clear();
    if (redoButton_) redoButton_->Enabled = false;
    if (redoItem_) redoItem_->Enabled = false;
}

namespace {

// Nothing stays selected across a step: a record selects its element again
// itself when it wants it selected.
// A step's grid rows are written when it ends.
struct StepGrid {
    StepGrid() { ++undoplace::gridrows().steps; }
    ~StepGrid()
    {
        auto& g = undoplace::gridrows();
        if (--g.steps == 0) {
            auto rows = std::move(g.rows);
            g.rows.clear();
            undoplace::writegrid(rows);
        }
    }
};

void emptyselection()
{
    if (!SmartForm || !SmartForm->StretchHandle1) return;
    SmartForm->StretchHandle1->Detach();
    SmartForm->StretchHandle1->Parent = SmartForm;
}

// One record applied; a failure is logged and the step goes on, so that the
// record still moves to the other stack with the rest of its step.
void apply(CUndoData& r)
{
    try {
        r.UndoAction();
    } catch (const std::exception& e) {
        WriteLog(String("撤销/重做的一步没有完成：") + String(e.what()));
    }
}

}  // namespace

// Undo and Redo take one step: the records of the step (the first with next
// 0, the later ones 1) move to the other stack, each applied in turn.
void CUndoList::Undo()
{
    if (undo_.empty() || applying_) return;
    emptyselection();
    StepGrid grid;
    applying_ = true;
    while (!undo_.empty()) {
        std::unique_ptr<CUndoData> r = std::move(undo_.back());
        undo_.pop_back();
        apply(*r);
        const bool more = r->next == 1;
        redo_.push_back(std::move(r));
        if (!more) break;
    }
    applying_ = false;
    showstate();
}

void CUndoList::Redo()
{
    if (redo_.empty() || applying_) return;
    emptyselection();
    StepGrid grid;
    applying_ = true;
    while (!redo_.empty()) {
        std::unique_ptr<CUndoData> r = std::move(redo_.back());
        redo_.pop_back();
        apply(*r);
        undo_.push_back(std::move(r));
        if (redo_.empty() || redo_.back()->next != 1) break;
    }
    applying_ = false;
    showstate();
}

// --- move and resize

namespace {

// The box of the record and the element's box change places; the element
// is placed from the box it takes.
void exchangebox(TControl* c, const Boxes& b, CImageData& d)
{
    showgrid(d.l, d.t, d.w, d.h);
    placemm(c, d.l, d.t, d.w, d.h);
    std::swap(b.l, d.l);
    std::swap(b.t, d.t);
    std::swap(b.w, d.w);
    std::swap(b.h, d.h);
    remember(c, b);
}

}  // namespace

void CResizeUndo::keepbarheight(TControl* c)
{
    if (auto* e = elementas<TMyCode>(c)) {
        m_UndoData.hasbh = true;
        m_UndoData.bh = e->bh;
    }
}

namespace {

// How a resize record and its element's box change places, per kind.
using Resize = void (*)(TControl*, CImageData&);

void resizenothing(TControl*, CImageData&) {}

void resizeshape(TControl* c, CImageData& d)
{
    auto* s = static_cast<TMyShape*>(c);
    showgrid(d.l, d.t, d.w, d.h);
    if (s->FShape == lsRoundRect) showgridrow("102", d.x1);
    std::swap(s->x, d.l);
    std::swap(s->y, d.t);
    std::swap(s->w, d.w);
    std::swap(s->h, d.h);
    std::swap(s->x1, d.x1);
    std::swap(s->y1, d.y1);
    // The box is placed once the shape holds it: its resize handler
    // reads the shape's own fields.
    const int keep = SmartForm->Validating;
    SmartForm->Validating = -1;
    placeshape(s);
    SmartForm->Validating = keep;
    remember(s, boxesof(s));
}

void resizetext(TControl* c, CImageData& d)
{
    auto* p = static_cast<TRichImage*>(c);
    exchangebox(p, boxesof(p), d);
    TMyTrans* e = p->myedit;
    if (e && d.editor) {
        placemm(e, d.el, d.et, d.ew, d.eh);
        std::swap(e->l, d.el);
        std::swap(e->t, d.et);
        std::swap(e->w, d.ew);
        std::swap(e->h, d.eh);
        remember(e, boxesof(e));
        showinplace(p);
    } else {
        editoroverpicture(p);
    }
}

void resizebarcode(TControl* c, CImageData& d)
{
    auto* e = static_cast<TMyCode*>(c);
    exchangebox(e, boxesof(e), d);
    e->PaintCode();
    // The bar height goes back to the exact value it had, which a click
    // may have kept from the file rather than worked out from the height.
    if (d.hasbh) std::swap(e->bh, d.bh);
}

void resizebox(TControl* c, CImageData& d)
{
    if (std::optional<Boxes> b = elementboxes(c)) exchangebox(c, *b, d);
}

using K = ElementKind;
constexpr PerKind<Resize> resizes = perkind<Resize>({
    {K::text, resizenothing},
    {K::richtext, resizetext},
    {K::picture, resizebox},
    {K::curvetext, resizebox},
    {K::shape, resizeshape},
    {K::shapeimage, resizenothing},
    {K::barcode, resizebarcode},
    {K::moncode, resizebox},
    {K::qrcode, resizebox},
    {K::randqr, resizebox},
    {K::datamatrix, resizebox},
    {K::randline, resizebox},
    {K::randgrid, resizebox},
    {K::wecode, resizebox},
});

}  // namespace

void CResizeUndo::UndoAction()
{
    CImageData& d = m_UndoData;
    TControl* c = findelement(d.name, "移动或缩放");
    if (!c) return;
    if (const Resize* resize = kindrow(resizes, c)) (*resize)(c, d);
    d.name = c->Name;
    selectalone(c);
}

// --- rotation

namespace {

int turnangle(int degree, bool forward)
{
    if (forward) return degree >= 270 ? 0 : degree + 90;
    return degree <= 0 ? 270 : degree - 90;
}

// A quarter turn of the box about its centre (halves truncated toward zero).
void turnbox(TControl* c)
{
    const int w0 = c->Width, h0 = c->Height;
    c->SetBounds(c->Left + (w0 - h0) / 2, c->Top + (h0 - w0) / 2, h0, w0);
}

// The millimetre box follows the pixels only where it is more than a pixel off.
template <class E>
void rederive(E* e)
{
    const TSmartForm* f = SmartForm;
    const int hx = scrollof(e, true), vy = scrollof(e, false);
    if (std::abs(f->mmtoscreen(e->w * bl, true) - e->Width) > 1) e->w = commitlength(f, e->Width, true);
    if (std::abs(f->mmtoscreen(e->h * bl, false) - e->Height) > 1) e->h = commitlength(f, e->Height, false);
    if (std::abs(f->mmtoscreen((e->l + f->OriginX) * bl, true) - e->Left - hx) > 1)
        e->l = commitposition(f, e->Left, hx, true);
    if (std::abs(f->mmtoscreen((e->t + f->OriginY) * bl, false) - e->Top - vy) > 1)
        e->t = commitposition(f, e->Top, vy, false);
}

template <class E>
void turnelement(E* e)
{
    turnbox(e);
    rederive(e);
    showgrid(RoundTo(e->l, -2), RoundTo(e->t, -2), RoundTo(e->w, -2), RoundTo(e->h, -2));
}

}  // namespace

namespace {

// The turn of each kind a step forward or back; false when nothing was
// turned (a text picture without its editor). Null for a kind the rotate
// command does not turn: nothing to take back.
using Turn = bool (*)(TControl*, bool forward);

bool turntext(TControl* c, bool forward)
{
    auto* p = static_cast<TRichImage*>(c);
    TMyTrans* e = p->myedit;
    if (!e) return false;
    SmartForm->transource = e;
    e->degree = p->vertical ? 270 : turnangle(e->degree, forward);
    turnelement(p);
    editoroverpicture(p);
    return true;
}

bool turnimage(TControl* c, bool forward)
{
    auto* e = static_cast<TMyImage*>(c);
    e->degree = turnangle(e->degree, forward);
    if (TBitmap* b = e->Picture()->Bitmap) {
        // Forward a quarter counter-clockwise as the rotate command turns
        // it, back a quarter clockwise.
        const QImage turned = b->ToImage().transformed(QTransform().rotate(forward ? -90 : 90));
        b->FromImage(turned);
    }
    turnelement(e);
    e->Invalidate();
    return true;
}

// A barcode or QR code turns through its angle's setter, which draws it.
template <class Code>
bool turncode(TControl* c, bool forward)
{
    auto* e = static_cast<Code*>(c);
    turnelement(e);
    sizebitmap(e);
    e->SetDegree(turnangle(e->Fdegree, forward));
    return true;
}

bool turnrandqr(TControl* c, bool forward)
{
    auto* e = static_cast<TRandQr*>(c);
    turnelement(e);
    sizebitmap(e);
    e->degree = turnangle(e->degree, forward);
    e->setdata();
    return true;
}

bool turnmoncode(TControl* c, bool forward)
{
    auto* e = static_cast<TMonCode*>(c);
    e->degree = turnangle(e->degree, forward);
    turnelement(e);
    if (BardataBind) BardataBind->DrawMon128(e);
    return true;
}

bool turnmatrix(TControl* c, bool forward)
{
    auto* e = static_cast<TMatrxCode*>(c);
    e->degree = turnangle(e->degree, forward);
    turnelement(e);
    sizebitmap(e);
    e->setdata(e->caption);
    return true;
}

constexpr PerKind<Turn> turns = perkind<Turn>({
    {K::text, nullptr},
    {K::richtext, turntext},
    {K::picture, turnimage},
    {K::curvetext, nullptr},
    {K::shape, nullptr},
    {K::shapeimage, nullptr},
    {K::barcode, turncode<TMyCode>},
    {K::moncode, turnmoncode},
    {K::qrcode, turncode<TQrCode>},
    {K::randqr, turnrandqr},
    {K::datamatrix, turnmatrix},
    {K::randline, nullptr},
    {K::randgrid, nullptr},
    {K::wecode, nullptr},
});

}  // namespace

CRotateUndo::Geometry CRotateUndo::geometrynow() const
{
    Geometry b;
    TControl* c = findnamed(name);
    if (!c) return b;
    std::optional<Boxes> eb = elementboxes(c);
    if (!eb) return b;
    b.l = eb->l, b.t = eb->t, b.w = eb->w, b.h = eb->h;
    b.taken = true;
    if (auto* p = elementas<TRichImage>(c))
        if (TMyTrans* e = p->myedit) b.el = e->l, b.et = e->t, b.ew = e->w, b.eh = e->h;
    return b;
}

void CRotateUndo::UndoAction()
{
    TControl* c = findelement(name, "旋转");
    if (!c) return;
    const bool forward = direction == 1;
    if (!forward) after = geometrynow();
    const Geometry& target = forward ? after : before;
    const Turn* turn = kindrow(turns, c);
    if (!turn || !*turn || !(*turn)(c, forward)) return;
    direction = forward ? 0 : 1;
    if (target.taken) {
        // The exact millimetres of that point; the pixels are the turned box.
        if (std::optional<Boxes> eb = elementboxes(c)) eb->l = target.l, eb->t = target.t, eb->w = target.w, eb->h = target.h;
        if (auto* p = elementas<TRichImage>(c))
            if (TMyTrans* e = p->myedit) e->l = target.el, e->t = target.et, e->w = target.ew, e->h = target.eh;
        showgrid(RoundTo(target.l, -2), RoundTo(target.t, -2), RoundTo(target.w, -2), RoundTo(target.h, -2));
    }
    selectalone(c);
}
