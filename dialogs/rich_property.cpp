// The property command for text elements: the text and paragraph window
// filled from the element, and after OK every option written back, the
// spacing rules rebuilt, the paragraphs aligned, the editor laid over its
// picture with its millimetre box from those pixels, and the text drawn again.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <algorithm>

#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "designer/element_boxes.h"
#include "designer/undo_places.h"
#include "dialogs/selffit_form.h"
#include "model/color_convert.h"
#include "model/mytrans.h"

namespace {

constexpr int SpaceRows = 10;  // the spacing grid's rows under its titles

void check(TRadioButton* b, bool on)
{
    if (on) b->Checked = true;
}

int flag(bool on) { return on ? 1 : 0; }

void loadspacing(TStringGrid* g, const String& spacestr)
{
    for (int r = 1; r <= SpaceRows; ++r)
        for (int c = 0; c < 3; ++c) g->Cells[c][r] = "";
    if (spacestr.IsEmpty()) return;
    const QStringList rules = spacestr.qt().split(',');
    for (int j = 0; j < rules.size() && j < SpaceRows; ++j) {
        const QStringList cells = rules[j].split('_');
        for (int c = 0; c < 3 && c < cells.size(); ++c) g->Cells[c][j + 1] = String(cells[c]);
    }
}

// The rows whose first cell is a whole number other than 0, each as its
// three cells joined by "_", joined by ",".
String spacing(TStringGrid* g)
{
    QStringList rules;
    for (int r = 1; r <= SpaceRows; ++r) {
        int at = 0;
        if (!TryStrToInt(g->Cells[0][r]().Trim(), at) || at == 0) continue;
        rules << (g->Cells[0][r]().qt() + "_" + g->Cells[1][r]().qt() + "_" + g->Cells[2][r]().qt());
    }
    return String(rules.join(','));
}

TAlignment paragraphalign(int index)
{
    if (index == 1) return taCenter;
    if (index == 2) return taRightJustify;
    return taLeftJustify;
}

const char* const VPositions[3] = {"top", "center", "bottom"};

// What the window's boxes hold, converted once: nothing is written unless
// every box converts.
struct Numbers {
    int opacity, cols, rows, rowspace, letterspace, angle, rangle, horizscale, rotate;
};

bool numbers(const TSelfFitForm* d, Numbers& n)
{
    int trans = 0;
    const bool ok = TryStrToInt(d->TransEdit->Text().Trim(), trans) &&
                    TryStrToInt(d->CodeColNum->Text().Trim(), n.cols) &&
                    TryStrToInt(d->CodeRowNum->Text().Trim(), n.rows) &&
                    TryStrToInt(d->RowSpace->Text().Trim(), n.rowspace) &&
                    TryStrToInt(d->LetterSpace->Text().Trim(), n.letterspace) &&
                    TryStrToInt(d->Angle->Text().Trim(), n.angle) && TryStrToInt(d->RAngle->Text().Trim(), n.rangle) &&
                    TryStrToInt(d->HorizScale->Text().Trim(), n.horizscale) &&
                    TryStrToInt(d->Rotate->Text().Trim(), n.rotate);
    n.opacity = 100 - trans;
    TSelfFitForm::gridsize(n.cols, n.rows);
    return ok;
}

void fill(TSelfFitForm* d, TMyTrans* t, TRichImage* p)
{
    TRadioButton* fits[7] = {d->RadioButton1, d->RadioButton2, d->RadioButton3, d->RadioButton4,
                             d->RadioButton5, d->RadioButton6, d->RadioButton7};
    if (t->type >= 1 && t->type <= 7) fits[t->type - 1]->Checked = true;
    d->AntiCheck->Checked = t->randflag == 1;
    d->SupCheck->Checked = t->supcheck == 1;
    d->RotateCheck->Checked = t->rotatecheck == 1;
    check(d->ColorRadio0, t->colorstart == 0);
    check(d->ColorRadio1, t->colorstart == 1);
    check(d->ColorRadio2, t->colorstart != 0 && t->colorstart != 1);
    d->LetterSpace->Text = IntToStr(t->LetterSpace);
    d->RowSpace->Text = IntToStr(t->RowSpace);
    d->Angle->Text = IntToStr(t->angle);
    d->HorizScale->Text = IntToStr(t->horizscale);
    d->Rotate->Text = IntToStr(t->rotate);
    d->RAngle->Text = IntToStr(t->rangle);
    d->TransEdit->Text = IntToStr(100 - t->opacity);
    d->patternBox->ItemIndex = t->patternindex;
    d->AlignBox->ItemIndex = t->alignment;
    d->RotateDir->ItemIndex = t->rotatedir;
    int v = 0;
    for (int i = 0; i < 3; ++i)
        if (t->VPosition == VPositions[i]) v = i;
    d->AlignVBox->ItemIndex = v;
    d->ComboBox1->ItemIndex = p->vertical ? 1 : 0;
    d->Overprintfillchk->Checked = t->overprintfill;
    d->ColBox->ItemIndex = d->ColBox->Items()->IndexOf(t->color_colname);
    d->ColBox->Text = t->color_colname;
    check(d->RandomChk, t->randomchk == 1);
    check(d->GradientChk, t->randomchk == 2);
    check(d->RadioNone, t->randomchk != 1 && t->randomchk != 2);

    // The boxes resize the grid (and reset its colours); the element's own
    // colours follow. Counts beyond what the window shows (16 each) are cut.
    int cols = t->cols, rows = t->rows;
    TSelfFitForm::gridsize(cols, rows);
    d->CodeRowNum->Text = IntToStr(rows);
    d->CodeColNum->Text = IntToStr(cols);
    d->CodeColorGrid->ColCount = cols;
    d->CodeColorGrid->RowCount = rows;
    std::copy(t->codecolorarr, t->codecolorarr + 256, d->codecolorarr);
    // A list shorter than its grid gets the grid's black for the cells it lacks.
    QStringList list = t->codecolor.IsEmpty() ? QStringList() : t->codecolor.qt().split(':');
    const int had = int(list.size());
    while (list.size() < cols * rows) list << "0_0_0_100";
    for (int k = had; k < cols * rows; ++k) d->codecolorarr[k] = cmyktocolor(0, 0, 0, 100);
    d->codecolor = String(list.join(':'));
    d->CodeColorGrid->Invalidate();

    loadspacing(d->StringGrid1, t->spacestr);
}

}  // namespace

