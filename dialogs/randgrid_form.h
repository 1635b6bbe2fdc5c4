// The random-grid dialog: the bound field, the two pictures and the colour
// list of the selected random grid, loaded at showing and applied on OK.
// Its picture boxes are read after output jobs, so a cancel puts back what
// they held at showing.
#pragma once

#include "dialogs/randline_pro.h"

class TRandGrid;

class Trandgridfrm : public TForm {
public:
    explicit Trandgridfrm(TComponent* AOwner);
    String ClassName() const override { return "Trandgridfrm"; }
    TComboBox* ColName = nullptr;  // the source's fields, refilled by the connect command
    TEdit* Edit1 = nullptr;        // the first picture
    TButton* Add1Btn = nullptr;
    TEdit* Edit2 = nullptr;        // the second picture
    TButton* Add2Btn = nullptr;
    TEdit* ColorNum = nullptr;
    TStringGrid* ColorGrid = nullptr;
    TButton* ConfirmBtn = nullptr;
    TButton* CancelBtn = nullptr;
    String color;  // the colour list being edited
    TColor colorarr[256] = {};
    // The random grid being edited: the selected one at showing, else none.
    TRandGrid* grid = nullptr;

    // Anything but OK puts the boxes and the list back as they were shown.
    int ShowModal() override;
    void FormShow(TObject* Sender);
    void AddBtnClick(TEdit* box);
    void ColorNumChange(TObject* Sender);
    void ColorGridDblClick(int cell);
    void ConfirmBtnClick(TObject* Sender);
    void CancelBtnClick(TObject* Sender);

private:
    colorlist::Editor cells_{this, color, colorarr, 8, 110};
    struct Shown {
        String colname, file1, file2, color, count;
        TColor colors[256];
    } shown_{};
};
extern Trandgridfrm* randgridfrm;
