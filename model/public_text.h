// Text and encoding helpers shared by the template reader and writer, the
// start-up code, the random-line element and the CSV loading thread.
#pragma once

#include <vector>

#include "vcl/vcl.h"

// A sampled point of a curve.
struct CvPoint {
    float x = 0;
    float y = 0;
    int type = 0;
    CvPoint() = default;
    CvPoint(float ax, float ay) : x(ax), y(ay) {}
};

// The hexadecimal digit of a value 0..15: "0".."9", "A".."F".
char ToHex(unsigned char x);
// The value of a hexadecimal digit (either case), -1 for any other character.
int hexvalue(char c);

// URL-style escaping of a text stored in templates. The text is turned into
// GB18030 bytes (each character GBK has keeps its GBK bytes, the others
// survive as well); digits and "-", "_", ".", "~" stay, a space becomes "+",
// every other byte becomes "%XX" (upper case). The result is ASCII.
String URLEncode(const String& text);
// The reverse: "%XX" becomes that byte and "+" a space (see urldecode2), and
// the bytes are read as GB18030 (so GBK texts escaped earlier read the same).
String URLDecode(const String& text);
// Decodes the zero-terminated src into dst (at least strlen(src) + 1 bytes),
// ending it with a zero byte: "%" and two hexadecimal digits (either case)
// become one byte, "+" a space, anything else (a lone "%" too) is copied.
void urldecode2(char* dst, const char* src);

// Appends 32 points of the cubic Bézier curve (x0,y0) .. (x3,y3): the start,
// the points at t = 1/31 .. 30/31 by forward differencing, and the end.
void curve4(std::vector<CvPoint>& points, double x0, double y0, double x1, double y1, double x2,
            double y2, double x3, double y3);

// Every occurrence of oldPart replaced by newPart, case-sensitive, left to
// right; replaced text is not scanned again. An empty oldPart changes nothing.
String replaces(const String& text, const String& oldPart, const String& newPart);

// The text as zero-terminated UTF-8 in a new buffer that the caller frees
// with delete[].
char* uto8(const String& text);
