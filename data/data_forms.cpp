#include "data/data_forms.h"

TSheetfrm* Sheetfrm = nullptr;

TSheetfrm::TSheetfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "Sheetfrm";
    Caption = "选择表";
    ListBox1 = MakeControl<TListBox>(this, this, "ListBox1", 8, 8, 220, 120);
    ListBox2 = MakeControl<TListBox>(this, this, "ListBox2", 8, 132, 220, 120);
}

TSeldatasrcForm* SeldatasrcForm = nullptr;

TSeldatasrcForm::TSeldatasrcForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "SeldatasrcForm";
    ListBox1 = MakeControl<TListBox>(this, this, "ListBox1", 8, 8, 220, 120);
    UrlEdt = MakeControl<TEdit>(this, this, "UrlEdt", 8, 132, 220, 22);
    corplist = new TStringList();
}

TSeldatasrcForm::~TSeldatasrcForm() {
    delete corplist;
}

TDbmain* Dbmain = nullptr;

TDbmain::TDbmain(TComponent* AOwner) : TForm(AOwner) {
    Name = "Dbmain";
    Caption = "数据库设置";
    TreeView1 = MakeControl<TTreeView>(this, this, "TreeView1", 8, 8, 220, 160);
}

Tdbsel* dbsel = nullptr;

Tdbsel::Tdbsel(TComponent* AOwner) : TForm(AOwner) {
    Name = "dbsel";
}
