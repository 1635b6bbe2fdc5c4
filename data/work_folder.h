// The program's own work folders ("templ", "temp", ...), directly under the
// program's folder. Emptying one never reaches outside it: the name must be
// one plain folder name, and links inside are removed as links, never
// followed.
#pragma once

#include "vcl/vcl.h"

// The folder ProgramDir() + name, emptied, or made when it is absent.
// False, with the reason in *error, when the name is not a plain folder name
// or something could not be removed.
bool emptyworkfolder(const String& name, String* error = nullptr);
