// Nodes of the one-dimensional barcode (and PDF417) element and of the
// drug-supervision code.
#include "base/i18.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "template/element_nodes.h"
#include "template/template_writer.h"
#include "template/write_forms.h"

namespace tplwrite {

String fontstyletext(bool bold, bool italic) {
    // The reader compares with these texts in every language; a language
    // file without the keys must not make the four styles one text.
    i18reader f;
    if (bold && italic) return f.text("330", "粗斜体");
    if (bold) return f.text("328", "粗体");
    if (italic) return f.text("329", "斜体");
    return f.text("327", "常规");
}

bool writebarcode(IXMLNode* page, TControl* c, const NodeContext& cx) {
    auto* b = static_cast<TMyCode*>(c);
    writeattributes(page, b, ElementKind::barcode, "barcode", cx, [b](const ElementAttribute&) {
        // "fontstyle": underline and strike-out have no text of their own,
        // the bold and italic part of the style is kept.
        const TFontStyles style = b->FFont ? TFontStyles(b->FFont->Style) : TFontStyles();
        return narrow(fontstyletext(style.Contains(fsBold), style.Contains(fsItalic)));
    });
    return true;
}

bool writemoncode(IXMLNode* page, TControl* c, const NodeContext& cx) {
    writeattributes(page, c, ElementKind::moncode, "TMonCode", cx);
    return true;
}

}  // namespace tplwrite
