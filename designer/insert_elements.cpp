// Inserting code and pattern elements: QR, drug-supervision code,
// DataMatrix, random QR with its caption text, random lines, random grid,
// curve text and micro-dot. Each new element lands on the page in view, named
// by the free-name rule, with the millimetre box the mouse commit would store
// for its pixel box, and ends selected and committed.
#include <memory>

#include "base/i18.h"
#include "base/log.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "designer/element_boxes.h"
#include "model/element_names.h"
#include "designer/kind_table.h"
#include "designer/text_steps.h"
#include "dialogs/bardatabind.h"
#include "layout/cut_form.h"
#include "model/datamatrix_code.h"
#include "model/myimage.h"
#include "model/mytrans.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "vcl/dialogs.h"
#include "win/wecode.h"

namespace {

// The pixel box of e (client pixels of box) as the commit stores it, and the
// remembered pixel box the same, so that the commit that ends the insertion
// moves nothing.
template <class E>
void storebox(TSmartForm* f, E* e, TScrollBoxEx* box)
{
    const int sx = box ? box->HorzScrollBar()->Position : 0, sy = box ? box->VertScrollBar()->Position : 0;
    e->l = commitposition(f, e->Left, sx, true);
    e->t = commitposition(f, e->Top, sy, false);
    e->w = commitlength(f, e->Width, true);
    e->h = commitlength(f, e->Height, false);
}

template <class E>
void remember(E* e)
{
    e->oldx = e->Left;
    e->oldy = e->Top;
    e->oldw = e->Width;
    e->oldh = e->Height;
}

// The id from the kind's counter, moved on past any number that Paste or a
// template already gave a component of that prefix.
template <class E>
int nextid(TSmartForm* f, const String& prefix)
{
    const int n = freenumber(f, {prefix}, E::gid + 1);
    E::gid = n;
    return n;
}

template <class E>
void wirecanvas(TSmartForm* f, E* e)
{
    e->OnMouseDown = MethodEvent(f, &TSmartForm::ImageDown);
    e->OnDragDrop = MethodEvent(f, &TSmartForm::StringGrid1DragDrop);
    e->OnDragOver = MethodEvent(f, &TSmartForm::StringGrid1DragOver);
}

void drawname(TImage* e)
{
    TCanvas* c = e->Canvas();
    c->TextOut(10, 30, e->Name());
}

// Selects e alone and commits it, which fills the property grid.
void selectnew(TSmartForm* f, TControl* e)
{
    f->StretchHandle1->Detach();
    f->ValueListEditor1->RowHeights[5] = 0;
    f->StretchHandle1->Attach(e);
    f->StretchHandle1MouseUp(f->StretchHandle1, mbLeft, TShiftState(), 0, 0);
}

// Makes an element whose constructor reads settings that may be malformed:
// null (after the message) when it raised, and then nothing is on the page.
template <class E>
std::unique_ptr<E> make(TSmartForm* f)
{
    try {
        return std::make_unique<E>(f);
    } catch (const Exception& e) {
        ShowMessage(e.Message);
        return nullptr;
    }
}

// The common placement at pixel (250, 250) of the page in view.
template <class E>
void place(TSmartForm* f, E* e, TScrollBoxEx* box)
{
    e->Parent = box;
    e->Top = 250;
    e->Left = 250;
    storebox(f, e, box);
}

}  // namespace

void TSmartForm::raisepicid(ElementKind kind)
{
    for (int i = 0; i < PageControl1->PageCount(); ++i) {
        auto* box = dynamic_cast<TScrollBoxEx*>(FindComponent("Scroll" + IntToStr(i)));
        if (!box) continue;
        for (int c = 0; c < box->ControlCount(); ++c) {
            TControl* e = box->GetControl(c);
            if (!iskind(e, kind)) continue;
            int id = 1000;
            if (auto* line = elementas<TRandLine>(e)) id = line->id;
            else if (auto* we = elementas<TWeCode>(e)) id = we->id;
            if (id < 1000 && picid < id) picid = id + 1;
        }
    }
}

