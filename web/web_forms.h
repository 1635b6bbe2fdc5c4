// The windows of this folder that start-up creates, with the controls and
// fields that other windows and the jobs read. Their commands and the rest
// of their controls come with the code of each window.
#pragma once

#include "vcl/vcl_gui.h"
#include "datatools/datatools_forms.h"

class TUploadfrm : public TForm {
public:
    explicit TUploadfrm(TComponent* AOwner);
    String ClassName() const override { return "TUploadfrm"; }
    String dir;
    String templateid;
    double PageWidth = 0;
    double PageHeight = 0;
};
extern TUploadfrm* Uploadfrm;

#include "web/platform_forms.h"

// The code generator `gencodefrm` lives in datatools/.
