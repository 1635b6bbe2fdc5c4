// The conversions of the mouse commit, for every command that stores an
// element's millimetre box from its pixel box: whatever puts an element on
// the page stores what the commit would, so the next zoom pass leaves it
// where it stands.
#pragma once

class TSmartForm;

// A width or height in pixels as millimetres at zoom 1, rounded to 0.01.
double commitlength(const TSmartForm* f, int px, bool horizontal);

// A client pixel of a page box scrolled by `scroll` pixels as millimetres at
// zoom 1 from the page origin, rounded to 0.01.
double commitposition(const TSmartForm* f, int px, int scroll, bool horizontal);
