#include "data/data_forms.h"

TSheetfrm* Sheetfrm = nullptr;
TSheetfrm::TSheetfrm(TComponent* AOwner) : TForm(AOwner) { Name = "Sheetfrm"; }

TSeldatasrcForm* SeldatasrcForm = nullptr;
TSeldatasrcForm::TSeldatasrcForm(TComponent* AOwner) : TForm(AOwner) { Name = "SeldatasrcForm"; }

TDbmain* Dbmain = nullptr;
TDbmain::TDbmain(TComponent* AOwner) : TForm(AOwner) { Name = "Dbmain"; }

Tdbsel* dbsel = nullptr;
Tdbsel::Tdbsel(TComponent* AOwner) : TForm(AOwner) { Name = "dbsel"; }
