// Opening a file with the desktop's program for its kind (a PDF with the
// PDF reader), as a double click in the file manager does.
#pragma once

#include <functional>

#include "vcl/vcl.h"

// Starts the desktop's opener (xdg-open, else Qt's own desktop services) for
// `path` and returns at once; the window never waits for the program. When no
// program could be started, or the opener ends reporting that it found none,
// `failed` runs on the interface thread with the reason.
void opendocument(const String& path, std::function<void(const String& why)> failed);
