// Design pages: the millimetre-to-pixel conversion, the shown page's scroll
// box, inserting and deleting pages, switching pages and page setup.
#include "app/smartform.h"

#include "base/i18.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "designer/kind_table.h"
#include "layout/layout_forms.h"
#include "model/mytrans.h"
#include "model/qrcode.h"

#include <set>

int TSmartForm::mmtoscreen(double mm, bool horizontal) const
{
    const double divisor = horizontal ? screenX : screenY;
    if (divisor > -0.00001 && divisor < 0.00001) return -1;
    const double px = mm / divisor + 0.5;
    // Lengths from a damaged file stay within what a control can take.
    constexpr double limit = 1e7;
    if (!(px > -limit)) return px != px ? 0 : int(-limit);
    if (px > limit) return int(limit);
    return int(px);
}

TScrollBoxEx* TSmartForm::getscrollbox()
{
    // The shown tab's own box: its one scroll box named "Scroll" + index. A
    // lookup by the caption's digits would give page 100 the box of page 10.
    TTabSheet* tab = PageControl1 ? PageControl1->ActivePage() : nullptr;
    if (!tab) return nullptr;
    TScrollBoxEx* box = nullptr;
    for (int i = 0; i < tab->ControlCount() && !box; ++i) {
        auto* s = dynamic_cast<TScrollBoxEx*>(tab->GetControl(i));
        if (s && s->Name().Pos("Scroll") == 1) box = s;
    }
    if (!box) return nullptr;
    if (Image1->Parent() != box) {
        Image1->Parent = box;
        // A control joins its new parent on top; the sheet stays beneath
        // the page's elements.
        Image1->SendToBack();
    }
    Image1->Left = 0;
    Image1->Top = 0;
    return box;
}

TScrollBoxEx* TSmartForm::newpagebox(TTabSheet* tab, int index)
{
    auto* box = new TScrollBoxEx(this);
    box->Parent = tab;
    box->DoubleBuffered = true;
    box->Name = "Scroll" + IntToStr(index);
    box->Color = clSilver;
    box->Align = alClient;
    box->BorderStyle = bsNone;
    box->Ctl3D = false;
    box->AutoScroll = false;
    wirepagebox(box);
    return box;
}

void TSmartForm::wirepagebox(TScrollBoxEx* box)
{
    box->OnClick = [this](TObject* s) { Scroll0Click(s); };
    box->OnScrollHorz = [this](TObject* s, TScrollAction a) { Scroll0ScrollHorz(s, a); };
    box->OnScrollVert = [this](TObject* s, TScrollAction a) { Scroll0ScrollVert(s, a); };
}

void TSmartForm::NinputpClick(TObject*)
{
    const int n = PageControl1->PageCount();
    auto* tab = new TTabSheet(PageControl1);
    tab->PageControl = PageControl1;
    tab->Caption = "Page" + IntToStr(n);
    tab->ParentFont = true;
    tab->BorderWidth = 0;
    tab->Left = 4;
    TScrollBoxEx* box = newpagebox(tab, n);
    Image1->Parent = box;
    PageControl1->SelectNextPage(true, true);
    Ninput->Enabled = true;
    drawruler();
    drawcell();
    Ninput->Enabled = true;
    Ndelp->Enabled = true;
    Ndelp1->Enabled = true;
}

void TSmartForm::NdelpClick(TObject*)
{
    const int k = PageControl1->ActivePageIndex;
    const int n = PageControl1->PageCount();
    // The design always keeps one page (the command is disabled then).
    if (k < 0 || k >= n || n <= 1) {
        Ndelp->Enabled = n > 1;
        Ndelp1->Enabled = n > 1;
        return;
    }
    TTabSheet* gone = PageControl1->Pages[k];
    const int shown = k + 1 < n ? k + 1 : k - 1;
    TTabSheet* next = PageControl1->Pages[shown];
    TScrollBoxEx* nextbox = nullptr;
    for (int i = 0; i < next->ControlCount() && !nextbox; ++i)
        nextbox = dynamic_cast<TScrollBoxEx*>(next->GetControl(i));

    // The shared controls live on: the paint box and the in-place editor move
    // to the page shown next, the handle lets go and waits on the window.
    StretchHandle1->Detach();
    StretchHandle1->Parent = this;
    if (nextbox) {
        Image1->Parent = nextbox;
        if (TransEdit1) {
            TransEdit1->Visible = false;
            TransEdit1->Parent = nextbox;
        }
    }
    // Nothing keeps a pointer to a control that goes with the page: the
    // last editor, and links between texts and random QR codes of pages
    // that stay and this one.
    if (transource && transource->Parent() && transource->Parent()->Parent() == gone) transource = nullptr;
    std::set<const void*> going;
    for (int i = 0; i < gone->ControlCount(); ++i)
        if (auto* box = dynamic_cast<TWinControl*>(gone->GetControl(i)))
            for (int c = 0; c < box->ControlCount(); ++c) going.insert(box->GetControl(c));
    for (int p = 0; p < n; ++p) {
        TTabSheet* tab = PageControl1->Pages[p];
        if (tab == gone) continue;
        for (int i = 0; i < tab->ControlCount(); ++i) {
            auto* box = dynamic_cast<TWinControl*>(tab->GetControl(i));
            for (int c = 0; box && c < box->ControlCount(); ++c) {
                TControl* ctl = box->GetControl(c);
                if (auto* t = elementas<TMyTrans>(ctl); t && going.count(t->randqr)) t->randqr = nullptr;
                if (auto* q = elementas<TRandQr>(ctl); q && going.count(q->image)) q->image = nullptr;
                if (auto* r = elementas<TRichImage>(ctl); r && going.count(r->myedit)) r->myedit = nullptr;
            }
        }
    }

    PageControl1->ActivePage = next;
    delete gone;

    // Page i keeps the caption "page0" / "Page" + i and the box "Scroll" + i.
    for (int i = k; i < PageControl1->PageCount(); ++i) {
        TTabSheet* tab = PageControl1->Pages[i];
        tab->Caption = i == 0 ? String("page0") : "Page" + IntToStr(i);
        for (int c = 0; c < tab->ControlCount(); ++c)
            if (auto* box = dynamic_cast<TScrollBoxEx*>(tab->GetControl(c))) box->Name = "Scroll" + IntToStr(i);
    }
    if (k == 0) {
        TabSheet1 = PageControl1->Pages[0];
        for (int c = 0; c < TabSheet1->ControlCount(); ++c)
            if (auto* box = dynamic_cast<TScrollBoxEx*>(TabSheet1->GetControl(c))) Scroll0 = box;
        Scroll0->HorzScrollBar()->Tracking = true;
        Scroll0->VertScrollBar()->Tracking = true;
    }
    Ndelp->Enabled = PageControl1->PageCount() != 1;
    Ndelp1->Enabled = PageControl1->PageCount() != 1;
    PageControl1Change(PageControl1);
}

