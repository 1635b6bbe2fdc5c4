// The two boxes every element control keeps (its remembered pixel box and
// its millimetre box), reached the same way for every kind, the text
// editor's place beside its picture and the redraw after a box changed. The
// mouse commit and the editing commands that move, resize or turn elements
// share them, so that every path leaves an element drawn and placed the
// same way.
#pragma once

#include <optional>
#include <vector>

#include "vcl/controls.h"

class TImage;
class TMyCode;
class TMyShape;
class TRichImage;

// References into one element control: `l`/`t` are a shape's `x`/`y`.
struct Boxes {
    int &oldx, &oldy, &oldw, &oldh;
    double &l, &t, &w, &h;
};

template <class E>
Boxes boxesof(E* e)
{
    return {e->oldx, e->oldy, e->oldw, e->oldh, e->l, e->t, e->w, e->h};
}
Boxes boxesof(TMyShape* s);

// The remembered pixel box takes the control's pixel box.
inline void remember(TControl* c, const Boxes& b)
{
    b.oldx = c->Left;
    b.oldy = c->Top;
    b.oldw = c->Width;
    b.oldh = c->Height;
}

// The boxes of a picture, shape, code or pattern element control (the
// kinds a selection on a page holds: text pictures, shapes, barcodes, 2-D
// codes, random QR, drug codes, random lines and grids, pictures, curve
// texts, micro-dots); none for editors and any other control.
std::optional<Boxes> elementboxes(TControl* c);

// Places the editor of text picture P on the picture: the picture's pixel
// box, turned a quarter about its centre when the text stands at 90 or
// 270 degrees (the editor holds the unturned text). Nothing without an editor.
void placeeditor(TRichImage* p);

// The editor's millimetre box from its picture's, turned about the same
// centre for a text at 90 or 270 degrees (width and height exchanged, the
// centre kept), copied as it is at any other angle.
void mirroreditor(TRichImage* picture);

// The element's picture bitmap takes the element's pixel size.
void sizebitmap(TImage* e);

// A barcode's bar height from its height: the height less 0.4 mm, its text
// line and the text's offset; unless the height did not change and the bar
// height already agrees with it to 0.01 mm.
void barheight(TMyCode* code, bool heightchanged);
// The redraw of an element of a kind other than text and shape after its
// box changed: pictures resized, patterns drawn, codes encoded again from the
// shown record's value of their column (or their own data), a barcode's bars
// following its height (barheight). A column the open source lacks leaves
// that picture as it was and is added to `missing` (once).
void redrawkind(TControl* c, std::vector<String>& missing, bool heightchanged);
// The one message naming the columns of `missing` (nothing when empty).
void reportmissing(const std::vector<String>& missing);

class TSmartForm;

// The conversions of the mouse commit, for every command that stores an
// element's millimetre box from its pixel box: whatever puts an element on
// the page stores what the commit would, so the next zoom pass leaves it
// where it stands.
// A width or height in pixels as millimetres at zoom 1, rounded to 0.01.
double commitlength(const TSmartForm* f, int px, bool horizontal);
// A client pixel of a page box scrolled by `scroll` pixels as millimetres at
// zoom 1 from the page origin, rounded to 0.01.
double commitposition(const TSmartForm* f, int px, int scroll, bool horizontal);