void TSmartForm::QrBtnClick(TObject*)
{
    TScrollBoxEx* box = getscrollbox();
    auto owned = std::make_unique<TQrCode>(this);
    TQrCode* e = owned.get();
    e->id = nextid<TQrCode>(this, "QRCODE");
    e->Name = "QRCODE" + IntToStr(e->id);
    place(this, e, box);
    e->crosscolor = "0_0_0:0_0_0:0_0_0:0_0_0";
    e->gs1 = 0;
    wirecanvas(this, e);
    drawname(e);
    remember(e);
    owned.release();
    selectnew(this, e);
    mergefilename = "";
    if (CutForm) CutForm->mergefilename->Text = "";
}

void TSmartForm::MonBtnClick(TObject*)
{
    TScrollBoxEx* box = getscrollbox();
    auto owned = std::make_unique<TMonCode>(this);
    TMonCode* e = owned.get();
    // Barcodes and drug codes share the prefix: the free-name rule keeps the
    // drug code from taking a barcode's name.
    e->id = nextid<TMonCode>(this, "BARCODE");
    e->Name = "BARCODE" + IntToStr(e->id);
    e->Parent = box;
    e->SetBounds(250, 250, 190, 50);
    storebox(this, e, box);
    e->caption = "00000000000000000000";
    e->fontsize = "8";
    e->fontname = "Arial";
    e->thin = kMonCodeThin;
    wirecanvas(this, e);
    if (BardataBind) BardataBind->DrawMon128(e);
    remember(e);
    owned.release();
    StretchHandle1->Detach();
    StretchHandle1->Parent = Image1->Parent();
    selectnew(this, e);
}

void TSmartForm::MatrxBtnClick(TObject*)
{
    TScrollBoxEx* box = getscrollbox();
    auto owned = std::make_unique<TMatrxCode>(this);
    TMatrxCode* e = owned.get();
    e->id = nextid<TMatrxCode>(this, "MatrxCode");
    e->Name = "MatrxCode" + IntToStr(e->id);
    e->gs1 = "0";
    place(this, e, box);
    e->ver = 0;
    wirecanvas(this, e);
    e->OnClick = MethodEvent(this, &TSmartForm::ImageClick);
    drawname(e);
    remember(e);
    owned.release();
    selectnew(this, e);
}

void TSmartForm::RandQrClick(TObject*)
{
    TScrollBoxEx* box = getscrollbox();
    auto owned = std::make_unique<TRandQr>(this);
    TRandQr* code = owned.get();
    code->id = nextid<TRandQr>(this, "cqrimage");
    code->Name = "cqrimage" + IntToStr(code->id);
    place(this, code, box);
    code->crosscolor = "0_0_0:0_0_0:0_0_0:0_0_0";
    wirecanvas(this, code);
    drawname(code);
    remember(code);
    StretchHandle1->Detach();

    // The caption: a hidden editor and the picture that shows it, linked to
    // the code both ways. Everything is freed again if a step fails.
    auto editor = std::make_unique<TMyTrans>(this);
    TMyTrans* text = editor.get();
    text->randqr = code;
    text->BorderStyle = bsNone;
    text->SetBounds(230, 360, 150, 30);
    storebox(this, text, box);
    text->id = freenumber(this, {"cedit"}, TMyTrans::gid + 1);
    TMyTrans::gid = text->id;
    text->Name = "cedit" + IntToStr(text->id);
    text->Parent = box;
    text->DefAttributes()->Name = "Arial";
    text->Text = geti18("206");
    text->OnExit = MethodEvent(this, &TSmartForm::TransEditExit);
    text->OnSelectionChange = MethodEvent(this, &TSmartForm::RichEdit1SelectionChange);
    transource = text;
    paragraphsetup(text, spaceline);
    text->scale = 100;
    text->horizscale = 100;
    text->degree = 0;
    text->angle = 0;
    text->LetterSpace = 0;
    text->RowSpace = 20;
    text->Visible = false;
    remember(text);

    auto picture = std::make_unique<TRichImage>(this);
    TRichImage* image = picture.get();
    image->Name = uniquename(this, "ceditimage", code->id);
    image->Parent = box;
    TBitmap empty;  // the picture keeps its own copy
    image->Picture()->Bitmap = &empty;
    image->OnMouseDown = MethodEvent(this, &TSmartForm::ImageDown);
    image->SetBounds(text->Left, text->Top, text->Width, text->Height);
    remember(image);
    image->myedit = text;
    image->l = text->l;
    image->t = text->t;
    image->w = text->w;
    image->h = text->h;
    text->Image = image;
    text->showimage();

    owned.release();
    editor.release();
    picture.release();
    selectnew(this, image);
    code->image = image;
    datetime = Now();
}

