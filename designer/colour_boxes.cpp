// Outline colour, fill colour, transparent fill and line style of the one
// selected element, from the colour window and the line-style box.
#include "app/smartform.h"

#include <initializer_list>
#include <iterator>

#include "model/stretch_handle.h"
#include "designer/kind_table.h"
#include "designer/property_commands.h"
#include "dialogs/dialog_forms.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/qrcode.h"

namespace {

// The one selected control, remembered in `control`, when its kind is one
// of `kinds`; null otherwise.
TControl* oneof(TSmartForm* f, std::initializer_list<ElementKind> kinds)
{
    // With no element or several selected, the function returns before touching `control`, which
    // keeps its earlier value.
    if (f->StretchHandle1->GetChildCount() != 1) return nullptr;
    f->control = f->StretchHandle1->GetChildControl(0);
    // `control` has already changed by this point, even when the kind is refused and the caller
    // gets null.
    return iskind(f->control, kinds) ? f->control : nullptr;
}

using K = ElementKind;

// Each channel lies in 0 to 255 because rgbof masks one byte at a time: 0x0080FF gives r 255, g
// 128, b 0.
struct Rgb {
    int r, g, b;
};
// A TColor's bytes: red lowest, blue highest.
Rgb rgbof(TColor c) { return {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)}; }

// The name comes from the custom editor, not from ColorForm, so callers read it after the dialog
// has closed. Without that editor it is empty.
String spotname() { return CustomizedColor ? String(CustomizedColor->SpotEdt->Text) : String(); }

// The pen styles of the line-style box's items, in the box's order.
constexpr TPenStyle linestyles[] = {psSolid, psDot, psDashDotDot, psDashDot, psDash};

}  // namespace

void TSmartForm::PColorButtonClick(TObject*)
{
    TControl* c = oneof(this, {K::shape, K::richtext, K::qrcode});
    // The tests run left to right, so the window opens only for a fitting selection, and any
    // result but mrOk leaves the element as it was.
    if (!c || !ColorForm || ColorForm->ShowModal() != mrOk) return;
    // Only type 2 uses val1 to val4; every other type, a pattern included, is taken here as the
    // RGB bytes of `color`.
    const bool cmyk = ColorForm->colortype == 2;
    const Rgb rgb = rgbof(ColorForm->color);
    if (auto* q = elementas<TQrCode>(c)) {
        if (cmyk) q->setcmyksquare(ColorForm->val1, ColorForm->val2, ColorForm->val3, ColorForm->val4);
        else q->setrgbsquare(rgb.r, rgb.g, rgb.b);
        q->SquareColor = ColorForm->color;
        q->setdata(q->caption);
    } else if (auto* s = elementas<TMyShape>(c)) {
        if (cmyk) s->setcmyk(ColorForm->val1, ColorForm->val2, ColorForm->val3, ColorForm->val4);
        else s->setrgb(rgb.r, rgb.g, rgb.b);
        // An RGB outline clears the spot name, so none is left over from an earlier CMYK choice.
        s->fspotcolor = cmyk ? spotname() : String();
        s->FPen->Color = ColorForm->color;
    } else {
        // The cast relies on the kind list above: shapes and QR codes are already handled, so only
        // rich text remains. A kind added to that list needs its own branch before this one.
        auto* p = static_cast<TRichImage*>(c);
        if (cmyk) p->setlcmyk(ColorForm->val1, ColorForm->val2, ColorForm->val3, ColorForm->val4);
        else p->setlrgb(rgb.r, rgb.g, rgb.b);
        p->linecolor = ColorForm->color;
        p->lspotcolor = cmyk ? spotname() : String();
        if (p->myedit) p->myedit->showimage();
    }
}

