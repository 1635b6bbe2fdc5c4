// Rendering the pages of a PDF file to pixels with MuPDF: into bitmaps for
// page backgrounds and PDF pictures (getbitmap), and into numbered PNG files
// for the PDF tools (splitPdfToPng). At most ten pages each, RGB without
// alpha, at `ratio` dots per inch. Both run on the user-interface thread.
//
// Paths reach MuPDF as the file system's bytes, so any name opens; a relative
// path is taken from the program's folder, never the process's current
// folder. A failure writes one line to the standard error stream and to the
// log and gives 1; nothing is shown to the user.
#pragma once

#include "vcl/vcl_gui.h"

// Slot i holds page i + 1 of the last getbitmap run: a 24-bit bitmap whose
// rows are B, G, R triples. A slot owns its bitmap until a caller takes it
// (copies the pointer and sets the slot to null); getbitmap frees what is left
// in a slot before it fills the slots again.
extern TBitmap* mpdfbmp[10];
// Page count of the last document getbitmap opened (not capped at ten).
extern int pdfcnt;
// Size in points (truncated) of the last page getbitmap rendered.
extern int pdfwidth;
extern int pdfheight;

// Renders pages 1 to min(count, 10) of `path` into mpdfbmp. 0 on success,
// 1 on failure; after a page fails, the bitmaps of earlier pages stay in their
// slots, and after an earlier failure pdfcnt, pdfwidth, pdfheight keep the
// values they had.
int getbitmap(int ratio, String path);

// The number of pages of the PDF at path (not capped), -1 when it cannot be
// opened. Touches none of the getbitmap state.
int pdfpagecount(const String& path);

// Renders up to ten pages of path + "back.pdf" (path: a folder ending with
// "/") into the PNG files "1back.Png", "2back.Png", ... in the program's
// folder, replacing earlier ones. 0 on success, 1 on failure. Touches none of
// the getbitmap state.
int splitPdfToPng(int ratio, String path);
