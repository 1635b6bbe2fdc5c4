// Stand-ins for the main window's page, data-source and background commands
// that the template reader calls and that other parts of the program will
// provide: each does the least a load needs and logs once that it stood in.
#include "app/log.h"
#include "app/smartform.h"
#include "app/stretch_handle.h"
#include "app/trans_edit.h"

namespace {

void standin(const char* name) {
    static QSet<QString> logged;
    if (logged.contains(name)) return;
    logged.insert(name);
    WriteLog(String("stand-in used: TSmartForm::") + name);
}

// The controls of a page that belong to the window, not to the design.
bool fixedcontrol(const TSmartForm* f, const TControl* c) {
    return c == f->Image1 || c == f->StretchHandle1 || c == f->TransEditTemp;
}

void clearpage(TSmartForm* f, TWinControl* page) {
    std::vector<TControl*> doomed;
    for (int i = 0; i < page->ControlCount(); ++i) {
        TControl* c = page->GetControl(i);
        if (!fixedcontrol(f, c)) doomed.push_back(c);
    }
    for (TControl* c : doomed) delete c;
}

}  // namespace

int dbflag = 0;

void TSmartForm::delpages() {
    standin("delpages");
    Image1->Parent = Scroll0;
    while (PageControl1->PageCount() > 1) {
        TTabSheet* tab = PageControl1->GetPage(PageControl1->PageCount() - 1);
        for (int i = tab->ControlCount() - 1; i >= 0; --i) {
            if (auto* box = dynamic_cast<TWinControl*>(tab->GetControl(i))) {
                clearpage(this, box);
                delete box;
            }
        }
        delete tab;
    }
    clearpage(this, Scroll0);
    PageControl1->ActivePageIndex = 0;
    scrollbox = Scroll0;
}

void TSmartForm::N1Click(TObject* Sender) {
    (void)Sender;
    standin("N1Click");
}

void TSmartForm::PageControl1Change(TObject* Sender) {
    (void)Sender;
    standin("PageControl1Change");
    if (TScrollBoxEx* box = getscrollbox()) scrollbox = box;
}

void TSmartForm::PDF1Click(TObject* Sender) {
    (void)Sender;
    standin("PDF1Click");
}

void TSmartForm::NnewconnectClick(TObject* Sender) {
    (void)Sender;
    standin("NnewconnectClick");
}

TScrollBoxEx* TSmartForm::getscrollbox() {
    TTabSheet* tab = PageControl1->ActivePage;
    if (!tab) return nullptr;
    // Every digit after the four letters of "Page": no limit on the page count.
    const String caption = tab->Caption;
    String number = caption.SubString(5, caption.Length());
    TScrollBoxEx* box = nullptr;
    if (tab == TabSheet1)
        box = Scroll0;
    else
        box = dynamic_cast<TScrollBoxEx*>(FindComponent("Scroll" + number));
    if (box) {
        Image1->Parent = box;
        Image1->Left = 0;
        Image1->Top = 0;
    }
    return box;
}
