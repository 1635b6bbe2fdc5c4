// The text and paragraph window "文本与段落": the options of a text element
// (fitting, alignment, spacing, turns, opacity, rainbow and warped text,
// coloured digits, text spaces) and the document's digit colours. The
// property command fills it from the element and writes it back after OK;
// the window itself never touches an element.
#pragma once

#include "dialogs/color_form.h"
#include "vcl/grids.h"
#include "vcl/spin.h"
#include "vcl/vcl_gui.h"

class TSelfFitForm : public TForm {
public:
    explicit TSelfFitForm(TComponent* AOwner);
    String ClassName() const override { return "TSelfFitForm"; }

    // The colours of the digits ("r_g_b:c_m_y_k:..."), entry k for digit k;
    // restored by a template load; jobs copy it at their start from their
    // own thread.
    GuardedString numcolor;
    // The rainbow grid's colours, cell row x columns + column: the list and
    // the screen colours.
    String codecolor;
    TColor codecolorarr[256] = {};

    TGroupBox* FitGroup = nullptr;  // "文本适应"
    TRadioButton* RadioButton1 = nullptr;
    TRadioButton* RadioButton2 = nullptr;
    TRadioButton* RadioButton3 = nullptr;
    TRadioButton* RadioButton4 = nullptr;
    TRadioButton* RadioButton5 = nullptr;
    TRadioButton* RadioButton6 = nullptr;
    TRadioButton* RadioButton7 = nullptr;
    TGroupBox* ParagraphGroup = nullptr;
    TComboBox* AlignBox = nullptr;   // left, centre, right
    TComboBox* AlignVBox = nullptr;  // top, centre, bottom
    TComboBox* ComboBox1 = nullptr;  // horizontal, vertical text
    TSpinEdit* LetterSpace = nullptr;
    TSpinEdit* RowSpace = nullptr;
    TSpinEdit* HorizScale = nullptr;
    TEdit* Angle = nullptr;     // each character's turn
    TEdit* Rotate = nullptr;    // the whole text's turn
    TEdit* TransEdit = nullptr; // transparency in percent: 100 - opacity
    TCheckBox* Overprintfillchk = nullptr;
    TCheckBox* RotateCheck = nullptr;  // characters on a circle
    TComboBox* RotateDir = nullptr;    // clockwise 0, anticlockwise 1
    TGroupBox* RainbowGroup = nullptr;  // "彩虹文字"
    TRadioButton* RadioNone = nullptr;
    TRadioButton* RandomChk = nullptr;
    TRadioButton* GradientChk = nullptr;
    TEdit* CodeRowNum = nullptr;  // colour groups
    TEdit* CodeColNum = nullptr;  // colours per group
    TStringGrid* CodeColorGrid = nullptr;
    TGroupBox* WarpGroup = nullptr;  // "变形文字"
    TComboBox* patternBox = nullptr;
    TEdit* RAngle = nullptr;  // bend in degrees
    TCheckBox* AntiCheck = nullptr;
    TCheckBox* SupCheck = nullptr;
    TGroupBox* DigitGroup = nullptr;  // "彩色数字"
    TRadioButton* ColorRadio0 = nullptr;
    TRadioButton* ColorRadio1 = nullptr;
    TRadioButton* ColorRadio2 = nullptr;
    TComboBox* ColBox = nullptr;  // the fields of the connected source
    TStringGrid* NumColorGrid = nullptr;  // digit k in cell k
    TGroupBox* SpaceGroup = nullptr;  // "文本空格"
    TStringGrid* StringGrid1 = nullptr;  // 11 rows: titles, then position, count, character
    TButton* ConfirmBtn = nullptr;
    TButton* CancelBtn = nullptr;

    // An element's grid counts as the window holds them: 1 to 16 each, so
    // never more than the 256 colours (an element with more keeps its first
    // 16 rows and columns).
    static void gridsize(int& cols, int& rows);

    // Takes the digit colours to edit from numcolor.
    void FormShow(TObject* Sender);
    void CodeColNumChange(TObject* Sender);
    void CodeRowNumChange(TObject* Sender);
    void CodeColorGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void CodeColorGridDblClick(TObject* Sender);
    void NumColorGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void NumColorGridDblClick(TObject* Sender);
    // Every number box checked (the first bad one takes the focus and the
    // window stays open); then the edited digit colours become numcolor and
    // the modal result is 1.
    void ConfirmBtnClick(TObject* Sender);
    void CancelBtnClick(TObject* Sender);

private:
    void resizegrid(TEdit* box, bool columns);
    String digits_;  // the digit colours being edited: numcolor takes them on OK
};
extern TSelfFitForm* SelfFitForm;
