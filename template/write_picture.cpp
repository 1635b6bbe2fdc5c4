// Nodes of pictures, curve texts, random lines and random grids.
#include "model/myimage.h"
#include "model/random_pattern.h"
#include "template/element_nodes.h"
#include "template/template_writer.h"
#include "template/write_forms.h"

namespace tplwrite {

// The control's name decides the type: "SIMAGE" in it gives "spic", else "VPICTURE" gives "vpic",
// and a name with both is a "spic". With neither it returns false and writes nothing.
bool writepicture(IXMLNode* page, TControl* c, const NodeContext& cx) {
    auto* p = static_cast<TMyImage*>(c);
    const String name = p->GetName();
    const bool fixed = name.Pos("SIMAGE") > 0;
    if (!fixed && name.Pos("VPICTURE") == 0) return false;
    writeattributes(page, p, ElementKind::picture, fixed ? "spic" : "vpic", cx);
    return true;
}

// No cast and no callback here: the control goes on as it came, and the element kind passed along
// tells the shared writer what it is.
bool writecurvetext(IXMLNode* page, TControl* c, const NodeContext& cx) {
    writeattributes(page, c, ElementKind::curvetext, "curvetext", cx);
    return true;
}

bool writerandline(IXMLNode* page, TControl* c, const NodeContext& cx) {
    writeattributes(page, c, ElementKind::randline, "randline", cx);
    return true;
}

bool writerandgrid(IXMLNode* page, TControl* c, const NodeContext& cx) {
    writeattributes(page, c, ElementKind::randgrid, "randgrid", cx);
    return true;
}

}  // namespace tplwrite
