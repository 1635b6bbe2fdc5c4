#include "data/data_forms.h"

TSheetfrm* Sheetfrm = nullptr;

TSheetfrm::TSheetfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "Sheetfrm";
    Caption = "选择表";
    ListBox1 = new TListBox(this);
    ListBox1->Name = "ListBox1";
    ListBox1->Parent = this;
    ListBox1->SetBounds(8, 8, 220, 120);
    ListBox2 = new TListBox(this);
    ListBox2->Name = "ListBox2";
    ListBox2->Parent = this;
    ListBox2->SetBounds(8, 132, 220, 120);
}

TSeldatasrcForm* SeldatasrcForm = nullptr;

TSeldatasrcForm::TSeldatasrcForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "SeldatasrcForm";
    ListBox1 = new TListBox(this);
    ListBox1->Name = "ListBox1";
    ListBox1->Parent = this;
    ListBox1->SetBounds(8, 8, 220, 120);
    UrlEdt = new TEdit(this);
    UrlEdt->Name = "UrlEdt";
    UrlEdt->Parent = this;
    UrlEdt->SetBounds(8, 132, 220, 22);
    corplist = new TStringList();
}

TSeldatasrcForm::~TSeldatasrcForm() {
    delete corplist;
}

TDbmain* Dbmain = nullptr;

TDbmain::TDbmain(TComponent* AOwner) : TForm(AOwner) {
    Name = "Dbmain";
    Caption = "数据库设置";
    TreeView1 = new TTreeView(this);
    TreeView1->Name = "TreeView1";
    TreeView1->Parent = this;
    TreeView1->SetBounds(8, 8, 220, 160);
}

Tdbsel* dbsel = nullptr;

Tdbsel::Tdbsel(TComponent* AOwner) : TForm(AOwner) {
    Name = "dbsel";
}