void TSmartForm::richpropertyclick(TControl* element)
{
    auto* p = static_cast<TRichImage*>(element);
    TMyTrans* t = p->myedit;
    TSelfFitForm* d = SelfFitForm;
    if (!t || !d) return;
    fill(d, t, p);
    if (d->ShowModal() != mrOk) return;
    Numbers n{};
    if (!numbers(d, n)) return;  // the window's checks let no such box through

    TRadioButton* fits[7] = {d->RadioButton1, d->RadioButton2, d->RadioButton3, d->RadioButton4,
                             d->RadioButton5, d->RadioButton6, d->RadioButton7};
    for (int i = 0; i < 7; ++i)
        if (fits[i]->Checked) {
            t->type = i + 1;
            break;
        }
    p->vertical = d->ComboBox1->ItemIndex != 0;
    t->randflag = flag(d->AntiCheck->Checked);
    t->overprintfill = d->Overprintfillchk->Checked;
    t->opacity = n.opacity;
    t->supcheck = flag(d->SupCheck->Checked);
    t->colorstart = d->ColorRadio0->Checked ? 0 : d->ColorRadio1->Checked ? 1 : 2;
    colorstart = t->colorstart;
    t->rotatecheck = flag(d->RotateCheck->Checked);
    t->randomchk = d->RandomChk->Checked ? 1 : d->GradientChk->Checked ? 2 : 0;
    t->color_colname = d->ColBox->Text;
    t->cols = n.cols;
    t->rows = n.rows;
    t->codecolor = d->codecolor;
    std::copy(d->codecolorarr, d->codecolorarr + 256, t->codecolorarr);
    t->RowSpace = n.rowspace;
    t->LetterSpace = n.letterspace;
    t->angle = n.angle;
    t->rangle = n.rangle;
    t->horizscale = n.horizscale;
    t->rotatedir = d->RotateDir->ItemIndex;
    t->rotate = n.rotate;
    t->patternindex = d->patternBox->ItemIndex;

    if (StretchHandle1 && StretchHandle1->GetChildCount() == 1) {
        t->spacestr = spacing(d->StringGrid1);
        t->OnChange = nullptr;
        const QByteArray shown = t->Rtf();
        t->HideSelection = false;
        const TAlignment a = paragraphalign(d->AlignBox->ItemIndex);
        if (!t->rtf.IsEmpty() && !OpenPreview->Enabled) {
            // A record is on show: the template's own text takes the
            // alignment too, and the record's values stay on show.
            t->SetRtf(AnsiString(t->rtf).bytes());
            t->SelectAll();
            t->Paragraph()->Alignment = a;
            t->align = d->AlignBox->ItemIndex;
            t->rtf = AnsiString::FromBytes(t->Rtf()).toUnicode();
            t->SetRtf(shown);
            t->SelectAll();
            t->Paragraph()->Alignment = a;
        } else {
            t->SelectAll();
            t->Paragraph()->Alignment = a;
            // Kept with the new alignment: a variable text's output and the
            // end of a record preview start from this copy.
            t->rtf = AnsiString::FromBytes(t->Rtf()).toUnicode();
        }
        t->alignment = d->AlignBox->ItemIndex;
        const int vp = d->AlignVBox->ItemIndex;
        t->VPosition = vp >= 0 && vp < 3 ? VPositions[vp] : "top";
        p->vertical = d->ComboBox1->ItemIndex != 0;
        placeeditor(p);
        t->w = commitlength(this, t->Width, true);
        t->h = commitlength(this, t->Height, false);
        t->l = commitposition(this, t->Left, undoplace::scrollof(t, true), true);
        t->t = commitposition(this, t->Top, undoplace::scrollof(t, false), false);
    }
    t->showimage();
    t->OnChange = [this](TObject* s) { RichEditChange(s); };
}
