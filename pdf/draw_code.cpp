// The barcode and PDF417 element of an output job: its data text for the
// record, then the symbology's twin of the barcode dialog (vectors into the
// page, or pixels onto a raster job's plates) or the PDF417 drawing.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <QImage>

#include <cmath>

#include "base/settings.h"
#include "base/font_names.h"
#include "dialogs/bardatabind.h"
#include "model/mycode.h"
#include "pdf/code_call.h"
#include "pdf/code_plates.h"
#include "pdf/job_values.h"
#include "pdf/pdf_thread.h"
#include "symbols/pdf417.h"
#include "vcl/classes.h"

namespace {

using PdfTwin = void (TBardataBind::*)(PDF*, double, double, MyCode*);
using BitmapTwin = void (TBardataBind::*)(TObject*);

struct Twins {
    int code;
    PdfTwin pdf;
    BitmapTwin bitmap;
};

// The symbologies of the dialog's list that the job draws, by list index.
constexpr int kPdf417 = 25;
const Twins kTwins[] = {
    {0, &TBardataBind::draw_isbn, &TBardataBind::drawisbn},
    {1, &TBardataBind::draw_isbn8, &TBardataBind::drawisbn8},
    {4, &TBardataBind::draw_vpca, &TBardataBind::drawvpca},
    {5, &TBardataBind::draw_vpce, &TBardataBind::drawvpce},
    {6, &TBardataBind::Drawcode39, &TBardataBind::Draw39},
    {8, &TBardataBind::Drawcode128, &TBardataBind::Draw128},
    {9, &TBardataBind::Drawcode128A, &TBardataBind::Draw128A},
    {10, &TBardataBind::Drawcode128B, &TBardataBind::Draw128B},
    {11, &TBardataBind::Drawcode128C, &TBardataBind::Draw128C},
    {12, &TBardataBind::DrawcodeEAN128, &TBardataBind::DrawEAN128},
    {15, &TBardataBind::Drawcodabar, &TBardataBind::Drawbar},
    {17, &TBardataBind::DrawCodeITF25, &TBardataBind::DrawITF25},
    {18, &TBardataBind::DrawCodeITF14, &TBardataBind::DrawITF14},
    {19, &TBardataBind::DrawCODE25, &TBardataBind::Draw25},
    {22, &TBardataBind::Drawcode93, &TBardataBind::Draw93},
    {28, &TBardataBind::DrawCodeGS128, &TBardataBind::Drawgs128},
};

const Twins* twinsof(int code)
{
    for (const Twins& t : kTwins)
        if (t.code == code) return &t;
    return nullptr;
}

// A PDF417 element on the plates: the symbol the PDF drawing strokes, bars
// in process black, laid out in the same box.
void pdf417plates(PDFThread& job, const MyCode& mc)
{
    TPDF417 enc;  // the job's own: the plates need no shared drawing state
    const AnsiString bytes(mc.Caption);
    enc.setValue(std::string(bytes.c_str(), size_t(bytes.Length())));
    enc.makeDrawCode(&mc);
    if (enc.FDrawRows == 0) throw Exception("PDF417 数据过长，无法编码");
    const double pix = mc.thin, rowh = mc.h / enc.FDrawRows;
    const int perrow = enc.FDrawColumns * 8;
    const std::string& bits = enc.FDrawCode;
    std::vector<coderender::PlateInk> inks(1);  // process black
    coderender::paintplates(job, mc.l, mc.t, mc.w, mc.h, mc.degree, inks, [&](double u, double v) {
        // Module c of a row is centred 6 + c modules in from the left edge.
        const int c = int(std::floor((u - 5.5 * pix) / pix)), row = int(v / rowh);
        if (pix <= 0 || c < 0 || c >= perrow || row >= enc.FDrawRows) return -1;
        return bits[size_t(row) * perrow + c] == '1' ? 0 : -1;
    });
}

}  // namespace

void PDFThread::CarrierDeleter::operator()(TMyCode* c) const
{
    // Controls live and die on the user-interface thread.
    TThread::Synchronize(nullptr, [c] { delete c; });
}

TMyCode* PDFThread::rastercarrier(int width, int height)
{
    TThread::Synchronize(nullptr, [&] {
        if (!carrier_) carrier_.reset(new TMyCode(nullptr));
        carrier_->Width = width;
        carrier_->Height = height;
    });
    return carrier_.get();
}

