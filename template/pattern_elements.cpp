// Random-colour QR codes with their tied text ("randqr"), random lines
// ("randline"), curve text ("curvetext"), random grids ("randgrid"), drug
// supervision codes ("moncode") and codes of the outside library ("wecode").
#include "base/log.h"
#include "app/smartform.h"
#include "dialogs/bardatabind.h"
#include "model/color_convert.h"
#include "model/datamatrix_code.h"
#include "model/myimage.h"
#include "model/mytrans.h"
#include "model/outside_code.h"
#include "model/public_text.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "template/element_ids.h"
#include "template/element_nodes.h"
#include "model/trans_edit.h"
#include "template/reader.h"
#include "template/text_elements.h"
#include "template/value_forms.h"

namespace tpl {

namespace {

template <class C>
void snapshot(C* c) {
    c->oldx = c->Left;
    c->oldy = c->Top;
    c->oldw = c->Width;
    c->oldh = c->Height;
}

void label(TImage* image, const String& name) {
    TBitmap* b = image->Picture()->Bitmap;
    if (b->Width == 0 || b->Height == 0) {
        b->Width = std::clamp(int(image->Width), 1, 4096);
        b->Height = std::clamp(int(image->Height), 1, 4096);
    }
    b->Canvas()->TextOut(10, 30, name);
}

// The text a random QR code carries with it ("foreground1" and the text
// attributes on the code's node).
void readtiedtext(TemplateLoad& load, IXMLNode* n, TRandQr* code) {
    TSmartForm* f = load.form;
    const Box box = geometry(n, "foreground1");
    auto* edit = new TMyTrans(f);
    edit->randqr = code;
    edit->BorderStyle = bsNone;
    auto* image = new TRichImage(f);
    edit->Image = image;
    edit->id = ++TMyTrans::gid;
    image->Name = "RANDIMAGEQR" + IntToStr(edit->id);
    edit->Name = "RANDTEXT" + IntToStr(edit->id);
    image->Parent = load.scrollbox;
    image->l = box.l;
    image->t = box.t;
    image->w = box.w;
    image->h = box.h;
    image->myedit = edit;
    // The caption's settings of the code's list, set through the code.
    code->image = image;
    readattributes(f, n, code, ElementKind::randqr, "randqr", AttrPart::caption);
    const PixelBox p = topixels(f, box);
    image->SetBounds(p.x, p.y, p.w, p.h);
    if (edit->degree == 90 || edit->degree == 270) {
        const int d = (image->Height - image->Width) / 2;
        edit->SetBounds(image->Left - d, image->Top + d, image->Height, image->Width);
    } else {
        edit->SetBounds(image->Left, image->Top, image->Width, image->Height);
    }
    edit->w = f->screentomm(edit->Width, true) / bl;
    edit->h = f->screentomm(edit->Height, false) / bl;
    edit->l = f->screentomm(edit->Left, true) / bl - f->OriginX;
    edit->t = f->screentomm(edit->Top, false) / bl - f->OriginY;
    edit->Name = "cedit" + IntToStr(f->picid);
    ++f->picid;
    // The page shows the element's picture; the edit, hidden until the text is
    // edited, makes no Qt edit while it stays hidden.
    edit->Visible = false;
    edit->Parent = load.scrollbox;
    f->transource = edit;
    loadrichtext(load, edit);
    // "color" is the caption's colour; files whose RGB colours were lost
    // carry only "fcolor".
    const String colour = n->HasAttribute("color") ? text(n, "color") : text(n, "fcolor", "");
    edit->FColorType = 1;
    // The preview holds the caption's colour as "fcolor" keeps it.
    if (n->HasAttribute("fcolor")) image->Fcolor = text(n, "fcolor");
    else if (!colour.IsEmpty()) image->Fcolor = colour;
    if (!colour.IsEmpty()) {
        const String w = describe(n) + " 的属性 \"color\"";
        const std::vector<String> parts = splitlist(colour, '_');
        int rgb[3] = {0, 0, 0};
        if (parts.size() == 4) {
            cmyktorgb(integertext(parts[0], w), integertext(parts[1], w), integertext(parts[2], w),
                      integertext(parts[3], w), rgb);
            edit->FColorType = 2;
        } else if (parts.size() == 3) {
            for (int i = 0; i < 3; ++i) rgb[i] = integertext(parts[size_t(i)], w) & 0xFF;
        } else {
            throw ETemplateError("模板无法打开：" + w + " 的值 \"" + colour + "\" 不是颜色");
        }
        edit->FColor = colour;
        edit->SelectAll();
        edit->SelAttributes()->Color = TColor(rgb[0] + 256 * rgb[1] + 65536 * rgb[2]);
    }
    edit->Hide();
    edit->showimage();
    snapshot(image);
    snapshot(edit);
}

}  // namespace

void readrandqr(TemplateLoad& load, IXMLNode* n) {
    TSmartForm* f = load.form;
    const String w = describe(n);
    const Box box = geometry(n, "foreground");
    auto* q = new TRandQr(f);
    q->Parent = load.scrollbox;
    place(f, q, box);
    readattributes(f, n, q, ElementKind::randqr, "randqr");
    colourlist(q->crosscolor, q->crosscolorarr, 256, -1, w + " 的属性 \"crosscolor\"");
    // The random-colour palette, written after the older attributes.
    if (n->HasAttribute("randomcolor"))
        colourlist(q->randomcolor, q->ramdomcolorarr, 256, -1, w + " 的属性 \"randomcolor\"");
    q->id = takeid(n, TRandQr::gid, "RANDQR", f);
    q->Name = "RANDQR" + IntToStr(q->id);
    snapshot(q);
    if (!(q->url + q->caption).IsEmpty()) q->setdata();
    if (n->HasAttribute("foreground1")) readtiedtext(load, n, q);
}

void readrandline(TemplateLoad& load, IXMLNode* n) {
    TSmartForm* f = load.form;
    const Box box = geometry(n, "foreground");
    auto* r = new TRandLine(f);
    r->Parent = load.scrollbox;
    place(f, r, box);
    readattributes(f, n, r, ElementKind::randline, "randline");
    r->id = takeid(n, TRandLine::gid, "randline", f);
    // Undo and redo find elements by name.
    r->Name = "randline" + IntToStr(r->id);
    r->draw();
    label(r, "RANDLINE" + IntToStr(r->id));
    snapshot(r);
}

void readcurvetext(TemplateLoad& load, IXMLNode* n) {
    TSmartForm* f = load.form;
    const Box box = geometry(n, "foreground");
    auto* c = new TCurveImage(f);
    c->Parent = load.scrollbox;
    place(f, c, box);
    readattributes(f, n, c, ElementKind::curvetext, "curvetext");
    c->id = takeid(n, TCurveImage::gid, "CURVE", f);
    c->Name = "CURVE" + IntToStr(c->id);
    label(c, c->Name);
    snapshot(c);
}

void readrandgrid(TemplateLoad& load, IXMLNode* n) {
    TSmartForm* f = load.form;
    const Box box = geometry(n, "foreground");
    auto* g = new TRandGrid(f);
    g->Parent = load.scrollbox;
    place(f, g, box);
    readattributes(f, n, g, ElementKind::randgrid, "randgrid");
    colourlist(g->randomcolor, g->randomcolorarr, 10, -1, describe(n) + " 的属性 \"randomcolor\"");
    for (const String& pic : {g->filename, g->pathname})
        if (!pic.IsEmpty() && !FileExists(pic)) load.note("图片文件不存在：" + pic);
    g->id = takeid(n, TRandGrid::gid, "randgrid", f);
    g->Name = "randgrid" + IntToStr(g->id);
    label(g, g->Name);
    snapshot(g);
}

void readmoncode(TemplateLoad& load, IXMLNode* n) {
    TSmartForm* f = load.form;
    const Box box = geometry(n, "foreground");
    auto* m = new TMonCode(f);
    m->Parent = load.scrollbox;
    place(f, m, box);
    readattributes(f, n, m, ElementKind::moncode, "TMonCode");
    m->id = takeid(n, TMonCode::gid, "MonCode", f);
    m->Name = "MonCode" + IntToStr(m->id);
    ++f->picid;
    // With a source connected the code shows the current record's value of
    // its field. An unbound code keeps its own caption; one without either
    // shows nothing, and the load's messages name it.
    String value;
    if (!m->colname.IsEmpty()) {
        if (boundvalue(load, m->colname, m->Name, value)) m->caption = value;
    } else if (f->m_pDataTable && m->caption.IsEmpty()) {
        load.note("药监码 " + m->Name + " 没有绑定数据字段");
    }
    // The code drawn from its caption; without one the element shows its name.
    if (!m->caption.IsEmpty() && BardataBind) BardataBind->DrawMon128(m);
    else label(m, m->Name);
    snapshot(m);
}

void readwecode(TemplateLoad& load, IXMLNode* n) {
    TSmartForm* f = load.form;
    const Box box = geometry(n, "foreground");
    if (!FileExists(load.programfolder + "icon/wecode.png")) load.note("图片文件不存在：icon/wecode.png");
    auto* c = new TWeCode(f);
    c->Parent = load.scrollbox;
    place(f, c, box);
    readattributes(f, n, c, ElementKind::wecode, "wecode");
    c->id = takeid(n, TWeCode::gid, "WeCode", f);
    c->Name = "WeCode" + IntToStr(c->id);
    ++f->picid;
    label(c, c->Name);
    snapshot(c);
}

}  // namespace tpl
