// The attributes each element kind keeps in a template: one list per kind,
// in the order the writer puts them on the node (the order older readers
// expect), each with how its value is read back and where the element holds
// it. The template reader and writer walk these lists; what is no plain
// attribute (numbers that name elements, the box, rich text, colour lists
// that depend on others) stays with the kind's own reading and writing step,
// marked `AttrRead::own` or `AttrWrite::own` here so that the name is still
// listed once, in its place.
//
// The value conversions themselves (and the messages of a value that does
// not convert) belong to the template folder; this list only names them.
#pragma once

#include <span>
#include <variant>

#include "model/element_kinds.h"
#include "vcl/ustring.h"

class TObject;

// An element box in millimetres: left, top, width, height.
struct AttrBox {
    double l = 0, t = 0, w = 0, h = 0;
};

// A value as the element holds it: text, integer (colours too), number,
// switch, box.
using AttrValue = std::variant<String, int, double, bool, AttrBox>;

// How the reader turns the attribute's text into the value.
enum class AttrRead : unsigned char {
    own,          // the kind's own reading step reads it (or uses it to find a file)
    none,         // written only: no reader takes it back
    text,         // the text as written
    urltext,      // URL-decoded text
    integer,      // the XML value's integer conversion
    integertext,  // integer text: decimal, "$" or "0x" hexadecimal
    number,       // the XML value's decimal conversion
    istrue,       // exactly "true"
    istruenocase, // "true" in any letter case
    colour,       // a platform colour as integer text
    hexcolour,    // "#" and hexadecimal digits
};

// How the writer turns the value into the attribute's text.
enum class AttrWrite : unsigned char {
    own,        // the kind's own writing step gives the text
    type,       // the node's template type
    text,       // as it stands
    urlenc,     // URL-encoded GB18030 bytes
    integer,
    decimal,    // 15 significant digits
    single,     // a single-precision member widened first
    boolean,    // "true" / "false"
    hexcolor,   // "#" and six hexadecimal digits
    colorvalue, // a colour as the stored files hold it (system colours negative)
    box,        // "l,t,w,h"
    relpath,    // a file path made relative to the template's folder
};

// What the reader does when the node lacks the attribute.
enum class AttrAbsent : unsigned char {
    required,  // the template does not open
    fallback,  // the value of `fallback` is read in its place
    keep,      // the element keeps the value it was made with
};

// The design-wide QR options every QR node repeats: held by the design, not
// by the element.
enum class AttrDesign : unsigned char { none, autoextent, maskno, version };

// Which part of the element the attribute belongs to: the element, or the
// caption text a random QR code carries with it.
enum class AttrPart : unsigned char { element, caption };

struct ElementAttribute {
    const char* name;
    AttrRead read = AttrRead::own;
    AttrAbsent absent = AttrAbsent::required;
    const char* fallback = nullptr;  // with AttrAbsent::fallback, in the attribute's own form
    AttrWrite write = AttrWrite::own;
    // The element's value; null where the kind's own step or the design
    // holds it.
    AttrValue (*get)(const TObject*) = nullptr;
    // Sets the value read; null where the kind's own step reads it.
    void (*set)(TObject*, const AttrValue&) = nullptr;
    // Only on nodes of this template type ("etext", "spic"); null: all of the kind.
    const char* only = nullptr;
    // Written only when this answers true; null: always.
    bool (*written)(const TObject*) = nullptr;
    // Read only when the node has this attribute too; null: always.
    const char* with = nullptr;
    AttrDesign design = AttrDesign::none;
    AttrPart part = AttrPart::element;
};

// The attributes of kind k in the writer's order; empty for the previews
// (richtext, shapeimage), which no template keeps. A name may be listed more
// than once where the writer's order depends on the element (a shape's
// form); at most one of its entries is written, and the reader reads it at
// its first entry.
std::span<const ElementAttribute> elementattributes(ElementKind k);

// Whether attribute a belongs on a node of template type `type`.
bool attributefortype(const ElementAttribute& a, const String& type);
