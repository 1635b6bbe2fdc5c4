// The zoom of the design view and the layout pass it runs: where the page
// sheet sits, the paint box and scroll ranges, and every element of every
// page placed and drawn again from its millimetre box.
#include "app/smartform.h"

#include <iterator>
#include <vector>

#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "designer/kind_table.h"
#include "dialogs/bardatabind.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "model/shape_image.h"

namespace {

constexpr double zoomratios[] = {4, 2, 1.5, 1, 0.75, 0.5, 0.25};

// Places control c at the millimetre box (l, t, w, h) at the current zoom
// and origin, width, height, left and top in that order (each may resize).
template <class C>
void place(TSmartForm* f, C* c, double l, double t, double w, double h)
{
    c->Width = f->mmtoscreen(w * bl, true);
    c->Height = f->mmtoscreen(h * bl, false);
    c->Left = f->mmtoscreen((f->OriginX + l) * bl, true);
    c->Top = f->mmtoscreen((f->OriginY + t) * bl, false);
}

template <class C>
void placeold(TSmartForm* f, C* c, double l, double t, double w, double h)
{
    place(f, c, l, t, w, h);
    c->oldw = c->Width;
    c->oldh = c->Height;
    c->oldx = c->Left;
    c->oldy = c->Top;
}

bool hasdata(const String& caption) { return !caption.IsEmpty() && caption != "0"; }

// The layout of each kind at the current zoom: placed from its millimetre
// box (remembered as its pixel box, except a shape's preview) and drawn
// again where its picture depends on its size.
using Layout = void (*)(TSmartForm*, TControl*);

template <class C>
void layoutplaced(TSmartForm* f, TControl* child)
{
    auto* c = static_cast<C*>(child);
    placeold(f, c, c->l, c->t, c->w, c->h);
}

void layouttext(TSmartForm* f, TControl* child)
{
    auto* c = static_cast<TMyTrans*>(child);
    placeold(f, c, c->l, c->t, c->w, c->h);
    c->Perform(EM_SETZOOM, WPARAM(int(bl * 100)), 100);
    c->showimage();
}

void layoutshapeimage(TSmartForm* f, TControl* child)
{
    auto* c = static_cast<TShapeImage*>(child);
    place(f, c, c->l, c->t, c->w, c->h);
}

void layoutshape(TSmartForm* f, TControl* child)
{
    auto* c = static_cast<TMyShape*>(child);
    placeold(f, c, c->x, c->y, c->w, c->h);
}

void layoutbarcode(TSmartForm* f, TControl* child)
{
    auto* c = static_cast<TMyCode*>(child);
    placeold(f, c, c->l, c->t, c->w, c->h);
    c->PaintCode();
}

void layoutrandqr(TSmartForm* f, TControl* child)
{
    auto* c = static_cast<TRandQr*>(child);
    placeold(f, c, c->l, c->t, c->w, c->h);
    if (hasdata(c->caption)) c->setdata();
}

template <class Code>
void layoutcode(TSmartForm* f, TControl* child)
{
    auto* c = static_cast<Code*>(child);
    placeold(f, c, c->l, c->t, c->w, c->h);
    if (hasdata(c->caption)) c->setdata(c->caption);
}

template <class Pattern>
void layoutpattern(TSmartForm* f, TControl* child)
{
    auto* c = static_cast<Pattern*>(child);
    placeold(f, c, c->l, c->t, c->w, c->h);
    c->draw();
}

void layoutmoncode(TSmartForm* f, TControl* child)
{
    auto* c = static_cast<TMonCode*>(child);
    placeold(f, c, c->l, c->t, c->w, c->h);
    if (BardataBind) BardataBind->DrawMon128(c);
}

void layoutwecode(TSmartForm* f, TControl* child)
{
    auto* c = static_cast<TWeCode*>(child);
    placeold(f, c, c->l, c->t, c->w, c->h);
    c->Invalidate();
    c->BringToFront();
}

void layoutpicture(TSmartForm* f, TControl* child)
{
    auto* c = static_cast<TMyImage*>(child);
    placeold(f, c, c->l, c->t, c->w, c->h);
    if (c->Name().Pos("V") > 0) f->drawplaceholder(c);
}

using K = ElementKind;
constexpr PerKind<Layout> layouts = perkind<Layout>({
    {K::text, layouttext},
    {K::richtext, layoutplaced<TRichImage>},
    {K::picture, layoutpicture},
    // Curve text follows the zoom like every other kind (its picture
    // stretches over the new box).
    {K::curvetext, layoutplaced<TCurveImage>},
    {K::shape, layoutshape},
    {K::shapeimage, layoutshapeimage},
    {K::barcode, layoutbarcode},
    {K::moncode, layoutmoncode},
    {K::qrcode, layoutcode<TQrCode>},
    {K::randqr, layoutrandqr},
    {K::datamatrix, layoutcode<TMatrxCode>},
    {K::randline, layoutpattern<TRandLine>},
    {K::randgrid, layoutpattern<TRandGrid>},
    {K::wecode, layoutwecode},
});

}  // namespace

