// Creating text elements (a hidden editor and the picture that stands for it
// on the page), in-place editing of them, the font boxes that follow the
// editor's selection, and the tool bar's adaptation to the kind at hand.
#include <cmath>
#include <memory>

#include "base/i18.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "model/element_names.h"
#include "designer/kind_table.h"
#include "designer/property_commands.h"
#include "designer/text_steps.h"
#include "model/mytrans.h"
#include "vcl/messages.h"

namespace {

double round2(double v) { return std::round(v * 100.0) / 100.0; }

// The two texts that differ between a static and a variable text.
struct TextKind {
    bool variable;
    const char* textkey;  // the language key of the initial text
};

// The controls that, when they take the focus from an editor, leave it
// being edited: the field grid, the formatting controls, the handle and the
// first page.
bool keepsediting(const String& name)
{
    for (const char* n : {"StringGrid1", "ComboBox1", "ComboBox2", "BoldButton", "ItalicButton", "UnderlineButton",
                          "LeftButton", "MidButton", "RightButton", "AColorButton", "StretchHandle1", "Scroll0"})
        if (name == n) return true;
    return false;
}

}  // namespace

void paragraphsetup(TMyTrans* e, int spaceline)
{
    PARAFORMAT2 pf;
    pf.cbSize = 188;
    pf.dwMask = PFM_LINESPACING;
    pf.bLineSpacingRule = 0;
    pf.dyLineSpacing = spaceline;
    TMessage para{EM_SETPARAFORMAT, 0, LPARAM(&pf), 0};
    e->WndProc(para);
    RECT r{0, 0, e->Width, e->Height};
    TMessage rect{EM_SETRECT, 0, LPARAM(&r), 0};
    e->WndProc(rect);
}

TScrollBoxEx* TSmartForm::shownpagebox()
{
    // The shown tab's own box, whatever its caption says (a caption's index
    // can have more digits than a name lookup would read).
    TTabSheet* tab = PageControl1 ? PageControl1->ActivePage() : nullptr;
    if (tab)
        for (int i = 0; i < tab->ControlCount(); ++i)
            if (auto* s = dynamic_cast<TScrollBoxEx*>(static_cast<TControl*>(tab->Controls[i]))) return s;
    return Scroll0;
}

