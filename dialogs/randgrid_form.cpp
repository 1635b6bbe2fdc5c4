// The random-grid dialog. It finds its element through the selection handle,
// checks both pictures before it touches anything, and only then writes the
// element, replaces its pictures and builds a new arrangement.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include "dialogs/randgrid_form.h"

#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "dialogs/box_checks.h"
#include "dialogs/image_pro.h"
#include "model/element_kinds.h"
#include "model/random_pattern.h"
#include "vcl/dialogs.h"
#include "vcl/grids.h"

// Edits a random grid's field, two picture paths and colour list, with the colour cells run by a
// colorlist::Editor that works on this form's color and colorarr. FormShow loads the boxes from
// the selected grid and takes a snapshot into shown_; ShowModal writes that snapshot back unless
// the result is mrOk. The grid itself is written in ConfirmBtnClick, so the pointer found at
// showing has to stay valid until the dialog closes.
Trandgridfrm* randgridfrm = nullptr;

namespace {

// The edit box runs from 8 + 80 = 88 to 318, which leaves 8 pixels before the button. The handler
// captures its own box, so both buttons can share AddBtnClick.
TEdit* picturebox(Trandgridfrm* f, const char* name, const char* button, int y, const String& caption, TButton*& add)
{
    TEdit* e = labelledit(f, name, 8, y, caption, 80, 230);
    add = MakeControl<TButton>(f, f, button, 326, y - 2, 85, 26);
    add->Caption = "添加";
    add->OnClick = [f, e](TObject*) { f->AddBtnClick(e); };
    return e;
}

}  // namespace

Trandgridfrm::Trandgridfrm(TComponent* AOwner) : TForm(AOwner)
{
    Name = "randgridfrm";
    Caption = "随机网格";
    BorderStyle = fbsDialog;
    Position = poMainFormCenter;
    SetClientWidth(420);
    SetClientHeight(280);
    TLabel* l = MakeControl<TLabel>(this, this, "ColNameLabel", 8, 14, 80, 18);
    l->Caption = "数据字段：";
    ColName = MakeControl<TComboBox>(this, this, "ColName", 88, 10, 230, 22);
    Edit1 = picturebox(this, "Edit1", "Add1Btn", 44, "图片一：", Add1Btn);
    Edit2 = picturebox(this, "Edit2", "Add2Btn", 76, "图片二：", Add2Btn);
    // cells_ is built by its member initialiser before this body runs, so its count box and grid
    // already exist here.
    ColorNum = cells_.count;
    ColorNum->OnChange = [this](TObject* s) { ColorNumChange(s); };
    ColorGrid = cells_.grid;
    ConfirmBtn = MakeControl<TButton>(this, this, "ConfirmBtn", 230, 242, 85, 26);
    ConfirmBtn->Caption = "确定";
    ConfirmBtn->OnClick = [this](TObject* s) { ConfirmBtnClick(s); };
    CancelBtn = MakeControl<TButton>(this, this, "CancelBtn", 325, 242, 85, 26);
    CancelBtn->Caption = "取消";
    CancelBtn->Cancel = true;
    CancelBtn->OnClick = [this](TObject* s) { CancelBtnClick(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
}

int Trandgridfrm::ShowModal()
{
    const int r = TForm::ShowModal();
    if (r != mrOk) {
        ColName->Text = shown_.colname;
        Edit1->Text = shown_.file1;
        Edit2->Text = shown_.file2;
        // The list goes back before the count text: a change event from ColorNum settles the list
        // to that count and has to find the old list. The colour table comes last and overwrites
        // whatever that event filled in.
        color = shown_.color;
        ColorNum->Text = shown_.count;
        std::copy(std::begin(shown_.colors), std::end(shown_.colors), colorarr);
    }
    return r;
}

void Trandgridfrm::FormShow(TObject*)
{
    // Cleared first, so without exactly one selected random grid OK writes to no element; the
    // boxes then keep their earlier contents.
    grid = nullptr;
    TStretchHandle* h = SmartForm ? SmartForm->StretchHandle1 : nullptr;
    if (h && h->GetChildCount() == 1 && iskind(h->GetChildControl(0), ElementKind::randgrid)) {
        grid = static_cast<TRandGrid*>(h->GetChildControl(0));
        ColName->Text = grid->colname;
        Edit1->Text = grid->filename;
        Edit2->Text = grid->pathname;
        color = grid->randomcolor;
        ColorNum->Text = IntToStr(colorlist::entries(color));
    }
    // Fills colorarr from the list, so it has to run before the snapshot copies that table.
    cells_.show();
    shown_.colname = ColName->Text;
    shown_.file1 = Edit1->Text;
    shown_.file2 = Edit2->Text;
    shown_.color = color;
    shown_.count = ColorNum->Text;
    std::copy(colorarr, colorarr + 256, shown_.colors);
}

void Trandgridfrm::AddBtnClick(TEdit* box)
{
    TOpenDialog dialog(this);
    dialog.Filter = staticpicturefilter();
    dialog.DefaultExt = "jpg";
    if (dialog.Execute()) box->Text = dialog.FileName;
}

void Trandgridfrm::ColorNumChange(TObject*) { cells_.countchange(); }

void Trandgridfrm::ColorGridDblClick(int cell) { cells_.edit(cell); }

void Trandgridfrm::ConfirmBtnClick(TObject*)
{
    TPicture pictures[2];
    TEdit* boxes[2] = {Edit1, Edit2};
    // An empty path is accepted and means no picture. A failed load returns with ModalResult
    // unset, so the dialog stays open.
    for (int i = 0; i < 2; ++i) {
        const String path = boxes[i]->Text;
        if (!path.IsEmpty() && !loadpicture(path, pictures[i])) {
            ShowMessage("图片无法打开：" + path);
            if (boxes[i]->CanFocus()) boxes[i]->SetFocus();
            return;
        }
    }
    int n = 0;
    if (!wholebox(ColorNum, 1, colorlist::maxcells, n)) return;
    cells_.settle(n);
    if (grid) {
        grid->colname = ColName->Text;
        grid->filename = Edit1->Text;
        grid->pathname = Edit2->Text;
        TImage** bits[2] = {&grid->bit1, &grid->bit2};
        for (int i = 0; i < 2; ++i) {
            // The old image goes even when the path is now empty; the pointer then stays null.
            delete *bits[i];
            *bits[i] = nullptr;
            if (boxes[i]->Text().IsEmpty()) continue;
            auto* image = new TImage(SmartForm);
            image->AutoSize = true;
            image->Picture()->Assign(&pictures[i]);
            *bits[i] = image;
        }
        grid->randomcolor = color;
        const int cap = int(std::size(grid->randomcolorarr));
        std::copy(colorarr, colorarr + std::min(n, cap), grid->randomcolorarr);
        grid->rand();
        grid->draw();
    }
    ModalResult = mrOk;
}

void Trandgridfrm::CancelBtnClick(TObject*) { ModalResult = mrCancel; }
