// Text, fonts, text on paths and text flows of the PDF writer (included by
// pdflib.h). The error rules of pdflib.h hold: nothing throws, failures
// return -1 (or "" / "_error" for strings) and leave a message.
//
// Texts and option lists: UTF-8 with or without a leading byte-order mark,
// or 8-bit text in the system code page (GBK); text that is not valid UTF-8
// is read as the code page. len 0 = zero-terminated, len > 0 = that many
// bytes. Glyphs always come from Unicode: "encoding" (winansi, unicode, ...)
// is accepted and does not change which characters are shown.
//
// Fonts. A font name is a resource registered with PDF_set_option
// "FontOutline={name=file}", a font file name (looked up as given, in the
// SearchPath folders, then by its base name in the platform font folders) or
// a family name looked up with fontconfig. "@name" writes vertically (top to
// bottom, Identity-V); "name:N" takes face N of a collection. A font file
// that cannot be found or read fails with a message containing "Couldn't
// open font file". Fonts are always embedded as subsets (CIDFontType2 for
// TrueType outlines, CIDFontType0 for CFF), once per document, with a
// ToUnicode map. fontstyle bold/italic/bolditalic takes the bold or italic
// face of a family name where fontconfig has one; otherwise (and for files
// and resources) bold is drawn as a second copy shifted by 2.5 % of the font
// size and italic is slanted by 12 degrees; "fakebold=true" always draws the
// synthetic bold, "fakebold=false" switches off nothing but itself.
//
// Missing glyphs. A character that neither the font nor any of its
// "fallbackfonts" has is drawn as the font's .notdef glyph (text extraction
// still gives the character), the rest of the text is drawn normally, and
// the call reports error 2700 "... no glyph for U+XXXX ...". A glyph that is
// damaged in the font file (FreeType cannot load it, or it has no outline
// while its character is no blank one) counts as missing: a fallback font
// draws the character, or it is drawn as .notdef and reported the same way,
// "... no glyph for U+XXXX ... that can be drawn (damaged in the font
// file)". A fallback font that cannot be loaded is left out of the fallback
// list without an error.
//
// Option keys of text lines and text-flow runs: fontname, encoding,
// embedding, fontsize, fontstyle, fakebold, italicangle (degrees, negative
// leans right), kerning, underline, charspacing (absolute or "N%" of the
// font size), horizscaling ("N%" or N, in percent), textrise (absolute or
// "N%"), textrendering (0-7; 4-7 add the text to the clipping path, which is
// then kept, so their colours stay set too), strokewidth, fillcolor,
// strokecolor (without a colour option the current colour is used),
// fallbackfonts ("{fontname={A} encoding=unicode}" or a list of such lists).
// Text flows also read: alignment (left center right justify), leading
// (absolute or "N%" of the font size, default 100%), leftindent,
// rightindent, adjustmethod (auto: narrow word spaces down to minspacing,
// then shrink down to shrinklimit, to get one more word on a line; shrink:
// only shrink), minspacing, maxspacing (percent of the word space; justify
// widens spaces up to maxspacing and spreads the rest between characters),
// shrinklimit, hyphenchar (shown at a break after a soft hyphen; none).
// Text lines also accept these flow keys (and ignore them), and read
// position, boxsize, fitmethod (nofit meet entire auto clip slice),
// shrinklimit, orientate, stamp and textpath={path=N}. stamp=ll2ur (or
// ul2lr) turns the text to run along the box's diagonal from the lower left
// (upper left) corner, as large as it fits into boxsize and centred in it;
// fitmethod, position and orientate are then not used.
#pragma once

// Returns a font handle (>= 0). encoding is accepted and not used.
int PDF_load_font(PDF* p, const char* fontname, int len, const char* encoding, const char* optlist);

