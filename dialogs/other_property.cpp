// The property command for random lines, random grids, curve texts and
// pictures: each dialog is filled from the element, and after OK (its own
// checks passed) the element takes the dialog's values.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <QImage>

#include <cmath>

#include "app/smartform.h"
#include "dialogs/curve_form.h"
#include "dialogs/image_pro.h"
#include "dialogs/randgrid_form.h"
#include "dialogs/randline_pro.h"
#include "model/element_kinds.h"
#include "model/myimage.h"
#include "model/random_pattern.h"
#include "vcl/dialogs.h"

namespace {

int whole(TEdit* box) { return StrToIntDef(box->Text().Trim(), 0); }

void randline(TRandLine* r)
{
    TRandLinePro* d = RandLinePro;
    d->rows->Text = IntToStr(r->rows);
    d->cols->Text = IntToStr(r->cols);
    d->num->Text = IntToStr(r->count);
    d->ColorNum->Text = IntToStr(r->colornum);
    d->color = r->color;
    d->CheckBox1->Checked = r->checked != 0;
    colorlist::fill(d->color, d->colorarr, 256);
    d->LenEdt->Text = FloatToStr(r->len);
    d->thick->Text = FloatToStr(std::round(r->thick * 10) / 10);
    d->Radioline->Checked = r->type == 1;
    d->Radiocurve->Checked = r->type == 2;
    d->Radiodot->Checked = r->type == 3;
    d->Radioboth->Checked = r->type < 1 || r->type > 3;
    if (d->ShowModal() != mrOk) return;
    // The dialog's OK checked every box, so each conversion below succeeds.
    r->rows = whole(d->rows);
    r->cols = whole(d->cols);
    r->count = whole(d->num);
    r->colornum = whole(d->ColorNum);
    r->color = d->color;
    r->len = StrToFloat(d->LenEdt->Text().Trim());
    r->checked = d->CheckBox1->Checked ? 1 : 0;
    r->type = d->Radioline->Checked ? 1 : d->Radiocurve->Checked ? 2 : d->Radiodot->Checked ? 3 : 4;
    r->thick = StrToFloat(TRandLinePro::thicknumber(d->thick->Text).Trim());
    r->draw();
}

void curvetext(TCurveImage* c)
{
    TCurve* d = Curve;
    d->FileEdit->Text = c->filename;
    d->WordEdit->Text = c->wordfilename;
    d->BoldEdt->Text = IntToStr(c->bold_ratio);
    d->CharSpacing->Text = IntToStr(c->charspacing);
    d->RotateChk->Checked = c->degree == 180;
    if (c->itemindex != -1) {
        d->fillcurves();
        d->ComboBox1->ItemIndex = c->itemindex;
    }
    if (d->ShowModal() != mrOk) return;
    c->itemindex = d->ComboBox1->ItemIndex;
    c->filename = d->FileEdit->Text;
    c->bold_ratio = whole(d->BoldEdt);
    c->degree = d->RotateChk->Checked ? 180 : 0;
    c->wordfilename = d->WordEdit->Text;
    c->charspacing = whole(d->CharSpacing);
}

// The picture turned by `degree`: a quarter turn counter-clockwise for 90, a
// half turn for 180, a quarter turn clockwise for 270; any other angle gives
// a white picture of the source's size.
QImage turnedpicture(const QImage& source, int degree)
{
    const QImage b = source.convertToFormat(QImage::Format_RGB32);
    const int W = b.width(), H = b.height();
    const bool across = degree == 90 || degree == 270;
    QImage out(across ? H : W, across ? W : H, QImage::Format_RGB32);
    out.fill(Qt::white);
    if (degree != 0 && degree != 90 && degree != 180 && degree != 270) return out;
    for (int y = 0; y < H; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < W; ++x) {
            int cx = x, cy = y;
            if (degree == 90) cx = y, cy = W - 1 - x;
            else if (degree == 180) cx = W - 1 - x, cy = H - 1 - y;
            else if (degree == 270) cx = H - 1 - y, cy = x;
            reinterpret_cast<QRgb*>(out.scanLine(cy))[cx] = row[x];
        }
    }
    return out;
}

// A static picture takes a new file in place of a dialog, turned by the
// element's angle and drawn over the element's box.
void replacepicture(TSmartForm* f, TMyImage* img)
{
    f->OpenDialog1->Filter = staticpicturefilter();
    f->OpenDialog1->DefaultExt = "jpg";
    if (!f->OpenDialog1->Execute()) return;
    const String path = f->OpenDialog1->FileName;
    // The picture is read before anything changes: one that does not load
    // leaves the element with its file and its picture.
    TPicture picture;
    if (!loadpicture(path, picture)) {
        ShowMessage("图片无法打开：" + path);
        return;
    }
    img->filename = path;
    img->pathname = path;
    TBitmap turned;
    turned.FromImage(turnedpicture(picture.Graphic()->ToImage(), img->degree));
    img->Picture()->Bitmap = &turned;
    img->SetBounds(f->mmtoscreen((img->l + f->OriginX) * bl, true) - f->ScrollBox1->HorzScrollBar()->Position,
                   f->mmtoscreen((img->t + f->OriginY) * bl, false) - f->ScrollBox2->VertScrollBar()->Position,
                   f->mmtoscreen(img->w * bl, true), f->mmtoscreen(img->h * bl, false));
    img->Show();
}

}  // namespace

// What the command does follows the element's own kind; the class name the
// element menu passes along adds nothing to it.
void TSmartForm::otherpropertyclick(TControl* element, const String&)
{
    using K = ElementKind;
    if (iskind(element, K::randline)) {
        if (RandLinePro) randline(static_cast<TRandLine*>(element));
    } else if (iskind(element, K::randgrid)) {
        if (randgridfrm) randgridfrm->ShowModal();
    } else if (iskind(element, K::curvetext)) {
        if (Curve) curvetext(static_cast<TCurveImage*>(element));
    } else if (iskind(element, K::picture)) {
        auto* img = static_cast<TMyImage*>(element);
        if (img->Name().Pos("SIMAGE") > 0) {
            replacepicture(this, img);
        } else if (ImagePro) {
            ImagePro->RadioButton1->Checked = img->option == 0;
            ImagePro->RadioButton2->Checked = img->option == 1;
            ImagePro->RadioButton3->Checked = img->option != 0 && img->option != 1;
            if (ImagePro->ShowModal() != mrOk) return;
            img->option = ImagePro->RadioButton1->Checked ? 0 : ImagePro->RadioButton2->Checked ? 1 : 2;
        }
    }
}
