// The record preview: every element of every page takes the values of one
// record (showdata), and the record navigator that pages through them.
#include <QFileInfo>
#include <QImageReader>
#include <QTextCursor>
#include <QTextDocument>

#include "base/i18.h"
#include "base/log.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "template/placeholders.h"
#include "data/record_values.h"
#include "datatools/datatools_forms.h"
#include "dialogs/bardatabind.h"
#include "model/datamatrix_code.h"
#include "model/element_kinds.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/mytrans.h"
#include "model/qrcode.h"
#include "app/job_globals.h"
#include "model/random_pattern.h"
#include "app/job_globals.h"
#include "output/output_forms.h"
#include "template/replacestr.h"
#include "win/script.h"


TScrollBoxEx* tabscrollbox(TTabSheet* tab)
{
    // Only direct children are searched and the first scroll box wins. The result is null for a
    // missing tab or a tab without one, and showdata skips such pages.
    if (!tab) return nullptr;
    for (int i = 0; i < tab->ControlCount(); ++i)
        if (auto* s = dynamic_cast<TScrollBoxEx*>(static_cast<TControl*>(tab->Controls[i]))) return s;
    return nullptr;
}

namespace {

bool isspecial(const String& n, bool grid)
{
    // The first three names are special everywhere; the fourth is "token" for a random grid and
    // "packno" for the other elements.
    return n == "batchid" || n == "corpid" || n == "spid" || (grid ? n == "token" : n == "packno");
}

void takespecial(TSmartForm* f, const String& n, const String& v)
{
    if (n == "packno") f->packno = v;
    else if (n == "batchid") f->batchid = v;
    else if (n == "corpid") f->corpid = v;
    else if (n == "spid") f->spid = v;
    else if (n == "token") f->token = v;
}

// Every occurrence of p in the rich text replaced by v, each taking the
// formatting of the placeholder it replaces; v is never searched again.
void replaceplaceholder(QTextDocument* doc, const QString& p, const QString& v)
{
    // bracket gives an empty text for a column without a name, and there is nothing to look for
    // then.
    if (p.isEmpty()) return;
    QTextCursor c(doc);
    for (;;) {
        c = doc->find(p, c, QTextDocument::FindCaseSensitively);
        if (c.isNull()) break;
        // The format must be read while the placeholder is still selected, because insertText
        // replaces it. Afterwards the cursor stands behind v, so a value that itself contains
        // "[name]" cannot make the loop run forever.
        const QTextCharFormat fmt = c.charFormat();
        c.insertText(v, fmt);
    }
}

int caretline(TCustomRichEdit* e) { return std::max(0, e->DisplayLineCount() - 1); }

int mmtopx(double mm, double perpixel) { return perpixel > 1e-5 ? int(mm / perpixel + 0.5) : -1; }

// A picture path from the record: a path of its own (absolute, with a drive
// letter or a network path) as it is, a bare name beside the user's data file.
String picturepath(TSmartForm* f, const String& v)
{
    const QString q = v.qt();
    if (q.startsWith('/') || q.startsWith("\\\\") || q.startsWith("//") || (q.size() > 1 && q[1] == ':')) return v;
    return f->xlspath + v;
}

// The canvas's PDF page renderer has not landed: a PDF picture is reported
// once and left as it is.
bool pdfpicture(const String& path)
{
    // The flag is static, so the log line appears once per program run, not once per picture or
    // record.
    static bool said = false;
    if (!said) {
        WriteLog("Record preview: PDF pages are not rendered yet (" + path + ")");
        said = true;
    }
    return false;
}

// The picture of `pathname`, turned by `degree`, at the element's place.
void showpicture(TSmartForm* f, TMyImage* img)
{
    const String path = img->pathname;
    // A missing file is logged and shown to the user, and the element keeps the picture it had.
    if (!FileExists(path)) {
        f->loglist->Add(path);
        vcl::ShowMessageBox(path, "Tavik", MB_OK);
        return;
    }
    if (path.qt().endsWith(".pdf", Qt::CaseInsensitive)) {
        pdfpicture(path);
        return;
    }
    QImage b;
    if (NewGraphicForExtension(ExtractFileExt(path))) {
        TPicture loaded;
        loaded.LoadFromFile(path);  // an unreadable file raises to the caller
        if (loaded.Graphic) b = loaded.Graphic->ToImage();
    } else {
        // A file named without an extension the loader knows (the sample's
        // pictures are named by the record alone) shows what the job draws
        // of it, which reads pictures by their content.
        QImageReader reader(path.qt());
        reader.setDecideFormatFromContent(true);
        b = reader.read();
        if (b.isNull())
            throw EInvalidGraphic("Unknown picture file extension (." + String(QFileInfo(path.qt()).suffix().toLower()) + ")");
    }
    b = b.convertToFormat(QImage::Format_RGB32);
    f->StretchHandle1->Detach();
    img->Visible = false;
    const int W = b.width(), H = b.height();
    const bool turned = img->degree == 90 || img->degree == 270;
    // A quarter turn swaps the sides of the target bitmap.
    QImage out(turned ? H : W, turned ? W : H, QImage::Format_RGB32);
    out.fill(Qt::white);
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y) {
            // Take W = 3 and H = 2. At 90 the target is 2 x 3 and the top left pixel (0, 0) goes
            // to (0, 2), the bottom left, which is a turn to the left. At 270 it goes to (1, 0),
            // the top right, a turn to the right. Any other angle copies nothing and leaves the
            // white fill.
            const QRgb px = b.pixel(x, y);
            switch (img->degree) {
            case 0: out.setPixel(x, y, px); break;
            case 90: out.setPixel(y, W - 1 - x, px); break;
            case 180: out.setPixel(W - 1 - x, H - 1 - y, px); break;
            case 270: out.setPixel(H - 1 - y, x, px); break;
            default: break;
            }
        }
    // The picture stores a copy of the bitmap it is given.
    TBitmap bmp;
    bmp.FromImage(out);
    img->Picture()->Bitmap = &bmp;
    img->Width = out.width();
    img->Height = out.height();
    // The element's place comes from its millimetre fields, origin included, less the current
    // scrolling. SetBounds also replaces the bitmap's pixel size set just above with the size the
    // design gives.
    const int left = mmtopx((img->l + f->OriginX) * bl, f->screenX) - f->ScrollBox1->HorzScrollBar()->Position;
    const int top = mmtopx((img->t + f->OriginY) * bl, f->screenY) - f->ScrollBox2->VertScrollBar()->Position;
    img->SetBounds(left, top, mmtopx(img->w * bl, f->screenX), mmtopx(img->h * bl, f->screenY));
    img->Visible = true;
}

