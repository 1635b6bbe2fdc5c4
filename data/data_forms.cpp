#include "data/data_forms.h"

#include "ado.h"

TSheetfrm* Sheetfrm = nullptr;

TSheetfrm::TSheetfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "Sheetfrm";
    Caption = "选择表";
    ListBox1 = MakeControl<TListBox>(this, this, "ListBox1", 8, 8, 220, 120);
    ListBox2 = MakeControl<TListBox>(this, this, "ListBox2", 8, 132, 220, 120);
    AddBtn = MakeControl<TButton>(this, this, "AddBtn", 236, 40, 60, 24);
    AddBtn->Caption = ">";
    AddBtn->OnClick = [this](TObject*) {
        const int i = ListBox1->ItemIndex;
        // One table, or two for a join.
        if (i < 0 || ListBox2->Items()->Count() >= 2) return;
        const String name = ListBox1->Items()->Get(i);
        if (ListBox2->Items()->IndexOf(name) < 0) ListBox2->Items()->Add(name);
    };
    RemoveBtn = MakeControl<TButton>(this, this, "RemoveBtn", 236, 160, 60, 24);
    RemoveBtn->Caption = "<";
    RemoveBtn->OnClick = [this](TObject*) {
        const int i = ListBox2->ItemIndex;
        if (i >= 0) ListBox2->Items()->Delete(i);
    };
    OkBtn = MakeControl<TButton>(this, this, "OkBtn", 8, 260, 80, 26);
    OkBtn->Caption = "确定";
    OkBtn->ModalResult = mrOk;
    CancelBtn = MakeControl<TButton>(this, this, "CancelBtn", 100, 260, 80, 26);
    CancelBtn->Caption = "取消";
    CancelBtn->ModalResult = mrCancel;
}

TSeldatasrcForm* SeldatasrcForm = nullptr;

TSeldatasrcForm::TSeldatasrcForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "SeldatasrcForm";
    buildwizard();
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
