/*
 * Builds the page-number dialog with its preset values. It has no handlers of its own: the two
 * buttons close it through their ModalResult, and the caller reads the controls after mrOk, as
 * TCutForm::PageNoBoxClick does. The texts are not checked here, so the reader has to cope with
 * entries that are no numbers.
 */
#include "layout/foot_form.h"

#include "base/i18.h"
#include "layout/form_parts.h"

TFoot* Foot = nullptr;

TFoot::TFoot(TComponent* AOwner) : TForm(AOwner)
{
    Name = "Foot";
    BorderStyle = fbsDialog;
    Position = poMainFormCenter;
    SetBounds(0, 0, 320, 280);
    i18reader f;
    Caption = f.text("345", "页码");
    // Makes one label and edit pair and stores both in the members passed by reference. The label
    // sits 4 pixels lower to line up with the text in the edit.
    auto row = [&](const char* lname, const char* key, const char* text, const char* ename, const char* value,
                   int y, TLabel*& l, TEdit*& e) {
        l = layout::putlabel(this, this, lname, 10, y + 4, f.text(key, text));
        e = layout::putedit(this, this, ename, 120, y, 180, value);
    };
    row("Label7", "285", "前缀", "Prefix", "", 10, Label7, Prefix);
    row("Label6", "111", "字体大小", "footsize", "7", 40, Label6, footsize);
    row("Label3", "385", "横坐标(mm)", "footleft", "28", 70, Label3, footleft);
    row("Label4", "387", "纵坐标(mm)", "footbottom", "18", 100, Label4, footbottom);
    Label5 = MakeControl<TLabel>(this, this, "Label5", 10, 134, 0, 0);
    Label5->Caption = f.text("445", "添加页码处");
    ComboBox2 = MakeControl<TComboBox>(this, this, "ComboBox2", 120, 130, 180, 22);
    ComboBox2->Style = csDropDownList;
    // The order is part of the meaning: callers keep the ItemIndex, not the translated text. The
    // preset 1 is the bottom edge.
    for (auto [key, text] : {std::pair{"92", "上部"}, {"93", "底部"}, {"94", "左边"}, {"95", "右边"}})
        ComboBox2->Items()->Add(f.text(key, text));
    ComboBox2->ItemIndex = 1;
    ColCheck = MakeControl<TCheckBox>(this, this, "ColCheck", 10, 164, 140, 22);
    ColCheck->Caption = f.text("1821", "显示列头");
    RowCheck = MakeControl<TCheckBox>(this, this, "RowCheck", 160, 164, 140, 22);
    RowCheck->Caption = f.text("520", "显示行首");
    Confirm = MakeControl<TButton>(this, this, "Confirm", 110, 210, 90, 28);
    Confirm->Caption = f.text("96", "确定");
    Confirm->ModalResult = mrOk;
    Cancel = MakeControl<TButton>(this, this, "Cancel", 210, 210, 90, 28);
    Cancel->Caption = f.text("97", "取消");
    Cancel->ModalResult = mrCancel;
}
