// Look-ups of the output side: the installed fonts and the Ghostscript
// program (which Windows keeps in its registry).
#pragma once

#include "vcl/vcl.h"

// Adds every font installed in the system's font folders to the font table
// `fontstudio` (name and file, as the start-up scan lists them). Returns an
// empty string.
String fontfile();

class TEdit;

// The number an edit box holds; 0 for none or a box that holds no number
// (callers then use their own default, such as the label's size).
double editnumber(TEdit* e);

// The Ghostscript program: "gs" in design.ini [PRINT] "gsdir" when that
// names a folder, else "gs" on the search path; "" when neither exists.
String ghostfile(const String& gsdir);

// The work-folder helpers of the job start. Both act only inside this
// designer's own job and data folders (jobfolder(), templname(); the path resolved, links
// included); any other path, or one longer than 1023 bytes, is refused
// without touching anything. Neither shows a dialog.
//
// Deletes the files of the folder (sub-folders are neither entered nor
// deleted; after the first file that cannot be deleted the others stay) and
// then the folder itself. True when the folder is gone.
bool DeleteDirectoryEx(AnsiString& path);
// Deletes the file at `path`: 0 when it was deleted, 1 when the path names
// no file (a folder does not count) or is refused.
int DeleteDir(const String& path);
