// The windows of this folder that start-up creates, with the controls and
// fields that other windows and the jobs read. Their commands and the rest
// of their controls come with the code of each window.
#pragma once

#include "vcl/vcl_gui.h"
#include "datatools/datatools_forms.h"

class TProgress : public TForm {
public:
    explicit TProgress(TComponent* AOwner);
    String ClassName() const override { return "TProgress"; }
};
extern TProgress* Progress;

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

class TPreviewForm : public TForm {
public:
    explicit TPreviewForm(TComponent* AOwner);
    String ClassName() const override { return "TPreviewForm"; }
};
extern TPreviewForm* PreviewForm;

class TMsgfrm : public TForm {
public:
    explicit TMsgfrm(TComponent* AOwner);
    String ClassName() const override { return "TMsgfrm"; }
    TButton* Confirmbtn = nullptr;
};
extern TMsgfrm* Msgfrm;
