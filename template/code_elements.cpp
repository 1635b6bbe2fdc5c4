// One-dimensional barcodes ("barcode"), QR codes ("qrcode") and DataMatrix
// codes ("matrixcode").
#include "base/i18.h"
#include "base/log.h"
#include "app/smartform.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/public_text.h"
#include "model/qrcode.h"
#include "template/element_ids.h"
#include "model/trans_edit.h"
#include "template/reader.h"
#include "template/value_forms.h"

namespace tpl {

namespace {

int intvalue(const IXMLNode* n, const String& name, int absent) {
    return n->HasAttribute(name) ? integervalue(n, name) : absent;
}

// "#" and up to 20 hexadecimal digits: the colour value itself.
TColor hexcolour(const IXMLNode* n, const String& name) {
    const String v = text(n, name);
    const String digits = v.SubString(2, 20);
    bool ok = digits.IsEmpty();
    unsigned long long c = ok ? 0 : digits.qt().toULongLong(&ok, 16);
    if (!ok)
        throw ETemplateError("模板无法打开：" + describe(n) + " 的属性 \"" + name + "\" 的值 \"" + v + "\" 不是颜色");
    return TColor(c & 0xFFFFFFFF);
}

// A platform colour value written as a decimal (or "$" hexadecimal) integer.
TColor colourvalue(const IXMLNode* n, const String& name) {
    return TColor(integertext(n, name));
}

void label(TImage* image, const String& name) {
    if (image->Picture()->Bitmap->Width == 0) {
        image->Picture()->Bitmap->Width = std::clamp(int(image->Width), 1, 4096);
        image->Picture()->Bitmap->Height = std::clamp(int(image->Height), 1, 4096);
    }
    image->Picture()->Bitmap->Canvas()->TextOut(10, 30, name);
}

}  // namespace

bool boundvalue(TemplateLoad& load, const String& field, const String& element, String& value) {
    TSmartForm* f = load.form;
    if (!f->m_pDataTable) return false;
    TStringGrid* grid = f->StringGrid1;
    for (int i = 0; i + 1 < grid->RowCount; ++i) {
        if (String(grid->Cells[0][i + 1]) != field) continue;
        if (f->recordcnt < 1) return false;
        value = f->recordvalue(f->recno > 0 ? f->recno : 1, i);
        return true;
    }
    load.note("数据源中没有字段 \"" + field + "\"：" + element + " 保留模板中的内容");
    return false;
}

void readbarcode(TemplateLoad& load, IXMLNode* n) {
    TSmartForm* f = load.form;
    const Box box = geometry(n, "foreground");
    auto* c = new TMyCode(f);
    c->BackColor = TColor(0x80000005);
    c->Parent = load.scrollbox;
    place(f, c, box);
    const String w = describe(n);
    c->colname = URLDecode(text(n, "colname"));
    c->thin = number(n, "thin");
    c->autothin = integervalue(n, "autothin");
    c->autoerr = text(n, "autoerr") == "true";
    c->rows = integervalue(n, "rows");
    c->cols = integervalue(n, "cols");
    c->codecolor = text(n, "codecolor");
    if (n->HasAttribute("transparent")) c->Transparent = text(n, "transparent") == "true";
    if (n->HasAttribute("offset")) {
        c->offset = text(n, "offset");
        if (c->offset.IsEmpty()) c->offset = "0";
    }
    c->horizscaling = intvalue(n, "horizscaling", 100);
    if (n->HasAttribute("offseth")) c->offseth = number(n, "offseth");
    if (n->HasAttribute("offsetx1")) c->offsetx1 = number(n, "offsetx1");
    if (n->HasAttribute("pdf417eclevel")) c->PDF417ECLevel = intvalue(n, "pdf417eclevel", c->PDF417ECLevel);
    colourlist(c->codecolor, c->codecolorarr, 256, -1, w + " 的属性 \"codecolor\"");
    c->SetDegree(integervalue(n, "degree"));
    // The writer URL-encodes the font name; a plain name decodes to itself.
    c->FFont->Name = URLDecode(text(n, "fontname"));
    c->fontsize = number(n, "fontsize");
    c->FFont->Size = int(c->fontsize);
    if (n->HasAttribute("bh")) {
        c->bh = number(n, "bh");
    } else {
        const float s = float(c->FFont->Size) * 25.4f / 72.0f;
        c->bh = float(c->h) - 0.4f - s - float(c->offseth);
    }
    c->FFont->Color = colourvalue(n, "fontcolor");
    if (n->HasAttribute("Forecolor")) c->ForeColor = colourvalue(n, "Forecolor");
    if (n->HasAttribute("forecolor")) c->forecolor = text(n, "forecolor");
    const String style = text(n, "fontstyle");
    if (style == geti18("327")) c->FFont->Style = TFontStyles();
    else if (style == geti18("328")) c->FFont->Style = TFontStyles() << fsBold;
    else if (style == geti18("329")) c->FFont->Style = TFontStyles() << fsItalic;
    else if (style == geti18("330")) c->FFont->Style = TFontStyles() << fsBold << fsItalic;
    c->hasText = SameText(text(n, "hastext"), "true");
    c->upcscale = SameText(text(n, "upcscale", ""), "true");
    if (n->HasAttribute("outcolor")) {
        c->outcolor = text(n, "outcolor");
        c->pathwidth = text(n, "pathwidth");
    } else {
        c->outcolor = "0_0_0_100";
        c->pathwidth = "0";
    }
    const String caption = URLDecode(text(n, "caption"));
    c->expstr = URLDecode(text(n, "expstr"));
    const int codetype = integervalue(n, "codetype");
    const int align = integervalue(n, "codealign");
    c->id = takeid(n, TMyCode::gid, "", nullptr);
    c->SetBarcodeType(codetype);
    c->BarcodeAlign = align;
    c->SetCaption(caption);
    c->Name = "BARCODE" + IntToStr(f->picid);
    ++f->picid;
    String value;
    if (!c->colname.IsEmpty() && boundvalue(load, c->colname, c->Name, value)) c->SetCaption(value);
    c->overprintfill = text(n, "overprintfill", "") == "true";
    c->Parent = load.scrollbox;
    c->oldx = c->Left;
    c->oldy = c->Top;
    c->oldw = c->Width;
    c->oldh = c->Height;
    c->BringToFront();
    c->PaintCode();
}

void readqrcode(TemplateLoad& load, IXMLNode* n) {
    TSmartForm* f = load.form;
    const String w = describe(n);
    const Box box = geometry(n, "foreground");
    auto* q = new TQrCode(f);
    q->Parent = load.scrollbox;
    place(f, q, box);
    q->colname = URLDecode(text(n, "colname"));
    if (q->colname.IsEmpty()) q->caption = URLDecode(text(n, "caption"));
    if (n->HasAttribute("colortype")) q->FColorType = integervalue(n, "colortype");
    if (n->HasAttribute("SquareColorType")) q->FSquareColorType = integertext(n, "SquareColorType");
    q->gradientcolor = text(n, "gradientcolor");
    if (n->HasAttribute("curve")) {
        const std::vector<String> v = splitlist(text(n, "curve"), ',');
        const size_t points = std::min<size_t>(v.size() / 2, 11);
        if (v.size() / 2 > 11) WriteLog(w + ": curve points beyond 11 are ignored");
        for (size_t k = 0; k < points; ++k) {
            q->p[k].x = float(decimal(v[2 * k], w + " 的属性 \"curve\""));
            q->p[k].y = float(decimal(v[2 * k + 1], w + " 的属性 \"curve\""));
        }
    }
    q->squarecolor = text(n, "squarecolor");
    q->forecolor = text(n, "forecolor");
    q->backcolor = text(n, "backcolor");
    q->randomcolor = text(n, "randomcolor");
    q->crosscolor = text(n, "crosscolor");
    q->cols = integervalue(n, "cols");
    q->rows = integervalue(n, "rows");
    q->qrtype = integervalue(n, "qrtype");
    if (n->HasAttribute("shapetype")) q->shapetype = integervalue(n, "shapetype");
    q->randomnum = integervalue(n, "randomnum");
    q->SquareColor = hexcolour(n, "SquareColor");
    q->ForeColor = hexcolour(n, "ForeColor");
    q->BackColor = hexcolour(n, "BackColor");
    q->GradientColor = hexcolour(n, "GradientColor");
    colourlist(q->randomcolor, q->randomcolorarr, 256, -1, w + " 的属性 \"randomcolor\"");
    colourlist(q->crosscolor, q->crosscolorarr, 256, -1, w + " 的属性 \"crosscolor\"");
    q->expstr = URLDecode(text(n, "expstr"));
    q->Level = integervalue(n, "level");
    if (n->HasAttribute("color_colname")) q->color_colname = text(n, "color_colname");
    q->overfillprint1 = intvalue(n, "overfillprint1", 0);
    q->overfillprint2 = intvalue(n, "overfillprint2", 0);
    q->GradientDirect = intvalue(n, "gradientdirect", 0);
    q->gs1 = intvalue(n, "gs1", 0);
    f->pmaskno = integervalue(n, "maskno");
    f->pautoextent = text(n, "autoextent") == "true";
    if (n->HasAttribute("version")) f->pversion = integervalue(n, "version");
    if (n->HasAttribute("degree")) q->Fdegree = integervalue(n, "degree");
    q->id = takeid(n, TQrCode::gid, "QRCODE", f);
    q->Name = "QRCODE" + IntToStr(q->id);
    String value;
    if (!q->colname.IsEmpty() && boundvalue(load, q->colname, q->Name, value)) q->caption = value;
    q->oldx = q->Left;
    q->oldy = q->Top;
    q->oldw = q->Width;
    q->oldh = q->Height;
    // The caption is decoded once, when read.
    if (!q->caption.IsEmpty()) q->setdata(q->caption);
    else label(q, q->Name);
}

void readdatamatrix(TemplateLoad& load, IXMLNode* n) {
    TSmartForm* f = load.form;
    const Box box = geometry(n, "foreground");
    auto* m = new TMatrxCode(f);
    m->Parent = load.scrollbox;
    place(f, m, box);
    m->colname = URLDecode(text(n, "colname"));
    m->caption = URLDecode(text(n, "caption"));
    if (n->HasAttribute("degree")) m->degree = integervalue(n, "degree");
    if (n->HasAttribute("gs1")) m->gs1 = text(n, "gs1");
    if (n->HasAttribute("ver")) m->ver = integervalue(n, "ver");
    if (n->HasAttribute("forecolor") && !text(n, "forecolor").IsEmpty()) m->forecolor = text(n, "forecolor");
    if (n->HasAttribute("ForeColor")) m->ForeColor = hexcolour(n, "ForeColor");
    m->expstr = URLDecode(text(n, "expstr"));
    m->id = takeid(n, TMatrxCode::gid, "MATRIXCODE", f);
    m->Name = "MATRIXCODE" + IntToStr(m->id);
    String value;
    if (!m->colname.IsEmpty() && boundvalue(load, m->colname, m->Name, value)) m->setdata(value);
    else if (!m->caption.IsEmpty()) m->setdata(m->caption);
    label(m, m->Name);
    m->oldx = m->Left;
    m->oldy = m->Top;
    m->oldw = m->Width;
    m->oldh = m->Height;
}

}  // namespace tpl
