#include "data/data_forms.h"

#include "ado.h"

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
