/*
 * Lays out the one-to-n dialog and its start values; it attaches no handlers, so the entries live
 * only in the edits, where other code reads them.
 */
#include "layout/o2n_form.h"

#include "base/i18.h"
#include "layout/form_parts.h"

To2nfrm* o2nfrm = nullptr;

To2nfrm::To2nfrm(TComponent* AOwner) : TForm(AOwner)
{
    Name = "o2nfrm";
    Caption = "一拖几设置";
    BorderStyle = fbsDialog;
    Position = poMainFormCenter;
    SetBounds(0, 0, 320, 200);
    i18reader f;
    auto label = [&](const char* name, int x, int y, const String& text) {
        return layout::putlabel(this, this, name, x, y, text);
    };
    auto edit = [&](const char* name, int x, int y, const char* text) {
        return layout::putedit(this, this, name, x, y, 50, text, true);
    };
    Label1 = label("Label1", 10, 14, f.text("479", "小包标签数量"));
    // The defaults describe 100 small labels to one big label, which covers 1 row by 2 columns.
    num = edit("num", 150, 10, "100");
    Label2 = label("Label2", 10, 46, f.text("480", "大包标签占几个小包版位"));
    Label3 = label("Label3", 20, 74, f.text("234", "行"));
    rows = edit("rows", 60, 70, "1");
    Label4 = label("Label4", 130, 74, f.text("233", "列"));
    cols = edit("cols", 170, 70, "2");
    Label5 = label("Label5", 10, 106, "大包标起始位置：");
    Label6 = label("Label6", 20, 134, f.text("234", "行"));
    // The start cell counts from 1, so "1" and "1" mean the first row and first column.
    srows = edit("srows", 60, 130, "1");
    Label7 = label("Label7", 130, 134, f.text("233", "列"));
    scols = edit("scols", 170, 130, "1");
}
