// The margins dialog "边空设置", first page of the imposition wizard: paper
// margin and gap (or the advanced dialog), cut marks, centring, page numbers,
// one-to-n and the background PDF of the big sheet. Its controls are the
// stored settings; the imposition calculation, the template reader and
// writer and the job start read them by name.
#pragma once

#include "vcl/vcl_gui.h"

class TCutForm : public TForm {
public:
    explicit TCutForm(TComponent* AOwner);
    String ClassName() const override { return "TCutForm"; }

    TRadioButton* RadioButton1 = nullptr;
    TRadioButton* RadioButton2 = nullptr;
    TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr,
           *Label11 = nullptr, *Label12 = nullptr, *Label13 = nullptr;
    TEdit* MarginEdt = nullptr;
    TEdit* SpaceEdt = nullptr;
    TCheckBox* CutChk = nullptr;
    TEdit* BOffset = nullptr;
    TEdit* BLen = nullptr;
    TEdit* ThinEdt = nullptr;
    TEdit* Offset = nullptr;
    TButton* CutBtn = nullptr;
    TImage* Image1 = nullptr;
    TCheckBox* SpaceChk = nullptr;
    TButton* SpaceBtn = nullptr;
    TCheckBox* AlignChk = nullptr;
    TCheckBox* PageNoBox = nullptr;
    TCheckBox* O2nBox = nullptr;
    TEdit* mergefilename = nullptr;
    TButton* FileBtn = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TButton* NextBtn = nullptr;
    TButton* Cancel = nullptr;
    // Non-zero while the template reader sets PageNoBox and O2nBox: their
    // dialogs stay shut.
    int flag = 0;

    void RadioButton1Click(TObject* Sender);
    void RadioButton2Click(TObject* Sender);
    void CutChkClick(TObject* Sender);
    void SpaceChkClick(TObject* Sender);
    void SpaceBtnClick(TObject* Sender);
    void AlignChkClick(TObject* Sender);
    void CutBtnClick(TObject* Sender);
    void MarginEdtExit(TObject* Sender);
    void SpaceEdtExit(TObject* Sender);
    void DecimalExit(TObject* Sender);
    void OffsetKeyPress(TObject* Sender, WideChar& Key);
    void FileBtnClick(TObject* Sender);
    void O2nBoxClick(TObject* Sender);
    void PageNoBoxClick(TObject* Sender);
    void NextBtnClick(TObject* Sender);
    void CancelClick(TObject* Sender);

private:
    void enableCut(bool on);
    void enableSimple(bool on);
};
extern TCutForm* CutForm;

namespace layout {
struct SpacingTexts;
}
// The margins and gaps that CutForm and MarginForm now hold (none without
// CutForm), for the imposition calculation and the output commands.
layout::SpacingTexts spacingtexts();