void TSmartForm::RandLineClick(TObject*)
{
    raisepicid(ElementKind::randline);
    TScrollBoxEx* box = getscrollbox();
    std::unique_ptr<TRandLine> owned = make<TRandLine>(this);
    if (!owned) return;
    TRandLine* e = owned.get();
    e->id = nextid<TRandLine>(this, "RandLine");
    e->Name = "RandLine" + IntToStr(e->id);
    place(this, e, box);
    e->checked = 1;
    e->len = 10.0;
    wirecanvas(this, e);
    drawname(e);
    remember(e);
    owned.release();
    selectnew(this, e);
}

void TSmartForm::RandGridClick(TObject*)
{
    TScrollBoxEx* box = getscrollbox();
    const int n = freenumber(this, {"RandGrid"}, picid);
    std::unique_ptr<TRandGrid> owned = make<TRandGrid>(this);
    if (!owned) return;
    TRandGrid* e = owned.get();
    e->Name = "RandGrid" + IntToStr(n);
    e->Parent = box;
    picid = n + 1;
    e->Top = 250;
    e->Left = 250;
    storebox(this, e, box);
    wirecanvas(this, e);
    drawname(e);
    remember(e);
    owned.release();
    selectnew(this, e);
}

void TSmartForm::CurveTClick(TObject*)
{
    TScrollBoxEx* box = getscrollbox();
    auto owned = std::make_unique<TCurveImage>(this);
    TCurveImage* e = owned.get();
    e->id = nextid<TCurveImage>(this, "CURVE");
    e->Name = "CURVE" + IntToStr(e->id);
    e->Parent = box;
    e->AutoSize = false;
    e->Stretch = true;
    e->Top = mmtoscreen(OriginY * bl, false) + ruler + 50;
    e->Left = mmtoscreen(OriginX * bl, true) + ruler + 50;
    storebox(this, e, box);
    e->degree = 0;
    wirecanvas(this, e);
    TCanvas* c = e->Canvas();
    if (bt) c->Draw(10, 10, bt.get());
    c->Brush->Style = bsClear;
    c->TextOut(10, 30, e->Name());
    remember(e);
    owned.release();
    StretchHandle1->Detach();
    StretchHandle1->Parent = this;
    selectnew(this, e);
}

void TSmartForm::MicroDotClick(TObject*)
{
    if (const String notice = wecode ? wecode->takenotice() : String(); !notice.IsEmpty()) {
        WriteLog(notice);
        Application->MessageBox(notice, "Tavik", MB_OK | MB_ICONWARNING);
    }
    raisepicid(ElementKind::wecode);
    TScrollBoxEx* box = getscrollbox();
    std::unique_ptr<TWeCode> owned = make<TWeCode>(this);
    if (!owned) return;
    TWeCode* e = owned.get();
    e->id = nextid<TWeCode>(this, "WeCode");
    e->Name = "WeCode" + IntToStr(e->id);
    place(this, e, box);
    e->Stretch = true;
    wirecanvas(this, e);
    // The picture only marks the element on the page; without it the
    // element is still made (the output draws the code itself).
    const String icon = ProgramDir() + "icon/wecode.png";
    try {
        e->Picture()->LoadFromFile(icon);
    } catch (const Exception& x) {
        WriteLog("微点图标无法读取：" + icon + " " + x.Message);
    }
    remember(e);
    owned.release();
    selectnew(this, e);
}

void TSmartForm::bindinsertcommands()
{
    QrBtn->OnClick = [this](TObject* s) { QrBtnClick(s); };
    NQRCode->OnClick = QrBtn->OnClick;
    MonBtn->OnClick = [this](TObject* s) { MonBtnClick(s); };
    N28->OnClick = MonBtn->OnClick;
    MatrxBtn->OnClick = [this](TObject* s) { MatrxBtnClick(s); };
    RandQr->OnClick = [this](TObject* s) { RandQrClick(s); };
    N2->OnClick = RandQr->OnClick;
    RandLine->OnClick = [this](TObject* s) { RandLineClick(s); };
    RandGrid->OnClick = [this](TObject* s) { RandGridClick(s); };
    CurveT->OnClick = [this](TObject* s) { CurveTClick(s); };
    MicroDot->OnClick = [this](TObject* s) { MicroDotClick(s); };
}
