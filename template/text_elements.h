// The text elements of a template page and the rich text they take.
#pragma once

#include "template/reader.h"

class TMyTrans;

namespace tpl {

// The rich-text block of the next text element into edit.
void loadrichtext(TemplateLoad& load, TMyTrans* edit);
// A "stxt", "vtxt" or "etext" node.
void readtext(TemplateLoad& load, IXMLNode* node, const String& type);

}  // namespace tpl
