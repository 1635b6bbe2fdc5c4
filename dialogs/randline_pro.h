// The random-line dialog, and the colour-list editor that it shares with the
// random-grid dialog: a row of colour cells over a list of colour texts
// ("c_m_y_k" in whole percent or "r_g_b", joined by ":"), a cell edited
// through the colour window.
#pragma once

#include "vcl/vcl_gui.h"

class TStringGrid;

// An edit box with its label to the left, both owned by the form.
TEdit* labelledit(TForm* f, const String& name, int x, int y, const String& caption, int labelwidth, int editwidth);

namespace colorlist {

// The most cells a list editor offers.
constexpr int maxcells = 16;

// The screen colour of one list entry: four parts are CMYK through
// cmyktorgb, otherwise the first three parts are red, green and blue (low
// bytes; a missing or non-numeric part counts 0).
TColor entrycolor(const String& entry);
// The entries of a list ("" has none).
int entries(const String& list);
// Fills table[0 .. min(entries, capacity) - 1] from the list; the entries filled.
int fill(const String& list, TColor* table, int capacity);
// The list cut or padded with "0_0_0_100" to n entries (n >= 0).
String resized(const String& list, int n);

// The cells of a list editor: one grid row of colour cells and the cell
// count box, kept in step with a list and its 256 screen colours, both held
// by the dialog.
class Editor {
public:
    Editor(TForm* owner, String& list, TColor* colors, int x, int y);
    TEdit* count = nullptr;  // the number of cells, 1 .. maxcells
    TStringGrid* grid = nullptr;
    String& list;
    TColor* const colors;

    // Shows the list as it stands: max(1, entries) cells.
    void show();
    // The count box changed: a count in 1 .. maxcells keeps the first entries
    // and pads with black up to it; anything else changes nothing.
    void countchange();
    // The colour window on cell i; on OK the cell and its entry take the
    // colour. A list shorter than the cell is padded first.
    void edit(int i);
    // The list cut or padded with black to n entries, the cells with it.
    void settle(int n);

private:
    void drawcells(int n);
};

}  // namespace colorlist

class TRandLinePro : public TForm {
public:
    explicit TRandLinePro(TComponent* AOwner);
    String ClassName() const override { return "TRandLinePro"; }
    TEdit* rows = nullptr;
    TEdit* cols = nullptr;
    TEdit* num = nullptr;
    TEdit* ColorNum = nullptr;
    TEdit* LenEdt = nullptr;
    TComboBox* thick = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TRadioButton* Radioline = nullptr;
    TRadioButton* Radiocurve = nullptr;
    TRadioButton* Radiodot = nullptr;
    TRadioButton* Radioboth = nullptr;
    TStringGrid* ColorGrid = nullptr;
    TButton* ConfirmBtn = nullptr;
    TButton* CancelBtn = nullptr;
    // The colour list and the screen colours of its cells; the property
    // command fills both before showing and reads `color` after OK.
    String color;
    TColor colorarr[256] = {};

    void FormShow(TObject* Sender);
    void ColorNumChange(TObject* Sender);
    void ColorGridDblClick(int cell);
    void ConfirmBtnClick(TObject* Sender);
    void CancelBtnClick(TObject* Sender);

    // The number of a `thick` text: the text with every " mm" removed.
    static String thicknumber(const String& text);

private:
    colorlist::Editor cells_{this, color, colorarr, 8, 100};
};
extern TRandLinePro* RandLinePro;
