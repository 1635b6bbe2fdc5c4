// An element control as a template keeps it, and the controls the template
// reader makes of that again. Paste builds its copies this way, and Undo of
// a Delete its rebuilt elements, so both carry every stored property.
#pragma once

#include <QByteArray>
#include <vector>

#include "model/element_kinds.h"
#include "vcl/vcl.h"

class TControl;
class TScrollBoxEx;
class TSmartForm;

struct ElementNode {
    QByteArray xml;                               // a document holding the node alone
    std::vector<std::vector<QByteArray>> blocks;  // its rich-text blocks, in order
    const ElementKindEntry* mainkind = nullptr;   // the kind of the element's own control
};

// The node the template writer writes for source (for a text picture: its
// editor's). False, with node empty, when the writer keeps no node of it.
bool writeelementnode(TSmartForm* f, TControl* source, ElementNode& node);

// The controls the template reader makes of node on page, the element's own
// control first. Nothing is left on the page when reading fails (the error
// goes on) or makes no control of the node's kind (empty result).
// `transource` and the reader's current page are left as they were; what the
// reader could not restore (a picture file gone) goes to messages.
std::vector<TControl*> readelementnode(TSmartForm* f, const ElementNode& node, TScrollBoxEx* page,
                                       std::vector<String>* messages = nullptr);

// The shown record's value of a bound code's column: false when nothing is
// bound, no source is open, or the source lacks the column.
bool boundfieldvalue(const String& column, String& value);
