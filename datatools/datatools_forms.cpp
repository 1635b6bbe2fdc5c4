#include "datatools/datatools_forms.h"

TSpliter* Spliter = nullptr;

TSpliter::TSpliter(TComponent* AOwner) : TForm(AOwner) {
    Name = "Spliter";
    Edit1 = MakeControl<TEdit>(this, this, "Edit1", 8, 8, 220, 22);
}

TSelectDataForm* SelectDataForm = nullptr;

TSelectDataForm::TSelectDataForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "SelectDataForm";
    MemoSql = MakeControl<TMemo>(this, this, "MemoSql", 8, 8, 220, 80);
}

TSortForm* SortForm = nullptr;

TSortForm::TSortForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "SortForm";
}

TVarfrm* Varfrm = nullptr;

TVarfrm::TVarfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "Varfrm";
    VarGrid = MakeControl<TStringGrid>(this, this, "VarGrid", 8, 8, 220, 160);
}
