#include "datatools/datatools_forms.h"

TSpliter* Spliter = nullptr;
TSpliter::TSpliter(TComponent* AOwner) : TForm(AOwner) { Name = "Spliter"; }

TSelectDataForm* SelectDataForm = nullptr;
TSelectDataForm::TSelectDataForm(TComponent* AOwner) : TForm(AOwner) { Name = "SelectDataForm"; }

TSortForm* SortForm = nullptr;
TSortForm::TSortForm(TComponent* AOwner) : TForm(AOwner) { Name = "SortForm"; }

TVarfrm* Varfrm = nullptr;
TVarfrm::TVarfrm(TComponent* AOwner) : TForm(AOwner) { Name = "Varfrm"; }
