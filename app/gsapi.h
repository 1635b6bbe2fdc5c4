// Rasterising the first page of a written PDF with Ghostscript (libgs,
// in-process): colour-separation TIFF plates or one BMP.
#pragma once

#include <vector>

#include "vcl/vcl.h"

// Ghostscript could not be started or failed on the file; the message holds
// its code and what it printed.
VCL_EXCEPTION(EGhostscriptError, Exception)

// pdfstr: the PDF; printdir: folder and file-name prefix of the output
// ("temp/back", "<job>/big0"); type 4: separations (tiffsep, or tiffsep1
// when start_pageno is "1"), which come out as printdir + "_(Cyan).tif" ...
// "_(Black).tif" beside the composite printdir + "_.tif"; any other type: one
// BMP (bmpmono when start_pageno is "1", else bmpgray), printdir + "_.bmp".
// end_pageno: the last page ("1"); xdpi, ydpi: resolutions.
// Returns "1" when end_pageno is "1", else "back". Ghostscript runs with
// -dSAFER, reading and writing only the output folder and the program's
// temp folder besides the PDF itself (and, as Ghostscript always does, its
// own scratch folder, TMPDIR or /tmp). A failure raises EGhostscriptError.
String gsapi(String pdfstr, String printdir, int type, String start_pageno, String end_pageno,
             String xdpi, String ydpi);

// The argument vector gsapi hands to Ghostscript (without running it).
std::vector<std::string> gsargs(String pdfstr, String printdir, int type, const String& start_pageno,
                                const String& end_pageno, const String& xdpi, const String& ydpi);

// Runs one Ghostscript instance with args (args[0] is the program name, which
// Ghostscript ignores; arguments as UTF-8), one at a time in the process.
// Returns 0 on success, else Ghostscript's negative code; what it printed
// (the first 4000 bytes or so) goes to *printed.
int gsrun(const std::vector<std::string>& args, std::string* printed = nullptr);
