// Steps of the mouse commit that other commands changing an element's box
// take too (the property grid, rotation), so that every path leaves an
// element drawn and placed the same way.
#pragma once

#include <vector>

#include "vcl/vcl.h"

class TControl;
class TMyCode;
class TRichImage;

// The text editor over its picture: the picture's pixel box, turned a
// quarter about its centre for a text at 90 or 270 degrees.
void placeeditor(TRichImage* picture);
// The editor's millimetre box from its picture's, turned about the same
// centre for a text at 90 or 270 degrees (width and height exchanged, the
// centre kept), copied as it is at any other angle.
void mirroreditor(TRichImage* picture);
// A barcode's bar height from its height: the height less 0.4 mm, its text
// line and the text's offset.
void barheight(TMyCode* code);
// The redraw of an element of a kind other than text and shape after its
// box changed: pictures resized, patterns drawn, codes encoded again from the
// shown record's value of their column (or their own data), a barcode's bars
// following its height. A column the open source lacks leaves that picture
// as it was and is added to `missing` (once).
void redrawkind(TControl* c, std::vector<String>& missing);
// The one message naming the columns of `missing` (nothing when empty).
void reportmissing(const std::vector<String>& missing);
