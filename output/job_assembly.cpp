// From the design on screen to an output job: one hpage per design page, one
// element record per element control, the fonts the job needs, the output
// file, and the background thread that runs PrintPDF.
#include <filesystem>

#include <QRegularExpression>

#include "ado.h"
#include "base/fontstudio.h"
#include "app/job_globals.h"
#include "base/log.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"
#include "layout/imposition_form.h"
#include "model/datamatrix_code.h"
#include "model/element_kinds.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/outside_code.h"
#include "model/pages.h"
#include "model/qrcode.h"
#include "pdf/pdf_thread.h"
#include "model/random_pattern.h"
#include "output/output_helpers.h"
#include "output/progress_form.h"
#include "win/script.h"
#include "vcl/compactlist.h"

namespace {

// Entries of the page table a job carries: as far as the job start reads it.
constexpr int jobrowcnt = 10000;


int itemindex(TComboBox* box) { return box ? int(box->ItemIndex) : 0; }

// The background body of an output command: PrintPDF blocks until its job
// has ended, this thread keeps the window free meanwhile.
class JobRunner : public TThread {
public:
    explicit JobRunner(TSmartForm* form) : TThread(true), form_(form) {}

protected:
    void Execute() override
    {
        WriteLog("test108");
        try {
            form_->PrintPDF();
        } catch (const std::exception& e) {
            WriteLog("PrintPDF: " + String(e.what()));
        }
        Synchronize([f = form_] {
            f->print = f->print != 0 ? 3 : 2;
            f->previewchk = 0;
        });
    }

private:
    TSmartForm* form_;
};

struct Assembly {
    TSmartForm* f;
    bool stopped = false;

    // Neither installed nor in the substitution table: the user is told and
    // the log keeps which font stopped the job.
    void fontmissing(const String& name)
    {
        const String text = "字体" + name + "不存在！";
        WriteLog(text);
        fail(text);
    }
    void fail(const String& text)
    {
        ShowMessage(text);
        stopped = true;
    }

    // The font of a code element: catalogued when its file path holds no space.
    void codefont(const String& name)
    {
        const String file = fontstudio.getdir(name);
        if (file.IsEmpty()) {
            fontmissing(name);
            return;
        }
        if (file.Pos(" ") == 0) fontstudio.cinsert(name);
    }

    // The font of a text element, and of its "fontname(" expression.
    void textfont(TMyTrans* c, const String& name, bool bold, bool italic)
    {
        if (c->expstr.Pos("fontname(") > 0 && f->ScriptControl1) {
            try {
                const String chosen = f->ScriptControl1->Eval(c->expstr);
                if (!chosen.IsEmpty()) fontstudio.cinsert(chosen);
            } catch (const std::exception& e) {
                WriteLog("fontname: " + String(e.what()));
            }
        }
        if (name.IsEmpty()) return;
        const String file = fontstudio.getdir(name);
        if (file.IsEmpty()) {
            fontmissing(name);
            return;
        }
        if (file.Pos(" ") > 0) {
            fail("字体" + name + "文件里" + file + "不能包含空格！");
            return;
        }
        String face = name;
        if (file.UpperCase().Pos(".TTC") > 0) {
            // The face of the collection that carries the element's style.
            const String suffixes[] = {bold ? "Bold" : "", bold ? " Bold" : "", italic ? "Italic" : "",
                                       italic ? " Italic" : ""};
            for (const win::FontRecord& r : GetFontNameFromFileTTC(file)) {
                bool match = r.lfFaceName == name;
                for (const String& s : suffixes)
                    if (!s.IsEmpty() && r.lfFaceName == name + s) match = true;
                if (match) face = r.lfFaceName;
            }
        }
        fontstudio.cinsert(face);
    }

