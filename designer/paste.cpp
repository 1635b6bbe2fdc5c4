// Copy, cut and paste of design elements. Elements never go through the
// clipboard: Copy remembers the element, Cut hides it, and Paste builds a new
// element from the live one the way a template keeps it (the template
// writer's node, read back by the template reader), so the copy carries
// every stored property; only its name and place are its own. The clipboard
// carries only the text inside a text editor.
#include <algorithm>
#include <cmath>

#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "model/element_names.h"
#include "designer/element_node.h"
#include "designer/kind_table.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "vcl/clipbrd.h"
#include "vcl/menus.h"

int pasteoff = 0;

namespace {

// How Paste copies one kind of element.
enum class Handlers { none, shape, element, pressonly, text };
struct PasteKind {
    String prefix;
    bool currentpage = false;  // placed on the shown page rather than the source's
    Handlers handlers = Handlers::element;
};

double round2(double v) { return std::round(v * 100.0) / 100.0; }

// Pixel box, millimetre position and remembered box of a copy.
template <class C>
void placeelement(TSmartForm* f, C* c, int x, int y, int w, int h, TScrollBoxEx* page) {
    c->SetBounds(x, y, w, h);
    c->l = f->pastemm(x, page, true);
    c->t = f->pastemm(y, page, false);
    c->oldx = c->Left;
    c->oldy = c->Top;
    c->oldw = c->Width;
    c->oldh = c->Height;
}

void placeshape(TSmartForm* f, TMyShape* s, int x, int y, int w, int h, TScrollBoxEx* page) {
    s->SetBounds(x, y, w, h);
    s->x = f->pastemm(x, page, true);
    s->y = f->pastemm(y, page, false);
    if (s->FShape == lsRoundRect || s->FShape == lsRoundSquare) {
        // The box again from millimetres, with the corner ellipse.
        const int hx = page ? page->HorzScrollBar()->Position : 0;
        const int vy = page ? page->VertScrollBar()->Position : 0;
        s->SetBounds(f->mmtoscreen((s->x + f->OriginX) * bl, true) - hx,
                     f->mmtoscreen((s->y + f->OriginY) * bl, false) - vy, f->mmtoscreen(s->w * bl, true),
                     f->mmtoscreen(s->h * bl, false), f->mmtoscreen(s->x1 * bl * 2, true),
                     f->mmtoscreen(s->y1 * bl * 2, false));
    }
    s->oldx = s->Left;
    s->oldy = s->Top;
    s->oldw = s->Width;
    s->oldh = s->Height;
}

template <class C>
void placekind(TSmartForm* f, TControl* c, int x, int y, int w, int h, TScrollBoxEx* page) {
    placeelement(f, static_cast<C*>(c), x, y, w, h, page);
}

void placeshapekind(TSmartForm* f, TControl* c, int x, int y, int w, int h, TScrollBoxEx* page) {
    placeshape(f, static_cast<TMyShape*>(c), x, y, w, h, page);
}

void placenothing(TSmartForm*, TControl*, int, int, int, int, TScrollBoxEx*) {}

// What a copy of each kind still needs once it is placed at (x, y).
using Finish = void (*)(TSmartForm* f, TControl* copy, TControl* source, const PasteKind& kind, int x, int y);

void finishnothing(TSmartForm*, TControl*, TControl*, const PasteKind&, int, int) {}

void finishpicture(TSmartForm*, TControl* copy, TControl* source, const PasteKind& kind, int, int) {
    if (kind.prefix != "SIMAGE") return;
    // A picture the reader could not load (a PDF page, a file gone since)
    // shows what its source shows.
    auto* picture = static_cast<TMyImage*>(copy);
    TBitmap* shown = static_cast<TMyImage*>(source)->Picture()->Bitmap;
    if (picture->Picture()->Bitmap->Width == 0 && shown && shown->Width > 0) picture->Picture()->Bitmap = shown;
    picture->BringToFront();
}

// The shown record's value, unless the source carries its data.
template <class Code>
void finishcode(TSmartForm*, TControl* copy, TControl* source, const PasteKind&, int, int) {
    auto* q = static_cast<Code*>(copy);
    const String caption = static_cast<Code*>(source)->caption;
    String value;
    if (boundfieldvalue(q->colname, value)) q->setdata(value);
    if (!caption.IsEmpty()) q->setdata(caption);
}

void finishrandqr(TSmartForm* f, TControl* copy, TControl* source, const PasteKind&, int x, int y) {
    auto* q = static_cast<TRandQr*>(copy);
    auto* from = static_cast<TRandQr*>(source);
    if (q->image && from->image) f->pastelinkedtext(q->image, from->image, x - source->Left, y - source->Top);
}

struct PasteRow {
    const char* prefix;  // null: named by its picture (SIMAGE or VPICTURE)
    bool currentpage;
    Handlers handlers;  // none: Paste does not copy the kind
    void (*place)(TSmartForm*, TControl*, int, int, int, int, TScrollBoxEx*);
    Finish finish;
};

using K = ElementKind;
constexpr PerKind<PasteRow> pastekinds = perkind<PasteRow>({
    {K::text, {"", false, Handlers::none, placenothing, finishnothing}},
    {K::richtext, {"editimage", true, Handlers::text, placenothing, finishnothing}},
    {K::picture, {nullptr, false, Handlers::element, placekind<TMyImage>, finishpicture}},
    {K::curvetext, {"CURVE", false, Handlers::element, placekind<TCurveImage>, finishnothing}},
    {K::shape, {"myshape", false, Handlers::shape, placeshapekind, finishnothing}},
    {K::shapeimage, {"", false, Handlers::none, placenothing, finishnothing}},
    {K::barcode, {"BARCODE", false, Handlers::element, placekind<TMyCode>, finishnothing}},
    {K::moncode, {"MonCode", false, Handlers::element, placekind<TMonCode>, finishnothing}},
    {K::qrcode, {"QRCODE", false, Handlers::element, placekind<TQrCode>, finishcode<TQrCode>}},
    {K::randqr, {"RandQr", false, Handlers::element, placekind<TRandQr>, finishrandqr}},
    {K::datamatrix, {"MatrxCode", false, Handlers::element, placekind<TMatrxCode>, finishcode<TMatrxCode>}},
    {K::randline, {"TRandLine", false, Handlers::element, placekind<TRandLine>, finishnothing}},
    {K::randgrid, {"TRandGrid", false, Handlers::element, placekind<TRandGrid>, finishnothing}},
    {K::wecode, {"WeCode", false, Handlers::element, placekind<TWeCode>, finishnothing}},
});

// The kind of a control, by its class (and for pictures its name); false for
// a control Paste does not copy.
bool pastekind(TControl* c, PasteKind& k) {
    const PasteRow* r = kindrow(pastekinds, c);
    if (!r || r->handlers == Handlers::none) return false;
    if (r->prefix) {
        k = {r->prefix, r->currentpage, r->handlers};
        return true;
    }
    const String name = c->Name;
    if (name.Pos("SIMAGE") > 0) k = {"SIMAGE", false, Handlers::pressonly};
    else if (name.Pos("VPICTURE") > 0) k = {"VPICTURE", true, Handlers::element};
    else return false;
    return true;
}

TScrollBoxEx* pagebox(TControl* c) { return c && c->GetParent() ? dynamic_cast<TScrollBoxEx*>(c->GetParent()) : nullptr; }

}  // namespace

