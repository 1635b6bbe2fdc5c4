// The mode of files made through private temporaries.
#pragma once

#include "vcl/ustring.h"

// Gives a file made through a private temporary (created 0600) the
// permissions any new file of the user gets: 0666 less the umask.
bool GiveNewFileMode(const String& fileName);
