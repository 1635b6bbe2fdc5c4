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
#include "model/trans_edit.h"
#include "template/reader.h"
#include "template/text_elements.h"
#include "template/value_forms.h"

namespace tpl {

namespace {

int intvalue(const IXMLNode* n, const String& name, int absent) {
    return n->HasAttribute(name) ? integervalue(n, name) : absent;
}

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
    edit->degree = integertext(n, "degree");
    image->hollow = text(n, "hollow") == "true";
    image->stroke = text(n, "stroke") == "true";
    image->vertical = text(n, "vertical") == "true";
    image->pathwidth = number(n, "pathwidth");
    edit->RowSpace = integervalue(n, "RowSpace");
    edit->LetterSpace = integervalue(n, "LetterSpace");
    edit->VPosition = text(n, "VPosition");
    edit->angle = integervalue(n, "angle");
    edit->horizscale = integervalue(n, "horizscale");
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
    image->myedit = edit;
    edit->type = integertext(n, "autotype");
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
    edit->fontname = text(n, "fontname", "");
    edit->Hide();
    edit->showimage();
    snapshot(image);
    snapshot(edit);
    code->image = image;
}

void readrandqr(TemplateLoad& load, IXMLNode* n) {
    TSmartForm* f = load.form;
    const String w = describe(n);
    const Box box = geometry(n, "foreground");
    auto* q = new TRandQr(f);
    q->Parent = load.scrollbox;
    place(f, q, box);
    q->colname = URLDecode(text(n, "colname"));
    q->caption = URLDecode(text(n, "caption"));
    q->url = text(n, "url");   // as written: it was never encoded
    q->code = text(n, "code");
    q->crosscolor = text(n, "crosscolor");
    q->cols = integervalue(n, "cols");
    q->rows = integervalue(n, "rows");
    q->qrtype = intvalue(n, "qrtype", 3);
    colourlist(q->crosscolor, q->crosscolorarr, 256, -1, w + " 的属性 \"crosscolor\"");
    // The random-colour palette, written after the older attributes.
    if (n->HasAttribute("randomcolor")) {
        q->randomcolor = text(n, "randomcolor");
        colourlist(q->randomcolor, q->ramdomcolorarr, 256, -1, w + " 的属性 \"randomcolor\"");
    }
    if (n->HasAttribute("randomnum")) q->randomnum = integervalue(n, "randomnum");
    q->expstr = URLDecode(text(n, "expstr"));
    q->Level = integervalue(n, "level");
    f->pmaskno = integervalue(n, "maskno");
    f->pautoextent = text(n, "autoextent") == "true";
    if (n->HasAttribute("version")) f->pversion = integervalue(n, "version");
    q->id = takeid(n, TRandQr::gid, "RANDQR", f);
    q->Name = "RANDQR" + IntToStr(q->id);
    if (n->HasAttribute("qrdegree")) q->degree = integervalue(n, "qrdegree");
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
    if (n->HasAttribute("count")) {
        r->count = integervalue(n, "count");
        r->rows = intvalue(n, "rows", r->rows);
        r->cols = intvalue(n, "cols", r->cols);
        r->type = intvalue(n, "rtype", 2);
        r->thick = n->HasAttribute("thick") ? number(n, "thick") : 0.2;
        r->color = text(n, "color", "0_0_0_100");
        r->colornum = intvalue(n, "colornum", 0);
        r->len = n->HasAttribute("len") ? number(n, "len") : 1.0;
    }
    // The whole-page switch stands apart from the pattern: a node without
    // "count" keeps it too.
    r->checked = intvalue(n, "checked", r->checked);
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
    c->fontsize = number(n, "fontsize");
    c->fontname = text(n, "fontname");
    c->fontcolor = text(n, "fontcolor");
    c->degree = intvalue(n, "degree", 0);
    if (n->HasAttribute("f")) c->filename = text(n, "f");
    if (n->HasAttribute("w")) c->wordfilename = text(n, "w");
    c->expstr = text(n, "expstr");
    c->bold_ratio = intvalue(n, "bold_ratio", 20);
    c->charspacing = intvalue(n, "charspacing", 0);
    if (n->HasAttribute("itemindex")) c->itemindex = integervalue(n, "itemindex");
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
    g->colname = URLDecode(text(n, "colname"));
    g->filename = text(n, "filename");
    g->pathname = text(n, "pathname");
    g->randomcolor = text(n, "randomcolor");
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
    m->colname = URLDecode(text(n, "colname"));
    m->expstr = URLDecode(text(n, "expstr"));
    m->fontname = URLDecode(text(n, "fontname"));
    m->fontsize = text(n, "fontsize");
    if (n->HasAttribute("offseth")) m->offseth = number(n, "offseth");
    // Older templates never stored the width: at 0 the code would have no
    // bars, so they get the width of a new drug code.
    m->thin = n->HasAttribute("thin") ? number(n, "thin") : kMonCodeThin;
    m->autothin = intvalue(n, "autothin", m->autothin);
    m->degree = intvalue(n, "degree", m->degree);
    // The writer stores the caption as it stands, not URL-encoded.
    if (n->HasAttribute("caption")) m->caption = text(n, "caption");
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
    c->expstr = URLDecode(text(n, "expstr"));
    c->id = takeid(n, TWeCode::gid, "WeCode", f);
    c->Name = "WeCode" + IntToStr(c->id);
    ++f->picid;
    label(c, c->Name);
    snapshot(c);
}

}  // namespace

void readothers(TemplateLoad& load, IXMLNode* n, const String& type, bool& known) {
    known = true;
    if (type == "randqr") readrandqr(load, n);
    else if (type == "randline") readrandline(load, n);
    else if (type == "curvetext") readcurvetext(load, n);
    else if (type == "randgrid") readrandgrid(load, n);
    else if (type == "moncode" || type == "TMonCode") readmoncode(load, n);
    else if (type == "wecode") readwecode(load, n);
    else known = false;
}

}  // namespace tpl