// The random QR code's text element shows the code in groups, each group in
// its cell's colour.
void randqrtext(TRandQr* rq, TMyTrans* e)
{
    const String s = randqrdisplay(rq->code, rq->rows, rq->cols);
    // SelStart counts from 0 and SubString from 1, so position 1 pairs with character 2. The first
    // character is replaced last, on its own.
    e->SelStart = 1;
    e->SelLength = 100;
    e->SelText = s.SubString(2, 100);
    e->SelStart = 0;
    e->SelLength = 1;
    e->SelText = s.SubString(1, 1);
    const long long k = (long long)rq->rows * rq->cols;
    const int L = rq->code.Length();
    // The test prevents a division by zero and keeps the index into currentcolorarr below 256.
    if (k > 0 && k <= 256) {
        // g is the number of characters per cell, and each step is one longer to take in the
        // separator. A code of 12 characters in 4 cells gives g = 3, with groups starting at 0, 4,
        // 8 and 12.
        const int g = int(L / k);
        for (int j = 0; j < k; ++j) {
            e->SelStart = j * (g + 1);
            e->SelLength = g + 1;
            e->SelAttributes()->Color = rq->currentcolorarr[j];
        }
        // The selection still starts at the last group. The longer length takes in whatever is
        // left to the end, in the last cell's colour.
        e->SelLength = L;
        e->SelAttributes()->Color = rq->currentcolorarr[k - 1];
    }
    rq->caption = rq->code;
}

