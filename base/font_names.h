// Small text helpers of the property grid that the output jobs use: the PDF
// resource name of a font family, substring counts and colour parts.
#pragma once

#include "vcl/vcl.h"

class FontStudio;

// The resource name under which the job registers `family` with the PDF
// writer: "font" + the family's index in the job's font list (`cfontlist`),
// with ":" and the face that carries the family appended when its file is a
// TrueType collection (".ttc"; ":0" when no face is named so). A name
// not in the list comes back unchanged; a ":0" already in it stays. Uses the
// global catalogue unless another is given.
String getfontname(const String& family, FontStudio* studio = nullptr);

// How many non-overlapping occurrences of `sub` `text` holds (0 for an empty sub).
int getstrcnt(const String& text, const String& sub);

// Part `index` (from 0) of a colour text split at "_", as an integer; 0 when
// the part is missing or not a whole number.
int getstrcolor(const String& color, int index);
