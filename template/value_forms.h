// The value forms of template attributes: required and optional reads that
// name node, attribute and value when they fail, booleans, colours and
// colour lists, the element box, and the placing of a control at its box.
#pragma once

#include "vcl/vcl.h"
#include "vcl/xmldoc.h"

class TSmartForm;

namespace tpl {

VCL_EXCEPTION(ETemplateError, Exception)

// "<object type="qrcode">", "<v_rect>", "<root>": how messages name a node.
String describe(const IXMLNode* node);

// Required reads: an absent attribute or a value that does not convert
// raises ETemplateError naming node, attribute and value.
String text(const IXMLNode* node, const String& name);
// Integer text: a decimal integer with an optional sign ("$"/"0x" hex too).
int integertext(const IXMLNode* node, const String& name);
// Decimal number text ("." separator).
double decimal(const IXMLNode* node, const String& name);
// The XML value's own conversions.
int integervalue(const IXMLNode* node, const String& name);
double number(const IXMLNode* node, const String& name);

// The same conversions of a text that came from an attribute; `what` names
// it in the message ("<object type="text"> "foreground"").
int integertext(const String& value, const String& what);
double decimal(const String& value, const String& what);

// Optional reads: the default when the attribute is absent; a value that is
// present must convert.
String text(const IXMLNode* node, const String& name, const String& absent);
int integertext(const IXMLNode* node, const String& name, int absent);
double decimal(const IXMLNode* node, const String& name, double absent);

// Exactly "true" (case-sensitive); false when absent.
bool boolean(const IXMLNode* node, const String& name);

// The parts of a text split at `delimiter` as the reader splits lists (blanks
// split as well; empty parts kept).
std::vector<String> splitlist(const String& list, char delimiter);

// One colour of a list: three parts are red, green, blue (each modulo 256),
// four are CMYK percentages through cmyktorgb; any other count is black.
// A part that is no integer raises ETemplateError naming `what`.
TColor colourentry(const String& entry, const String& what);
// A colour list into table[0 .. capacity-1], entry i into slot i, for i below
// `limit` (negative: no limit). Entries beyond the table are ignored with one
// log line. The number of slots filled.
int colourlist(const String& list, TColor* table, int capacity, int limit, const String& what);

// An element box "left,top,width,height" in millimetres.
struct Box {
    double l = 0, t = 0, w = 0, h = 0;
};
Box geometry(const IXMLNode* node, const String& name);

// The fill pattern of a shape or a text. The line counts are read only with
// a pattern: without one they are neither needed nor checked.
struct Pattern {
    String pattern;
    int xlines = 0, ylines = 0;
};
Pattern readpattern(const IXMLNode* node);

// The pixel bounds of a millimetre box on the design, with the origin and
// the zoom: left, top, width, height.
struct PixelBox {
    int x = 0, y = 0, w = 0, h = 0;
};
PixelBox topixels(const TSmartForm* form, const Box& box);

// Places an element control (any class with l, t, w, h and oldx, oldy, oldw,
// oldh) at its box and keeps both forms of the box.
template <class C>
void place(const TSmartForm* form, C* control, const Box& box) {
    control->l = box.l;
    control->t = box.t;
    control->w = box.w;
    control->h = box.h;
    const PixelBox p = topixels(form, box);
    control->SetBounds(p.x, p.y, p.w, p.h);
    control->oldx = p.x;
    control->oldy = p.y;
    control->oldw = p.w;
    control->oldh = p.h;
}

// A path written in a template: absolute when it starts with "/" or with a
// drive letter and ":" (files from Windows).
bool isabsolutepath(const String& path);
// The path with "." and ".." steps and doubled separators taken out by the
// letters, as Windows resolves them: "/a/tpl/../data/x.csv" gives
// "/a/data/x.csv" whether or not "/a/tpl" exists. "\\" and "/" both separate;
// "/" is given back. A ".." above the root (or drive) is dropped, one at the
// start of a relative path kept; a trailing separator stays. The reader cleans
// every path it puts the template's folder in front of, the writer every path
// before making it relative, so a reopened and saved template names the same
// files and its ".." chains never grow.
String cleanpath(const String& path);
// Text made safe to put inside an XML attribute value.
String xmlescape(const String& text);

}  // namespace tpl
