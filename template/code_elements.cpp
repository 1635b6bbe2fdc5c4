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
#include "template/element_nodes.h"
#include "model/trans_edit.h"
#include "template/reader.h"
#include "template/value_forms.h"

namespace tpl {

namespace {

// Writes the name onto the control's picture. A bitmap of width 0 first takes the control's size,
// held to 1 to 4096 per side, so a control without extent still gets a bitmap; an existing bitmap
// keeps its size and is drawn over.
void label(TImage* image, const String& name) {
    if (image->Picture()->Bitmap->Width == 0) {
        image->Picture()->Bitmap->Width = std::clamp(int(image->Width), 1, 4096);
        image->Picture()->Bitmap->Height = std::clamp(int(image->Height), 1, 4096);
    }
    image->Picture()->Bitmap->Canvas()->TextOut(10, 30, name);
}

}  // namespace

// Looks up the current record's value for a bound field. Column 0 of the grid names the fields
// below a heading row, so grid row i + 1 is field i of the record. On false, value is untouched
// and the caller keeps what it has; only an unknown field name adds a note, while a missing table
// or an empty record set returns quietly.
bool boundvalue(TemplateLoad& load, const String& field, const String& element, String& value) {
    TSmartForm* f = load.form;
    if (!f->m_pDataTable) return false;
    TStringGrid* grid = f->StringGrid1;
    for (int i = 0; i + 1 < grid->RowCount; ++i) {
        if (String(grid->Cells[0][i + 1]) != field) continue;
        if (f->recordcnt < 1) return false;
        // Records count from 1; a recno of 0 or less reads the first one.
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
    readattributes(f, n, c, ElementKind::barcode, "barcode");
    // A saved "pathwidth" counts only together with "outcolor"; otherwise the width is "0".
    c->pathwidth = n->HasAttribute("outcolor") ? text(n, "pathwidth") : String("0");
    colourlist(c->codecolor, c->codecolorarr, 256, -1, w + " 的属性 \"codecolor\"");
    if (!n->HasAttribute("bh")) {
        const float s = float(c->FFont->Size) * 25.4f / 72.0f;
        // Without a saved "bh" the bar height is what the text leaves over: the font size in
        // points becomes millimetres (25.4 / 72), and 0.4 and the offset come off too. With h 20,
        // size 12 and offset 0 that is 20 - 0.4 - 4.23 = 15.37.
        c->bh = float(c->h) - 0.4f - s - float(c->offseth);
    }
    // The style is saved as a word and compared with the texts geti18 returns; a word that matches
    // none of the four leaves the font style as it was.
    const String style = text(n, "fontstyle");
    if (style == geti18("327")) c->FFont->Style = TFontStyles();
    else if (style == geti18("328")) c->FFont->Style = TFontStyles() << fsBold;
    else if (style == geti18("329")) c->FFont->Style = TFontStyles() << fsItalic;
    else if (style == geti18("330")) c->FFont->Style = TFontStyles() << fsBold << fsItalic;
    const String caption = URLDecode(text(n, "caption"));
    const int codetype = integervalue(n, "codetype");
    const int align = integervalue(n, "codealign");
    c->id = takeid(n, TMyCode::gid, "", nullptr);
    c->SetBarcodeType(codetype);
    c->BarcodeAlign = align;
    c->SetCaption(caption);
    // The name is numbered from the form's picid, not from the id taken above, so picid must
    // advance with each barcode to keep the names distinct.
    c->Name = "BARCODE" + IntToStr(f->picid);
    ++f->picid;
    String value;
    // The name is set before this because boundvalue puts it in its note. A value found replaces
    // the saved caption; otherwise that caption stays.
    if (!c->colname.IsEmpty() && boundvalue(load, c->colname, c->Name, value)) c->SetCaption(value);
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
    readattributes(f, n, q, ElementKind::qrcode, "qrcode");
    // The fixed data counts only where no field is bound.
    if (q->colname.IsEmpty()) q->caption = URLDecode(text(n, "caption"));
    if (n->HasAttribute("curve")) {
        const std::vector<String> v = splitlist(text(n, "curve"), ',');
        // Two values make a point, and an odd last value is dropped: 23 values give 11 points,
        // while 24 give 12, of which the first 11 are used and the rest logged.
        const size_t points = std::min<size_t>(v.size() / 2, 11);
        if (v.size() / 2 > 11) WriteLog(w + ": curve points beyond 11 are ignored");
        for (size_t k = 0; k < points; ++k) {
            q->p[k].x = float(decimal(v[2 * k], w + " 的属性 \"curve\""));
            q->p[k].y = float(decimal(v[2 * k + 1], w + " 的属性 \"curve\""));
        }
    }
    colourlist(q->randomcolor, q->randomcolorarr, 256, -1, w + " 的属性 \"randomcolor\"");
    colourlist(q->crosscolor, q->crosscolorarr, 256, -1, w + " 的属性 \"crosscolor\"");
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
    readattributes(f, n, m, ElementKind::datamatrix, "matrixcode");
    m->id = takeid(n, TMatrxCode::gid, "MATRIXCODE", f);
    m->Name = "MATRIXCODE" + IntToStr(m->id);
    String value;
    // The else covers a failed lookup as well as an unbound code, so a field that yields no value
    // falls back to the saved caption.
    if (!m->colname.IsEmpty() && boundvalue(load, m->colname, m->Name, value)) m->setdata(value);
    else if (!m->caption.IsEmpty()) m->setdata(m->caption);
    label(m, m->Name);
    m->oldx = m->Left;
    m->oldy = m->Top;
    m->oldw = m->Width;
    m->oldh = m->Height;
}

}  // namespace tpl
