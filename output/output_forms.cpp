#include "output/output_forms.h"

TPrinterFrm* PrinterFrm = nullptr;

TPrinterFrm::TPrinterFrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "PrinterFrm";
    SpaceChk = MakeControl<TCheckBox>(this, this, "SpaceChk", 8, 8, 220, 22);
    SpaceChk->Caption = "补空白页";
    RotateBox = MakeControl<TComboBox>(this, this, "RotateBox", 8, 34, 220, 22);
    RotateBox->Items()->Add("0");
    RotateBox->Items()->Add("90");
    RotateBox->Items()->Add("180");
    RotateBox->Items()->Add("270");
    RotateBox->ItemIndex = 0;
    SeqBox = MakeControl<TEdit>(this, this, "SeqBox", 8, 60, 220, 22);
    SeqnumBox = MakeControl<TEdit>(this, this, "SeqnumBox", 8, 86, 220, 22);
}
