#include "datatools/datatools_forms.h"

TSpliter* Spliter = nullptr;

TSpliter::TSpliter(TComponent* AOwner) : TForm(AOwner) {
    Name = "Spliter";
    Edit1 = new TEdit(this);
    Edit1->Name = "Edit1";
    Edit1->Parent = this;
    Edit1->SetBounds(8, 8, 220, 22);
}

TSelectDataForm* SelectDataForm = nullptr;

TSelectDataForm::TSelectDataForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "SelectDataForm";
    MemoSql = new TMemo(this);
    MemoSql->Name = "MemoSql";
    MemoSql->Parent = this;
    MemoSql->SetBounds(8, 8, 220, 80);
}

TSortForm* SortForm = nullptr;

TSortForm::TSortForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "SortForm";
}

TVarfrm* Varfrm = nullptr;

TVarfrm::TVarfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "Varfrm";
    VarGrid = new TStringGrid(this);
    VarGrid->Name = "VarGrid";
    VarGrid->Parent = this;
    VarGrid->SetBounds(8, 8, 220, 160);
}