namespace {

void newtext(TSmartForm* f, const TextKind& kind)
{
    TScrollBoxEx* box = f->shownpagebox();
    // Freed with everything made so far if a step fails before the end.
    auto editor = std::make_unique<TMyTrans>(f);
    TMyTrans* e = editor.get();
    e->BorderStyle = bsNone;
    e->Top = f->mmtoscreen(f->OriginY * bl, false) + f->ruler + 50;
    e->Left = f->mmtoscreen(f->OriginX * bl, true) + f->ruler + 50;
    e->Width = 150;
    e->Height = 30;
    const int sx = box->HorzScrollBar()->Position, sy = box->VertScrollBar()->Position;
    e->l = f->screentomm(int((e->Left + sx) / bl), true) - f->OriginX;
    e->t = f->screentomm(int((e->Top + sy) / bl), false) - f->OriginY;
    e->w = f->screentomm(int(e->Width / bl), true);
    e->h = f->screentomm(int(e->Height / bl), false);

    // Named before it is placed: a page never holds an unnamed half element.
    String editorname, imagename;
    if (kind.variable) {
        const int n = freenumber(f, {"vedit", "veditimage"}, TMyTrans::gid + 1);
        TMyTrans::gid = n;
        e->id = n;
        editorname = "vedit" + IntToStr(n);
        imagename = "veditimage" + IntToStr(n);
    } else {
        const int n = freenumber(f, {"sedit"}, f->picid);
        editorname = "sedit" + IntToStr(n);
        f->picid = n + 1;
        imagename = uniquename(f, "seditimage", f->picid);
    }
    e->Name = editorname;

    e->Parent = box;
    e->SelStart = 1;
    e->DefAttributes()->Name = geti18("523");
    e->Text = geti18(kind.textkey);
    e->OnEnter = [f](TObject* s) { f->TransEditEnter(s); };
    e->OnExit = [f](TObject* s) { f->TransEditExit(s); };
    e->OnSelectionChange = [f](TObject* s) { f->RichEdit1SelectionChange(s); };
    if (kind.variable) {
        // The window's own handler marks a variable text (the template writer
        // tells it by this handler).
        e->OnDragOver = MethodEvent(f, &TSmartForm::StringGrid1DragOver);
        e->OnDragDrop = MethodEvent(f, &TSmartForm::StringGrid1DragDrop);
        e->OnChange = [f](TObject* s) { f->RichEditChange(s); };
        // The text the editor starts with is no step its own undo can take back.
        TMessage undo0{EM_SETUNDOLIMIT, 0, 0, 0};
        e->WndProc(undo0);
        TMessage undo10{EM_SETUNDOLIMIT, 10, 0, 0};
        e->WndProc(undo10);
    }
    f->transource = e;
    paragraphsetup(e, f->spaceline);
    e->scale = 100;
    e->degree = 0;
    e->angle = 0;
    e->horizscale = 100;
    e->LetterSpace = 0;
    e->RowSpace = 20;
    e->Visible = false;

    auto picture = std::make_unique<TRichImage>(f);
    TRichImage* image = picture.get();
    image->Name = imagename;
    image->Parent = box;
    TBitmap empty;  // the picture keeps its own copy
    image->Picture()->Bitmap = &empty;
    image->OnMouseDown = [f](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { f->ImageDown(s, b, sh, x, y); };
    image->SetBounds(e->Left, e->Top, e->Width, e->Height);
    image->oldx = e->oldx = e->Left;
    image->oldy = e->oldy = e->Top;
    image->oldw = e->oldw = e->Width;
    image->oldh = e->oldh = e->Height;
    image->myedit = e;
    image->l = e->l;
    image->t = e->t;
    image->w = e->w;
    image->h = e->h;
    e->Image = image;

    const int wenzi = f->wenziflag;
    f->wenziflag = 2;
    e->showimage();
    f->wenziflag = wenzi;
    f->transource = e;

    e->HideSelection = true;
    e->SelectAll();
    e->fontsize = IntToStr(e->SelAttributes()->Size());
    e->fontname = e->SelAttributes()->Name();

    // The height fits the text; the width stays.
    TBitmap measure(1000, 1000);
    measure.Canvas()->Font->Assign(e->SelAttributes());
    const int E = measure.Canvas()->TextExtent(e->Text).cy;
    image->Height = e->Height = int(E * bl);
    e->h = image->h = round2(f->screentomm(E, false));

    e->rtf = AnsiString::FromBytes(e->Rtf()).toUnicode();

    // Complete: the window owns the pair from here on.
    editor.release();
    picture.release();
    if (kind.variable) {
        f->StretchHandle1->Detach();
        f->ValueListEditor1->RowHeights[5] = 0;
    } else {
        f->ValueListEditor1->RowHeights[5] = 0;
        f->StretchHandle1->Detach();
    }
    f->StretchHandle1->Attach(image);
    datetime = Now();
}

}  // namespace

void TSmartForm::NstatictextClick(TObject*) { newtext(this, {false, "127"}); }

void TSmartForm::NvarytextClick(TObject*) { newtext(this, {true, "152"}); }

void TSmartForm::NstaticetextClick(TObject*)
{
    TScrollBoxEx* box = shownpagebox();
    auto editor = std::make_unique<TMyTrans>(this);
    TMyTrans* e = editor.get();
    e->BorderStyle = bsSingle;
    e->Top = mmtoscreen(OriginY, false) + ruler + 50;
    e->Left = mmtoscreen(OriginX, true) + ruler + 50;
    e->l = (screentomm(e->Left, true) - OriginX) / bl;
    e->t = (screentomm(e->Top, false) - OriginY) / bl;
    e->w = screentomm(e->Width, true) / bl;
    e->h = screentomm(e->Height, false) / bl;
    const int n = freenumber(this, {"richedit"}, picid);
    e->Name = "richedit" + IntToStr(n);
    picid = n + 1;
    e->Parent = box;
    e->SelStart = 1;
    e->DefAttributes()->Name = geti18("523");
    e->Text = "please input text";
    e->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { TransEditClick(s, b, sh, x, y); };
    e->OnExit = [this](TObject* s) { TransEditExit(s); };
    transource = e;
    paragraphsetup(e, spaceline);
    editor.release();
}

void TSmartForm::TransEditEnter(TObject*)
{
    mouseflag = 3;
    showbar(7);
}

void TSmartForm::TransEditExit(TObject* Sender)
{
    const int P = mouseflag;
    mouseflag = 1;
    TWinControl* active = GetActiveControl();
    if (!active) return;
    if (keepsediting(active->Name()) && P != 7) return;
    auto* e = elementas<TMyTrans>(Sender);
    if (!e) return;
    for (TBitmap*& b : e->pdfimg) {
        delete b;
        b = nullptr;
    }
    // A bordered rich edit is edited where it stands: it has no picture to
    // render and stays shown.
    if (e->Name().Pos("edit") == 0 || !e->Image) return;
    e->Visible = false;
    e->showimage();
    e->Image->Visible = true;
    e->Image->BringToFront();
    e->Visible = false;
}

void TSmartForm::RichEdit1SelectionChange(TObject* Sender)
{
    auto* e = elementas<TMyTrans>(Sender);
    if (!e) return;
    ComboBox1->Text = e->SelAttributes()->Name();
    if (StretchHandle1->GetChildCount() == 1 && !e->fontname.IsEmpty()) ComboBox1->Text = e->fontname;
    const int twips = GetRichEditSelFontHeight(e);
    ComboBox2->Enabled = false;
    ComboBox2->Text = FloatToStr(twips / 20.0) + " pt";
    ComboBox2->Enabled = true;
}

void TSmartForm::showbar(int flag)
{
    if (flag < 1 || flag > 8) return;
    ValueListEditor1->RowHeights[5] = flag == 4 ? 18 : 0;
    if (flag <= 4) {
        BackButton->Enabled = flag != 1;
        TransButton1->Enabled = flag != 1;
    }
}

void TSmartForm::bindcreatecommands()
{
    auto bind = [](TNotifyEvent handler, std::initializer_list<TObject*> controls) {
        for (TObject* c : controls) {
            if (auto* b = dynamic_cast<TSpeedButton*>(c)) b->OnClick = handler;
            else if (auto* m = dynamic_cast<TMenuItem*>(c)) m->OnClick = handler;
        }
    };
    bind([this](TObject* s) { NstatictextClick(s); }, {StaticButton, Nstatictext});
    bind([this](TObject* s) { NvarytextClick(s); }, {VTextButton, Nvarytext});
    bind([this](TObject* s) { NstaticimgClick(s); }, {SImageButton, Nstaticimg});
    bind([this](TObject* s) { NvaryimgClick(s); }, {VImageButton, Nvaryimg});
    bind([this](TObject* s) { CodeButtonClick(s); }, {CodeButton, Nbar});
    StaticButton->Hint = "静态文本";
    VTextButton->Hint = "可变文本域";
    SImageButton->Hint = "静态图像";
    VImageButton->Hint = "可变图像域";
    CodeButton->Hint = "可变条码域";
}
