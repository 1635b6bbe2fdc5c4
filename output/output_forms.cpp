#include "output/output_forms.h"

TProgress* Progress = nullptr;
TProgress::TProgress(TComponent* AOwner) : TForm(AOwner) { Name = "Progress"; }

TPrinterFrm* PrinterFrm = nullptr;
TPrinterFrm::TPrinterFrm(TComponent* AOwner) : TForm(AOwner) { Name = "PrinterFrm"; }

TRecordFrm* RecordFrm = nullptr;
TRecordFrm::TRecordFrm(TComponent* AOwner) : TForm(AOwner) { Name = "RecordFrm"; }

TPreviewForm* PreviewForm = nullptr;
TPreviewForm::TPreviewForm(TComponent* AOwner) : TForm(AOwner) { Name = "PreviewForm"; }

TCostForm* CostForm = nullptr;
TCostForm::TCostForm(TComponent* AOwner) : TForm(AOwner) { Name = "CostForm"; }

TMsgfrm* Msgfrm = nullptr;
TMsgfrm::TMsgfrm(TComponent* AOwner) : TForm(AOwner) { Name = "Msgfrm"; }
