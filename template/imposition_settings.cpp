// The imposition dialog's state saved in a template's root element: sizes,
// rows and columns, stack count, orientation, priorities and directions. The
// dialog is filled as a user would fill it, confirmed and recomputed.
#include "layout/layout_forms.h"
#include "template/reader.h"
#include "template/value_forms.h"

namespace tpl {

namespace {

void choose(TComboBox* box, const IXMLNode* node, const String& name) {
    box->Text = text(node, name);
    const String want = box->Text;
    for (int i = 0; i < box->Items()->Count(); ++i)
        if (box->Items()->Get(i) == want) box->ItemIndex = i;
}

}  // namespace

void readimposition(TemplateLoad& load) {
    const IXMLNode* node = load.node;
    if (!node->HasAttribute("iwidth") || !Imposition) return;
    TImposition* d = Imposition;
    d->WidthEdt->Text = text(node, "iwidth");
    d->HeightEdt->Text = text(node, "iheight");
    d->RowNum->Text = text(node, "rownum");
    d->ColNum->Text = text(node, "colnum");
    d->GroupEdt->Text = text(node, "igroup", "1");
    const String w = describe(node);
    d->colnum = integertext(d->ColNum->Text, w + " 的属性 \"colnum\"");
    d->rownum = integertext(d->RowNum->Text, w + " 的属性 \"rownum\"");
    d->igroup = integertext(d->GroupEdt->Text, w + " 的属性 \"igroup\"");
    d->RadioButton1->Checked = boolean(node, "RadioButton1");
    d->RadioButton2->Checked = boolean(node, "RadioButton2");
    d->RadioButton3->Checked = boolean(node, "RadioButton3");
    if (!boolean(node, "RadioButton1") && !boolean(node, "RadioButton2") && !boolean(node, "RadioButton3")) {
        d->RadioButton1->Checked = false;
        d->RadioButton2->Checked = false;
        d->RadioButton3->Checked = false;
    }
    choose(d->HLevel, node, "HLevel");
    choose(d->VLevel, node, "VLevel");
    choose(d->OverLevel, node, "OverLevel");
    choose(d->HComboBox, node, "HComboBox");
    choose(d->VComboBox, node, "VComboBox");
    choose(d->Overlay, node, "Overlay");
    choose(d->Mirror, node, "Mirror");
    // The priorities must be whole numbers before the dialog takes them.
    integertext(d->HLevel->Text, w + " 的属性 \"HLevel\"");
    integertext(d->VLevel->Text, w + " 的属性 \"VLevel\"");
    integertext(d->OverLevel->Text, w + " 的属性 \"OverLevel\"");
    decimal(d->WidthEdt->Text, w + " 的属性 \"iwidth\"");
    decimal(d->HeightEdt->Text, w + " 的属性 \"iheight\"");
    d->Button1Click(nullptr);
    d->Preview();
    d->Calc();
}

}  // namespace tpl
