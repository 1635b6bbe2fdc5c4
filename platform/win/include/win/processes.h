// Processes the program starts, and ending them again. The program only ever
// ends processes that it started itself: never another program that shares
// a name with one of them.
#pragma once

#include "vcl/vcl.h"

namespace win {

// Starts `program` with `arguments` (each one argument, no shell), hidden and
// detached; the process is remembered for KillStarted. True when it started;
// otherwise false with the reason in `error`.
bool StartProcess(const String& program, const TStrings* arguments, String& error);

// Ends every process that StartProcess started and that still runs whose
// program's file name, as it was started, equals `exeName` (letter case
// ignored), whatever image it runs now (a script runs its interpreter); a
// process id that another process has taken since is never touched. Returns
// how many were ended.
int KillStarted(const String& exeName);

// Deletes a folder with everything in it; false when something stayed.
bool RemoveFolder(const String& path);

}  // namespace win

// 1 when a running process other than this program has the executable name
// `name`: its file name without folder, or its whole path, letter case
// ignored; else 0. Read from /proc: the executable of each process, or its
// first argument where the executable cannot be read.
int FindTask(const String& name);
