// The names that server replies give to template folders and files, checked
// before they name anything on a disk or in an FTP script.
#pragma once

#include "vcl/vcl.h"

// A template id: 1 to 18 digits.
bool validtemplateid(const String& id);
// A template folder: "yyyymmdd", or a customer id (digits), "/" and "yyyymmdd".
bool validtemplatefolder(const String& dir);
