// The windows of this folder that start-up creates, with the controls and
// fields that other windows and the jobs read. Their commands and the rest
// of their controls come with the code of each window.
#pragma once

#include "vcl/vcl_gui.h"

class TSpliter : public TForm {
public:
    explicit TSpliter(TComponent* AOwner);
    String ClassName() const override { return "TSpliter"; }
    TEdit* Edit1 = nullptr;
};
extern TSpliter* Spliter;

class TSelectDataForm : public TForm {
public:
    explicit TSelectDataForm(TComponent* AOwner);
    String ClassName() const override { return "TSelectDataForm"; }
    TMemo* MemoSql = nullptr;
};
extern TSelectDataForm* SelectDataForm;

class TSortForm : public TForm {
public:
    explicit TSortForm(TComponent* AOwner);
    String ClassName() const override { return "TSortForm"; }
};
extern TSortForm* SortForm;

class TVarfrm : public TForm {
public:
    explicit TVarfrm(TComponent* AOwner);
    String ClassName() const override { return "TVarfrm"; }
    TStringGrid* VarGrid = nullptr;
};
extern TVarfrm* Varfrm;
