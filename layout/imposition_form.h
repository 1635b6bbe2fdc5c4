// The imposition dialog "拼版设置": sheet size, cell orientation, grid, fill
// priorities and directions, mirror mode and group count, with a preview of
// the fill order on two sheets. Calc publishes the sheet margins and the gap
// tables that imposed output uses. Other code reads the controls by name.
#pragma once

#include "layout/sheet/fill_order.h"
#include "vcl/vcl_gui.h"

class TImposition : public TForm {
public:
    explicit TImposition(TComponent* AOwner);
    ~TImposition() override;
    String ClassName() const override { return "TImposition"; }

    TGroupBox* GroupBox1 = nullptr;
    TComboBox* ComboBox1 = nullptr;
    TLabel *Label5 = nullptr, *Label6 = nullptr, *Label14 = nullptr;
    TEdit* WidthEdt = nullptr;
    TEdit* HeightEdt = nullptr;
    TRadioButton* RadioButton1 = nullptr;
    TRadioButton* RadioButton2 = nullptr;
    TRadioButton* RadioButton3 = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TLabel *Label4 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label12 = nullptr, *Label13 = nullptr;
    TSpinEdit* ColNum = nullptr;
    TSpinEdit* RowNum = nullptr;
    TLabel *Label1 = nullptr, *Label2 = nullptr;
    TGroupBox* GroupBox3 = nullptr;
    TComboBox* HLevel = nullptr;
    TComboBox* HComboBox = nullptr;
    TComboBox* VLevel = nullptr;
    TComboBox* VComboBox = nullptr;
    TComboBox* OverLevel = nullptr;
    TComboBox* Overlay = nullptr;
    TLabel* Label10 = nullptr;
    TComboBox* Mirror = nullptr;
    TScrollBox* ScrollBox1 = nullptr;
    TImage* Image1 = nullptr;
    TImage* Image2 = nullptr;
    TCheckBox* MixCheck = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* GroupEdt = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button3 = nullptr;
    TButton* Button2 = nullptr;

    int orient = 0;
    int colnum = 1;
    int rownum = 1;
    int colmax = 0, rowmax = 0;
    int olevel = 3;
    int hlevel = 1;
    int vlevel = 2;
    int igroup = 1;
    int istep = 0;
    // Prefixes of the first preview sheet's numbers, one per cell; filled by others.
    TStringList* Lines = nullptr;

    void FormShow(TObject* Sender);
    // Margins, gap tables, orientation and grid from the dialogs' controls.
    // A size that is not a number raises EConvertError before anything changes.
    void Calc();
    // The fill order of two sheets on Image1 and Image2.
    void Preview();
    void HLevelChange(TObject* Sender);
    void VLevelChange(TObject* Sender);
    void OverLevelChange(TObject* Sender);
    void OverlayChange(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void WidthEdtChange(TObject* Sender);
    void HeightEdtChange(TObject* Sender);
    void WidthEdtExit(TObject* Sender);
    void HeightEdtExit(TObject* Sender);
    void WidthEdtKeyPress(TObject* Sender, WideChar& Key);
    void HeightEdtKeyPress(TObject* Sender, WideChar& Key);
    void ColNumChange(TObject* Sender);
    void RowNumChange(TObject* Sender);
    void ColNumKeyPress(TObject* Sender, WideChar& Key);
    void RowNumKeyPress(TObject* Sender, WideChar& Key);
    void ColNumExit(TObject* Sender);
    void RowNumExit(TObject* Sender);
    void RadioButton1Click(TObject* Sender);
    void RadioButton2Click(TObject* Sender);
    void RadioButton3Click(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void MixCheckMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // The fill order the controls choose (priorities, directions).
    layout::FillOrder fillOrder() const;

private:
    void SizeChange();
    void CountChange(TSpinEdit* box);
    void LevelChange(layout::Level which);
    void SizeKeyPress(TEdit* box, WideChar& Key);
    void CountKeyPress(TSpinEdit* box, WideChar& Key);
    void AttachSizeHandlers();
    void DetachSizeHandlers();
};
extern TImposition* Imposition;