double TSmartForm::pastemm(int pixel, TScrollBoxEx* page, bool horizontal) const {
    int scroll = 0;
    if (page) scroll = horizontal ? page->HorzScrollBar()->Position : page->VertScrollBar()->Position;
    return round2(screentomm(pixel + scroll, horizontal) / bl - (horizontal ? OriginX : OriginY));
}

std::vector<TControl*> TSmartForm::pastebuild(TControl* source, TScrollBoxEx* page) {
    ElementNode node;
    if (!page || !writeelementnode(this, source, node)) return {};
    return readelementnode(this, node, page);
}

void TSmartForm::showcutagain() {
    if (!cutcontrol) return;
    if (cutwidget && cutcontrol != control && !cutcontrol->Visible) cutcontrol->Visible = true;
    if (!cutwidget || cutcontrol != control) {
        cutcontrol = nullptr;
        cutwidget = nullptr;
    }
}

void TSmartForm::freecut(TControl* source, TControl* replacement) {
    auto release = [this](TControl* c) {
        TStretchHandle::ReleaseFromAll(c);
        if (cutcontrol == c) {
            cutcontrol = nullptr;
            cutwidget = nullptr;
        }
    };
    // A text picture goes with its editor; a random QR with the text saved
    // as part of it.
    auto freepair = [&](TRichImage* image) {
        TMyTrans* edit = image->myedit;
        if (edit) {
            if (auto* code = static_cast<TRandQr*>(edit->randqr); code && code->image == image) code->image = nullptr;
            release(edit);
            if (transource == edit) {
                // The copy's own editor takes its place.
                TRichImage* copy = elementas<TRichImage>(replacement);
                if (auto* code = elementas<TRandQr>(replacement)) copy = code->image;
                transource = copy ? copy->myedit : nullptr;
            }
        }
        release(image);
        delete edit;
        delete image;
    };
    if (iskind(source, ElementKind::richtext)) {
        freepair(static_cast<TRichImage*>(source));
    } else {
        if (iskind(source, ElementKind::randqr)) {
            auto* code = static_cast<TRandQr*>(source);
            if (TRichImage* image = code->image) {
                TMyTrans* edit = image->myedit;
                if (edit && edit->GetName().Pos("cedit") > 0) freepair(image);
                else if (edit && edit->randqr == code) edit->randqr = nullptr;
            }
        }
        release(source);
        delete source;
    }
    control = replacement;
}

