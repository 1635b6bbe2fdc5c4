#include "data/data_forms.h"

#include "ado.h"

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
    CheckBox1 = MakeControl<TCheckBox>(this, this, "CheckBox1", 240, 8, 160, 22);
    CheckBox1->Caption = "首行包含字段名";
    CheckBox2 = MakeControl<TCheckBox>(this, this, "CheckBox2", 240, 34, 160, 22);
    CheckBox2->Caption = "首行包含字段名";
    corplist = new TStringList();
    connection_ = std::make_unique<TADOConnection>();
    query_ = std::make_unique<TADOQuery>();
    query_->Connection = connection_.get();
    ADOConnection1 = connection_.get();
    ADOQuery1 = query_.get();
}

TSeldatasrcForm::~TSeldatasrcForm() {
    delete corplist;
    query_.reset();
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
