// Element numbers and names of a load: each kind has a class-wide counter
// holding the highest number given. A node's "picid" is kept when it is above
// the counter, else the next number is taken; a name that is taken already
// moves on to the next free number.
#pragma once

#include "vcl/vcl.h"
#include "vcl/controls.h"
#include "vcl/xmldoc.h"

namespace tpl {

// The number for an element named prefix + number on owner; raises counter.
int takeid(const IXMLNode* node, int& counter, const String& prefix, const TComponent* owner);

}  // namespace tpl
