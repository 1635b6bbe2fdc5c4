// The node of the random (anti-counterfeit) QR element, with the layout of
// its caption text and the caption's rich-text block.
#include "base/settings.h"
#include "model/mytrans.h"
#include "model/qrcode.h"
#include "template/element_nodes.h"
#include "template/template_writer.h"
#include "template/write_forms.h"

namespace tplwrite {

bool writerandqr(IXMLNode* page, TControl* c, const NodeContext& cx) {
    auto* q = static_cast<TRandQr*>(c);
    writeattributes(page, q, ElementKind::randqr, "randqr", cx);
    TMyTrans* cap = q->image ? q->image->myedit : nullptr;
    if (cap && cx.blocks) cx.blocks->push_back(rtflines(cap));
    return true;
}

}  // namespace tplwrite
