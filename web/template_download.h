// Template download: a template of the template service becomes the open
// design. The page settings and, page by page, the texts and pictures come
// from the service; the design doskprint.vdp and its one-record data file
// doskprint.csv are written into the program folder's download/, the
// background and pictures are fetched there from the template file server,
// and the design is opened from there.
#pragma once

#include "vcl/vcl.h"

class TSmartForm;

// The menu command: the template manager in download mode, then the
// download of the template chosen there.
void templatedownloadcommand(TSmartForm& main);
// The download of template `templateid` (digits). Every name that a reply
// or the file server gives stays inside download/. Raises an Exception with
// a clear message when the service's answer cannot make a design.
void downloadtemplate(TSmartForm& main, const String& templateid);