// A text element's placeholders filled from the record (shown mode).
template <class Value>
void filltext(TSmartForm* f, TMyTrans* t, const std::vector<String>& names, Value value)
{
    if (t->Name().Pos("sedit") > 0) return;
    TTransEdit* temp = f->TransEditTemp;
    // The hidden editor gets the same size so that its text wraps as it will in t; the line counts
    // compared below depend on that.
    temp->Width = t->Width;
    temp->Height = t->Height;
    // With OpenPreview disabled a record is already on show, and t holds its values instead of
    // placeholders, so the design is taken from rtf. Otherwise t still holds the design itself.
    if (!t->rtf.IsEmpty() && !f->OpenPreview->Enabled) {
        const QByteArray designed = AnsiString(t->rtf).bytes();
        temp->SetRtf(designed);
        // The handler is unhooked while the program writes the text, so that a handler such as
        // RichEditChange does not run for it.
        auto change = t->OnChange;
        t->OnChange = nullptr;
        t->SetRtf(designed);
        t->OnChange = change;
    } else {
        f->scaledata = 100;
        temp->SetRtf(t->Rtf());
    }
    // The last line is noted before and after filling. If the values change the number of lines,
    // scale becomes 0, otherwise 100.
    const int y0 = caretline(temp);
    for (size_t i = 0; i < names.size(); ++i)
        replaceplaceholder(temp->Document(), bracket(names[i]).qt(), value(int(i)).qt());
    if (PAGENO.load() > 0) replaceplaceholder(temp->Document(), "[PAGENO]", QString::number(PAGENO.load()));
    const QByteArray filled = temp->Rtf();
    t->scale = caretline(temp) == y0 ? 100 : 0;
    auto change = t->OnChange;
    t->OnChange = nullptr;
    // All replacements were made in the hidden editor, so t receives the finished text in one
    // write.
    t->SetRtf(filled);
    t->OnChange = change;
    if (t->type == 4 && t->scale == 0) {
        // Zoomed down until the text no longer scrolls.
        f->scaledata = 100;
        t->ScrollBars = ssVertical;
        t->scale = 100;
        for (int k = 100; k > 0; --k) {
            // Scrolling to the bottom and reading the position back shows whether the text fits: a
            // position of 0 means there was nothing to scroll.
            TMessage m{EM_SCROLL, SB_BOTTOM, 0, 0};
            t->WndProc(m);
            POINT pos{0, 0};
            TMessage g{EM_GETSCROLLPOS, 0, LPARAM(&pos), 0};
            t->WndProc(g);
            if (pos.y < 1) {
                f->scaledata = k;
                t->scale = k;
                break;
            }
            // The zoom is a fraction with 10000 below the line. With bl = 1 and k = 100 it is 9000
            // / 10000, or 0.9, and each further step takes off 0.009.
            TMessage z{EM_SETZOOM, WPARAM(int(bl * k * 90)), 10000, 0};
            t->WndProc(z);
        }
        t->ScrollBars = ssNone;
    }
}

}  // namespace

String TSmartForm::recordvalue(int row, int field)
{
    // A visible window reads the record window's grid, whose fields start at column 2; without
    // that window the value is empty. row counts from 1 and field from 0.
    if (Visible) return RecordFrm ? String(RecordFrm->StringGrid1->Cells[field + 2][row]) : String();
    const int n = StringGrid1->RowCount - 1;
    // The list holds the records one after another, n values each. With n = 4, field 1 of record 3
    // is at (3 - 1) * 4 + 1 = 9.
    const int at = (row - 1) * n + field;
    if (!m_pDataTable || at < 0 || at >= m_pDataTable->Count())
        throw EStringListError("record " + IntToStr(row) + " is not in the value list");
    return m_pDataTable->Get(at);
}