void TSmartForm::BackButtonClick(TObject*)
{
    TControl* c = oneof(this, {K::shape, K::qrcode});
    if (!c || !ColorForm) return;
    auto* s = elementas<TMyShape>(c);
    // The window is loaded with the shape's pattern before it is shown. A shape without one leaves
    // the window's pattern fields as they were.
    if (s && !s->pattern.IsEmpty()) {
        ColorForm->pattern = s->pattern;
        ColorForm->xlines = s->xlines;
        ColorForm->ylines = s->ylines;
    }
    if (ColorForm->ShowModal() != mrOk) return;
    const Rgb rgb = rgbof(ColorForm->color);
    if (!s) {
        auto* q = static_cast<TQrCode*>(c);
        if (ColorForm->colortype == 2) q->setcmyk(ColorForm->val1, ColorForm->val2, ColorForm->val3, ColorForm->val4);
        else q->setrgb(rgb.r, rgb.g, rgb.b);
        q->ForeColor = ColorForm->color;
        q->setdata(q->caption);
    } else if (ColorForm->colortype == 3) {
        // A pattern choice leaves the brush colour, the spot name and the transparent flag alone.
        s->pattern = ColorForm->pattern;
        s->xlines = ColorForm->xlines;
        s->ylines = ColorForm->ylines;
        s->Invalidate();
    } else if (ColorForm->colortype == 2) {
        s->setbcmyk(ColorForm->val1, ColorForm->val2, ColorForm->val3, ColorForm->val4);
        s->SetTransparent(false);
        // Emptying the pattern also keeps the next opening of the window from loading it again.
        s->pattern = "";
        s->FBrush->Color = ColorForm->color;
        s->bspotcolor = spotname();
    } else if (ColorForm->colortype == 1) {
        s->setbrgb(rgb.r, rgb.g, rgb.b);
        s->SetTransparent(false);
        s->pattern = "";
        s->bspotcolor = "";
        s->FBrush->Color = ColorForm->color;
    } else {
        // No choice in the colour window: the custom editor's red, green
        // and blue (a value that is no whole number ends the command here).
        const int r = StrToInt(CustomizedColor->Redt->Text), g = StrToInt(CustomizedColor->Gedt->Text),
                  b = StrToInt(CustomizedColor->Bedt->Text);
        s->setbrgb(r, g, b);
        // Packs the channels the way rgbof unpacks them: 255, 128, 0 gives 255 + 128 * 256 + 0 =
        // 33023.
        ColorForm->color = TColor((r & 0xFF) + (g & 0xFF) * 256 + (b & 0xFF) * 65536);
        s->pattern = "";
        s->bspotcolor = "";
        s->SetTransparent(false);
        s->FBrush->Color = ColorForm->color;
    }
    StretchHandle1->Detach();
    StretchHandle1->Attach(c);
}

void TSmartForm::TransButton1Click(TObject*)
{
    TControl* c = oneof(this, {K::shape, K::richtext});
    if (!c) return;
    if (auto* s = elementas<TMyShape>(c)) {
        s->SetTransparent(!s->FTransparent);
    } else {
        auto* p = static_cast<TRichImage*>(c);
        // The flag does not outlast a mouse commit: committext sets `hollow` to false.
        p->hollow = !p->hollow;
        if (p->myedit) p->myedit->showimage();
    }
}

// Maps a box index to a pen style, so item 2 gives psDashDotDot. An index outside the table, such
// as -1 for no selection, returns false and leaves `style` unwritten.
bool penstyleofitem(int item, TPenStyle& style)
{
    if (item < 0 || item >= int(std::size(linestyles))) return false;
    style = linestyles[item];
    return true;
}

void TSmartForm::ComboBoxEx1Change(TObject*)
{
    auto* s = static_cast<TMyShape*>(oneof(this, {K::shape}));
    TPenStyle style;
    // `style` starts uninitialised and is read only after penstyleofitem returns true.
    if (s && penstyleofitem(ComboBoxEx1->ItemIndex, style)) s->FPen->Style = style;
}

void bindcolourcommands(TSmartForm* f)
{
    f->ComboBoxEx1->Hint = "线型";
    // The handlers hold `f` as a plain pointer, so the form must still exist whenever one of these
    // controls fires.
    f->ComboBoxEx1->OnChange = [f](TObject* s) { f->ComboBoxEx1Change(s); };
    f->SpeedButton2->OnClick = [f](TObject* s) { f->PColorButtonClick(s); };
    f->BackButton->OnClick = [f](TObject* s) { f->BackButtonClick(s); };
    f->TransButton1->OnClick = [f](TObject* s) { f->TransButton1Click(s); };
}
