// The advanced margins dialog "边距间距高级设置": four margins and the gap
// lists between columns and rows. The calculation, the job start and the
// template reader and writer read its boxes by name.
#pragma once

#include "vcl/vcl_gui.h"

class TMarginForm : public TForm {
public:
    explicit TMarginForm(TComponent* AOwner);
    String ClassName() const override { return "TMarginForm"; }

    TGroupBox* GroupBox1 = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr;
    TEdit* LMargin = nullptr;
    TEdit* TMargin = nullptr;
    TEdit* RMargin = nullptr;
    TEdit* BMargin = nullptr;
    TEdit* HSpace = nullptr;
    TEdit* VSpace = nullptr;
    TButton* Confirm = nullptr;
    TButton* Cancel = nullptr;
    // The last confirmed texts of the six boxes.
    AnsiString lstr, tstr, rstr, bstr, hstr, vstr;

    void FormShow(TObject* Sender);
    void ConfirmClick(TObject* Sender);
    void CancelClick(TObject* Sender);
};
extern TMarginForm* MarginForm;
