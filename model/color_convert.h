// Conversions between CMYK percentages and RGB bytes.
//
// Pure functions, callable from any thread. The grey-replacement percentage
// used by rgbtocmyk is process-wide: 0 at start, set by the custom colour
// editor when it is shown (from design.ini [COLOR] "repval"). A job that must
// not see it change while it runs copies repval() at its start.
#pragma once

#include "vcl/types.h"

// CMYK percentages (each clamped to 0..100) to red, green and blue (0..255),
// written to rgb[0], rgb[1], rgb[2]. Integer arithmetic that truncates:
// K = 255 - k*255/100, r = (255 - c*255/100)*K/255, and likewise g, b.
void cmyktorgb(int c, int m, int y, int k, int* rgb);

// The same colour as a screen colour value: red in the low byte.
TColor cmyktocolor(int c, int m, int y, int k);

// Red, green and blue (each clamped to 0..255) to whole CMYK percentages,
// written to cmyk[0..3]. Black takes repval() percent of the grey part;
// results are rounded to the nearest whole number, halves to even.
// Pure white gives 0, 0, 0, 0.
void rgbtocmyk(int r, int g, int b, int* cmyk);

// The grey-replacement percentage; p is clamped to 0..100.
void setrepval(int p);
int repval();
