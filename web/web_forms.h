// The windows of this folder that start-up creates, with the controls and
// fields that other windows and the jobs read. Their commands and the rest
// of their controls come with the code of each window.
#pragma once

#include "vcl/vcl_gui.h"
#include "datatools/datatools_forms.h"

#include "web/template_manager.h"
extern TUploadfrm* Uploadfrm;

#include "web/platform_forms.h"

// The code generator `gencodefrm` lives in datatools/.
