// The root element's settings attributes.
#pragma once

#include "vcl/vcl.h"
#include "vcl/xmldoc.h"

class TSmartForm;

namespace tplwrite {

// The colour lists of the code property dialog and the text dialog.
struct RootColours {
    String randomcolor, randomnum = "5", crosscolor, crosscolnum = "2", crossrownum = "2", numcolor;
};
RootColours rootcolours();

// Sets the 70 settings attributes on root, in their order; the three paths
// relative to folder. f may be null (the form definitions are written).
void writerootsettings(IXMLNode* root, TSmartForm* f, const String& folder);

}  // namespace tplwrite
