// The windows of this folder that start-up creates. Each is a form with its
// name; its controls and commands come with the code of its window.
#pragma once

#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include "vcl/vcl_gui.h"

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
};
extern TPrinterFrm* PrinterFrm;

class TRecordFrm : public TForm {
public:
    explicit TRecordFrm(TComponent* AOwner);
    String ClassName() const override { return "TRecordFrm"; }
};
extern TRecordFrm* RecordFrm;

class TPreviewForm : public TForm {
public:
    explicit TPreviewForm(TComponent* AOwner);
    String ClassName() const override { return "TPreviewForm"; }
};
extern TPreviewForm* PreviewForm;

class TCostForm : public TForm {
public:
    explicit TCostForm(TComponent* AOwner);
    String ClassName() const override { return "TCostForm"; }
};
extern TCostForm* CostForm;

class TMsgfrm : public TForm {
public:
    explicit TMsgfrm(TComponent* AOwner);
    String ClassName() const override { return "TMsgfrm"; }
};
extern TMsgfrm* Msgfrm;
