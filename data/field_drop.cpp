// Dropping a field of the field grid: a new variable text on the page, the
// placeholder into a text being edited, or the binding of a code or picture.
#include <QFileInfo>
#include <QImageReader>

#include <cmath>

#include "ado.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "data/data_forms.h"
#include "template/placeholders.h"
#include "model/element_names.h"
#include "dialogs/bardatabind.h"
#include "model/datamatrix_code.h"
#include "model/element_kinds.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/mytrans.h"
#include "model/qrcode.h"
#include "vcl/messages.h"

namespace {

double round2(double v) { return std::round(v * 100.0) / 100.0; }

int mmtopx(double mm, double perpixel) { return perpixel > 1e-5 ? int(mm / perpixel + 0.5) : -1; }

void selectonly(TSmartForm* f, TControl* c)
{
    // Detaching first leaves c as the handle's only element; StringGrid1DragDrop relies on this
    // when it takes child 0 as the target.
    f->StretchHandle1->Detach();
    f->StretchHandle1->Attach(c);
}

// The current value of a field in the wizard's open query; false when closed.
bool queryvalue(const String& name, String& out)
{
    TADOQuery* q = SeldatasrcForm ? SeldatasrcForm->ADOQuery1 : nullptr;
    // At Eof, which includes an empty result, there is no current record to read from.
    if (!q || !q->Active || q->Eof) return false;
    TField* f = q->FindField(name);
    if (!f) return false;
    out = f->AsString;
    return true;
}

TScrollBoxEx* activebox(TSmartForm* f) { return f->getscrollbox(); }

void fontboxes(TSmartForm* f)
{
    // Each list is filled only while it is empty, so later drops do not add the entries again.
    if (f->ComboBox1->Items()->Count() == 0) {
        f->fontlist = std::make_unique<TStringList>();
        TStrings* fonts = Screen->Fonts();
        for (int i = 0; i < fonts->Count(); ++i) f->ComboBox1->Items()->Add(fonts->Get(i));
    }
    if (f->ComboBox2->Items()->Count() == 0)
        for (const char* s : {"2 pt", "3 pt", "4 pt", "5 pt", "6 pt", "7 pt", "8 pt", "9 pt", "10 pt", "12 pt", "15 pt",
                              "17 pt", "20 pt", "23 pt", "26 pt", "29 pt", "32 pt", "36 pt", "72 pt"})
            f->ComboBox2->Items()->Add(s);
}

// Binds a picture; false when the drop ends before the font boxes.
bool droppicture(TSmartForm* f, TMyImage* img, const String& name, const String& value, const String& placeholder)
{
    // Pos counts from 1 and gives 0 when nothing is found, so this turns away every picture whose
    // name contains SIMAGE, before anything is changed.
    if (img->Name().Pos("SIMAGE") > 0) return false;
    // This stores the field's name, not a path. showdata compares it with the column names to find
    // each record's picture.
    img->filename = name;
    img->AutoSize = false;
    const QString v = value.qt();
    // Relative names resolve beside the user's data file.
    const bool own = v.startsWith('/') || (v.size() > 1 && v[1] == ':');
    // The name is appended directly, so xlspath has to end with a separator. "C:/p/a.jpg" is used
    // as it stands, while "a.jpg" goes beside the data file.
    const String path = own ? value : f->xlspath + value;
    // A web address or a missing file ends the drop here. The field stays bound, but the bitmap,
    // size and selection are left as they were.
    if (v.left(4).compare("http", Qt::CaseInsensitive) == 0 || !FileExists(path)) return false;
    QImageReader reader(path.qt());
    // The size normally comes from the file's header without decoding the pixels. Only a format
    // that does not report it needs the full read below.
    QSize size = reader.size();
    if (!size.isValid()) {
        const QImage loaded = reader.read();
        if (loaded.isNull()) throw EInvalidGraphic("the picture " + path + " cannot be read");
        size = loaded.size();
    }
    int W = size.width(), H = size.height();
    // Only the width decides: 3000 x 1500 becomes 1000 x 500, while 1000 x 4000 stays as it is.
    if (W >= 2000) {
        W /= 3;
        H /= 3;
    }
    const bool turned = img->degree == 90 || img->degree == 270;
    const int bw = turned ? H : W, bh = turned ? W : H;
    TBitmap bmp(bw, bh);  // the picture stores its own copy
    bmp.image().fill(Qt::white);
    img->Picture()->Bitmap = &bmp;
    img->Width = bw;
    img->Height = bh;
    // The canvas has to be taken from the element's picture after the assignment, because drawing
    // on bmp would not reach the stored copy.
    TCanvas* c = img->Picture()->Bitmap->Canvas();
    if (f->bt) c->Draw(10, 10, f->bt.get());
    c->TextOut(30, 10, placeholder);
    TScrollBoxEx* box = activebox(f);
    // Left and Top are relative to the visible part of the box; adding the scroll positions gives
    // page pixels, which is what the millimetre fields describe.
    const int x = img->Left + (box ? box->HorzScrollBar()->Position : 0);
    const int y = img->Top + (box ? box->VertScrollBar()->Position : 0);
    // The millimetre value is rewritten only when it is more than one pixel off. Otherwise each
    // drop would replace an exact value with one derived from whole pixels, and the element would
    // creep.
    if (std::abs(mmtopx((img->l + f->OriginX) * bl, f->screenX) - x) > 1)
        img->l = round2(f->screentomm(x, true) / bl - f->OriginX);
    if (std::abs(mmtopx((img->t + f->OriginY) * bl, f->screenY) - y) > 1)
        img->t = round2(f->screentomm(y, false) / bl - f->OriginY);
    if (std::abs(mmtopx(img->w * bl, f->screenX) - img->Width) > 1) img->w = round2(f->screentomm(img->Width, true) / bl);
    if (std::abs(mmtopx(img->h * bl, f->screenY) - img->Height) > 1) img->h = round2(f->screentomm(img->Height, false) / bl);
    selectonly(f, img);
    return true;
}

void newtext(TSmartForm* f, const String& value, const String& placeholder, int X, int Y)
{
    // A text is a pair: the editor e holds the content and the TRichImage shows it on the page.
    // They point at each other through Image and myedit and must keep equal bounds, millimetres
    // and number.
    TScrollBoxEx* box = activebox(f);
    auto* e = new TMyTrans(f);
    e->BorderStyle = bsNone;
    // X and Y are page pixels. The control's position subtracts the scrolling, while the
    // millimetre fields below are computed from the unscrolled point.
    e->Top = Y - f->ScrollBox2->VertScrollBar()->Position;
    e->Left = X - f->ScrollBox1->HorzScrollBar()->Position;
    e->l = f->screentomm(X, true) / bl - f->OriginX;
    e->t = f->screentomm(Y, false) / bl - f->OriginY;
    e->Width = 150;
    e->Height = 30;
    e->w = f->screentomm(150, true) / bl;
    e->h = f->screentomm(30, false) / bl;
    e->Parent = box;
    e->SelStart = 1;
    e->DefAttributes()->Name = "Arial";
    e->Text = placeholder;
    // N26 is enabled while a record is shown, as showdata leaves it. The rich text with the
    // placeholder must be saved before the value replaces it, since filltext restores the design
    // from rtf for the next record.
    if (f->N26->Enabled) {
        e->rtf = AnsiString::FromBytes(e->Rtf()).toUnicode();
        e->Text = value;
    }
    // The window's own handler marks a variable text (the template writer
    // tells it by this handler).
    e->OnDragOver = MethodEvent(f, &TSmartForm::StringGrid1DragOver);
    e->OnDragDrop = MethodEvent(f, &TSmartForm::StringGrid1DragDrop);
    // Both prefixes are passed because the pair shares one number: id 7 names vrichedit7 and
    // veditimage7.
    TMyTrans::gid = freenumber(f, {"vrichedit", "veditimage"}, TMyTrans::gid + 1);
    e->id = TMyTrans::gid;
    e->fontname = "Arial";
    e->Name = "vrichedit" + IntToStr(e->id);
    TMessage undo0{EM_SETUNDOLIMIT, 0, 0, 0};
    e->WndProc(undo0);
    TMessage undo10{EM_SETUNDOLIMIT, 10, 0, 0};
    e->WndProc(undo10);
    f->transource = e;
    PARAFORMAT2 pf;
    pf.dwMask = PFM_LINESPACING;
    pf.bLineSpacingRule = 0;
    pf.dyLineSpacing = f->spaceline;
    TMessage para{EM_SETPARAFORMAT, 0, LPARAM(&pf), 0};
    e->WndProc(para);
    RECT r{0, 0, e->Width, e->Height};
    TMessage rect{EM_SETRECT, 0, LPARAM(&r), 0};
    e->WndProc(rect);
    // The editor is hidden, and the image takes its place on the page.
    e->Visible = false;
    auto* image = new TRichImage(f);
    e->Image = image;
    image->Parent = box;
    f->wireelement(image);
    TBitmap empty;  // the picture stores its own copy
    image->Picture()->Bitmap = &empty;
    image->SetBounds(e->Left, e->Top, e->Width, e->Height);
    image->myedit = e;
    image->l = e->l;
    image->t = e->t;
    image->w = e->w;
    image->h = e->h;
    image->Name = "veditimage" + IntToStr(e->id);
    ++f->picid;
    TBitmap measure(1000, 1000);
    // The scratch bitmap serves only to measure the text's height in the editor's own font.
    measure.Canvas()->Font->Assign(e->SelAttributes());
    const int cy = measure.Canvas()->TextExtent(e->Text).cy;
    e->HideSelection = true;
    if (e->degree == 0 || e->degree == 180) {
        // The pixel size is multiplied by bl, while the millimetres come from cy alone. With cy =
        // 20 and bl = 2 the control is 40 pixels high, but h still stands for 20. At 90 or 270
        // degrees the same measure goes to the width.
        image->Height = e->Height = int(cy * bl);
        e->h = image->h = round2(f->screentomm(cy, false));
    } else {
        image->Width = e->Width = int(cy * bl);
        e->w = image->w = round2(f->screentomm(cy, true));
    }
    e->showimage();
    // The image is selected, not the editor, because the editor is hidden.
    selectonly(f, image);
    f->ComboBox2Select(f);
    // Like every new element, the text is committed where it stands: nothing
    // moves and no step is recorded, and the property grid shows its box
    // (a later click on it goes to the selection handle, which shows
    // nothing new).
    image->oldx = image->Left, image->oldy = image->Top, image->oldw = image->Width, image->oldh = image->Height;
    e->oldx = e->Left, e->oldy = e->Top, e->oldw = e->Width, e->oldh = e->Height;
    f->ValueListEditor1->RowHeights[5] = 0;  // a text has no arc width
    f->StretchHandle1MouseUp(f->StretchHandle1, mbLeft, TShiftState(), 0, 0);
}

}  // namespace

