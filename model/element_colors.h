// Element colours: the colour texts, their PDF option texts and components,
// spot colours from spot.ini, and the random colour tables of random QR codes.
//
// Colour texts: CMYK is four whole percentages joined by "_" ("0_0_0_100"),
// RGB three values 0..255 joined by "_" ("255_0_0"). A text of exactly three
// parts is RGB; any other is CMYK, read from its first four parts. Parts are
// split with the string list's delimited-text rules (delimiter "_"). Lists of
// colours are joined by ":". Colour type: 1 RGB, 2 CMYK.
//
// Readers raise EConvertError for a CMYK text of fewer than four parts and for
// a part that is not a whole number; in a job the job's error handling takes it.
#pragma once

#include "vcl/types.h"
#include "vcl/ustring.h"

// Colour types held beside each colour text.
constexpr int colortypergb = 1;
constexpr int colortypecmyk = 2;

// "c_m_y_k" and "r_g_b" in plain decimal: what the controls' setcmyk/setrgb
// write (with type 2 and 1).
String cmyktext(int c, int m, int y, int k);
String rgbtext(int r, int g, int b);

// Components of a colour text in out[0..3]: r/255, g/255, b/255, 0 for RGB,
// c/100, m/100, y/100, k/100 for CMYK. Returns the colour type.
int colorcomponents(const String& text, float out[4]);

// The PDF fill option text of a colour text (TMyTrans::getcolor):
// "fillcolor={rgb r g b}" with r/255 ..., or "fillcolor={cmyk c m y k}" with
// c/100 ...; numbers in the shortest form of up to 15 significant digits with
// "." as decimal point (128/255 is "0.501960784313725"). Sets colortype from
// the part count. An empty text gives "fillcolor={rgb 0 0 0}" and leaves
// colortype as it is.
String fillcoloroption(const String& color, int& colortype);

// The PDF stroke option text of a text element's outline (TRichImage::getlcolor):
// "" for an empty lcolor; with lcolortype 1 the components come from the
// screen colour linecolor ("strokecolor={rgb ...}"), otherwise lcolor is read
// as CMYK ("strokecolor={cmyk ...}").
String strokecoloroption(const String& lcolor, int lcolortype, TColor linecolor);

// The screen colour of a colour text (red in the low byte); CMYK through
// cmyktorgb.
TColor colortexttocolor(const String& text);

// The spot colour of a colour text: the value of key `color` in section
// "COLOR" of spot.ini ("name|tint"), or "0" when the file or the key is
// missing. The first form reads spot.ini in the program's folder; the file is
// read on every call.
String getspot(const String& color);
String getspot(const String& color, const String& inifile);
// Splits a getspot value at the first "|" into the spot colour's name and tint
// (a decimal with "."). False for "0" and for a value without "|".
bool splitspot(const String& value, String& name, double& tint);

// The colour tables of random QR codes hold this many entries.
constexpr int randomcolormax = 256;

// current[0 .. total-1] := a random order of source[0 .. total-1], drawn with
// the C run-time generator (rand() % n). total is bounded to 0..256, so
// nothing is written past the 256-entry tables; source is read only in its
// first total entries.
void frandomcolor(const TColor* source, int total, TColor* current);

// One module of a QR matrix as getadjcolor groups it.
struct NODEINFO {
    unsigned char ncValue = 0;  // non-zero: dark module
    int color = 0;              // colour index of its patch
    int flag = 0;               // 0 not grouped, 2 in the group being built, 1 coloured
};

constexpr int qrmodulemax = 177;

// Groups the dark modules of a QR matrix (rows of 177 bytes, non-zero = dark;
// modnum modules per side, bounded to 0..177) into patches that grow from a
// start module through the modules above and to the left, more than 10 joins
// ending a patch unless it starts in a finder corner, and gives every patch a
// colour index Random(colornum). colornum is bounded to 1..256, so an index
// always fits the 256-entry colour tables. Returns a new[] array of 177 x 177
// entries indexed row * modnum + column; the caller frees it with delete[].
NODEINFO* getadjcolor(const unsigned char data[][qrmodulemax], int modnum, int colornum);