double zoomratio(int index)
{
    if (index < 0 || index >= int(std::size(zoomratios))) return 0;
    return zoomratios[index];
}

void TSmartForm::layoutelement(TControl* child)
{
    if (const Layout* layout = kindrow(layouts, child)) (*layout)(this, child);
}

void TSmartForm::drawplaceholder(TMyImage* c)
{
    TBitmap* b = c->Picture()->Bitmap();
    b->Width = c->Width;
    b->Height = c->Height;
    TCanvas* cv = b->Canvas();
    cv->Brush->Style = bsSolid;
    cv->Brush->Color = clWhite;
    cv->Rectangle(0, 0, c->Width, c->Height);
    if (bt) cv->Draw(10, 10, bt.get());
    cv->Brush->Style = bsClear;
    cv->TextOut(10, 30, "VPICTURE" + IntToStr(c->id));
    c->Invalidate();
}

void TSmartForm::ComboBox3Change(TObject*)
{
    StretchHandle1->Detach();
    StretchHandle1->Parent = this;
    zoomfinish = false;
    curPoint = TPoint{-2, -2};
    wenziflag = 0;
    const double ratio = zoomratio(ComboBox3->ItemIndex);
    if (ratio > 0) bl = ratio;

    const int W = mmtoscreen(PageWidth * bl, true), H = mmtoscreen(PageHeight * bl, false);
    // The paint box gets its size once: each change of it remakes its
    // picture, several megabytes at the usual window sizes.
    int width = W + 40, height = H + 40;
    // The page control's size in pixels taken as millimetres: the paint box
    // comes out far larger than the view, which is the layout's own rule.
    if (width > PageControl1->Width) {
        OriginX = 10;
    } else {
        width = mmtoscreen(PageControl1->Width * bl, true);
        OriginX = (screentomm(PageControl1->ClientWidth, true) - PageWidth * bl - ruler) / 2 / bl;
        if (OriginX < 10) OriginX = 10;
        if (mmtoscreen(OriginX * bl, true) > 500) OriginX = 5;
    }
    if (height > PageControl1->Height + 40) {
        OriginY = 5;
    } else {
        height = mmtoscreen(PageControl1->Height * bl, false);
        OriginY = (screentomm(PageControl1->ClientHeight - 40, false) - PageHeight * bl) / 2 / bl;
        if (OriginY < 0) OriginY = 5;
        if (mmtoscreen(OriginY * bl, false) > 400) OriginY = 5;
    }
    Image1->SetBounds(Image1->Left, Image1->Top, width, height);

    const int active = PageControl1->ActivePageIndex;
    const int n = PageControl1->PageCount();
    // A page whose box is missing has nothing to lay out and is skipped.
    for (int i = 0; i < n; ++i) {
        auto* box = dynamic_cast<TScrollBoxEx*>(FindComponent("Scroll" + IntToStr(i)));
        if (!box) continue;
        scrollbox = box;
        box->AutoScroll = false;
        box->HorzScrollBar()->Range = Image1->Width + mmtoscreen(2 * OriginX * bl, true);
        box->VertScrollBar()->Range = Image1->Height + mmtoscreen(2 * OriginY * bl, false);
    }
    if (TScrollBoxEx* shown = getscrollbox()) {
        scrollbox = shown;
        ScrollBox1->HorzScrollBar()->Range = shown->HorzScrollBar()->Range + 80;
        ScrollBox2->VertScrollBar()->Range = shown->VertScrollBar()->Range + 80;
    }
    for (int i = 0; i < n; ++i) {
        auto* box = dynamic_cast<TScrollBoxEx*>(FindComponent("Scroll" + IntToStr(i)));
        if (!box) continue;
        scrollbox = box;
        box->HorzScrollBar()->Position = 0;
        box->VertScrollBar()->Position = 0;
        ScrollBox1->HorzScrollBar()->Position = 0;
        ScrollBox2->VertScrollBar()->Position = 0;
        // Laying out may re-render and reorder (a TWeCode comes to the
        // front): walk a copy of the children as they were.
        std::vector<TControl*> children;
        for (int c = 0; c < box->ControlCount(); ++c) children.push_back(box->GetControl(c));
        for (TControl* c : children) layoutelement(c);
    }

    drawruler();
    // The paint box's repaint draws the sheet for the new origin.
    drawcell();
    Image1->Repaint();
    Image2->Repaint();
    Image3->Repaint();
    Image1->Invalidate();
    wenziflag = 1;
    Image1->SendToBack();
    zoomfinish = true;
    if (active >= 0 && active < n) PageControl1->ActivePageIndex = active;
    PageControl1Change(PageControl1);
}