void TSmartForm::PageControl1Changing(TObject*, bool& AllowChange)
{
    if (TScrollBoxEx* box = getscrollbox()) {
        box->VertScrollBar()->Position = 0;
        box->HorzScrollBar()->Position = 0;
    }
    AllowChange = true;
}

void TSmartForm::PageControl1Change(TObject*) { drawimage(); }

void TSmartForm::PageControl1ContextPopup(TObject*, TPoint MousePos, bool& Handled)
{
    // A right click on a tab offers the page menu; elsewhere nothing.
    if (PageControl1->IndexOfTabAt(MousePos.x, MousePos.y) < 0) return;
    const TPoint at = PageControl1->ClientToScreen(MousePos);
    PopupMenu1->PopupComponent = PageControl1;
    PopupMenu1->Popup(at.x, at.y);
    Handled = true;
}

void TSmartForm::drawimage()
{
    TScrollBoxEx* box = getscrollbox();
    if (!box) return;
    // The paint box now sits on this page; it shows the page's own sheet.
    if (paintflag != 1) drawcell();
    if (overprint == 0) PDF2image(1);
    for (int i = 0; i < box->ControlCount(); ++i) {
        if (paintflag == 1) break;
        TControl* c = box->GetControl(i);
        using K = ElementKind;
        if (iskind(c, K::text)) {
            static_cast<TMyTrans*>(c)->showimage();
        } else if (iskind(c, {K::picture, K::qrcode, K::richtext, K::shape, K::barcode, K::randline, K::randgrid,
                              K::curvetext, K::randqr, K::moncode}) ||
                   c->ClassName() == "TImage") {
            c->Invalidate();
        }
    }
}

void TSmartForm::NpagesetClick(TObject*)
{
    if (PageSetForm->ShowModal() != mrOk) return;
    const int unit = PageSetForm->unit();
    if (unit == 0 || unit == 1) {
        // Both numbers are read before anything changes: a width that reads
        // and a height that does not leave the page as it was.
        StrToFloat(PageSetForm->WidthEdt->Text);
        StrToFloat(PageSetForm->HeightEdt->Text);
        PageWidth = float(PageSetForm->WidthMM());
        PageHeight = float(PageSetForm->HeightMM());
        TMargin = BMargin = LMargin = RMargin = 0;
    }
    Enabled = true;
    OriginX = 0;
    OriginY = 0;
    ImpositeChk = PageSetForm->ImpositeChk->Checked;
    if (ParamCount() == 1 && PageSetForm->Timer1->Enabled) PageSetForm->Timer1->Enabled = false;
    ComboBox3Change(ComboBox3);
    Image1->Invalidate();
}

void TSmartForm::bindpagecommands()
{
    Ninputp->OnClick = [this](TObject* s) { NinputpClick(s); };
    Ndelp->OnClick = [this](TObject* s) { NdelpClick(s); };
    PageControl1->OnChanging = [this](TObject* s, bool& allow) { PageControl1Changing(s, allow); };
    PageControl1->OnChange = [this](TObject* s) { PageControl1Change(s); };
    PageControl1->OnContextPopup = [this](TObject* s, TPoint p, bool& h) { PageControl1ContextPopup(s, p, h); };
    Ninputp1->OnClick = Ninputp->OnClick;
    Ndelp1->OnClick = Ndelp->OnClick;
    Ndelp->Enabled = PageControl1->PageCount() != 1;
    Ndelp1->Enabled = PageControl1->PageCount() != 1;
    wirepagebox(Scroll0);
    bindzoomcommands();
    bindrulercommands();
}
