// The program-wide log and the removal of the working folders.
#pragma once

#include "vcl/vcl.h"

// Appends "yyyy-mm-dd hh:nn:ss <message>" as one line to log/tavik.log
// beside the program (the folder is made when missing). Any thread; a log
// that cannot be written is passed over, never an error of the caller.
void WriteLog(const String& message);

// The log file's path: ProgramDir() + "log/tavik.log".
String logpath();

// Deletes the folder at `path` with everything in it. Only the program's own
// working folders are passed here. The window handle is not used. Nothing is
// reported: a folder that cannot be deleted stays (and is logged).
void DeleteFolder(const AnsiString& path, void* handle = nullptr);

// Holds the lock file "tavik.lock" of the program folder for the rest of the
// run; true when this process holds it. A second instance on the same folder
// gets false and must leave the working folders of the first one alone.
bool holdprogramfolder();

// The name of this designer's data working folder beside the program:
// "templ" while it holds the program folder, else "templ-<process id>",
// made empty when chosen and removed when the program ends. The choice is
// made at start-up (prepareworkfolders) and kept until the next one, so the
// working copies of a connected source never move.
String templname();

// The name of this designer's job working folder beside the program (the
// temporary documents of its jobs, their previews and print files): "temp"
// while it holds the program folder, else "temp-<process id>". Chosen,
// emptied and removed with templname()'s folder, so that a second designer's
// job start never empties the folder of a job the first one runs.
String jobfoldername();
// ProgramDir() + jobfoldername() + "/".
String jobfolder();

// The working folders start empty. The holder of the program folder empties
// temp/ and templ/ (deleted and made again); a second designer makes its own
// temp-<pid>/ and templ-<pid>/ and leaves the first one's alone (which is
// logged). Either removes the private folders of designers that no longer
// run, and, before a folder goes, what a job killed there left beside its
// output files under their working names.
void prepareworkfolders();

// Empties the job working folder `path` for a new job: the working names its
// jobs noted are removed first, then the folder is deleted and made again.
void emptyjobfolder(const String& path);
