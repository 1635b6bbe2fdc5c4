// One sheet of a job: its pages (one per copy), the cell frames, the
// elements of each cell through their drawing operations, the page number
// and the cut marks.
#include <algorithm>

#include "app/job_globals.h"
#include "app/log.h"
#include "layout/sheet/page_numbers.h"
#include "model/elements.h"
#include "model/pages.h"
#include "output/text_bytes.h"
#include "pdf/job_records.h"
#include "pdf/pdf_thread.h"

namespace {
constexpr double k = 2.83465;  // points per millimetre
}

CellFrame cellframe(const layout::SheetGeometry& g, double PageHeight, bool turned, int r, int c)
{
    CellFrame f;
    double coloff = g.colOffset(c), rowoff = g.rowOffset(r);
    f.x = -coloff;
    f.y = g.sheetH - PageHeight - rowoff;
    f.tx = g.margins.left - f.x + g.cellW / 2;
    f.ty = PageHeight / 2 - g.margins.top + f.y - (g.cellH - PageHeight) / 2;
    f.turned = turned;
    return f;
}

layout::SheetGeometry PDFThread::geometry() const
{
    layout::SheetGeometry g;
    bool turned = snap.orient == 1 && previewchk == 0;
    g.sheetW = width;
    g.sheetH = height;
    g.cellW = turned ? PageHeight : PageWidth;
    g.cellH = turned ? PageWidth : PageHeight;
    g.cols = colnum;
    g.rows = rownum;
    g.margins.left = float(lmargin);
    g.margins.top = float(tmargin);
    g.hgap = snap.hgap;
    g.vgap = snap.vgap;
    return g;
}

void PDFThread::drawsheet(int s, int sheetindex, int sheets)
{
    (void)sheetindex;
    const layout::SheetGeometry g = geometry();
    bool nodata = !pages->page[0]->pagecontainer;
    // A jet label's copies are sent by GenPrn, not drawn again.
    const int pagecopies = jet_ ? 1 : copies;
    for (int copy = 0; copy < pagecopies; ++copy) {
        PDF_begin_page_ext(PDFlib1, width * k, height * k, "");
        pagenumber(sheets);
        PDF_set_graphics_option(PDFlib1, "initgraphicsstate=true");
        PDF_scale(PDFlib1, k, k);
        for (int r = 0; r < rownum; ++r)
            for (int c = 0; c < colnum; ++c) {
                int side = 0, record = 0;
                if (previewchk == 1) {
                    if (r || c) continue;
                    side = std::clamp(pageindex, 0, pages->count - 1);
                    const hpage* pg = pages->page[side];
                    record = pg->recordcnt > 0 && pg->m_pDataTable && pg->m_pDataTable->Count() ? 1 : 0;
                } else if (nodata) {
                    side = s;
                } else if (!findpageno(0, s, r, c, side, record)) {
                    continue;
                }
                drawcell(g, r, c, side, record);
            }
        PDF_set_graphics_option(PDFlib1, "initgraphicsstate=true");
        PDF_scale(PDFlib1, k, k);
        if (cut == 1 && !jet_) cutmarks(g);  // the plates hold one label
        PDF_end_page_ext(PDFlib1, "");
        ++docs.back().second;
    }
}

void PDFThread::drawcell(const layout::SheetGeometry& g, int r, int c, int side, int record)
{
    if (stopped_) return;
    smallpage = side;
    recordtable_ = nullptr;
    if (record > 0) {
        if (records_.size() < size_t(pages->count)) records_.resize(size_t(pages->count));
        auto& rs = records_[size_t(side)];
        if (!rs) rs = std::make_unique<JobRecords>(pages->page[side]);
        String error;
        if (!rs->locate(record - 1, error)) {
            errors.push_back(error);
            stopped_ = true;
            return;
        }
        recordtable_ = rs->table();
        recordbase_ = rs->base();
        recordside_ = side;
    }
    if (jet_) clearplates();
    bool turned = snap.orient == 1 && previewchk == 0;
    CellFrame f = cellframe(g, PageHeight, turned, r, c);
    colno = c;
    rowno = r;
    hpage* pg = pages->page[side];
    for (int j = 0; j < pg->count; ++j) {
        hobject* e = pg->object ? pg->object[j] : nullptr;
        if (!e) continue;
        if (previewchk == 1 &&
            (e->classname == "randqr" || e->classname == "datamatrx" || e->classname == "randline" ||
             e->classname == "randgrid"))
            continue;
        recno = record;
        PDF_save(PDFlib1);
        PDF_set_graphics_option(PDFlib1, "initgraphicsstate=true");
        PDF_scale(PDFlib1, k, k);
        PDF_translate(PDFlib1, f.tx, f.ty);
        if (f.turned) PDF_rotate(PDFlib1, 90);
        drawelement(e, f.x, f.y);
        PDF_restore(PDFlib1);
    }
    recno = record;
    if (jet_) GenPrn();
}

void PDFThread::drawelement(hobject* e, double x, double y)
{
    const std::string kind = e->classname.toStdString();
    auto op = operations.find(kind);
    if (op == operations.end()) {
        // One line per kind and job: a design full of one kind would fill the log.
        if (missingkinds_.insert(kind).second) {
            String text = "元素类型未输出：" + e->classname;
            WriteLog(text);
            errors.push_back(text);
        }
        return;
    }
    const int cellrecord = recno;
    String failure;
    try {
        op->second(PDFlib1, x, y, e);
    } catch (const std::exception& ex) {
        // barcodes::InvalidData (a runtime_error) and every Exception: the
        // element is lost, the label and the job go on.
        failure = String(ex.what());
    }
    recno = cellrecord;
    if (!failure.IsEmpty()) {
        WriteLog(e->classname + " " + IntToStr(recno) + ": " + failure);
        errors.push_back("第" + IntToStr(pageno) + "页 记录" + IntToStr(recno) + " " + e->classname + "：" + failure);
    }
    if (!errorstr.IsEmpty() && errorstr != lasterrorstr_) {
        lasterrorstr_ = errorstr;
        errors.push_back(errorstr);
    }
}

void PDFThread::cutmarks(const layout::SheetGeometry& g)
{
    PDF_setcolor(PDFlib1, "stroke", "cmyk", 0, 0, 0, 1);
    PDF_setlinewidth(PDFlib1, snap.thinmm);
    for (const layout::Stroke& st : layout::cutMarks(g, boffset, cutoffset, lineLen)) {
        PDF_moveto(PDFlib1, st.x1, st.y1);
        PDF_lineto(PDFlib1, st.x2, st.y2);
        PDF_stroke(PDFlib1);
    }
}

void PDFThread::pagenumber(int total)
{
    if (!snap.pagenobox || snap.colcheck || snap.rowcheck) return;
    String text = layout::pageNumberText(footcontent, settings ? settings->pagehint : String(), pageno, total,
                                         [](const String&, String&) { return false; });
    layout::PageNumberPlace at = layout::pageNumberPlace(footorient, footleft, footbottom, width, height, footheight);
    std::string options = layout::pageNumberOptions(at.west, at.boxW, at.boxH, footsize, footalign);
    PDF_fit_textline(PDFlib1, U8(text), 0, at.x, at.y, options.c_str());
}
