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

class TPrinterFrm : public TForm {
public:
    explicit TPrinterFrm(TComponent* AOwner);
    String ClassName() const override { return "TPrinterFrm"; }
    TCheckBox* SpaceChk = nullptr;
    TComboBox* RotateBox = nullptr;
    TEdit* SeqBox = nullptr;
    TEdit* SeqnumBox = nullptr;
};
extern TPrinterFrm* PrinterFrm;

// The record browser `RecordFrm` lives in datatools/.

