#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "dialogs/bardatabind.h"

#include <mutex>

#include "app/smartform.h"

TBardataBind* BardataBind = nullptr;

TBardataBind::TBardataBind(TComponent* AOwner) : TForm(AOwner)
{
    TransChk = new TCheckBox(this);
    TransChk->Caption = String("白条透明");
    TransChk->Parent = this;
    TransChk->OnClick = [this](TObject*) { transparentBars = TransChk->Checked; };
    Colname = new TComboBox(this);
    Colname->Name = "Colname";
    Colname->Parent = this;
    ColBox = new TComboBox(this);
    ColBox->Name = "ColBox";
    ColBox->Parent = this;
}

TBardataBind::~TBardataBind() = default;

namespace {
std::mutex publishedLock;
BarcodeEnvironment published;
thread_local const BarcodeJobPage* jobPage = nullptr;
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

BarcodeJobPage::BarcodeJobPage(double width, double height) : outer_(jobPage), width_(width), height_(height)
{
    jobPage = this;
}

BarcodeJobPage::~BarcodeJobPage() { jobPage = outer_; }

bool BarcodeJobPage::current(double& width, double& height)
{
    if (!jobPage) return false;
    width = jobPage->width_;
    height = jobPage->height_;
    return true;
}

BarcodeEnvironment TBardataBind::currentEnvironment() const
{
    BarcodeEnvironment env = environment ? environment() : publishedBarcodeEnvironment();
    // Read at every call: the zoom changes while the designer runs, and each
    // job draws its own page.
    env.zoom = bl > 0 ? bl : 1;
    if (jobPage) {
        env.pdf.pageWidth = jobPage->width_;
        env.pdf.pageHeight = jobPage->height_;
    }
    return env;
}
