// The settings attributes of the root element: page, imposition, output and
// page-number settings, in the order older readers expect.
#include "app/smartform.h"
#include "dialogs/bardatabind.h"
#include "dialogs/selffit_form.h"
#include "layout/layout_forms.h"
#include "output/output_forms.h"
#include "template/template_writer.h"
#include "template/write_forms.h"
#include "template/write_root.h"
#include "vcl/spin.h"

namespace tplwrite {

namespace {
// A dialog that is not made (a test without it) writes its form definition.
String text(TControl* c, const char* def) { return c ? c->GetText() : String(def); }
// Reads the number in Value, not the text shown in the box; the fallback is already text and is
// written as it stands.
String spin(TSpinEdit* c, const char* def) { return c ? IntToStr(c->Value) : String(def); }
// The fallback is a bool here, so that it goes through boolean() and has the same "true" or
// "false" form as a real box.
String ticked(TCheckBox* c, bool def) { return boolean(c ? c->Checked : def); }
String ticked(TRadioButton* c, bool def) { return boolean(c ? c->Checked : def); }
}  // namespace

// Missing dialogs are handled in two steps: a null form passes a null control to text(), spin() or
// ticked(), and these then give the default. A control that is null inside an existing form ends
// the same way. Values taken from f have their fallback in the call itself. The order of the set
// calls is the order of the attributes, so a new one must not be slipped in without regard to
// readers that depend on it.
void writerootsettings(IXMLNode* root, TSmartForm* f, const String& folder) {
    TPageSetForm* ps = PageSetForm;
    // The imposition form gives "RadioButton1" to "RadioButton3" their plain names. The cut form's
    // RadioButton1 and RadioButton2 are therefore stored as "RadioButton11" and "RadioButton21".
    TImposition* im = Imposition;
    // Two sets of margins are written: "lmargin" and its like come from the main window f,
    // "ilmargin" and its like from this form.
    TMarginForm* mf = MarginForm;
    // Its box goes into "SpaceChk", while "spacechk" comes from PrinterFrm. XML names are
    // case-sensitive, so these are two attributes and neither may be respelled.
    TCutForm* cf = CutForm;
    // "foottype" is the index of the chosen item, not its text, so the order of the items in
    // ComboBox2 is part of the stored format. Without the form or the box it is 1.
    TFoot* ft = Foot;
    To2nfrm* o2 = o2nfrm;
    // root is used without a test and must not be null, unlike f and the dialogs.
    auto set = [root](const char* name, const String& v) { root->SetAttribute(name, v); };
    set("width", text(ps ? ps->WidthEdt : nullptr, "210"));
    set("height", text(ps ? ps->HeightEdt : nullptr, "297"));
    set("iwidth", text(im ? im->WidthEdt : nullptr, "210"));
    set("iheight", text(im ? im->HeightEdt : nullptr, "297"));
    set("rownum", spin(im ? im->RowNum : nullptr, "1"));
    set("colnum", spin(im ? im->ColNum : nullptr, "1"));
    set("igroup", text(im ? im->GroupEdt : nullptr, "1"));
    // The output dialog's serial boxes keep their column as the window's
    // index (-1: none chosen).
    set("seq_start_index", integer(f ? f->seq_start_index : -1));
    set("seq_num_index", integer(f ? f->seq_num_index : -1));
    set("spacechk", ticked(PrinterFrm ? PrinterFrm->SpaceChk : nullptr, false));
    set("RadioButton1", ticked(im ? im->RadioButton1 : nullptr, false));
    set("RadioButton2", ticked(im ? im->RadioButton2 : nullptr, false));
    set("RadioButton3", ticked(im ? im->RadioButton3 : nullptr, true));
    set("HLevel", text(im ? im->HLevel : nullptr, "1"));
    set("VLevel", text(im ? im->VLevel : nullptr, "2"));
    set("OverLevel", text(im ? im->OverLevel : nullptr, "3"));
    set("HComboBox", text(im ? im->HComboBox : nullptr, "从左到右"));
    set("VComboBox", text(im ? im->VComboBox : nullptr, "从上到下"));
    set("Overlay", text(im ? im->Overlay : nullptr, "从前到后"));
    set("Mirror", text(im ? im->Mirror : nullptr, "根据驱动打印设置"));
    set("originx", decimal(f ? f->OriginX : 0));
    set("originy", decimal(f ? f->OriginY : 0));
    set("tmargin", single(f ? f->TMargin : 0));
    set("bmargin", single(f ? f->BMargin : 0));
    set("lmargin", single(f ? f->LMargin : 0));
    set("rmargin", single(f ? f->RMargin : 0));
    set("bl", decimal(bl));
    // The members keep their absolute form: a Save As to another folder
    // would leave a relative one pointing at the old folder.
    set("file", relativepath(f ? f->pdfname : String(), folder));
    set("ilmargin", text(mf ? mf->LMargin : nullptr, "0"));
    set("irmargin", text(mf ? mf->RMargin : nullptr, "0"));
    set("itmargin", text(mf ? mf->TMargin : nullptr, "0"));
    set("ibmargin", text(mf ? mf->BMargin : nullptr, "0"));
    set("vspace", text(mf ? mf->VSpace : nullptr, "2"));
    set("hspace", text(mf ? mf->HSpace : nullptr, "2"));
    set("margin", text(cf ? cf->MarginEdt : nullptr, "6"));
    set("space", text(cf ? cf->SpaceEdt : nullptr, "3"));
    set("RadioButton11", ticked(cf ? cf->RadioButton1 : nullptr, false));
    set("RadioButton21", ticked(cf ? cf->RadioButton2 : nullptr, true));
    set("CutChk", ticked(cf ? cf->CutChk : nullptr, true));
    set("BOffset", text(cf ? cf->BOffset : nullptr, "1"));
    set("BLen", text(cf ? cf->BLen : nullptr, "10"));
    set("Offset", text(cf ? cf->Offset : nullptr, "3"));
    set("ThinEdt", text(cf ? cf->ThinEdt : nullptr, "0.1"));
    set("SpaceChk", ticked(cf ? cf->SpaceChk : nullptr, false));
    set("AlignChk", ticked(cf ? cf->AlignChk : nullptr, true));
    set("ImpositeChk", boolean(f && f->ImpositeChk));
    set("PageNoBox", ticked(cf ? cf->PageNoBox : nullptr, false));
    set("O2nBox", ticked(cf ? cf->O2nBox : nullptr, false));
    set("overprint", integer(f ? f->overprint : 0));
    // Read once and used in two places: five values follow here, and numcolor comes near the end,
    // after the "big" counts.
    const RootColours rc = rootcolours();
    set("randomcolor", rc.randomcolor);
    set("randomnum", rc.randomnum);
    set("crosscolor", rc.crosscolor);
    set("crosscolnum", rc.crosscolnum);
    set("crossrownum", rc.crossrownum);
    set("mergefilename", relativepath(f ? f->mergefilename : String(), folder));
    set("datafilename", relativepath(f ? f->datafilename : String(), folder));
    set("prefix", text(ft ? ft->Prefix : nullptr, ""));
    set("footsize", text(ft ? ft->footsize : nullptr, "7"));
    set("footleft", text(ft ? ft->footleft : nullptr, "28"));
    set("footbottom", text(ft ? ft->footbottom : nullptr, "18"));
    set("foottype", integer(ft && ft->ComboBox2 ? ft->ComboBox2->ItemIndex : 1));
    set("rowcheck", ticked(ft ? ft->RowCheck : nullptr, false));
    set("colcheck", ticked(ft ? ft->ColCheck : nullptr, false));
    set("smallnum", text(o2 ? o2->num : nullptr, "100"));
    set("bigrows", text(o2 ? o2->rows : nullptr, "1"));
    set("bigcols", text(o2 ? o2->cols : nullptr, "2"));
    set("bigsrows", text(o2 ? o2->srows : nullptr, "1"));
    set("bigscols", text(o2 ? o2->scols : nullptr, "1"));
    set("numcolor", rc.numcolor);
    set("picid", integer(f ? f->picid : 0));
}

// Draws on two dialogs that are tested apart, so one may be missing while the other still gives
// its values. The result is a copy and does not follow later changes in the dialogs.
RootColours rootcolours() {
    // The code property dialog's colour lists and counts, as the reader
    // restores them; without the dialog (a test), its form definitions. The
    // digit colours are the text window's.
    RootColours rc;
    // An existing dialog replaces the struct's "5", "2" and "2" even when a box is empty, so an
    // emptied box is written empty and not as its default. ColNum and RowNum here are the dialog's
    // own counts, apart from the imposition form's boxes behind "colnum" and "rownum".
    if (TBardataBind* d = BardataBind) {
        rc.randomcolor = d->randomcolor;
        rc.randomnum = d->ColorNum->Text;
        rc.crosscolor = d->crosscolor;
        rc.crosscolnum = d->ColNum->Text;
        rc.crossrownum = d->RowNum->Text;
    }
    // Without this form numcolor stays an empty text.
    if (SelfFitForm) rc.numcolor = SelfFitForm->numcolor;
    return rc;
}

}  // namespace tplwrite
