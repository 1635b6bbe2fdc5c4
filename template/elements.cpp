// The second pass over a page: every "object" node by its "type".
#include "template/reader.h"
#include "template/text_elements.h"

namespace tpl {

void readimage(TemplateLoad& load, IXMLNode* node, bool variable);   // image_elements.cpp
void readbarcode(TemplateLoad& load, IXMLNode* node);                // code_elements.cpp
void readqrcode(TemplateLoad& load, IXMLNode* node);                 // code_elements.cpp
void readdatamatrix(TemplateLoad& load, IXMLNode* node);             // code_elements.cpp
void readothers(TemplateLoad& load, IXMLNode* node, const String& type, bool& known);   // pattern_elements.cpp

bool readelement(TemplateLoad& load, IXMLNode* n) {
    if (!n->HasAttribute("type")) return false;
    const String type = n->GetAttribute("type").AsString();
    if (type == "stxt" || type == "vtxt" || type == "etext") {
        readtext(load, n, type);
    } else if (type == "spic" || type == "vpic") {
        readimage(load, n, type == "vpic");
    } else if (type == "barcode") {
        readbarcode(load, n);
    } else if (type == "qrcode") {
        readqrcode(load, n);
    } else if (type == "matrixcode") {
        readdatamatrix(load, n);
    } else {
        bool known = false;
        readothers(load, n, type, known);
        return known;
    }
    return true;
}

}  // namespace tpl