void TSmartForm::NcopyClick(TObject*) {
    if (StretchHandle1->GetChildCount() > 0) {
        TControl* c = StretchHandle1->GetChildControl(0);
        control = c;
        showcutagain();
        if (iskind(c, ElementKind::text)) {
            auto* edit = static_cast<TMyTrans*>(c);
            transource = edit;
            if (edit->SelLength != 0) edit->CopyToClipboard();
        } else if (iskind(c, ElementKind::richtext) && static_cast<TRichImage*>(c)->myedit) {
            transource = static_cast<TRichImage*>(c)->myedit;
        }
    } else if (TScrollBoxEx* page = getscrollbox()) {
        showcutagain();
        for (int i = 0; i < page->ControlCount(); ++i) {
            TControl* c = page->GetControl(i);
            if (iskind(c, ElementKind::text) && c->Visible) {
                auto* edit = static_cast<TMyTrans*>(c);
                if (edit->SelLength != 0) edit->CopyToClipboard();
            }
        }
    }
    pasteoff = 0;
}

void TSmartForm::NcutClick(TObject*) {
    if (StretchHandle1->GetChildCount() == 0) return;
    TControl* c = StretchHandle1->GetChildControl(0);
    if (cutcontrol && cutcontrol != c) {
        // The element cut before is no longer the one a Paste would take.
        control = c;
        showcutagain();
    }
    control = c;
    if (iskind(c, ElementKind::text)) {
        auto* edit = static_cast<TMyTrans*>(c);
        transource = edit;
        // The editor with the keyboard focus cuts its own selected text,
        // before hiding moves the focus on.
        if (edit->SelLength != 0)
            if (auto* focused = dynamic_cast<TCustomEdit*>(GetActiveControl())) focused->CutToClipboard();
        c->Visible = false;
    } else {
        if (iskind(c, ElementKind::richtext) && static_cast<TRichImage*>(c)->myedit)
            transource = static_cast<TRichImage*>(c)->myedit;
        c->Visible = false;
        cutcontrol = c;
        cutwidget = c->Widget();
    }
    StretchHandle1->Detach();
}

