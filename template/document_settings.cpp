// The document settings of a template's root element: page size, margins,
// origin and zoom, the output and one-to-n choices, the code dialog's colour
// tables, the background PDF and the margin, cut-mark and page-number block.
// They go into the dialogs' controls as a user would set them.
#include "base/i18.h"
#include "app/smartform.h"
#include "dialogs/bardatabind.h"
#include "dialogs/dialog_forms.h"
#include "layout/layout_forms.h"
#include "layout/sheet/page_setup.h"
#include "output/output_forms.h"
#include "template/reader.h"
#include "template/value_forms.h"

namespace tpl {

namespace {

// An absent attribute leaves the box with whatever it held before the load. Use this for optional
// attributes, as text() without a default fails the load when the attribute is missing.
void settext(TEdit* box, const IXMLNode* node, const String& name) {
    if (box && node->HasAttribute(name)) box->Text = text(node, name);
}

void setcheck(TCheckBox* box, bool on) {
    if (box) box->Checked = on;
}

// An absent or empty "randomcolor" changes nothing, so the dialog then keeps the colours it had.
void randomcolours(const IXMLNode* node) {
    const String list = text(node, "randomcolor", "");
    if (list.IsEmpty() || !BardataBind) return;
    // The count box resizes the dialog's grid and refills its list when it
    // changes: the list is taken after it.
    BardataBind->ColorNum->Text = text(node, "randomnum");
    BardataBind->randomcolor = list;
    // The count is read back from the box, not from the node, so the table follows what the
    // control holds after the change. A negative count goes on as 0.
    const int n = integertext(BardataBind->ColorNum->Text, describe(node) + " 的属性 \"randomnum\"");
    colourlist(list, BardataBind->colorarr, 256, n < 0 ? 0 : n, describe(node) + " 的属性 \"randomcolor\"");
}

// Works as randomcolours does, but the number of colours is that of a grid's cells, columns times
// rows. Both counts go into their boxes before the list is stored.
void crosscolours(const IXMLNode* node) {
    const String list = text(node, "crosscolor", "");
    if (list.IsEmpty() || !BardataBind) return;
    BardataBind->ColNum->Text = text(node, "crosscolnum");
    BardataBind->RowNum->Text = text(node, "crossrownum");
    BardataBind->crosscolor = list;
    const int cols = integertext(BardataBind->ColNum->Text, describe(node) + " 的属性 \"crosscolnum\"");
    const int rows = integertext(BardataBind->RowNum->Text, describe(node) + " 的属性 \"crossrownum\"");
    BardataBind->CrossColorGrid->ColCount = cols;
    BardataBind->CrossColorGrid->RowCount = rows;
    // Each side is raised to 0 first, as two negative counts would multiply to a positive one (-3
    // by -4 to 12). The product is taken in 64 bits: 100000 by 100000 is 10,000,000,000, too large
    // for an int, and is cut to 1 << 30, or 1,073,741,824, before the conversion.
    const long long cells = (long long)(cols < 0 ? 0 : cols) * (rows < 0 ? 0 : rows);
    colourlist(list, BardataBind->crosscolorarr, 256, int(std::min<long long>(cells, 1 << 30)),
               describe(node) + " 的属性 \"crosscolor\"");
}

// On return pdfname is either empty or names a file that existed when checked; backgroundcommands
// goes by that alone.
void backgroundpdf(TemplateLoad& load) {
    TSmartForm* f = load.form;
    f->pdfname = text(load.node, "file", "");
    if (!f->pdfname.IsEmpty() && !FileExists(f->pdfname)) {
        ShowMessage("背景pdf不存在！");
        if (f->OpenDialog1) {
            f->OpenDialog1->FileName = "";
            f->OpenDialog1->Filter = "PDF files (*.pdf)|*.pdf";
            f->OpenDialog1->DefaultExt = "pdf";
            // A cancelled dialog leaves pdfname on the missing path, so the check below fails and
            // the note can still name that path before it is cleared.
            if (f->OpenDialog1->Execute()) f->pdfname = f->OpenDialog1->FileName;
        }
        // Not replaced: no background, and the commands stay usable.
        if (!FileExists(f->pdfname)) {
            load.note("背景文件不存在：" + f->pdfname);
            f->pdfname = "";
        }
    }
}

// "ilmargin" opens the whole block: without it the overprint, cut-mark and page-number settings
// are skipped too, even if their attributes are there. With it, attributes read by text() without
// a default are required, while those behind HasAttribute or settext may be absent.
void marginblock(TemplateLoad& load) {
    const IXMLNode* node = load.node;
    TSmartForm* f = load.form;
    if (!node->HasAttribute("ilmargin")) return;
    if (MarginForm) {
        MarginForm->LMargin->Text = text(node, "ilmargin");
        MarginForm->RMargin->Text = text(node, "irmargin");
        MarginForm->TMargin->Text = text(node, "itmargin");
        MarginForm->BMargin->Text = text(node, "ibmargin");
        MarginForm->VSpace->Text = text(node, "vspace");
        MarginForm->HSpace->Text = text(node, "hspace");
    }
    if (node->HasAttribute("overprint")) f->overprint = integervalue(node, "overprint");
    // The caption is built anew from its translated text, not appended to, so repeated loads do
    // not pile up check marks. Only the value 1 shows the mark.
    if (f->NOverPrint) f->NOverPrint->Caption = geti18("32") + (f->overprint == 1 ? "  √" : "");
    if (MarginForm) {
        // The string copies are taken from the boxes after all six are filled, so they match what
        // the dialog shows.
        MarginForm->lstr = AnsiString(MarginForm->LMargin->Text);
        MarginForm->tstr = AnsiString(MarginForm->TMargin->Text);
        MarginForm->rstr = AnsiString(MarginForm->RMargin->Text);
        MarginForm->bstr = AnsiString(MarginForm->BMargin->Text);
        MarginForm->hstr = AnsiString(MarginForm->HSpace->Text);
        MarginForm->vstr = AnsiString(MarginForm->VSpace->Text);
    }
    if (!CutForm) return;
    if (node->HasAttribute("RadioButton11")) CutForm->RadioButton1->Checked = text(node, "RadioButton11") == "true";
    if (node->HasAttribute("RadioButton21")) CutForm->RadioButton2->Checked = text(node, "RadioButton21") == "true";
    // Unless RadioButton2 ends up checked, RadioButton1 is chosen, also when the node has neither
    // attribute.
    if (!CutForm->RadioButton2->Checked) CutForm->RadioButton1->Checked = true;
    CutForm->CutChk->Checked = text(node, "CutChk") == "true";
    CutForm->BOffset->Text = text(node, "BOffset");
    CutForm->BLen->Text = text(node, "BLen");
    CutForm->ThinEdt->Text = text(node, "ThinEdt");
    settext(CutForm->MarginEdt, node, "margin");
    settext(CutForm->SpaceEdt, node, "space");
    settext(CutForm->Offset, node, "Offset");
    CutForm->SpaceChk->Checked = text(node, "SpaceChk") == "true";
    CutForm->AlignChk->Checked = text(node, "AlignChk") == "true";
    // flag stays at -1 while PageNoBox is set and the page-number fields are filled, and returns
    // to 0 as the last step. Further page-number steps belong between the two.
    CutForm->flag = -1;
    CutForm->PageNoBox->Checked = text(node, "PageNoBox") == "true";
    if (CutForm->PageNoBox->Checked && Foot) {
        settext(Foot->Prefix, node, "prefix");
        settext(Foot->footsize, node, "footsize");
        settext(Foot->footleft, node, "footleft");
        settext(Foot->footbottom, node, "footbottom");
        if (node->HasAttribute("foottype")) Foot->ComboBox2->ItemIndex = integervalue(node, "foottype");
        if (node->HasAttribute("rowcheck")) Foot->RowCheck->Checked = text(node, "rowcheck") == "true";
        if (node->HasAttribute("colcheck")) Foot->ColCheck->Checked = text(node, "colcheck") == "true";
        // The form's numbers come from the boxes, not the node, so an absent attribute takes what
        // its box already held. Text that is no whole number fails the load, with the label given
        // here in the message.
        f->footsize = integertext(Foot->footsize->Text, "页码字号");
        f->footleft = integertext(Foot->footleft->Text, "页码左边距");
        f->footbottom = integertext(Foot->footbottom->Text, "页码底边距");
        f->footorient = Foot->ComboBox2->ItemIndex;
        f->footcontent = Foot->Prefix->Text;
    }
    CutForm->flag = 0;
}

// These controls are enabled only without a background, so this must run after backgroundpdf has
// settled pdfname.
void backgroundcommands(TSmartForm* f) {
    const bool on = f->pdfname.IsEmpty();
    // The casts give the braced list one element type, which the loop needs to deduce it from
    // controls of different classes.
    for (TControl* c : {static_cast<TControl*>(f->SButtonzoomout), static_cast<TControl*>(f->SButtonzoomin),
                        static_cast<TControl*>(f->ComboBox3)})
        if (c) c->Enabled = on;
    for (TMenuItem* m : {f->Nmodelnew, f->Nnew, f->Ninputp, f->Ndelp})
        if (m) m->Enabled = on;
    if (!on) f->PDF1Click(nullptr);
}

}  // namespace

// Any step may throw with the settings half taken: openxml has cleared the old design by then, and
// its handler clears this one and forgets the file name.
void readdocumentsettings(TemplateLoad& load) {
    const IXMLNode* node = load.node;
    TSmartForm* f = load.form;
    // A page the PDF output can carry (200 inches a side); the design view
    // draws its grid over the whole page.
    for (const char* side : {"width", "height"}) {
        const double v = number(node, side);
        // Written as a negation so that NaN, for which both comparisons are false, is refused as
        // well. A side of 0 passes.
        if (!(v >= 0 && v <= layout::kMaxPageSide))
            throw ETemplateError("模板无法打开：<root> 的属性 \"" + String(side) + "\" 的值 \"" + text(node, side) +
                                 "\" 不是有效的页面尺寸");
    }
    f->PageWidth = float(number(node, "width"));
    f->PageHeight = float(number(node, "height"));
    f->TMargin = float(number(node, "tmargin"));
    f->BMargin = float(number(node, "bmargin"));
    f->LMargin = float(number(node, "lmargin"));
    f->RMargin = float(number(node, "rmargin"));
    f->OriginX = number(node, "originx");
    f->OriginY = number(node, "originy");
    // -1 stands for "not set": endload shows a negative index as an empty box.
    f->seq_start_index = integertext(node, "seq_start_index", -1);
    if (node->HasAttribute("spacechk") && PrinterFrm) setcheck(PrinterFrm->SpaceChk, boolean(node, "spacechk"));
    f->seq_num_index = integertext(node, "seq_num_index", -1);
    // The rotation is not taken from the node; a load puts it back to the first entry.
    if (PrinterFrm && PrinterFrm->RotateBox) PrinterFrm->RotateBox->ItemIndex = 0;
    if (o2nfrm) {
        settext(o2nfrm->num, node, "smallnum");
        settext(o2nfrm->rows, node, "bigrows");
        settext(o2nfrm->cols, node, "bigcols");
        settext(o2nfrm->srows, node, "bigsrows");
        settext(o2nfrm->scols, node, "bigscols");
    }
    if (node->HasAttribute("O2nBox") && CutForm) {
        // flag is 1 just around the change of O2nBox, where marginblock uses -1 for its own box.
        CutForm->flag = 1;
        CutForm->O2nBox->Checked = boolean(node, "O2nBox");
        CutForm->flag = 0;
    }
    if (node->HasAttribute("numcolor") && SelfFitForm) SelfFitForm->numcolor = text(node, "numcolor");
    randomcolours(node);
    crosscolours(node);
    // Absent counts as false, so the choice of a template opened earlier does not carry over.
    f->ImpositeChk = text(node, "ImpositeChk", "") == "true";
    if (PageSetForm) {
        PageSetForm->WidthEdt->Text = text(node, "width");
        PageSetForm->HeightEdt->Text = text(node, "height");
        PageSetForm->ImpositeChk->Checked = f->ImpositeChk;
    }
    backgroundpdf(load);
    marginblock(load);
    bl = number(node, "bl");
    // Both bounds are excluded, and NaN fails the test too.
    if (!(bl > 0.001 && bl < 1000)) throw ETemplateError("模板无法打开：<root> 的属性 \"bl\" 的值 \"" + text(node, "bl") + "\" 不是有效的缩放比例");
    // The running name number the design had when saved; it is applied once
    // the elements have taken their names (end of the load), so that a file
    // opened and saved again keeps the number it had.
    if (node->HasAttribute("picid")) load.savedpicid = integervalue(node, "picid");
    // Comes last because with a background it runs PDF1Click, by which time this template's page
    // size, margins and zoom are in place.
    backgroundcommands(f);
}

}  // namespace tpl
