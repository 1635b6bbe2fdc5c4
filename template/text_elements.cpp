// Text elements ("stxt", "vtxt", "etext"): the hidden rich edit that holds
// the text and its options, and the preview image the page shows.
#include "app/smartform.h"
#include "model/color_convert.h"
#include "model/mytrans.h"
#include "model/public_text.h"
#include "template/element_ids.h"
#include "template/element_nodes.h"
#include "model/trans_edit.h"
#include "template/reader.h"
#include "template/text_elements.h"
#include "template/value_forms.h"

#include <QStringEncoder>

namespace tpl {

namespace {

// "c_m_y_k" through cmyktorgb (4 parts) or "r_g_b"; fewer parts fail.
int colourvalue(const String& v, const String& w, bool& cmyk) {
    const std::vector<String> p = splitlist(v, '_');
    if (p.size() == 4) {
        int rgb[3];
        cmyktorgb(integertext(p[0], w), integertext(p[1], w), integertext(p[2], w), integertext(p[3], w), rgb);
        cmyk = true;
        return rgb[0] + rgb[1] * 256 + rgb[2] * 65536;
    }
    if (p.size() < 3) throw ETemplateError("模板无法打开：" + w + " 的值 \"" + v + "\" 不是颜色");
    cmyk = false;
    return (integertext(p[0], w) & 0xFF) + (integertext(p[1], w) & 0xFF) * 256 +
           (integertext(p[2], w) & 0xFF) * 65536;
}

}  // namespace

void loadrichtext(TemplateLoad& load, TMyTrans* edit) {
    std::unique_ptr<TStringList> block = richtextblock(load, load.txtnum);
    ++load.txtnum;
    QString text;
    for (int i = 0; i < block->Count(); ++i) {
        if (i) text += "\r\n";
        text += block->Get(i).qt();
    }
    if (text.trimmed().startsWith("{\\rtf")) {
        QStringEncoder enc("GB18030");
        edit->SetRtf(enc.encode(text));
    } else {
        edit->Text = String(text);
    }
}

void readtext(TemplateLoad& load, IXMLNode* n, const String& type) {
    TSmartForm* f = load.form;
    const Pattern pattern = readpattern(n);
    const Box box = geometry(n, "foreground");
    const String expstr = type == "vtxt" ? URLDecode(text(n, "expstr")) : URLDecode(text(n, "expstr", ""));

    auto* edit = new TMyTrans(f);
    // An "etext" keeps its border: that is what tells it apart when saved.
    if (type != "etext") edit->BorderStyle = bsNone;
    edit->pattern = pattern.pattern;
    edit->xlines = pattern.xlines;
    edit->ylines = pattern.ylines;
    auto* image = new TRichImage(f);
    image->Parent = load.scrollbox;
    {
        TBitmap empty;
        image->Picture()->Bitmap = &empty;
    }
    image->l = box.l;
    image->t = box.t;
    image->w = box.w;
    image->h = box.h;
    edit->Image = image;
    // The text's and its picture's settings of the list.
    readattributes(f, n, edit, ElementKind::text, type);
    const PixelBox p = topixels(f, box);
    image->SetBounds(p.x, p.y, p.w, p.h);
    if (edit->degree == 90 || edit->degree == 270) {
        const int d = (image->Height - image->Width) / 2;
        edit->Left = image->Left - d;
        edit->Top = image->Top + d;
        edit->Width = image->Height;
        edit->Height = image->Width;
    } else {
        edit->Left = image->Left;
        edit->Top = image->Top;
        edit->Width = image->Width;
        edit->Height = image->Height;
    }
    edit->w = f->screentomm(edit->Width, true) / bl;
    edit->h = f->screentomm(edit->Height, false) / bl;
    edit->l = f->screentomm(edit->Left, true) / bl - f->OriginX;
    edit->t = f->screentomm(edit->Top, false) / bl - f->OriginY;
    image->myedit = edit;
    const String prefix = type == "vtxt" ? "vedit" : "sedit";
    edit->id = takeid(n, TMyTrans::gid, prefix, f);
    edit->Name = prefix + IntToStr(edit->id);
    image->Name = prefix + "image" + IntToStr(edit->id);
    // The page shows the element's picture; the edit, hidden until the text is
    // edited, makes no Qt edit while it stays hidden.
    edit->Visible = false;
    edit->Parent = load.scrollbox;
    edit->expstr = expstr;
    // The window's handlers; a variable text takes dropped fields and keeps
    // its rich text on every change (the writer tells "vtxt" by them).
    if (type == "vtxt" || type == "stxt") edit->OnEnter = [f](TObject* s) { f->TransEditEnter(s); };
    if (type == "vtxt") {
        edit->OnDragOver = MethodEvent(f, &TSmartForm::StringGrid1DragOver);
        edit->OnDragDrop = MethodEvent(f, &TSmartForm::StringGrid1DragDrop);
    }
    f->transource = edit;
    edit->OnExit = [f](TObject* s) { f->TransEditExit(s); };
    edit->OnSelectionChange = [f](TObject* s) { f->RichEdit1SelectionChange(s); };

    loadrichtext(load, edit);

    if (n->HasAttribute("codecolor")) {
        edit->codecolor = text(n, "codecolor");
        const std::vector<String> entries = splitlist(edit->codecolor, ':');
        if (!entries.empty()) {
            if (edit->rows == 0) edit->rows = 1;
            if (edit->cols == 0) edit->cols = 1;
        }
        colourlist(edit->codecolor, edit->codecolorarr, 256, -1, describe(n) + " 的属性 \"codecolor\"");
    }
    if (edit->colorstart == 1) f->colorstart = 1;

    const String lcolor = text(n, "lcolor", "");
    image->LColorType = 1;
    if (!lcolor.IsEmpty()) {
        bool cmyk = false;
        image->linecolor = TColor(colourvalue(lcolor, describe(n) + " 的属性 \"lcolor\"", cmyk));
        image->Lcolor = lcolor;
        image->LColorType = cmyk ? 2 : 1;
    }
    const String fcolor = text(n, "fcolor", "");
    if (!fcolor.IsEmpty()) {
        bool cmyk = false;
        const int rgb = colourvalue(fcolor, describe(n) + " 的属性 \"fcolor\"", cmyk);
        edit->FColor = fcolor;
        edit->FColorType = cmyk ? 2 : 1;
        edit->SelectAll();
        edit->SelAttributes()->Color = TColor(rgb);
    } else if (n->HasAttribute("fcolor")) {
        // An empty "fcolor": a pattern fill, or the colour the text itself has
        // (what the designer writes for a text it made; its colour stays unset).
        if (!edit->pattern.IsEmpty()) {
            edit->FColorType = 3;
        } else {
            edit->FColorType = 1;
            edit->SelectAll();
            edit->fontsize = IntToStr(edit->SelAttributes()->Size);
            edit->fontname = edit->SelAttributes()->Name;
        }
    } else {
        // Older files carry no "fcolor": the text's own first colour, font and
        // size become its settings and the colour is given to the whole text,
        // as a load with that "fcolor" would, so the next load of the saved
        // file makes the same element. They are not taken to bind the text to
        // a field named by its whole content: that would make every plain
        // text a field that no source holds.
        edit->FColorType = 1;
        edit->SelectAll();
        edit->fontsize = IntToStr(edit->SelAttributes()->Size);
        edit->fontname = edit->SelAttributes()->Name;
        const int c = int(ColorToRGB(edit->SelAttributes()->Color));
        edit->FColor = IntToStr(c & 0xFF) + "_" + IntToStr((c >> 8) & 0xFF) + "_" + IntToStr((c >> 16) & 0xFF);
        edit->SelAttributes()->Color = TColor(c);
    }
    edit->Hide();
    edit->showimage();
    image->oldx = image->Left;
    image->oldy = image->Top;
    image->oldw = image->Width;
    image->oldh = image->Height;
    edit->oldx = edit->Left;
    edit->oldy = edit->Top;
    edit->oldw = edit->Width;
    edit->oldh = edit->Height;
    // The font name is stored as written.
    if (n->HasAttribute("fontname")) edit->fontname = text(n, "fontname");
    const String fs = text(n, "fontsize", "0");
    if (fs != "0") {
        edit->fontsize = fs;
    } else {
        edit->SelectAll();
        edit->fontsize = IntToStr(edit->SelAttributes()->Size);
    }
    // Set last, so that the load's own changes of the text are no edits.
    // The text as loaded is the design that a record preview shows its
    // records in and puts back when it is closed.
    if (type == "vtxt") {
        edit->rtf = AnsiString::FromBytes(edit->Rtf()).toUnicode();
        edit->OnChange = [f](TObject* s) { f->RichEditChange(s); };
    }
}

}  // namespace tpl
