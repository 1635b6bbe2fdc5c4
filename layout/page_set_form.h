// The page setup dialog "页面设置": unit, paper preset, orientation and size
// of the design page, and the switch of imposed output. The size is kept in
// millimetres whatever unit the boxes show; callers take it from WidthMM()
// and HeightMM() and put a stored size back with SetSizeMM().
#pragma once

#include "vcl/vcl_gui.h"

class TPageSetForm : public TForm {
public:
    explicit TPageSetForm(TComponent* AOwner);
    String ClassName() const override { return "TPageSetForm"; }

    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet1 = nullptr;
    TGroupBox* GroupBox5 = nullptr;
    TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    TComboBox* ComboBox3 = nullptr;
    TComboBox* ComboBox1 = nullptr;
    TRadioButton* RadioButton4 = nullptr;
    TRadioButton* RadioButton3 = nullptr;
    TEdit* WidthEdt = nullptr;
    TEdit* HeightEdt = nullptr;
    TCheckBox* ImpositeChk = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TTimer* Timer1 = nullptr;
    // Once-only flag of the main window's start-up timer.
    int start = 1;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormHide(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void HeightEdtChange(TObject* Sender);
    void ComboBox3Change(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Timer1Timer(TObject* Sender);

    // The page size in millimetres.
    double WidthMM() const { return mmw_; }
    double HeightMM() const { return mmh_; }
    // Shows a size given in millimetres in the current unit.
    void SetSizeMM(double w, double h);
    // 0 millimetres, 1 inches, -1 a unit text this dialog does not know.
    int unit() const;

private:
    void attachSize();
    void detachSize();
    void writeSize(const String& w, const String& h);
    void checkOrientation(bool landscape);
    double mmw_ = 210, mmh_ = 297;
};
extern TPageSetForm* PageSetForm;
