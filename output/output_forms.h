// The windows of this folder that start-up creates, with the controls and
// fields that other windows and the jobs read. Their commands and the rest
// of their controls come with the code of each window.
#pragma once

#include "vcl/vcl_gui.h"
#include "datatools/datatools_forms.h"

// The preview, progress and message windows have files of their own.
#include "output/msg_form.h"
#include "output/preview_form.h"
#include "output/progress_form.h"
#include "output/printer_form.h"


// The record browser `RecordFrm` lives in datatools/.

