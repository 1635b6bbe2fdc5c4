// Rotation: a quarter turn of the one selected text, picture or code, and
// the text-direction switch that turns a text vertical and back.
#include "app/smartform.h"

#include <cstdint>
#include <cstdlib>

#include "base/i18.h"
#include "model/stretch_handle.h"
#include "designer/element_boxes.h"
#include "designer/kind_table.h"
#include "designer/property_commands.h"
#include "designer/undo.h"
#include "dialogs/bardatabind.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/mytrans.h"
#include "model/qrcode.h"
#include "vcl/math.h"

namespace {

int anglestep(int a) { return a >= 270 ? 0 : a + 90; }

// The control's box a quarter turn about its centre (to within a pixel).
void quarterturn(TControl* c)
{
    const int W = c->Width, H = c->Height;
    c->SetBounds(c->Left + (W - H) / 2, c->Top + (H - W) / 2, H, W);
}

// The millimetre box after a turn: each value whose pixels are more than
// one pixel off the control's takes the control's, to 0.001 mm; then the
// remembered pixel box is the control's.
template <class E>
void refreshmm(TSmartForm* f, E* e)
{
    TScrollBoxEx* box = f->getscrollbox();
    const int H = box ? box->HorzScrollBar()->Position : 0, V = box ? box->VertScrollBar()->Position : 0;
    if (std::abs(f->mmtoscreen(e->w * bl, true) - e->Width) > 1)
        e->w = RoundTo(f->screentomm(e->Width, true) / bl, -3);
    if (std::abs(f->mmtoscreen(e->h * bl, false) - e->Height) > 1)
        e->h = RoundTo(f->screentomm(e->Height, false) / bl, -3);
    if (std::abs(f->mmtoscreen((e->l + f->OriginX) * bl, true) - H - e->Left) > 1)
        e->l = RoundTo(f->screentomm(e->Left + H, true) / bl - f->OriginX, -3);
    if (std::abs(f->mmtoscreen((e->t + f->OriginY) * bl, false) - V - e->Top) > 1)
        e->t = RoundTo(f->screentomm(e->Top + V, false) / bl - f->OriginY, -3);
    e->oldx = e->Left, e->oldy = e->Top, e->oldw = e->Width, e->oldh = e->Height;
}

template <class E>
void showgrid(TSmartForm* f, E* e)
{
    TValueListEditor* g = f->ValueListEditor1;
    g->Values[geti18("100")] = FloatToStr(RoundTo(e->l, -3));
    g->Values[geti18("101")] = FloatToStr(RoundTo(e->t, -3));
    g->Values[geti18("89")] = FloatToStr(RoundTo(e->w, -3));
    g->Values[geti18("90")] = FloatToStr(RoundTo(e->h, -3));
}

void sizebitmap(TImage* e, int w, int h)
{
    if (TBitmap* b = e->Picture()->Bitmap) b->SetSize(w, h);
}

// The picture a quarter turn counter-clockwise: the pixel (x, y) of the
// picture goes to column y, row Wp - 1 - x.
void turnpicture(TMyImage* e)
{
    const int W = e->Width, H = e->Height;
    TBitmap work;
    if (TBitmap* b = e->Picture()->Bitmap) work.Assign(b);
    work.PixelFormat = pf24bit;
    const int Wp = work.Width, Hp = work.Height;
    TBitmap turned;
    turned.PixelFormat = pf24bit;
    turned.SetSize(Hp, Wp);
    for (int y = 0; y < Hp; ++y) {
        const auto* src = static_cast<const std::uint8_t*>(work.ScanLine[y]);
        for (int x = 0; x < Wp; ++x) {
            auto* dst = static_cast<std::uint8_t*>(turned.ScanLine[Wp - 1 - x]) + 3 * y;
            dst[0] = src[3 * x], dst[1] = src[3 * x + 1], dst[2] = src[3 * x + 2];
        }
    }
    e->Visible = false;
    e->Picture()->Bitmap = &turned;
    e->SetBounds(e->Left + (W - H) / 2, e->Top + (H - W) / 2, H, W);
}

// The handle off the element, on the element's page.
void regrip(TSmartForm* f, TWinControl* parent)
{
    f->StretchHandle1->Detach();
    f->StretchHandle1->Parent = parent;
}

// A barcode or QR code: the box turned, its picture resized to match, the
// angle set through the code's setter, which draws it again.
template <class Code>
void turncode(TSmartForm* f, Code* e, TWinControl* parent)
{
    const int W = e->Width, H = e->Height;
    quarterturn(e);
    sizebitmap(e, H, W);
    refreshmm(f, e);
    showgrid(f, e);
    regrip(f, parent);
    e->SetDegree(anglestep(e->Fdegree));
    f->StretchHandle1->Attach(e);
}

void turntext(TSmartForm* f, TControl* c, TWinControl*)
{
    auto* p = static_cast<TRichImage*>(c);
    TMyTrans* e = p->myedit;
    f->transource = e;
    if (e) {
        e->degree = anglestep(e->degree);
        if (p->vertical) e->degree = 270;
    }
    quarterturn(p);
    refreshmm(f, p);
    if (e) {
        // The editor stands over the picture's centre, turned with it.
        placeeditor(p);
        mirroreditor(p);
        e->oldx = e->Left, e->oldy = e->Top, e->oldw = e->Width, e->oldh = e->Height;
    }
    showgrid(f, p);
    regrip(f, f->Image1->Parent);
    if (e) e->showimage();
    f->StretchHandle1->Attach(p);
}

void turnimage(TSmartForm* f, TControl* c, TWinControl* parent)
{
    auto* e = static_cast<TMyImage*>(c);
    e->degree = anglestep(e->degree);
    turnpicture(e);
    refreshmm(f, e);
    showgrid(f, e);
    regrip(f, parent);
    e->Visible = true;
    f->StretchHandle1->Attach(e);
}

template <class Code>
void turncodekind(TSmartForm* f, TControl* c, TWinControl* parent)
{
    turncode(f, static_cast<Code*>(c), parent);
}

void turnrandqr(TSmartForm* f, TControl* c, TWinControl* parent)
{
    auto* e = static_cast<TRandQr*>(c);
    const int W = e->Width, H = e->Height;
    quarterturn(e);
    sizebitmap(e, H, W);
    refreshmm(f, e);
    showgrid(f, e);
    regrip(f, parent);
    e->degree = anglestep(e->degree);
    e->setdata();
    f->StretchHandle1->Attach(e);
}

void turnmoncode(TSmartForm* f, TControl* c, TWinControl* parent)
{
    auto* e = static_cast<TMonCode*>(c);
    e->degree = anglestep(e->degree);
    quarterturn(e);
    refreshmm(f, e);
    showgrid(f, e);
    if (BardataBind) BardataBind->DrawMon128(e);
    regrip(f, parent);
    f->StretchHandle1->Attach(e);
}

void turnmatrix(TSmartForm* f, TControl* c, TWinControl* parent)
{
    auto* e = static_cast<TMatrxCode*>(c);
    e->degree = anglestep(e->degree);
    quarterturn(e);
    refreshmm(f, e);
    showgrid(f, e);
    e->setdata(e->caption);
    regrip(f, parent);
    f->StretchHandle1->Attach(e);
}

// The quarter turn of each kind; null for a kind that does not turn.
using Turn = void (*)(TSmartForm*, TControl*, TWinControl* parent);
using K = ElementKind;
constexpr PerKind<Turn> turns = perkind<Turn>({
    {K::text, nullptr},
    {K::richtext, turntext},
    {K::picture, turnimage},
    {K::curvetext, nullptr},
    {K::shape, nullptr},
    {K::shapeimage, nullptr},
    {K::barcode, turncodekind<TMyCode>},
    {K::moncode, turnmoncode},
    {K::qrcode, turncodekind<TQrCode>},
    {K::randqr, turnrandqr},
    {K::datamatrix, turnmatrix},
    {K::randline, nullptr},
    {K::randgrid, nullptr},
    {K::wecode, nullptr},
});

}  // namespace