    hobject* record(TControl* control);
};

// The text and outline colours, the rich text and the flags of a text
// element and its preview.
htext* textrecord(Assembly& a, TMyTrans* c)
{
    auto* r = new htext();
    TRichImage* im = c->Image;
    r->color = c->getcolor();
    if (im) {
        r->strokecolor = im->getlcolor();
        r->hollow = im->hollow;
        r->stroke = im->stroke;
        r->vertical = im->vertical;
        r->pathwidth = im->pathwidth;
        r->lspotcolor = im->lspotcolor;
        if (c->spotcolor.IsEmpty()) r->spotcolor = im->fspotcolor;
    }
    if (!c->spotcolor.IsEmpty()) r->spotcolor = c->spotcolor;
    static const char* const aligns[] = {"left", "center", "right", "justify"};
    r->alignment = c->alignment;
    r->align = aligns[std::clamp(c->alignment, 0, 3)];
    // A variable text shows the shown record's values; the job takes the
    // rich text as designed.
    const bool variable = c->Name().Pos("sedit") == 0;
    r->rtf = variable && !c->rtf.IsEmpty() ? c->rtf : AnsiString::FromBytes(c->Rtf()).toUnicode();
    r->randflag = c->randflag != 0;
    r->underline = c->underline != 0;
    r->italic = c->italic != 0;
    r->vposition = c->VPosition;
    r->angle = c->angle;
    r->letterspace = c->LetterSpace;
    r->horizscale = c->horizscale;
    r->rowspace = c->RowSpace;
    r->type = IntToStr(c->type);
    r->cols = c->cols;
    r->rows = c->rows;
    r->codecolor = c->codecolor;
    for (int i = 0; i < 256; ++i) r->currentcolorarr[i] = c->codecolorarr[i];
    r->spacecnt = c->spacecnt;
    r->randomchk = c->randomchk;
    r->newlinechk = c->newlinechk;
    r->rotatecheck = c->rotatecheck;
    r->supcheck = c->supcheck;
    r->rotate = c->rotate;
    r->opacity = c->opacity;
    r->spacestr = c->spacestr;
    r->fontname = c->fontname;
    r->fontsize = c->fontsize;
    r->Text = c->Text();
    r->color_colname = c->color_colname;
    r->randqr = c->randqr;
    r->rotatedir = c->rotatedir;
    r->rangle = c->rangle;
    r->patternindex = c->patternindex;
    r->colorstart = c->colorstart;
    r->pattern = c->pattern;
    r->Fcolor = c->FColor;
    r->xlines = c->xlines;
    r->ylines = c->ylines;
    r->overprintfill = c->overprintfill;
    r->colname = c->colname;

    // The font the element asks for: its own, else its first run's.
    String font = c->fontname;
    bool bold = c->stroke != 0, italic = c->italic != 0;
    if (font.IsEmpty() && !r->rtf.IsEmpty()) {
        rtf_parser par;
        par.BeginParse(AnsiString(r->rtf).c_str());
        if (!par.m_sectionList.empty() && !par.m_sectionList[0]->m_lableList.empty()) {
            const rtf_font_style& st = par.m_sectionList[0]->m_lableList[0]->m_fontStyle;
            font = st.m_fontName.Trim();
            bold = st.m_isBold;
            italic = st.m_isItalic;
        }
        par.Clear();
    }
    a.textfont(c, font, bold, italic);
    return r;
}

// The record's place on the page, its turn and its expression, as the
// control holds them.
template <class C>
void place(hobject* r, const C* c, int degree)
{
    r->l = c->l, r->t = c->t, r->w = c->w, r->h = c->h, r->degree = degree, r->expstr = c->expstr;
}

// One record maker per kind: the job record of an element control of that
// kind, without its classname, which the kinds' table gives.
hobject* picturerecord(Assembly& a, TControl* control)
{
    auto* c = static_cast<TMyImage*>(control);
    auto* r = new himage();
    r->colname = c->filename;
    r->pathname = c->pathname;
    r->option = c->option;
    r->imghandle = c->imghandle;
    place(r, c, c->degree);
    if (c->Name().Pos("SIMAGE") > 0) {
        r->colname = "";
        a.f->imagelist->Add(c->pathname);
    }
    return r;
}

hobject* barcoderecord(Assembly& a, TControl* control)
{
    auto* c = static_cast<TMyCode*>(control);
    const String font = c->FFont ? String(c->FFont->Name) : String();
    a.codefont(font);
    if (a.stopped) return nullptr;
    auto* r = new hcode();
    place(r, c, c->Fdegree);
    r->BarcodeType = c->FBarcodeType;
    r->caption = c->FCaption;
    r->fontname = font;
    r->fontsize = FloatToStr(c->fontsize);
    r->hasText = c->hasText;
    r->upcscale = c->upcscale;
    r->outcolor = c->outcolor;
    r->pathwidth = c->pathwidth;
    r->ForeColor = c->ForeColor;
    r->forecolor = c->forecolor;
    r->PDF417ECLevel = c->PDF417ECLevel;
    r->rows = c->rows;
    r->cols = c->cols;
    r->colname = c->colname;
    r->codecolor = c->codecolor;
    r->BarcodeAlign = c->BarcodeAlign;
    r->autothin = c->autothin;
    r->offset = c->offset;
    r->horizscaling = c->horizscaling;
    r->offseth = c->offseth;
    r->offsetx1 = c->offsetx1;
    r->thin = c->thin;
    r->bh = c->bh;
    r->overprintfill = c->overprintfill;
    return r;
}

hobject* moncoderecord(Assembly&, TControl* control)
{
    auto* c = static_cast<TMonCode*>(control);
    auto* r = new hmoncode();
    place(r, c, c->degree);
    r->fontname = c->fontname;
    r->fontsize = c->fontsize;
    r->caption = c->caption;
    r->colname = c->colname;
    r->autothin = c->autothin;
    r->thin = c->thin;
    r->offseth = c->offseth;
    return r;
}

hobject* qrcoderecord(Assembly&, TControl* control)
{
    auto* c = static_cast<TQrCode*>(control);
    auto* r = new hqrcode();
    place(r, c, c->Fdegree);
    r->forecolor = c->forecolor;
    r->backcolor = c->backcolor;
    r->squarecolor = c->squarecolor;
    r->randomcolor = c->randomcolor;
    r->crosscolor = c->crosscolor;
    r->gradientcolor = c->gradientcolor;
    r->caption = c->caption;
    r->colname = c->colname;
    r->color_colname = c->color_colname;
    r->level = c->Level;
    r->qrtype = c->qrtype;
    r->shapetype = c->shapetype;
    r->randomnum = c->randomnum;
    r->GradientDirect = c->GradientDirect;
    r->rows = c->rows;
    r->cols = c->cols;
    r->gs1 = c->gs1;
    r->ForeColor = c->ForeColor;
    r->BackColor = c->BackColor;
    r->GradientColor = c->GradientColor;
    r->SquareColor = c->SquareColor;
    r->overfillprint1 = c->overfillprint1;
    r->overfillprint2 = c->overfillprint2;
    std::copy(std::begin(c->p), std::end(c->p), r->p);
    std::copy(std::begin(c->randomcolorarr), std::end(c->randomcolorarr), r->randomcolorarr);
    std::copy(std::begin(c->crosscolorarr), std::end(c->crosscolorarr), r->crosscolorarr);
    return r;
}

hobject* randqrrecord(Assembly&, TControl* control)
{
    auto* c = static_cast<TRandQr*>(control);
    auto* r = new hrandqr();
    place(r, c, c->degree);
    r->caption = c->caption;
    r->url = c->url;
    r->colname = c->colname;
    r->level = c->Level;
    r->randomnum = c->randomnum;
    r->rows = c->rows;
    r->cols = c->cols;
    r->qrtype = c->qrtype;
    r->crosscolor = c->crosscolor;
    r->forecolor = c->forecolor;
    std::copy(std::begin(c->ramdomcolorarr), std::end(c->ramdomcolorarr), r->ramdomcolorarr);
    std::copy(std::begin(c->crosscolorarr), std::end(c->crosscolorarr), r->crosscolorarr);
    std::copy(std::begin(c->currentcolorarr), std::end(c->currentcolorarr), r->currentcolorarr);
    return r;
}

hobject* datamatrixrecord(Assembly&, TControl* control)
{
    auto* c = static_cast<TMatrxCode*>(control);
    auto* r = new hdatamatrx();
    place(r, c, c->degree);
    r->datamatrx = c->datamatrx;
    r->caption = c->caption;
    r->colname = c->colname;
    r->gs1 = c->gs1;
    r->forecolor = c->forecolor;
    r->ver = c->ver;
    return r;
}

hobject* randlinerecord(Assembly&, TControl* control)
{
    auto* c = static_cast<TRandLine*>(control);
    auto* r = new hrandline();
    r->l = c->l, r->t = c->t, r->w = c->w, r->h = c->h;
    r->color = c->color;
    r->colname = c->colname;
    r->rows = c->rows;
    r->cols = c->cols;
    r->count = c->count;
    r->type = c->type;
    r->checked = c->checked;
    r->thick = c->thick;
    r->len = c->len;
    r->colornum = c->colornum;
    return r;
}

hobject* wecoderecord(Assembly&, TControl* control)
{
    auto* c = static_cast<TWeCode*>(control);
    auto* r = new hwecode();
    r->l = c->l, r->t = c->t, r->w = c->w, r->h = c->h, r->expstr = c->expstr;
    r->colname = c->colname;
    r->app_id = c->app_id;
    r->app_secret = c->app_secret;
    r->wdatapath = c->wdatapath;
    r->d = c->d;
    r->cx = c->cx;
    r->cy = c->cy;
    r->bit_per_point = c->bit_per_point;
    return r;
}

hobject* textelementrecord(Assembly& a, TControl* control)
{
    auto* c = static_cast<TMyTrans*>(control);
    htext* r = textrecord(a, c);
    place(r, c, c->degree);
    return r;
}

hobject* randgridrecord(Assembly&, TControl* control)
{
    auto* c = static_cast<TRandGrid*>(control);
    auto* r = new hrandgrid();
    r->l = c->l, r->t = c->t, r->w = c->w, r->h = c->h;
    r->colname = c->colname;
    r->rows = c->rows;
    r->cols = c->cols;
    r->count = c->count;
    r->randomcolor = c->randomcolor;
    std::copy(std::begin(c->randomcolorarr), std::end(c->randomcolorarr), r->randomcolorarr);
    return r;
}

hobject* curvetextrecord(Assembly&, TControl* control)
{
    auto* c = static_cast<TCurveImage*>(control);
    auto* r = new hcurvetext();
    place(r, c, c->degree);
    r->colname = c->colname;
    r->fontname = c->fontname;
    r->fontsize = FloatToStr(c->fontsize);
    r->fontcolor = c->fontcolor;
    r->id = IntToStr(c->id);
    r->itemindex = c->itemindex;
    r->filename = c->filename;
    r->wordfilename = c->wordfilename;
    r->bold_ratio = c->bold_ratio;
    r->charspacing = c->charspacing;
    return r;
}

hobject* shaperecord(Assembly&, TControl* control)
{
    auto* c = static_cast<TMyShape*>(control);
    auto* r = new hshape();
    r->l = c->x, r->t = c->y, r->w = c->w, r->h = c->h;
    r->x1 = c->x1, r->y1 = c->y1, r->x3 = c->Fx3, r->y3 = c->Fy3;
    r->Shape = c->FShape;
    r->Transparent = c->FTransparent;
    r->pen_width = c->pen_width;
    r->fcolor = c->FColor;
    r->bcolor = c->BColor;
    r->fspotcolor = c->fspotcolor;
    r->bspotcolor = c->bspotcolor;
    r->pattern = c->pattern;
    r->xlines = c->xlines;
    r->ylines = c->ylines;
    r->fcolortype = c->FColorType;
    r->bcolortype = c->BColorType;
    r->patternid = -1;
    r->Pen = new TPen();
    r->Brush = new TBrush();
    if (c->FPen) r->Pen->Assign(c->FPen);
    if (c->FBrush) r->Brush->Assign(c->FBrush);
    return r;
}

// How each kind of element becomes its job record, filled once. The previews
// (the rich text and the shape image) make none: the record of the element
// they show carries what they draw. A maker gives null when the job stops
// (a font is missing).
using RecordMaker = hobject* (*)(Assembly&, TControl*);

const PerKind<RecordMaker>& recordmakers()
{
    static const PerKind<RecordMaker> makers = [] {
        using K = ElementKind;
        PerKind<RecordMaker> m;
        m[K::text] = textelementrecord;
        m[K::richtext] = nullptr;
        m[K::picture] = picturerecord;
        m[K::curvetext] = curvetextrecord;
        m[K::shape] = shaperecord;
        m[K::shapeimage] = nullptr;
        m[K::barcode] = barcoderecord;
        m[K::moncode] = moncoderecord;
        m[K::qrcode] = qrcoderecord;
        m[K::randqr] = randqrrecord;
        m[K::datamatrix] = datamatrixrecord;
        m[K::randline] = randlinerecord;
        m[K::randgrid] = randgridrecord;
        m[K::wecode] = wecoderecord;
        return m;
    }();
    return makers;
}

hobject* Assembly::record(TControl* control)
{
    const ElementKindEntry* kind = elementkind(control);
    const RecordMaker make = kind ? recordmakers()[kind->kind] : nullptr;
    if (!make) return nullptr;
    hobject* made = make(*this, control);
    if (made) made->classname = kind->jobclass;
    return made;
}

// An element of its own, not a preview or a control of the window.
bool iselement(TControl* c)
{
    const ElementKindEntry* kind = elementkind(c);
    return kind && kind->element;
}

// The design page i's scroll box: "Scroll" and the page index.
TWinControl* pagebox(TSmartForm* f, int i)
{
    if (i == 0 && f->Scroll0) return f->Scroll0;
    return dynamic_cast<TWinControl*>(f->FindComponent("Scroll" + IntToStr(i)));
}

}  // namespace