// One line of text at (x, y). The text's box is the text's width by the
// height from the fonts' descender to their ascender, with the baseline at
// the descender above the box's bottom, so fitting it into a boxsize keeps
// the ink of ordinary glyphs inside the box. An empty text draws nothing
// and is no error. With a fitmethod other than nofit/clip, a box with a
// zero or negative side fails (nothing is drawn).
// textpath={path=N}: the text runs along path N (coordinates relative to
// x, y), position's first value placing it at the start, centre or end of the
// path and its second putting the path at the text's baseline (bottom), middle
// (center) or top (top: the text hangs below the path); fitmethod meet,
// entire or auto shrinks the text to the path's length (entire also
// enlarges it), never taller than boxsize's height when one is given.
void PDF_fit_textline(PDF* p, const char* text, int len, double x, double y, const char* optlist);
// keyword "textwidth": the width the text takes when placed with optlist
// (fitting included), in user units; "descender": the line's descender
// (negative) in the same units: a line placed with its bottom at y has its
// baseline at y - descender. Returns 0 on failure.
double PDF_info_textline(PDF* p, const char* text, int len, const char* keyword, const char* optlist);

// Adds a point to path `path` (-1 starts a new path) and returns the path's
// handle. type: "move" (starts a piece), "control" (a point the curve
// passes through), "circular" (ends a run of circular arcs: the points from
// the last on-curve point are taken in threes, each arc passing through its
// middle point; one point left over gives a straight line). A path begun
// while a page is open lives until that page ends, any other until the
// document ends.
int PDF_add_path_point(PDF* p, int path, double x, double y, const char* type, const char* optlist);

// Text flows. PDF_add_textflow adds a run to flow `textflow` (-1 makes a new
// flow) and returns the flow's handle; the run's options apply on top of the
// options in force for the previous run. An empty text adds only options.
// On failure (a font that cannot be opened, a bad option) it returns -1 and
// the flow keeps what it had. PDF_create_textflow makes a flow from a text
// with inline option lists "<key=value ...>" between runs.
int PDF_add_textflow(PDF* p, int textflow, const char* text, int len, const char* optlist);
int PDF_create_textflow(PDF* p, const char* text, int len, const char* optlist);
// Places as much of the flow as fits into the box, lines broken by the
// Unicode line-breaking rules, and returns "_stop" (everything placed),
// "_boxfull" (text left for a next call, which goes on from there),
// "_boxempty" (nothing fitted) or "_error". Options: firstlinedist (leading,
// ascender, capheight, xheight, an absolute value or "N%" of the first
// line's font size; the distance from the box's top to the first
// baseline), fontscale (multiplies font sizes and the runs' absolute
// charspacing, leading and textrise; indents stay as given), fitmethod
// (nofit: lines go down while they fit; auto: the font scale is lowered
// until all text fits), verticalalign (top center bottom),
// blind (true: measure only; nothing is drawn and nothing consumed).
// Boxes: ury is always the top; a box lower than one line, or with
// lly >= ury (inverted), still takes its first line, with the first baseline
// firstlinedist below ury, so "firstlinedist=100%" puts the baseline one
// font size under the top whatever the box's height. llx > urx is taken
// as the box from urx to llx. A box of zero width fails ("_error").
// With fitmethod=auto, text that fits at no scale is placed as nofit.
// A flow placed completely by a fit that is not blind is deleted when the
// page ends (its handle and PDF_info_textflow serve until then), so that
// flows nobody deletes do not pile up over the records of a long job.
const char* PDF_fit_textflow(PDF* p, int textflow, double llx, double lly, double urx, double ury, const char* optlist);
// keyword "fittext": index of a string for PDF_get_string holding the text
// placed by the last fit (blind or not), with a line feed at every line
// break, automatic breaks included, so counting its line feeds counts the
// lines; "textendx"/"textendy": the end of the last placed line (after its
// last character, on its baseline). -1 on failure.
double PDF_info_textflow(PDF* p, int textflow, const char* keyword);
void PDF_delete_textflow(PDF* p, int textflow);
// The string `idx` (UTF-8) from PDF_info_textflow; valid until 16 more
// strings have been asked for. "" for an unknown index.
const char* PDF_get_string(PDF* p, int idx, const char* optlist);

// PDF_create_gstate for the lists text elements repeat record after record:
// the handle a list gave is kept with the writer (graphics states live as
// long as it) and handed out again without reading the list. Fails as
// PDF_create_gstate does; failures are not kept.
int PDF_create_text_gstate(PDF* p, const char* optlist);
