// The node of a text element and its rich-text block.
#include "model/mytrans.h"
#include "template/element_nodes.h"
#include "template/template_writer.h"
#include "template/write_forms.h"

namespace tplwrite {

std::vector<QByteArray> rtflines(const TMyTrans* text) {
    // Straight from the rich edit's RTF writer: no scratch file shared by
    // every running copy of the program.
    QByteArray rtf = const_cast<TMyTrans*>(text)->Rtf();
    rtf.replace("\r\n", "\n");
    rtf.replace('\r', '\n');
    QList<QByteArray> parts = rtf.split('\n');
    if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    std::vector<QByteArray> out;
    out.reserve(parts.size());
    for (const QByteArray& l : parts) out.push_back(guardrtfmarkers(l));
    return out;
}

bool writetext(IXMLNode* page, TControl* c, const NodeContext& cx) {
    auto* e = static_cast<TMyTrans*>(c);
    if (e->GetName().Pos("cedit") > 0) return false;  // a random QR's caption, written with its code
    // A bordered text is an "etext"; a variable text takes dropped fields.
    const char* type = e->GetBorderStyle() != bsNone                    ? "etext"
                       : cx.isvariabletext && cx.isvariabletext(e) ? "vtxt"
                                                                     : "stxt";
    writeattributes(page, e, ElementKind::text, type, cx);
    if (cx.blocks) cx.blocks->push_back(rtflines(e));
    return true;
}

}  // namespace tplwrite
