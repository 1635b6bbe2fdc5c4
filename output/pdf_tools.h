// The grey copy of a PDF ("转单黑") and the page images of "back.pdf", the
// PDF tools of the main window (the window's handlers call these).
#pragma once

#include "vcl/vcl.h"

// The grey copy's name: the path with its ".pdf" extension (any letter case)
// replaced by "_单黑.pdf" (appended when the path has no such extension), and
// every backslash turned into "/". Never the input itself.
String greycopyname(String input);

// Writes the grey copy of `input` to greycopyname(input) with Ghostscript's
// pdfwrite device (safe mode, grey colour conversion). It is written beside
// the output under a temporary name and renamed into place only when
// Ghostscript succeeded, so a failure leaves no half-written file and an
// earlier copy stays. False on failure, with the reason in *error (also
// logged).
bool pdfgray(const String& input, String* error = nullptr);
