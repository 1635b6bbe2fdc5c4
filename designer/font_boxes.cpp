// The font size box, the font box and the line-width box of the formatting
// tool bar, and the extra font names of fontnames.ini.
#include "app/smartform.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/i18.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "designer/kind_table.h"
#include "designer/property_commands.h"
#include "model/myimage.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "vcl/math.h"
#include "vcl/messages.h"

namespace {

// The size box's text with its unit: " pt" is appended (and shown) when
// missing. The size is the number before the first blank; false when that
// is no number.
bool normalise(TComboBox* box, double& size)
{
    String text = box->Text;
    if (text.Pos(" pt") == 0) {
        text = text + " pt";
        box->Text = text;
    }
    const int blank = text.Pos(" ");
    return TryStrToFloat(text.SubString(1, blank - 1), size);
}

void setheight(TCustomRichEdit* re, int twips)
{
    CHARFORMATW cf;
    cf.dwMask = CFM_SIZE;
    re->Perform(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
    cf.dwMask = CFM_SIZE;
    cf.yHeight = twips;
    re->Perform(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
}

String contentof(TCustomRichEdit* re) { return AnsiString::FromBytes(re->Rtf()).toUnicode(); }

// A character format applied to all of a text: to what its editor shows and
// to its stored rich text. Each keeps its other formatting (colours, faces,
// bold runs). While the record preview is on, the editor shows a record and
// the stored text is the template's, so the template's text is changed on
// its own.
void formatall(TMyTrans* e, bool previewon, const std::function<void(TCustomRichEdit*)>& format)
{
    e->HideSelection = true;
    e->SelectAll();
    format(e);
    if (previewon && !e->rtf.IsEmpty()) {
        TRichEdit stored(nullptr);
        stored.SetRtf(AnsiString(e->rtf).bytes());
        stored.SelectAll();
        format(&stored);
        e->rtf = contentof(&stored);
    } else {
        e->rtf = contentof(e);
    }
    e->HideSelection = false;
}

// The pixel height of a text set in the editor's selection attributes at
// `points`, each of its lines one text extent high.
int textheight(TMyTrans* e, int points)
{
    TBitmap b(1, 1);
    TCanvas* cv = b.Canvas();
    e->SelAttributes()->AssignTo(cv->Font);
    cv->Font->Size = points;
    TStringList lines;
    lines.Text = e->Text;
    int height = 0;
    for (int i = 0; i < std::max(1, lines.Count()); ++i)
        height += cv->TextHeight(lines.Count() ? lines.Get(i) : String("A"));
    return height;
}

void freeoutputpictures(TMyTrans* e)
{
    for (TBitmap*& b : e->pdfimg) {
        delete b;
        b = nullptr;
    }
}

bool upright(int degree) { return degree == 0 || degree == 180; }

// The boxes apply a size or a face also when a click elsewhere takes the
// focus from them. Each text they format is drawn again and the handle
// attached to it again; an attach during a press takes the mouse capture,
// and that click would then never reach the button that was pressed. The
// capture is given back as it was.
struct KeepCapture {
    TControl* held = GetCaptureControl();
    ~KeepCapture()
    {
        if (GetCaptureControl() == held) return;
        if (held) SetCaptureControl(held);
        else ReleaseCapture();
    }
};

// Selecting the texts to format makes the editors show their own face and
// size in the boxes; the boxes keep what the user chose.
struct KeepBoxes {
    TComboBox *face, *size;
    String facetext, sizetext;
    KeepBoxes(TComboBox* f, TComboBox* s) : face(f), size(s), facetext(f->Text), sizetext(s->Text) {}
    ~KeepBoxes()
    {
        face->Text = facetext;
        size->Text = sizetext;
    }
};

// The line across a text, px pixels or mm millimetres: the picture's height,
// or its width for a text turned a quarter.
void setline(TRichImage* P, bool up, int px, double mm)
{
    if (up) {
        P->Height = px;
        P->h = mm;
    } else {
        P->Width = px;
        P->w = mm;
    }
}

// Applies a font change to every selected text: `curve` to a curve text,
// `text` to a text picture and its editor, whose change handler
// (RichEditChange on a variable text) is held off while it is formatted;
// the picture is drawn again afterwards.
template <class Curve, class Text>
void eachselectedtext(TStretchHandle* handle, Curve curve, Text text)
{
    for (int i = 0; i < handle->GetChildCount(); ++i) {
        TControl* c = handle->GetChildControl(i);
        if (auto* k = elementas<TCurveImage>(c)) {
            curve(k);
            continue;
        }
        auto* P = elementas<TRichImage>(c);
        if (!P) continue;
        TMyTrans* T = P->myedit;
        if (!T) continue;
        const auto change = T->OnChange;
        T->OnChange = nullptr;
        text(P, T);
        freeoutputpictures(T);
        T->showimage();
        T->OnChange = change;
    }
}

}  // namespace

int GetRichEditSelFontHeight(TCustomRichEdit* re)
{
    CHARFORMATW cf;
    cf.dwMask = CFM_SIZE;
    re->Perform(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
    return cf.yHeight;
}

void SetRichEditSelFontHeight(TCustomRichEdit* re, int height)
{
    const int start = re->SelStart, length = re->SelLength;
    const bool shown = re->Visible;
    if (shown) re->Visible = false;
    setheight(re, height);
    // The largest character on the line of the selection's start.
    const int line = int(re->Perform(EM_EXLINEFROMCHAR, 0, start));
    // Positions count one character per paragraph break.
    const int total = StringReplace(re->Text, "\r\n", "\n", TReplaceFlags() << rfReplaceAll).Length();
    int M = 0;
    for (int i = start; i < total && int(re->Perform(EM_EXLINEFROMCHAR, 0, i)) == line; ++i) {
        re->SelStart = i;
        re->SelLength = 1;
        M = std::max(M, GetRichEditSelFontHeight(re));
    }
    for (int i = start - 1; i >= 0 && int(re->Perform(EM_EXLINEFROMCHAR, 0, i)) == line; --i) {
        re->SelStart = i;
        re->SelLength = 1;
        M = std::max(M, GetRichEditSelFontHeight(re));
    }
    re->SelStart = start;
    re->SelLength = 0;
    const int G = getspace(SmartForm && SmartForm->transource ? SmartForm->transource->SelAttributes()->Name()
                                                              : re->SelAttributes()->Name(),
                           SmartForm);
    PARAFORMAT2 pf;
    pf.cbSize = 188;
    pf.dwMask = PFM_LINESPACING | PFM_SPACEBEFORE;
    pf.bLineSpacingRule = 4;
    pf.dySpaceBefore = 0;
    pf.dyLineSpacing = M + M * G / 100;
    re->Perform(EM_SETPARAFORMAT, 0, LPARAM(&pf));
    re->SelLength = length;
    if (shown) re->Visible = true;
}

void TSmartForm::ComboBox2Enter(TObject*)
{
    if (StretchHandle1->GetChildCount() <= 1 && transource) transource->HideSelection = false;
}

void TSmartForm::ComboBox2Select(TObject*)
{
    if (wordflag == 11) {
        wordflag = 0;
        return;
    }
    wordflag = 11;
    KeepCapture capture;
    struct Done {
        int& flag;
        ~Done() { flag = 0; }
    } done{wordflag};
    double V = 0;
    if (!normalise(ComboBox2, V)) {
        ShowMessage(geti18("301"));
        return;
    }
    const String F = ComboBox1->Text;
    KeepBoxes keep(ComboBox1, ComboBox2);
    if (StretchHandle1->GetChildCount() == 0) {
        // The texts being edited on the shown page.
        transource = nullptr;
        TScrollBoxEx* box = getscrollbox();
        if (!box) return;
        for (int i = 0; i < box->ControlCount(); ++i) {
            auto* e = elementas<TMyTrans>(box->GetControl(i));
            if (!e || !e->Visible) continue;
            transource = e;
            TRichImage* P = e->Image;
            const int E = textheight(e, int(V));
            if (P && E * bl > (upright(e->degree) ? P->Height : P->Width)) {
                const int px = int(E * bl);
                const double mm = RoundTo(screentomm(E, false), -2);
                setline(P, upright(e->degree), px, mm);
                e->Height = px;
                e->h = mm;
            }
            if (textmode == 0) e->fontsize = FloatToStr(RoundTo(V, -2));
            e->firstline = 0;
            e->SelAttributes()->Size = int(V);
            e->HideSelection = true;
            setheight(e, int(V * 20));
            e->rtf = contentof(e);
            e->HideSelection = false;
        }
        return;
    }
    const bool previewon = !OpenPreview->Enabled;
    eachselectedtext(
        StretchHandle1, [&](TCurveImage* curve) { curve->fontsize = V; },
        [&](TRichImage* P, TMyTrans* T) {
            T->fontsize = FloatToStr(RoundTo(V, -2));
            const int twips = int(std::lround(V * 20));
            formatall(T, previewon, [&](TCustomRichEdit* re) {
                re->SelAttributes()->Size = int(V);
                re->SelAttributes()->Name = F;
                setheight(re, twips);
            });
            const int E = textheight(T, int(V));
            // The line across a turned text is the picture's width.
            if (E * bl > (upright(T->degree) ? P->Height : P->Width)) {
                const int px = int(E * bl * 1.2);
                const double mm = RoundTo(screentomm(E, false), -2);
                setline(P, upright(T->degree), px, mm);
                T->Height = px;
                T->h = mm;
                P->oldw = P->Width, P->oldh = P->Height;
            }
        });
    StretchHandle1->Invalidate();
    if (StretchHandle1->GetChildCount() == 1 && iskind(StretchHandle1->GetChildControl(0), ElementKind::richtext)) {
        TControl* p = StretchHandle1->GetChildControl(0);
        StretchHandle1->Detach();
        StretchHandle1->Parent = p->Parent;
        StretchHandle1->Attach(p);
    }
}

void TSmartForm::ComboBox2KeyPress(TObject*, WideChar& Key)
{
    if ((Key >= '0' && Key <= '9') || Key == '.') {
        if (StretchHandle1->GetChildCount() == 0)
            if (TScrollBoxEx* box = getscrollbox())
                for (int i = 0; i < box->ControlCount(); ++i)
                    if (auto* e = elementas<TMyTrans>(box->GetControl(i)); e && e->Visible) transource = e;
        return;
    }
    if (Key == 8) return;
    if (Key == 13) {
        double V = 0;
        if (!normalise(ComboBox2, V)) {
            ShowMessage(geti18("301"));
            return;
        }
        fontflag = -3;
        ComboBox2Select(ComboBox2);
        fontflag = 0;
        return;
    }
    Key = 0;
    ShowMessage(geti18("301"));
}

void TSmartForm::ComboBox2Exit(TObject*)
{
    if (String(ComboBox2->Text).IsEmpty()) return;
    double V = 0;
    if (!normalise(ComboBox2, V)) {
        ShowMessage(geti18("301"));
        return;
    }
    fontflag = -3;
    ComboBox2Select(ComboBox2);
    fontflag = 0;
}

void bindfontcommands(TSmartForm* f)
{
    f->ComboBox2->Hint = "字体大小";
    f->ComboBox2->OnEnter = [f](TObject* s) { f->ComboBox2Enter(s); };
    f->ComboBox2->OnSelect = [f](TObject* s) { f->ComboBox2Select(s); };
    f->ComboBox2->OnKeyPress = [f](TObject* s, WideChar& k) { f->ComboBox2KeyPress(s, k); };
    f->ComboBox2->OnExit = [f](TObject* s) { f->ComboBox2Exit(s); };

    f->ComboBox1->Hint = "字体";
    f->ComboBox1->OnSelect = [f](TObject* s) { f->ComboBox1Select(s); };
    f->ComboBox1->OnKeyPress = [f](TObject* s, WideChar& k) { f->ComboBox1KeyPress(s, k); };
    f->ComboBox1->OnKeyDown = [f](TObject* s, WORD& k, TShiftState sh) { f->ComboBox1KeyDown(s, k, sh); };
    f->LineStyle->Hint = "线宽";
    f->LineStyle->OnSelect = [f](TObject* s) { f->LineStyleSelect(s); };
    f->LineStyle->OnKeyPress = [f](TObject* s, WideChar& k) { f->LineStyleKeyPress(s, k); };
    // The extra names are added once, when the start-up has filled the box.
    f->TimerFont = new TTimer(f);
    f->TimerFont->Interval = 100;
    f->TimerFont->OnTimer = [f](TObject* s) { f->TimerFontTimer(s); };
    f->TimerFont->Enabled = true;
}

// ---------------------------------------------------------------- font box

void TSmartForm::ComboBox1Select(TObject*)
{
    const String name = ComboBox1->Text;
    TWinControl* active = ActiveControl;
    if (!active) return;
    KeepCapture capture;
    double V = 0;
    if (!normalise(ComboBox2, V)) {
        ShowMessage(geti18("301"));
        return;
    }
    const int n = StretchHandle1->GetChildCount();
    KeepBoxes keep(ComboBox1, ComboBox2);
    if (n == 0) {
        if (active->Name() == "Scroll0") return;
        // The texts being edited on the shown page.
        transource = nullptr;
        TScrollBoxEx* box = getscrollbox();
        if (!box) return;
        for (int i = 0; i < box->ControlCount(); ++i) {
            auto* e = elementas<TMyTrans>(box->GetControl(i));
            if (!e || !e->Visible) continue;
            transource = e;
            e->fontname = "";
            if (textmode == 0) e->fontname = name;
            e->SelAttributes()->Name = name;
            e->fontsize = FloatToStr(GetRichEditSelFontHeight(e) / 20.0);
            e->rtf = contentof(e);
        }
        return;
    }
    const bool previewon = !OpenPreview->Enabled;
    eachselectedtext(
        StretchHandle1, [&](TCurveImage* curve) { curve->fontname = name; },
        [&](TRichImage* P, TMyTrans* T) {
            T->fontname = name;
            const double size = RoundTo(V, -1);
            T->fontsize = FloatToStr(size);
            formatall(T, previewon, [&](TCustomRichEdit* re) {
                re->SelAttributes()->Name = name;
                re->SelAttributes()->Size = int(size);
                setheight(re, int(std::lround(size * 20)));
            });
            // The picture's line across the text follows the face's height.
            const int E = textheight(T, int(size));
            const double mm = RoundTo(screentomm(E, false), -2);
            setline(P, upright(T->degree), int(E * bl), mm);
            P->oldw = P->Width, P->oldh = P->Height;
        });
    StretchHandle1->Invalidate();
    if (n == 1) {
        control = StretchHandle1->GetChildControl(0);
        StretchHandle1->Detach();
        StretchHandle1->Attach(control);
    }
}

void TSmartForm::ComboBox1KeyPress(TObject*, WideChar& Key)
{
    if (Key != 13) return;
    fontflag = -3;
    ComboBox1Select(ComboBox1);
    fontflag = 0;
}

// Typing a name holds off the selection event (the box's own completion
// would apply every prefix); Timer23 gives it back.
void TSmartForm::ComboBox1KeyDown(TObject*, WORD&, TShiftState)
{
    ComboBox1->OnSelect = nullptr;
    if (Timer23) Timer23->Enabled = true;
}

// ---------------------------------------------------------- line width box

void TSmartForm::LineStyleSelect(TObject*)
{
    if (StretchHandle1->GetChildCount() != 1) return;
    control = StretchHandle1->GetChildControl(0);
    const String none = geti18("331");
    String text = LineStyle->Text;
    if (auto* s = elementas<TMyShape>(control)) {
        if (text == none) {
            s->FPen->Style = psClear;
            return;
        }
        TPenStyle style;
        if (penstyleofitem(ComboBoxEx1->ItemIndex, style)) s->FPen->Style = style;
        if (text.Pos("pt") == 0) {
            text = text + " pt";
            LineStyle->Text = text;
        }
        double width = 0;
        if (!TryStrToFloat(text.SubString(1, text.Length() - 2).Trim(), width)) return;
        s->pen_width = width;
        const float mm = float(width * 25.4 / 72);
        s->FPen->Width = mmtoscreen(2 * mm, true);
        if (StretchHandle1->Width < s->FPen->Width + 5) StretchHandle1->Width = s->FPen->Width + 5;
        if (StretchHandle1->Height < s->FPen->Width + 5) StretchHandle1->Height = s->FPen->Width + 5;
    } else if (auto* p = elementas<TRichImage>(control)) {
        if (text == none) {
            p->pathwidth = 0;
        } else {
            double width = 0;
            if (!TryStrToFloat(text.SubString(1, text.Length() - 2).Trim(), width)) return;
            p->pathwidth = width;
        }
        if (p->myedit) p->myedit->showimage();
    }
}

void TSmartForm::LineStyleKeyPress(TObject*, WideChar& Key)
{
    if (Key != 13) return;
    String text = String(LineStyle->Text).Trim();
    if (!text.IsEmpty()) {
        // The unit may stay in the box.
        String number = text;
        if (number.Length() > 2 && number.SubString(number.Length() - 1, 2) == "pt")
            number = number.SubString(1, number.Length() - 2).Trim();
        double width = 0;
        if (!TryStrToFloat(number, width)) {
            ShowMessage(geti18("301"));
            LineStyle->SetFocus();
            return;
        }
    }
    if (text.Pos("pt") == 0) LineStyle->Text = text + " pt";
    LineStyleSelect(LineStyle);
    TWinControl* page = Image1->Parent;
    if (page && page->CanFocus()) page->SetFocus();
}

// ------------------------------------------------------ extra font names

void TSmartForm::TimerFontTimer(TObject*)
{
    TimerFont->Enabled = false;
    const String file = ProgramDir() + "fontnames.ini";
    if (!FileExists(file)) return;
    TStringList lines;
    lines.LoadFromFile(file);
    TStrings* items = ComboBox1->Items();
    items->BeginUpdate();
    for (int i = 0; i < lines.Count(); ++i) {
        TStringList parts;
        parts.Delimiter = '^';
        parts.StrictDelimiter = true;
        parts.DelimitedText = lines.Get(i);
        if (parts.Count() != 2) continue;
        const String name = parts.Get(1);
        bool known = false;
        for (int k = 0; k < items->Count() && !known; ++k) known = items->Get(k) == name;
        if (!known) items->Add(name);
    }
    items->EndUpdate();
    ComboBox1->Invalidate();
}