void TSmartForm::bindjobcommands()
{
    // Timer3 finishes a threaded job (and opens a template named on the
    // command line): off until a job or the start-up switches it on.
    OnActivate = [this](TObject* s) { FormActivate(s); };
    if (!Timer3) {
        Timer3 = new TTimer(this);
        Timer3->Name = "Timer3";
        Timer3->Interval = 2000;
        Timer3->Enabled = false;
        Timer3->OnTimer = [this](TObject* s) { Timer3Timer(s); };
    }
}

String TSmartForm::ghostfile() { return ::ghostfile(gsdir); }

bool TSmartForm::jobrunning() const { return jobrunner && !jobrunner->Finished(); }

namespace {

// The names an expression puts in [ ] or 【 】 outside its string literals:
// the fields (or global variables) it reads. A bracket that holds a quote,
// a comma, a line break or another bracket, or only digits, is no name.
std::vector<String> placeholders(const String& expression)
{
    std::vector<String> names;
    const QString e = expression.qt();
    QChar quote;
    for (qsizetype i = 0; i < e.size(); ++i) {
        const QChar c = e[i];
        if (!quote.isNull()) {
            if (c == '\\') ++i;
            else if (c == quote) quote = QChar();
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        const QChar close = c == '[' ? QChar(']') : c == QChar(0x3010) ? QChar(0x3011) : QChar();
        if (close.isNull()) continue;
        const qsizetype end = e.indexOf(close, i + 1);
        if (end < 0) break;
        const QString name = e.mid(i + 1, end - i - 1);
        static const QRegularExpression noname(QString::fromUtf8("[\\[\\]【】\"',\\r\\n]|^\\s*$|^[0-9\\s]+$"));
        if (name.size() <= 128 && !noname.match(name).hasMatch()) {
            names.push_back(String(name));
            i = end;
        }
    }
    return names;
}

}  // namespace

String TSmartForm::jobdatafault(const std::vector<std::pair<String, String>>& bound, const TStringList* fields) const
{
    // Global variables fill their own brackets, and "[pageno]" is the page
    // number where no field has that name.
    std::vector<std::pair<String, String>> fieldsbound;
    const auto globals = varsnapshot();
    for (const auto& b : bound) {
        if (b.first == "pageno" && !(fields && fields->IndexOf(b.first) >= 0)) continue;
        bool global = false;
        for (const auto& g : globals) global = global || g.first == b.first;
        if (!global) fieldsbound.push_back(b);
    }
    const bool named = !datafilename.IsEmpty() ||
                       (SeldatasrcForm && SeldatasrcForm->ADOConnection1 &&
                        !String(SeldatasrcForm->ADOConnection1->ConnectionString).IsEmpty());
    if (recordcnt < 1) {
        if (fieldsbound.empty() && !named) return "";
        String what = datafilename.IsEmpty() ? String() : "（" + ExtractFileName(datafilename) + "）";
        if (!fieldsbound.empty() && !named) return "元素 " + fieldsbound.front().second + " 绑定了字段 \"" + fieldsbound.front().first +
                                              "\"，但没有连接数据源：输出未开始。";
        return "数据源" + what + "没有记录或无法读取：输出未开始。";
    }
    String missing;
    int listed = 0;
    for (const auto& [field, element] : fieldsbound) {
        if (fields && fields->IndexOf(field) >= 0) continue;
        if (++listed > 10) {
            missing += "\r\n……";
            break;
        }
        missing += "\r\n数据源中没有字段 \"" + field + "\"：" + element;
    }
    return missing.IsEmpty() ? String() : "输出未开始：" + missing;
}

bool TSmartForm::MPDFPrint()
{
    if (jobrunning() || threadalivecnt > 0) {
        // The running job reads `pages` and the window's job fields.
        ShowMessage("上一个输出作业尚未结束，请等它结束后再输出。");
        return false;
    }
    jobrunner.reset();
    // 1. The canvas ends any editing and loses its selection; a preview on
    // show is closed, so the job is built from the design itself.
    if (Image1) Image1Click(Image1);
    if (StretchHandle1) StretchHandle1->Detach();
    if (N26 && N26->Enabled) N26Click(nullptr);

    // 2. The imposition set-up, as the dialog holds it now.
    if (Imposition) {
        iwidth = editnumber(Imposition->WidthEdt);
        iheight = editnumber(Imposition->HeightEdt);
        icolnum = Imposition->colnum;
        irownum = Imposition->rownum;
        oindex = itemindex(Imposition->Overlay);
        vindex = itemindex(Imposition->VComboBox);
        hindex = itemindex(Imposition->HComboBox);
        mindex = itemindex(Imposition->Mirror);
    }

    // 5. This designer's job folder starts empty, with what a job of it
    // left under working names beside its output. Another designer's job
    // folder, other programs and the user's own fonts are left alone: the
    // job ends nothing it did not start.
    emptyjobfolder(ProgramDir() + jobfoldername());

    // 6.
    errorstr = "";

    // 7. The printer of a print job: chosen in the print dialog. The user's
    // default printer and its paper source stay as they are.
    if (print == 11 && tiff <= 1) {
        TPrintDialog dialog(this);
        dialog.MinPage = dialog.MaxPage = dialog.FromPage = dialog.ToPage = 1;
        if (!dialog.Execute()) return false;
        printname = AnsiString(dialog.PrinterName);
    }

    // 8. The job records.
    const int pagecount = PageControl1 ? PageControl1->PageCount() : 0;
    auto* job = new hpages();
    // A job left by an assembly that never started is replaced.
    delete pages;
    pages = job;
    job->count = pagecount;
    job->page = new hpage*[size_t(std::max(pagecount, 0))]();
    fontstudio.clear();
    fontstudio.cinsert("宋体");
    // The field names: the record window holds one column per field besides
    // its three label columns.
    int fields = colnamelist ? colnamelist->Count() : 0;
    if (RecordFrm && RecordFrm->StringGrid1 && RecordFrm->StringGrid1->ColCount > 3)
        fields = RecordFrm->StringGrid1->ColCount - 3;
    Assembly a{this};
    // The fields the elements are bound to, with the element's name.
    std::vector<std::pair<String, String>> bound;
    for (int i = 0; i < pagecount && !a.stopped; ++i) {
        auto* pg = new hpage();
        job->page[i] = pg;
        pg->w = PageWidth;
        pg->h = PageHeight;
        pg->recordcnt = recordcnt;
        pg->orient = previewchk == 2 ? 0 : (Imposition ? Imposition->orient : 0);
        pg->OriginX = OriginX;
        pg->OriginY = OriginY;
        pg->colnum = Imposition ? Imposition->colnum : 1;
        pg->rownum = Imposition ? Imposition->rownum : 1;
        pg->vspace = 0;
        pg->hspace = 0;
        pg->step = 1;
        pg->mindex = mindex;
        if (Imposition) {
            pg->olevel = Imposition->olevel;
            pg->hlevel = Imposition->hlevel;
            pg->vlevel = Imposition->vlevel;
        }
        pg->oindex = oindex;
        pg->hindex = hindex;
        pg->vindex = vindex;
        // The window's values, shared: a job of many records holds them once.
        // No connect replaces them while a job is assembled or runs.
        if (m_pDataTable) {
            pg->m_pDataTable = m_pDataTable.get();
            pg->sharedtable = true;
        } else {
            pg->m_pDataTable = new TCompactStringList();
            pg->m_pDataTable->StrictDelimiter = true;
            pg->m_pDataTable->DefaultEncoding = TEncoding::UTF8();
        }
        pg->filename = datafilename;
        pg->colnamelist = new TStringList();
        for (int k = 1; k <= fields; ++k) {
            String name = StringGrid1 && k < StringGrid1->RowCount ? String(StringGrid1->Cells[0][k]) : String();
            if (name.IsEmpty() && colnamelist && k - 1 < colnamelist->Count()) name = colnamelist->Get(k - 1);
            pg->colnamelist->Add(name);
        }
        pg->beginrowno = 1;
        pg->endrowno = recordcnt;
        for (int k = 0; k < jobrowcnt && k < int(rowcnt.size()); ++k) pg->rowcnt[size_t(k)] = rowcnt[size_t(k)];

        TWinControl* box = pagebox(this, i);
        std::vector<TControl*> elements;
        for (int k = 0; box && k < box->ControlCount(); ++k)
            if (iselement(box->GetControl(k))) elements.push_back(box->GetControl(k));
        pg->count = int(elements.size());
        pg->object = new hobject*[elements.size()]();
        imagelist->Clear();
        for (size_t k = 0; k < elements.size() && !a.stopped; ++k) {
            pg->object[k] = a.record(elements[k]);
            if (!pg->object[k]) continue;
            if (!pg->object[k]->colname.IsEmpty()) bound.emplace_back(pg->object[k]->colname, elements[k]->Name());
            for (const String& name : placeholders(pg->object[k]->expstr)) bound.emplace_back(name, elements[k]->Name());
        }
        // A caption text carries its code's control; the job draws it from
        // the record made of that control, whose values the code's drawing
        // sets for each label. A link to no code of this page is dropped.
        for (size_t k = 0; k < elements.size(); ++k) {
            auto* t = dynamic_cast<htext*>(pg->object[k]);
            if (!t || !t->randqr) continue;
            void* control = t->randqr;
            t->randqr = nullptr;
            for (size_t q = 0; q < elements.size(); ++q)
                if (auto* code = dynamic_cast<TRandQr*>(elements[q]);
                    code && static_cast<void*>(code) == control && dynamic_cast<hrandqr*>(pg->object[q]))
                    t->randqr = pg->object[q];
        }
    }

    // 10. A job that stopped here is dropped: nothing reads it.
    auto drop = [this] {
        delete pages;
        pages = nullptr;
        return false;
    };
    if (a.stopped) return drop();
    if (previewchk == 0) {
        // Output of a design bound to data needs the data: a source that
        // could not be read, or one without the fields the elements name,
        // would write pages of empty or literal placeholders under the
        // final name.
        const String why = jobdatafault(bound, job->count > 0 ? job->page[0]->colnamelist : nullptr);
        if (!why.IsEmpty()) {
            WriteLog("MPDFPrint: " + why);
            ShowMessage(why);
            return drop();
        }
    }
    if (recordcnt < 1) {
        // A design without records prints each page once, its fields empty.
        WriteLog("MPDFPrint: no data records");
    }

    // 11.
    Show();
    {
        std::error_code ec;
        std::filesystem::remove((ProgramDir() + "log/pdf.log").toStdString(), ec);
    }
    if (Progress && Progress->ProgressBar1) Progress->ProgressBar1->Position = 0;

    // 12. The output file. A print job goes to the printer chosen in the
    // output dialog: its PDF is a work file, no file name is asked for.
    const bool printing = (print == 1 || print == 11) && ppmloutfile.IsEmpty();
    if (previewchk != 0 || tiff > 1) {
        outfile = jobfolder() + "print.pdf";
        if (SaveDialog1) SaveDialog1->FileName = outfile;
    } else if (printing) {
        outfile = jobfolder() + "print.pdf";
        if (Progress) Progress->Show();
        Hide();
        pagecnt = 1;
    } else if (!ppmloutfile.IsEmpty()) {
        // The older PPML command asked for its file already.
        outfile = ppmloutfile;
        pagecnt = 1;
    } else {
        if (!SaveDialog1) return drop();
        SaveDialog1->Filter = "PDF files (*.pdf)|*.pdf";
        SaveDialog1->DefaultExt = "pdf";
        SaveDialog1->FileName = datafilename.IsEmpty() ? String("print.pdf") : ChangeFileExt(datafilename, ".pdf");
        WriteLog("test104");
        if (!SaveDialog1->Execute()) {
            if (Timer3) Timer3->Enabled = false;
            if (Progress) Progress->Hide();
            Show();
            return drop();
        }
        WriteLog("test105");
        outfile = SaveDialog1->FileName;
        // The progress window stands in for the main window until Timer3
        // sees the job's end.
        if (Progress) Progress->Show();
        Hide();
        pagecnt = 1;
        printflag = 0;
        if (Timer3) Timer3->Enabled = true;
    }

    // 13.
    WriteLog("test107");
    fontstudio.cinsert("宋体");
    jobrunner = std::make_unique<JobRunner>(this);
    printflag = 0;
    if (Timer3) Timer3->Enabled = true;
    jobrunner->Resume();
    return true;
}