int TSmartForm::showdata(int row)
{
    // In this mode the window is hidden for the whole run, so every Visible test below takes the
    // other branch: values come from the value list, and texts and pictures are not drawn. The end
    // of the method shows it again.
    if (print == 1) Visible = false;
    if (Visible) {
        // The handle is moved to the form so that it is not among a scroll box's controls while
        // those are walked by index.
        StretchHandle1->Detach();
        StretchHandle1->Parent = this;
    }
    const int active = PageControl1->ActivePageIndex;
    // The heading row is not a field, and an empty grid counts as no fields.
    const int n = std::max(0, StringGrid1->RowCount - 1);
    std::vector<String> names;
    names.resize(size_t(n));
    for (int i = 0; i < n; ++i) names[size_t(i)] = StringGrid1->Cells[0][i + 1];
    auto value = [&](int i) { return recordvalue(row, i); };
    NamedValues variables;
    if (Varfrm && Varfrm->VarGrid)
        for (int v = 1; v < Varfrm->VarGrid->RowCount; ++v)
            variables.emplace_back(Varfrm->VarGrid->Cells[0][v], Varfrm->VarGrid->Cells[1][v]);
    auto fields = [&] {
        NamedValues out;
        for (int i = 0; i < n; ++i) out.emplace_back(names[size_t(i)], value(i));
        return out;
    };
    // Evaluates an element's expression; false after a script error (the
    // showing ends with -1).
    bool failed = false;
    auto evaluate = [&](const String& expression, String& r) {
        // The expression goes out in expstr and its result comes back in expret. SendMessage
        // returns only after the handler has run, so expret can be read straight afterwards.
        expstr = prepareexpression(expression, variables, fields());
        try {
            SendMessage(Handle(), WM_EXPRESS, 0, 0);
        } catch (const win::EScriptError&) {
            // The window may be hidden at this point, and the early return skips the line that
            // shows it again, so it is shown here before the message.
            Show();
            if (Progress) Progress->Visible = false;
            vcl::ShowMessageBox(geti18("1611"), "Tavik", MB_OK);
            failed = true;
            return false;
        }
        r = expret;
        // Cleared so that the next expression cannot pick up this result.
        expret = "";
        return true;
    };

    for (int p = 0; p < PageControl1->PageCount(); ++p) {
        TScrollBoxEx* box = tabscrollbox(PageControl1->Pages[p]);
        if (!box) continue;
        // Each page is walked twice: first the elements take their column's value, then
        // expressions are evaluated and overwrite it. The order matters, because an empty result
        // has to leave the bound value standing.
        scrollbox = box;
        // Binding pass.
        for (int c = 0; c < box->ControlCount(); ++c) {
            TControl* ctl = box->Controls[c];
            // A control that is not an element has no entry, so is() answers false for every kind.
            const ElementKindEntry* entry = elementkind(ctl);
            const auto is = [entry](ElementKind k) { return entry && entry->kind == k; };
            if (is(ElementKind::picture)) {
                auto* img = static_cast<TMyImage*>(ctl);
                if (img->Name().Pos("VPICTURE") == 0 && img->filename != "qrcodeimg") continue;
                // There is no break, so if two columns share the name the last one decides. Bar
                // codes below stop at the first.
                for (int i = 0; i < n; ++i)
                    if (names[size_t(i)] == img->filename) img->pathname = picturepath(this, value(i));
            } else if (is(ElementKind::barcode)) {
                auto* code = static_cast<TMyCode*>(ctl);
                if (code->colname.IsEmpty()) continue;
                for (int i = 0; i < n; ++i)
                    if (names[size_t(i)] == code->colname) {
                        code->SetCaption(value(i));
                        break;
                    }
            } else if (is(ElementKind::qrcode)) {
                auto* qr = static_cast<TQrCode*>(ctl);
                if (qr->colname.IsEmpty()) continue;
                // The loop runs through all columns even after a match, because the special values
                // may stand in any of them.
                for (int i = 0; i < n; ++i) {
                    if (isspecial(names[size_t(i)], false)) takespecial(this, names[size_t(i)], value(i));
                    if (names[size_t(i)] == qr->colname) qr->setdata(value(i));
                }
            } else if (is(ElementKind::randqr)) {
                auto* rq = static_cast<TRandQr*>(ctl);
                if (rq->colname.IsEmpty()) continue;
                rq->frandomcolor();
                // The code's text lives in a separate editor, reached through its image. Without
                // that link no code is taken over.
                if (!rq->image || !rq->image->myedit) continue;
                TMyTrans* e = rq->image->myedit;
                for (int i = 0; i < n; ++i) {
                    e->Visible = false;
                    if (isspecial(names[size_t(i)], false)) takespecial(this, names[size_t(i)], value(i));
                    if (names[size_t(i)] == rq->colname) {
                        // code must be set before randqrtext, which builds the grouped text from
                        // it.
                        rq->code = value(i);
                        randqrtext(rq, e);
                    }
                }
                if (Visible) {
                    rq->setdata();
                    e->showimage();
                }
            } else if (is(ElementKind::datamatrix)) {
                auto* dm = static_cast<TMatrxCode*>(ctl);
                if (dm->colname.IsEmpty()) continue;
                for (int i = 0; i < n; ++i)
                    if (names[size_t(i)] == dm->colname) {
                        dm->setdata(value(i));
                        break;
                    }
            } else if (is(ElementKind::randgrid)) {
                auto* g = static_cast<TRandGrid*>(ctl);
                if (!g->colname.IsEmpty())
                    for (int i = 0; i < n; ++i) {
                        if (names[size_t(i)] == g->colname) g->caption = value(i);
                        // A random grid takes the special values from the first record only; later
                        // records leave them unchanged.
                        if (row == 1 && isspecial(names[size_t(i)], true)) takespecial(this, names[size_t(i)], value(i));
                    }
                // This runs for unbound grids too, and after caption has its new value.
                g->rand();
            } else if (is(ElementKind::moncode)) {
                auto* m = static_cast<TMonCode*>(ctl);
                if (m->colname.IsEmpty()) continue;
                for (int i = 0; i < n; ++i)
                    if (names[size_t(i)] == m->colname) {
                        m->caption = value(i);
                        break;
                    }
                if (Visible && BardataBind) BardataBind->DrawMon128(m);
            } else if (is(ElementKind::text)) {
                // Placeholders are filled only in a visible window.
                if (Visible) filltext(this, static_cast<TMyTrans*>(ctl), names, value);
            }
        }
        // Expression pass.
        for (int c = 0; c < box->ControlCount(); ++c) {
            TControl* ctl = box->Controls[c];
            const ElementKindEntry* entry = elementkind(ctl);
            const auto is = [entry](ElementKind k) { return entry && entry->kind == k; };
            String r;
            if (is(ElementKind::barcode)) {
                auto* code = static_cast<TMyCode*>(ctl);
                if (code->expstr.IsEmpty()) continue;
                if (!evaluate(code->expstr, r)) return -1;
                // An empty result keeps the caption from the binding pass.
                if (!r.IsEmpty()) code->SetCaption(r);
            } else if (is(ElementKind::qrcode)) {
                auto* qr = static_cast<TQrCode*>(ctl);
                if (qr->expstr.IsEmpty()) continue;
                if (!evaluate(qr->expstr, r)) return -1;
                if (!r.IsEmpty()) {
                    qr->caption = r;
                    qr->setdata(qr->caption);
                }
            } else if (is(ElementKind::datamatrix)) {
                auto* dm = static_cast<TMatrxCode*>(ctl);
                if (dm->expstr.IsEmpty()) continue;
                if (!evaluate(dm->expstr, r)) return -1;
                if (!r.IsEmpty()) {
                    dm->caption = r;
                    dm->setdata(dm->caption);
                }
            } else if (is(ElementKind::moncode)) {
                auto* m = static_cast<TMonCode*>(ctl);
                if (m->expstr.IsEmpty()) continue;
                if (!evaluate(m->expstr, r)) return -1;
                if (!r.IsEmpty()) {
                    m->caption = r;
                    if (BardataBind) BardataBind->DrawMon128(m);
                }
            } else if (is(ElementKind::randline)) {
                static_cast<TRandLine*>(ctl)->draw();
            } else if (is(ElementKind::randgrid)) {
                static_cast<TRandGrid*>(ctl)->draw();
            } else if (is(ElementKind::picture)) {
                auto* img = static_cast<TMyImage*>(ctl);
                if (img->Name().Pos("VPICTURE") == 0) continue;
                if (!img->expstr.IsEmpty()) {
                    // The expression's own backslashes (a path it spells out)
                    // stay backslashes; values are escaped as they go in.
                    String e = img->expstr;
                    // A quote or a parenthesis marks script text, where a backslash must be
                    // doubled to survive: "C:\pics\a.jpg" is passed on as "C:\\pics\\a.jpg". A
                    // bare path has neither and stays unchanged.
                    if (e.Pos("\"") > 0 || e.Pos("(") > 0) e = replacestr(e, "\\", "\\\\");
                    if (!evaluate(e, r)) return -1;
                    if (!r.IsEmpty()) img->pathname = r;
                }
                // pathname comes from the expression or, without a result, from the binding pass.
                if (Visible && !img->pathname.IsEmpty()) showpicture(this, img);
            } else if (is(ElementKind::text)) {
                auto* t = static_cast<TMyTrans*>(ctl);
                const bool shown = Visible;
                const int y0 = shown ? caretline(t) : 0;
                if (!t->expstr.IsEmpty() && shown) t->showimage();
                if (shown) {
                    t->scale = caretline(t) == y0 ? 100 : 0;
                    t->SelStart = 0;
                }
            }
            if (failed) return -1;
        }
    }
    if (Visible) {
        PageControl1->ActivePageIndex = active;
        // Setting ActivePageIndex in code does not raise the change event, so the handler is
        // called directly.
        PageControl1Change(this);
        if (TScrollBoxEx* box = getscrollbox()) {
            // Image1 is shared by the pages. It moves into the active page's box and goes behind
            // the elements, which it would otherwise cover.
            Image1->Parent = box;
            Image1->SendToBack();
        }
    }
    if (print == 1) Visible = true;
    // These states double as the mark that a record is on show: filltext reads OpenPreview and
    // newtext reads N26. They are set only after a complete run.
    N10->Enabled = false;
    OpenPreview->Enabled = false;
    N26->Enabled = true;
    ClosePreview->Enabled = true;
    return 0;
}
