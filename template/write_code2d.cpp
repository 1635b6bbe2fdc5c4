// Nodes of the QR code, DataMatrix and outside-library code elements.
#include "base/settings.h"
#include "model/datamatrix_code.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "template/element_nodes.h"
#include "template/template_writer.h"
#include "template/write_forms.h"

namespace tplwrite {

namespace {
// Gives 22 numbers, x before y for the eleven points. The parameter is a reference to an array of
// exactly 11, so an array of another length does not compile.
String curvetext(const CvPoint (&p)[11]) {
    String s;
    for (int i = 0; i < 11; ++i) {
        if (i) s += ",";
        // With p[0] = (0, 0) and p[1] = (12.5, 3) the text starts "0,0,12.5,3".
        s += single(p[i].x) + "," + single(p[i].y);
    }
    return s;
}
}  // namespace

// The callback ignores which attribute it is asked for, so a second own attribute would also get
// the curve's text.
bool writeqrcode(IXMLNode* page, TControl* c, const NodeContext& cx) {
    auto* q = static_cast<TQrCode*>(c);
    // "curve", the only attribute of its own.
    writeattributes(page, q, ElementKind::qrcode, "qrcode", cx, [q](const ElementAttribute&) { return curvetext(q->p); });
    return true;
}

bool writematrixcode(IXMLNode* page, TControl* c, const NodeContext& cx) {
    writeattributes(page, c, ElementKind::datamatrix, "matrixcode", cx);
    return true;
}

bool writewecode(IXMLNode* page, TControl* c, const NodeContext& cx) {
    writeattributes(page, c, ElementKind::wecode, "wecode", cx);
    return true;
}

}  // namespace tplwrite
