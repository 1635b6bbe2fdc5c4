#include "template/element_ids.h"

#include "vcl/controls.h"
#include "template/value_forms.h"

namespace tpl {

int takeid(const IXMLNode* node, int& counter, const String& prefix, const TComponent* owner) {
    int id;
    if (node->HasAttribute("picid")) {
        id = integervalue(node, "picid");
        if (id <= counter) id = ++counter;
        if (counter < id) counter = id;
    } else {
        id = ++counter;
    }
    // A number that another element of the kind carries already (made before
    // the load's counter knew of it) gives way to the next free one.
    while (owner && !prefix.IsEmpty() && owner->FindComponent(prefix + IntToStr(id))) id = ++counter;
    return id;
}

}  // namespace tpl