void TSmartForm::RotateBtnClick(TObject*)
{
    if (StretchHandle1->GetChildCount() != 1) return;
    control = StretchHandle1->GetChildControl(0);
    const Turn* turn = kindrow(turns, control);
    if (!turn || !*turn) return;
    auto* r = new CRotateUndo;
    r->name = control->Name;
    undolist->AddUndo(r);
    TControl* c = control;
    (*turn)(this, c, c->Parent);
}

void TSmartForm::VerticalBtnClick(TObject*)
{
    if (StretchHandle1->GetChildCount() != 1) return;
    auto* p = elementas<TRichImage>(StretchHandle1->GetChildControl(0));
    if (!p) return;
    p->vertical = !p->vertical;
    RotateBtnClick(this);
    transource = p->myedit;
    if (StretchHandle1->GetChildCount() == 1 && p->myedit) {
        p->myedit->showimage();
        StretchHandle1->Detach();
        StretchHandle1->Attach(p->myedit->Image);
    }
}

void bindrotationcommands(TSmartForm* f)
{
    f->RotateBtn->OnClick = [f](TObject* s) { f->RotateBtnClick(s); };
    f->Nrotate->OnClick = [f](TObject* s) { f->RotateBtnClick(s); };
    f->VerticalBtn->OnClick = [f](TObject* s) { f->VerticalBtnClick(s); };
    f->RotateBtn->Hint = "旋转";
    f->VerticalBtn->Hint = "改变文字方向";
}
