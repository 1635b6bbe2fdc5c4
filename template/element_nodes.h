// Reading and writing an element node's attributes from its kind's list
// (model/element_attributes.h): the value forms of the template, applied in
// the list's order.
#pragma once

#include <functional>

#include "model/element_attributes.h"
#include "template/template_writer.h"
#include "vcl/vcl.h"
#include "vcl/xmldoc.h"

class TSmartForm;

namespace tpl {

// Sets every attribute of `part` that the list reads (not those marked
// `AttrRead::own` or `none`, nor those of another template type) on element
// from node, in the list's order; the design-wide ones on form. A required
// attribute that is absent, or a value that does not convert, raises
// ETemplateError naming node, attribute and value.
void readattributes(TSmartForm* form, const IXMLNode* node, TObject* element, ElementKind kind, const String& type,
                    AttrPart part = AttrPart::element);

// The value of one listed attribute by its read form (its fallback when
// absent and allowed). For the kinds' own steps that read a listed
// attribute at a moment of their own.
AttrValue readvalue(const IXMLNode* node, const ElementAttribute& a);

// "#" and up to 20 hexadecimal digits: the colour value itself.
TColor hexcolour(const IXMLNode* node, const String& name);

}  // namespace tpl

namespace tplwrite {

// The text of an attribute marked `AttrWrite::own`, from the kind's writer.
using OwnText = std::function<String(const ElementAttribute&)>;

// Appends a node (an "object" unless named otherwise) for element of
// template type `type` with every attribute of its kind's list that belongs
// on it, in the list's order.
IXMLNode* writeattributes(IXMLNode* page, const TObject* element, ElementKind kind, const String& type,
                          const NodeContext& cx, const OwnText& own = {}, const String& nodename = "object");

}  // namespace tplwrite
