// A streaming PDF writer with the PDFlib-style C calling surface: a writer
// object, option lists, and integer handles (-1 on failure).
//
// Errors. Every writer runs as if "errorpolicy=return" were set: no call ever
// throws. A failing call returns -1 (or 0 where the result is a count or a
// number), and records an error number (> 0) and a message that names the
// function and what failed; PDF_get_errnum / PDF_get_errmsg return them.
// Every call other than PDF_get_errnum and PDF_get_errmsg clears the last
// error when it starts, so after a successful call PDF_get_errnum is 0 and
// PDF_get_errmsg is "": a check made right after a call reports on that call
// and never on an older one.
// The number tells the kind of failure: 1100 an option list, 1200 a value,
// 1300 a handle, 2100 a call out of its scope, 2200 a file that cannot be
// opened, read or written, 2400 an image, 2500 a document to import, 2600 a
// font, 2700 a text, 9000 anything else.
//
// Units: PDF user space (points, y upward) until the page's transform is
// changed. Handles of images, patterns, graphics states and spot colours are
// valid in the document they were made in; handles of import documents and
// their pages live until they are closed or the writer is deleted, and serve
// any number of output documents.
//
// Threads: one writer object is used by one thread at a time; any number of
// writers may live and work at once on several threads.
#pragma once

typedef struct PDF_s PDF;

// Writer object and document
PDF* PDF_new(void);
void PDF_delete(PDF* p);
// Keys: errorpolicy (return), SearchPath ({{dir} {dir}}; folders may end in
// "\" or "/"; each setting adds folders in front of the earlier ones, and a
// folder set again moves to the front rather than being listed twice),
// compatibility (the default for new documents), the resource keys
// (FontOutline, which the text calls read; FontAFM, FontPFM, Encoding, ...),
// maximagepixels (the largest picture PDF_load_image decodes, width x height,
// default 400000000; a picture above it is refused before anything is
// allocated for it), and logging, fontwarning, textformat, ..., which are
// accepted and change nothing.
void PDF_set_option(PDF* p, const char* optlist);
// filename: UTF-8, a leading byte-order mark is dropped, "\" becomes "/";
// len 0 = zero-terminated. Returns 1, or -1 when the file cannot be made.
// The document is written under a temporary name beside filename and takes
// that name when PDF_end_document completes, so a document that fails or is
// never ended (PDF_delete first) leaves no file behind and an older file of
// that name as it was.
// Options: linearize, optimize, compatibility (1.3 .. 1.7, 2.0).
int PDF_begin_document(PDF* p, const char* filename, int len, const char* optlist);
void PDF_end_document(PDF* p, const char* optlist);
void PDF_begin_page_ext(PDF* p, double width, double height, const char* optlist);
void PDF_end_page_ext(PDF* p, const char* optlist);
const char* PDF_get_errmsg(PDF* p);
int PDF_get_errnum(PDF* p);

// Graphics state and transforms
void PDF_save(PDF* p);
void PDF_restore(PDF* p);
void PDF_translate(PDF* p, double tx, double ty);
void PDF_scale(PDF* p, double sx, double sy);
void PDF_rotate(PDF* p, double phi);  // degrees, counter-clockwise
void PDF_setlinewidth(PDF* p, double width);
// Keys: dasharray (none | {on off ...}), dashphase, linewidth, linecap,
// linejoin, miterlimit, initgraphicsstate (back to the page's default space
// and state).
void PDF_set_graphics_option(PDF* p, const char* optlist);
// Keys: opacityfill, opacitystroke, overprintfill, overprintstroke,
// overprintmode, linewidth, blendmode (a PDF blend mode name or None).
int PDF_create_gstate(PDF* p, const char* optlist);
void PDF_set_gstate(PDF* p, int gstate);

// Paths
void PDF_moveto(PDF* p, double x, double y);
void PDF_lineto(PDF* p, double x, double y);
void PDF_curveto(PDF* p, double x1, double y1, double x2, double y2, double x3, double y3);
void PDF_rect(PDF* p, double x, double y, double width, double height);
// `count` rectangles of whole units, x y width height each in `xywh`, added
// to the path as that many PDF_rect calls would add them (the same text).
void PDF_rects(PDF* p, const int* xywh, int count);
void PDF_circle(PDF* p, double x, double y, double r);
// Counter-clockwise from alpha to beta (degrees); beta below alpha wraps by 360.
void PDF_arc(PDF* p, double x, double y, double r, double alpha, double beta);
void PDF_closepath(PDF* p);
void PDF_stroke(PDF* p);
void PDF_fill(PDF* p);
void PDF_fill_stroke(PDF* p);

// Colour. fstype: fill, stroke, fillstroke. colorspace: gray (c1), rgb
// (c1..c3), cmyk (c1..c4), spot (c1 = spot handle, c2 = tint), pattern
// (c1 = pattern handle); components 0..1.
void PDF_setcolor(PDF* p, const char* fstype, const char* colorspace,
                  double c1, double c2, double c3, double c4);
// A Separation colour named spotname whose alternate is the current fill
// colour; a name already made in this document gives its first handle back.
int PDF_makespotcolor(PDF* p, const char* spotname, int reserved);

// Coloured tiling patterns (painttype 1), begun on a page or in the document.
int PDF_begin_pattern(PDF* p, double width, double height, double xstep, double ystep, int painttype);
void PDF_end_pattern(PDF* p);

// Images: type "auto" (or jpeg, png, tiff, bmp, gif) detects the format from
// the content. Every load reads the file again; bytes identical to an image
// already loaded in this document give that image's handle back. A picture
// whose header declares more pixels than the writer's maximagepixels, or
// more than the data the file holds can encode, is refused (ErrImage, the
// message names the file) before its raster is allocated.
int PDF_load_image(PDF* p, const char* imagetype, const char* filename, int len, const char* optlist);
// Keys: boxsize, fitmethod (nofit clip meet slice entire auto), position,
// orientate, rotate, scale, shrinklimit.
void PDF_fit_image(PDF* p, int image, double x, double y, const char* optlist);

// Page import
int PDF_open_pdi_document(PDF* p, const char* filename, int len, const char* optlist);
int PDF_open_pdi_page(PDF* p, int doc, int pagenumber, const char* optlist);  // pagenumber from 1
void PDF_fit_pdi_page(PDF* p, int page, double x, double y, const char* optlist);
// Outside a page: appends the imported page to the document as a page of
// its own, its content stream and resources copied as they are stored, its
// crop box (else media box) the new page's media box and its rotation kept.
// What a page of that size with the page fitted at 0 0 (boxsize of the
// page, fitmethod entire) shows, without the form that placing it makes; a
// page appended again shares its content. No options yet.
void PDF_append_pdi_page(PDF* p, int page, const char* optlist);
void PDF_close_pdi_page(PDF* p, int page);
void PDF_close_pdi_document(PDF* p, int doc);
// Paths: "length:pages", "pages[N]/width", "pages[N]/height" (N from 0); the
// path may be a printf format followed by its arguments.
double PDF_pcos_get_number(PDF* p, int doc, const char* path, ...);

#include "pdflib_text.h"