void TSmartForm::NpasteClick(TObject*) {
    showcutagain();
    // Clipboard text goes into the editor being edited in place, when one is
    // shown on the page and nothing is selected.
    auto pastetextintoeditor = [this] {
        TWinControl* active = GetActiveControl();
        if (!Clipboard()->HasFormat(CF_TEXT) || StretchHandle1->GetChildCount() != 0 || !active ||
            active->GetName().Pos("edit") == 0)
            return false;
        TScrollBoxEx* page = getscrollbox();
        for (int i = 0; page && i < page->ControlCount(); ++i) {
            TControl* c = page->GetControl(i);
            if (iskind(c, ElementKind::text) && c->Visible) {
                static_cast<TMyTrans*>(c)->PasteFromClipboard();
                return true;
            }
        }
        return false;
    };
    if (!control || !control->GetParent()) {
        // Ctrl+V reaches this command before the editor: without an element
        // to copy it still pastes the text being edited.
        pastetextintoeditor();
        return;
    }
    const int x = control->Left + 20 + pasteoff, y = control->Top + 20 + pasteoff;
    pasteoff += 20;
    if (pastetextintoeditor()) return;

    TControl* source = control;
    const bool cut = !source->Visible && !iskind(source, ElementKind::text);
    PasteKind kind;
    if (!pastekind(source, kind)) {
        // Nothing takes it: a cut element comes back rather than staying lost.
        if (cut) source->Visible = true;
        return;
    }
    TScrollBoxEx* page = kind.currentpage ? getscrollbox() : pagebox(source);
    if (!page) page = getscrollbox();
    try {
        if (kind.handlers == Handlers::text) {
            pastetext(static_cast<TRichImage*>(source), x, y, page);
            return;
        }
        // The reader names a barcode, and a random QR's text ("cedit"), from
        // picid: give it a number free for those names too.
        const int n = kind.prefix == "RandQr" ? freenumber(this, {kind.prefix, "cedit"}, picid)
                                              : freenumber(this, {kind.prefix}, picid);
        picid = n;
        std::vector<TControl*> made = pastebuild(source, page);
        if (made.empty()) {
            if (cut) source->Visible = true;
            return;
        }
        TControl* copy = made.front();
        // The reader gives shapes to their page; a copy belongs to the window,
        // whose components its name is unique among.
        if (copy->Owner() != this) InsertComponent(copy);
        copy->Name = kind.prefix + IntToStr(n);
        picid = std::max(picid, n + 1);
        switch (kind.handlers) {
        case Handlers::shape:
            copy->OnMouseDown = MethodEvent(this, &TSmartForm::ShapeDown);
            copy->OnResize = MethodEvent(this, &TSmartForm::ShapeResize);
            break;
        case Handlers::pressonly:
            copy->OnMouseDown = MethodEvent(this, &TSmartForm::ImageDown);
            break;
        default:
            copy->OnMouseDown = MethodEvent(this, &TSmartForm::ImageDown);
            copy->OnDragDrop = MethodEvent(this, &TSmartForm::StringGrid1DragDrop);
            copy->OnDragOver = MethodEvent(this, &TSmartForm::StringGrid1DragOver);
            break;
        }
        // The reader made a copy of the source's own kind.
        if (const PasteRow* row = kindrow(pastekinds, copy)) {
            row->place(this, copy, x, y, source->Width, source->Height, page);
            row->finish(this, copy, source, kind, x, y);
        }
        if (cut) freecut(source, copy);
    } catch (const Exception& e) {
        if (cut && control == source) source->Visible = true;
        Application->ShowException(e);
    }
}

void TSmartForm::bindpastecommands() {
    Ncopy->ShortCut = 16451;   // Ctrl+C
    Npaste->ShortCut = 16470;  // Ctrl+V
    Ncopy->OnClick = MethodEvent(this, &TSmartForm::NcopyClick);
    SButtoncopy->OnClick = MethodEvent(this, &TSmartForm::NcopyClick);
    Npaste->OnClick = MethodEvent(this, &TSmartForm::NpasteClick);
    SButtonpaste->OnClick = MethodEvent(this, &TSmartForm::NpasteClick);
    // Cut has its button only: Ctrl+X stays the focused editor's own cut.
    SButtoncut->OnClick = MethodEvent(this, &TSmartForm::NcutClick);
}
