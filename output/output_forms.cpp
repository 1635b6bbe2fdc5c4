#include "output/output_forms.h"

TProgress* Progress = nullptr;

TProgress::TProgress(TComponent* AOwner) : TForm(AOwner) {
    Name = "Progress";
    Caption = "进度条";
}

TPrinterFrm* PrinterFrm = nullptr;

TPrinterFrm::TPrinterFrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "PrinterFrm";
    SpaceChk = new TCheckBox(this);
    SpaceChk->Name = "SpaceChk";
    SpaceChk->Parent = this;
    SpaceChk->SetBounds(8, 8, 220, 22);
    SpaceChk->Caption = "补空白页";
    RotateBox = new TComboBox(this);
    RotateBox->Name = "RotateBox";
    RotateBox->Parent = this;
    RotateBox->SetBounds(8, 34, 220, 22);
    RotateBox->Items()->Add("0");
    RotateBox->Items()->Add("90");
    RotateBox->Items()->Add("180");
    RotateBox->Items()->Add("270");
    RotateBox->ItemIndex = 0;
    SeqBox = new TEdit(this);
    SeqBox->Name = "SeqBox";
    SeqBox->Parent = this;
    SeqBox->SetBounds(8, 60, 220, 22);
    SeqnumBox = new TEdit(this);
    SeqnumBox->Name = "SeqnumBox";
    SeqnumBox->Parent = this;
    SeqnumBox->SetBounds(8, 86, 220, 22);
}

TRecordFrm* RecordFrm = nullptr;

TRecordFrm::TRecordFrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "RecordFrm";
    Caption = "数据记录";
    StringGrid1 = new TStringGrid(this);
    StringGrid1->Name = "StringGrid1";
    StringGrid1->Parent = this;
    StringGrid1->SetBounds(8, 8, 220, 160);
}

TPreviewForm* PreviewForm = nullptr;

TPreviewForm::TPreviewForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "PreviewForm";
}

TCostForm* CostForm = nullptr;

TCostForm::TCostForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "CostForm";
    StringGrid1 = new TStringGrid(this);
    StringGrid1->Name = "StringGrid1";
    StringGrid1->Parent = this;
    StringGrid1->SetBounds(8, 8, 220, 160);
    Memo1 = new TMemo(this);
    Memo1->Name = "Memo1";
    Memo1->Parent = this;
    Memo1->SetBounds(8, 172, 220, 80);
    CtpCount = new TSpinEdit(this);
    CtpCount->Name = "CtpCount";
    CtpCount->Parent = this;
    CtpCount->SetBounds(8, 256, 220, 22);
}

TMsgfrm* Msgfrm = nullptr;

TMsgfrm::TMsgfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "Msgfrm";
    Confirmbtn = new TButton(this);
    Confirmbtn->Name = "Confirmbtn";
    Confirmbtn->Parent = this;
    Confirmbtn->SetBounds(8, 8, 220, 22);
    Confirmbtn->Caption = "确定";
}
