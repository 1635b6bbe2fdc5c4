#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "dialogs/bardatabind.h"

TBardataBind* BardataBind = nullptr;

TBardataBind::TBardataBind(TComponent* AOwner) : TForm(AOwner)
{
    TransChk = new TCheckBox(this);
    TransChk->Caption = String("白条透明");
    TransChk->Parent = this;
    TransChk->OnClick = [this](TObject*) { transparentBars = TransChk->Checked; };
}

TBardataBind::~TBardataBind() = default;

BarcodeEnvironment TBardataBind::currentEnvironment() const
{
    return environment ? environment() : BarcodeEnvironment{};
}