void TSmartForm::zoomstep(int delta)
{
    TScrollBoxEx* page = getscrollbox();
    const int index = ComboBox3->ItemIndex;
    if (delta < 0 && index <= 0) return;
    if (delta > 0 && index >= 6) return;
    ComboBox3->ItemIndex = index + delta;
    ComboBox3Change(ComboBox3);
    if (!(bl > 1) || !page) return;
    // Larger: the margin area's top-left corner; smaller: the far edges.
    const double fx = delta < 0 ? 0 : PageWidth, fy = delta < 0 ? 0 : PageHeight;
    const int A = mmtoscreen((OriginX + LMargin + fx) * bl, true);
    const int B = mmtoscreen((OriginY + TMargin + fy) * bl, false);
    if (A > PageControl1->ClientWidth || B > PageControl1->ClientHeight) {
        page->HorzScrollBar()->Position = mmtoscreen((OriginX + LMargin) * bl, true);
        page->VertScrollBar()->Position = mmtoscreen((OriginY + TMargin) * bl, false);
        ScrollBox1->HorzScrollBar()->Position = page->HorzScrollBar()->Position;
        ScrollBox2->VertScrollBar()->Position = page->VertScrollBar()->Position;
        drawcell();
    }
}

void TSmartForm::SButtonzoomoutClick(TObject*) { zoomstep(-1); }

void TSmartForm::SButtonzoominClick(TObject*) { zoomstep(+1); }

void TSmartForm::ComboBox3KeyPress(TObject*, WideChar& Key) { Key = 0; }

void TSmartForm::bindzoomcommands()
{
    ComboBox3->OnChange = [this](TObject* s) { ComboBox3Change(s); };
    ComboBox3->OnKeyPress = [this](TObject* s, WideChar& k) { ComboBox3KeyPress(s, k); };
    SButtonzoomout->OnClick = [this](TObject* s) { SButtonzoomoutClick(s); };
    SButtonzoomin->OnClick = [this](TObject* s) { SButtonzoominClick(s); };
    Nzoomout->OnClick = [this](TObject* s) { SButtonzoomoutClick(s); };
    Nzoomin->OnClick = [this](TObject* s) { SButtonzoominClick(s); };
    Nzoomout->ShortCut = TShortCut(16429);
    Nzoomin->ShortCut = TShortCut(8237);
}

void TSmartForm::setzoomcommands(bool enabled)
{
    SButtonzoomout->Enabled = enabled;
    SButtonzoomin->Enabled = enabled;
    ComboBox3->Enabled = enabled;
    Nmodelnew->Enabled = enabled;
    Nnew->Enabled = enabled;
}
