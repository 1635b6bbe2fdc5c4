// Cutting one data file into numbered CSV parts of a fixed number of records.
// Text files (.csv, .txt, .dat) are streamed record by record as the data
// source reads them (a quoted field may hold line breaks), each record's
// bytes copied unchanged but for its line end; workbooks (.xls, .xlsx) are read through the workbook
// layer, their first sheet row by row, each cell written as a quoted CSV
// field. Every line of a part ends in CR LF; each part is written beside its
// name and renamed over it, in order, once it is complete and on the disk
// (while the next part is being written), so a failure or a crash never
// leaves a half part under a part's name.
#pragma once

#include "vcl/vcl.h"

enum class SplitKind { Unknown, Text, Workbook };

// The kind a path's extension names, whatever its letter case.
SplitKind splitkind(const String& path);

// The name of part `index` for the save name: ".csv" appended when the name
// holds none, the last four characters dropped, then the index and ".csv"
// ("/out/list.csv" and "/out/list" both give "/out/list0.csv").
String splitpartname(const String& saveName, int index);

struct SplitResult {
    bool ok = false;
    int parts = 0;       // parts put under their names (also when a later part failed)
    String message;      // what the user is told, success or failure
};

// Splits `path` into parts named after `saveName`, `percnt` records a part.
// header false: the counts of a plain split (a text file's first part holds
// its first record and `percnt` more, a workbook's parts `percnt` rows each;
// `percnt` 0 gives a text file's first record alone and then the rest, a
// workbook in one part). header true: the first record or row heads every part
// and each part holds `percnt` records (0: all records in one part).
SplitResult splitdatafile(const String& path, const String& saveName, int percnt, bool header);
