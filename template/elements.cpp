// The second pass over a page: every "object" node by the kind its "type"
// names in the kinds' table.
#include "model/element_kinds.h"
#include "template/reader.h"
#include "template/text_elements.h"

namespace tpl {

void readimage(TemplateLoad& load, IXMLNode* node, bool variable);   // image_elements.cpp
void readbarcode(TemplateLoad& load, IXMLNode* node);                // code_elements.cpp
void readqrcode(TemplateLoad& load, IXMLNode* node);                 // code_elements.cpp
void readdatamatrix(TemplateLoad& load, IXMLNode* node);             // code_elements.cpp
// pattern_elements.cpp
void readrandqr(TemplateLoad& load, IXMLNode* node);
void readrandline(TemplateLoad& load, IXMLNode* node);
void readcurvetext(TemplateLoad& load, IXMLNode* node);
void readrandgrid(TemplateLoad& load, IXMLNode* node);
void readmoncode(TemplateLoad& load, IXMLNode* node);
void readwecode(TemplateLoad& load, IXMLNode* node);

namespace {

using K = ElementKind;
using Reader = void (*)(TemplateLoad&, IXMLNode*, const String& type);

// The reader of each kind an "object" node can be; null for the kinds no
// such node holds (the previews, and shapes, which have nodes of their own).
const PerKind<Reader>& readers() {
    static const PerKind<Reader> r = [] {
        PerKind<Reader> p;
        p[K::text] = [](TemplateLoad& l, IXMLNode* n, const String& t) { readtext(l, n, t); };
        p[K::picture] = [](TemplateLoad& l, IXMLNode* n, const String& t) { readimage(l, n, t == "vpic"); };
        p[K::curvetext] = [](TemplateLoad& l, IXMLNode* n, const String&) { readcurvetext(l, n); };
        p[K::barcode] = [](TemplateLoad& l, IXMLNode* n, const String&) { readbarcode(l, n); };
        p[K::moncode] = [](TemplateLoad& l, IXMLNode* n, const String&) { readmoncode(l, n); };
        p[K::qrcode] = [](TemplateLoad& l, IXMLNode* n, const String&) { readqrcode(l, n); };
        p[K::randqr] = [](TemplateLoad& l, IXMLNode* n, const String&) { readrandqr(l, n); };
        p[K::datamatrix] = [](TemplateLoad& l, IXMLNode* n, const String&) { readdatamatrix(l, n); };
        p[K::randline] = [](TemplateLoad& l, IXMLNode* n, const String&) { readrandline(l, n); };
        p[K::randgrid] = [](TemplateLoad& l, IXMLNode* n, const String&) { readrandgrid(l, n); };
        p[K::wecode] = [](TemplateLoad& l, IXMLNode* n, const String&) { readwecode(l, n); };
        return p;
    }();
    return r;
}

}  // namespace

bool readelement(TemplateLoad& load, IXMLNode* n) {
    if (!n->HasAttribute("type")) return false;
    const String type = n->GetAttribute("type").AsString();
    const ElementKindEntry* e = templatekind(type);
    if (!e || !readers()[e->kind]) return false;
    readers()[e->kind](load, n, type);
    return true;
}

}  // namespace tpl