void TSmartForm::StringGrid1DragOver(TObject*, TObject* Source, int, int, TDragState, bool& Accept)
{
    // The exact class name is compared, so a descendant of TStringGrid that reports another name
    // is refused. The drop below applies the same test.
    Accept = Source && Source->ClassName() == "TStringGrid";
}

void TSmartForm::StringGrid1DragDrop(TObject* Sender, TObject* Source, int X, int Y)
{
    auto* grid = dynamic_cast<TStringGrid*>(Source);
    // Row 0 holds the headings and names no field.
    if (!grid || grid->ClassName() != "TStringGrid" || grid->Row == 0) return;
    const int row = grid->Row;
    const String name = grid->Cells[0][row];
    const String value = grid->Cells[1][row];
    const String placeholder = bracket(name);
    TObject* target = Sender;
    // The handle covers the selected element, so a drop on it is meant for its first child. An
    // empty handle leaves no target.
    if (Sender && Sender->ClassName() == "TStretchHandle")
        target = StretchHandle1->GetChildCount() > 0 ? StretchHandle1->GetChildControl(0) : nullptr;
    using K = ElementKind;
    String current;
    if (iskind(target, K::text)) {
        auto* t = static_cast<TMyTrans*>(target);
        t->SelText = placeholder;
        selectonly(this, t);
    } else if (iskind(target, K::barcode)) {
        auto* c = static_cast<TMyCode*>(target);
        c->colname = name;
        c->SetTitle(name);
        // A bar code takes the value shown in the field grid; the two-dimensional kinds and
        // K::moncode below ask the open query instead.
        c->SetCaption(value);
        selectonly(this, c);
    } else if (iskind(target, K::qrcode)) {
        auto* q = static_cast<TQrCode*>(target);
        q->colname = name;
        // The placeholder is drawn before the query is asked, so with a closed query it remains as
        // the visible sign of the binding.
        if (q->Picture()->Bitmap) q->Picture()->Bitmap->Canvas()->TextOut(30, 10, placeholder);
        if (queryvalue(name, current)) q->setdata(current);
        selectonly(this, q);
    } else if (iskind(target, K::datamatrix)) {
        auto* d = static_cast<TMatrxCode*>(target);
        d->colname = name;
        if (d->Picture()->Bitmap) d->Picture()->Bitmap->Canvas()->TextOut(30, 10, placeholder);
        if (queryvalue(name, current)) d->setdata(current);
        selectonly(this, d);
    } else if (iskind(target, K::moncode)) {
        auto* m = static_cast<TMonCode*>(target);
        m->colname = name;
        if (m->Picture()->Bitmap) m->Picture()->Bitmap->Canvas()->TextOut(30, 10, placeholder);
        if (queryvalue(name, current)) {
            m->caption = current;
            if (BardataBind) BardataBind->DrawMon128(m);
        }
        selectonly(this, m);
    } else if (iskind(target, K::picture)) {
        // A refused picture leaves at once, and the font boxes are not filled.
        if (!droppicture(this, static_cast<TMyImage*>(target), name, value, placeholder)) return;
    } else if (target && target->ClassName() == "TPaintBox") {
        newtext(this, value, placeholder, X, Y);
    }
    fontboxes(this);
}
