// The curve-text dialog "曲线微缩字": the curve file, the word file with its
// list of curves, the boldness, the letter spacing and the half turn.
#pragma once

#include "vcl/vcl_gui.h"

class TCurve : public TForm {
public:
    explicit TCurve(TComponent* AOwner);
    String ClassName() const override { return "TCurve"; }
    TEdit* FileEdit = nullptr;
    TButton* FileBtn = nullptr;
    TEdit* WordEdit = nullptr;
    TButton* WordBtn = nullptr;
    TEdit* BoldEdt = nullptr;     // hundredths of a millimetre
    TEdit* CharSpacing = nullptr;  // percent
    TCheckBox* RotateChk = nullptr;
    TComboBox* ComboBox1 = nullptr;  // "曲线0", "曲线1", ... one per line of the word file
    TButton* ConfirmBtn = nullptr;
    TButton* CancelBtn = nullptr;

    void FileBtnClick(TObject* Sender);
    void WordBtnClick(TObject* Sender);
    // The list rebuilt from the word file named in WordEdit: one item per
    // line; none when the file is missing or not a readable text file.
    void fillcurves();
    void ConfirmBtnClick(TObject* Sender);
    void CancelBtnClick(TObject* Sender);

    // The most lines a word file may give the list.
    static constexpr int maxcurves = 10000;
};
extern TCurve* Curve;