bool PDFThread::codeprepare(hcode* obj, MyCode& mc)
{
    coderender::bindcaption(*this, obj->colname, obj->caption);
    if (obj->caption.Trim().IsEmpty() && obj->expstr.Trim().IsEmpty()) return false;

    coderender::renderbox(*this, *obj, mc.l, mc.t, mc.w, mc.h);
    mc.BarcodeType = obj->BarcodeType;
    mc.Font->Name = getfontname(obj->fontname);
    mc.Font->Size = int(StrToFloat(obj->fontsize));
    mc.hasText = obj->hasText;
    mc.outcolor = obj->outcolor;
    mc.pathwidth = obj->pathwidth;
    mc.upcscale = obj->upcscale;
    mc.fontsize = StrToFloat(obj->fontsize);
    mc.barcode->ForeColor = obj->ForeColor;
    mc.barcode->PDF417ECLevel = obj->PDF417ECLevel;
    mc.barcode->PDF417Cols = obj->cols;
    mc.barcode->PDF417Rows = obj->rows;
    mc.Caption = obj->caption;
    mc.offset = obj->offset;
    mc.offseth = obj->offseth;
    mc.offsetx1 = obj->offsetx1;
    mc.horizscaling = obj->horizscaling;
    mc.overprintfill = obj->overprintfill;

    if (!obj->expstr.IsEmpty()) {
        JobExpression e(obj->expstr);
        e.replacetext("\r\n", " ");
        e.fill(*this);
        e.replacetext("[pageno]", IntToStr(pageno));
        const QString vw = e.view().qt();
        if (!vw.contains('"') && !vw.contains('(') && !vw.contains(' ')) {
            mc.Caption = e.plain();
        } else {
            String error;
            if (e.evaluate(*this, error)) mc.Caption = e.plain();
            // The code is drawn from its caption, and the job says why.
            else errors.push_back("条码表达式错误：" + obj->expstr + "：" + error);
        }
    }
    if (mc.Caption.IsEmpty()) return false;

    mc.degree = obj->degree;
    mc.autothin = obj->autothin;
    mc.thin = obj->thin;
    mc.BarcodeAlign = obj->BarcodeAlign;
    mc.rows = obj->rows;
    mc.cols = obj->cols;
    mc.codecolor = obj->codecolor;
    mc.forecolor = obj->forecolor;
    return true;
}

std::uint32_t PDFThread::colourseed() const
{
    // splitmix64 over the job's seed and the symbol's place: sheet, cell
    // and element.
    std::uint64_t z = colourseed_;
    for (const int v : {pageno, rowno, colno, elementno_}) {
        z += 0x9e3779b97f4a7c15ull + std::uint64_t(std::uint32_t(v));
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
    }
    return std::uint32_t(z ^ (z >> 32));
}

bool PDFThread::DrawCode(PDF* p, double x, double y, hcode* obj)
{
    if (!obj) return true;
    MyCode mc;
    if (!codeprepare(obj, mc)) return true;

    const bool raster = settings && settings->tiff >= 2;
    // The twins and the PDF417 drawing place the symbol on the job's page,
    // on this thread only.
    barcolours_.random.seed(colourseed());
    BarcodeJobPage page(PageWidth, PageHeight, &barcolours_);
    if (mc.BarcodeType == kPdf417) {
        if (raster) pdf417plates(*this, mc);
        else {
            // The call's own encoder: the window's one keeps its drawing
            // state behind a lock, which would take the workers of a job
            // in turn.
            TPDF417 enc;
            enc.DoCodeBar(p, int(x), int(y), &mc);
        }
        return false;
    }
    const Twins* twins = twinsof(mc.BarcodeType);
    if (!twins) {
        errors.push_back("条码类型 " + IntToStr(mc.BarcodeType) + " 不能输出：" + mc.Caption);
        return false;
    }
    if (!BardataBind) throw Exception("条码对话框未创建");
    if (!raster) {
        (BardataBind->*twins->pdf)(p, x, y, &mc);
        return false;
    }
    // The bitmap twins take the element's box as it stands on the label and
    // turn the symbol in it themselves.
    const double dots = 0.0393700787402 * (settings->xDPI);
    TMyCode* c = rastercarrier(int(obj->w * dots), int(obj->h * dots));
    c->l = obj->l;
    c->t = obj->t + settings->poffseth;
    c->w = obj->w;
    c->h = obj->h;
    c->FCaption = mc.Caption;
    c->FBarcodeType = mc.BarcodeType;
    c->Fdegree = mc.degree;
    c->thin = mc.thin;
    c->autothin = mc.autothin;
    c->offset = mc.offset;
    c->offseth = mc.offseth;
    c->offsetx1 = mc.offsetx1;
    c->horizscaling = mc.horizscaling;
    c->hasText = mc.hasText;
    c->upcscale = mc.upcscale;
    c->rows = mc.rows;
    c->cols = mc.cols;
    c->codecolor = mc.codecolor;
    c->forecolor = mc.forecolor;
    c->outcolor = mc.outcolor;
    c->pathwidth = mc.pathwidth;
    c->ForeColor = obj->ForeColor;
    c->BarcodeAlign = mc.BarcodeAlign;
    c->fontsize = mc.fontsize;
    c->overprintfill = mc.overprintfill;
    // The bitmap twin draws with a system font: the family, not the PDF
    // resource name.
    c->FFont->Name = obj->fontname.IsEmpty() ? String("Arial") : obj->fontname;
    c->FFont->Size = mc.Font->Size;
    (BardataBind->*twins->bitmap)(c);
    return false;
}
