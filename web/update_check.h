// The update check: asks the update server for the current version numbers
// and tells whether the program is outdated. It downloads, installs, starts
// and writes nothing.
#pragma once

#include <vector>

#include "vcl/vcl.h"

class TIdHTTP;

// The numbers of a version text such as "V7.10" (a leading "V" or "v", then
// dot-separated decimal numbers), or an empty list when the text is not one.
std::vector<int> VersionNumbers(const String& text);
// Below zero when `a` is an older version than `b`, zero when equal, above
// zero when newer; numbers compare as numbers ("V7.10" is newer than
// "V7.9") and missing ones count as 0. Texts that are no versions compare
// equal to everything.
int CompareVersions(const String& a, const String& b);
// True when `reply` is two versions joined by "_" (the program's, then the
// update client's) and its program version is newer than `version`.
bool UpdateReplyIsNewer(const String& reply, const String& version);

// POSTs an empty form to the update server's "tavik/checkupdate.php" and
// answers UpdateReplyIsNewer of the reply. Errors of the request are raised.
bool CheckUpdateServer(TIdHTTP& http, const String& server, const String& version);
