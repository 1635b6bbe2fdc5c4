#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "dialogs/bardatabind.h"

#include <mutex>

TBardataBind* BardataBind = nullptr;

TBardataBind::TBardataBind(TComponent* AOwner) : TForm(AOwner)
{
    TransChk = new TCheckBox(this);
    TransChk->Caption = String("白条透明");
    TransChk->Parent = this;
    TransChk->OnClick = [this](TObject*) { transparentBars = TransChk->Checked; };
}

TBardataBind::~TBardataBind() = default;

namespace {
std::mutex publishedLock;
BarcodeEnvironment published;
}  // namespace

void publishBarcodeEnvironment(const BarcodeEnvironment& env)
{
    std::lock_guard<std::mutex> l(publishedLock);
    published = env;
}

BarcodeEnvironment publishedBarcodeEnvironment()
{
    std::lock_guard<std::mutex> l(publishedLock);
    return published;
}

BarcodeEnvironment TBardataBind::currentEnvironment() const
{
    return environment ? environment() : publishedBarcodeEnvironment();
}
