// One sheet of a job: its pages (one per copy), the cell frames, the
// elements of each cell through their drawing operations, the page number
// and the cut marks.
#include <algorithm>

#include "app/job_globals.h"
#include "base/log.h"
#include "layout/sheet/page_numbers.h"
#include "model/elements.h"
#include "model/pages.h"
#include "base/text_bytes.h"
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

void PDFThread::drawsheet(const layout::SheetGeometry& g, int s, int sheetindex, int sheets)
{
    bool nodata = !pages->page[layout_]->pagecontainer;
    const Writers ws = writers();
    // Drawn once: the merge places the sheet `copies` times, and a jet
    // label's copies are sent by GenPrn.
    for (PDF* p : ws) PDF_begin_page_ext(p, width * k, height * k, "");
    pagenumber(g, s, sheetindex, sheets);
    for (PDF* p : ws) {
        PDF_set_graphics_option(p, "initgraphicsstate=true");
        PDF_scale(p, k, k);
        sheetbackground(p, s);
    }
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
            } else if (!findpageno(layout_, s, r, c, side, record)) {
                continue;
            }
            drawcell(g, r, c, side, record);
        }
    for (PDF* p : ws) {
        PDF_set_graphics_option(p, "initgraphicsstate=true");
        PDF_scale(p, k, k);
    }
    // The marks belong to the print sheet, not to its die-line twin; the
    // plates hold one label.
    if (cut == 1 && !jet_) cutmarks(g);
    for (PDF* p : ws) PDF_end_page_ext(p, "");
    ++docs.back().second;
}

JobRecords* PDFThread::locaterecord(int side, int record)
{
    if (records_.size() < size_t(pages->count)) records_.resize(size_t(pages->count));
    auto& rs = records_[size_t(side)];
    if (!rs)
        rs = size_t(side) < feeds_.size() ? std::make_unique<JobRecords>(pages->page[side], feeds_[size_t(side)])
                                          : std::make_unique<JobRecords>(pages->page[side]);
    String error;
    if (!rs->locate(record - 1, error)) {
        // A record that cannot be read stops the job.
        errors.push_back(error);
        stopped_ = true;
        return nullptr;
    }
    return rs.get();
}

void PDFThread::drawcell(const layout::SheetGeometry& g, int r, int c, int cellside, int record)
{
    if (stopped_) return;
    // In a layout job the cell shows its layout, the side only chooses the
    // background's page.
    const int side = type > 0 ? layout_ : cellside;
    smallpage = side;
    recordtable_ = nullptr;
    if (record > 0) {
        JobRecords* rs = locaterecord(side, record);
        if (!rs) return;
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
    const Writers ws = writers();
    // Each frame starts from the page's own state: resetting the graphics
    // state undoes every open save, so the frame neither saves nor restores.
    auto frame = [&](PDF* p) {
        PDF_set_graphics_option(p, "initgraphicsstate=true");
        PDF_scale(p, k, k);
        PDF_translate(p, f.tx, f.ty);
        if (f.turned) PDF_rotate(p, 90);
    };
    for (PDF* p : ws) {
        frame(p);
        labelbackground(p, cellside);
        // A layout of imported page files: the side's page under the
        // layout's own elements.
        if (type > 0) importedpage(p, side, cellside);
    }
    for (int j = 0; j < pg->count; ++j) {
        hobject* e = element(side, j);
        if (!e) continue;
        if (previewchk == 1 &&
            (e->classname == "randqr" || e->classname == "datamatrx" || e->classname == "randline" ||
             e->classname == "randgrid"))
            continue;
        recno = record;
        elementno_ = j;
        // Both frames first: the random QR draws its one code into the twin
        // itself, so the twin shows the code the sheet does.
        for (PDF* p : ws) frame(p);
        bool drawn = drawelement(PDFlib1, e, f.x, f.y, true);
        if (ws.size() > 1 && e->classname != "randqr") drawelement(PDFlib2, e, f.x, f.y, drawn);
    }
    recno = record;
    if (jet_) GenPrn();
}

void PDFThread::sheetbackground(PDF* p, int s)
{
    auto it = backgrounds_.find(p);
    if (it == backgrounds_.end() || it->second.sheetpages[0] == -1) return;
    // The backs of a double-sided job take the background's second page.
    const int* pg = it->second.sheetpages;
    int page = pages->count == 2 && s % 2 == 1 && pg[1] != -1 ? pg[1] : pg[0];
    std::string fit = "boxsize={" + std::to_string(width) + " " + std::to_string(height) + "} fitmethod=entire";
    PDF_fit_pdi_page(p, page, 0, 0, fit.c_str());
}

void PDFThread::labelbackground(PDF* p, int side)
{
    auto it = backgrounds_.find(p);
    if (it == backgrounds_.end() || side < 0 || size_t(side) >= it->second.labelpages.size()) return;
    std::string fit =
        "boxsize={" + std::to_string(PageWidth) + " " + std::to_string(PageHeight) + "} fitmethod=entire";
    PDF_fit_pdi_page(p, it->second.labelpages[size_t(side)], -PageWidth / 2, -PageHeight / 2, fit.c_str());
}

const DrawOperation* PDFThread::operationfor(const String& kind)
{
    // A job draws a handful of kinds many times: each is looked up once.
    for (const auto& [name, op] : opcache_)
        if (name == kind) return op;
    auto it = operations.find(kind.toStdString());
    const DrawOperation* op = it == operations.end() ? nullptr : &it->second;
    opcache_.emplace_back(kind, op);
    return op;
}

bool PDFThread::drawelement(PDF* p, hobject* e, double x, double y, bool report)
{
    const DrawOperation* op = operationfor(e->classname);
    if (!op) {
        // One line per kind and job: a design full of one kind would fill the log.
        if (missingkinds_.insert(e->classname.toStdString()).second) {
            String text = "元素类型未输出：" + e->classname;
            WriteLog(text);
            errors.push_back(text);
        }
        return false;
    }
    const int cellrecord = recno;
    String failure;
    try {
        (*op)(p, x, y, e);
    } catch (const std::exception& ex) {
        // barcodes::InvalidData (a runtime_error) and every Exception: the
        // element is lost, the label and the job go on.
        failure = String(ex.what());
    }
    recno = cellrecord;
    // The twin's failure of an element that already failed on the sheet is
    // the same failure: it is listed once.
    if (!failure.IsEmpty() && report) elementerror(e->classname, failure);
    if (!errorstr.IsEmpty() && errorstr != lasterrorstr_) {
        lasterrorstr_ = errorstr;
        errors.push_back(errorstr);
    }
    return failure.IsEmpty();
}

void PDFThread::elementerror(const String& classname, const String& failure)
{
    WriteLog(classname + " " + IntToStr(recno) + ": " + failure);
    errors.push_back("第" + IntToStr(pageno) + "页 记录" + IntToStr(recno) + " " + classname + "：" + failure);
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

bool PDFThread::sheetfield(int s, const String& name, String& value)
{
    // The sheet's record: that of its first filled cell.
    int side = 0, record = 0;
    bool found = false;
    for (int r = 0; r < rownum && !found; ++r)
        for (int c = 0; c < colnum && !found; ++c) found = findpageno(layout_, s, r, c, side, record);
    if (!found || record < 1) return false;
    if (type > 0) side = layout_;
    const hpage* pg = pages->page[side];
    const int column = pg->colnamelist ? pg->colnamelist->IndexOf(name) : -1;
    if (column < 0) return false;
    JobRecords* rs = locaterecord(side, record);
    if (!rs) return false;
    long at = long(record - 1 - rs->base()) * pg->colnamelist->Count() + column;
    if (at < 0 || at >= rs->table()->Count()) return false;
    value = rs->table()->Get(int(at));
    return true;
}

void PDFThread::pagenumber(const layout::SheetGeometry& g, int s, int sheetindex, int total)
{
    if (!snap.pagenobox || (settings && settings->tiff >= 2)) return;
    const String hint = settings ? settings->pagehint : String();
    auto field = [this, s](const String& name, String& value) { return sheetfield(s, name, value); };
    String text = layout::pageNumberText(footcontent, hint, pageno, total, field);
    layout::PageNumberPlace at = layout::pageNumberPlace(footorient, footleft, footbottom, width, height, footheight);
    std::string options = layout::pageNumberOptions(at.west, at.boxW, at.boxH, footsize, footalign);
    if (!snap.colcheck && !snap.rowcheck) {
        PDF_fit_textline(PDFlib1, U8(text), 0, at.x, at.y, options.c_str());
        return;
    }
    // Column and row heads in sheet millimetres, with the sheet number's
    // option list; not on imposition previews nor on samples.
    if (previewchk == 2 || snap.sample != 0) return;
    PDF_save(PDFlib1);
    PDF_scale(PDFlib1, k, k);
    double x = 0, y = 0;
    if (snap.colcheck)
        for (int c = 1; c <= colnum; ++c) {
            layout::columnHeadPlace(g, c, footleft, footbottom, x, y);
            PDF_fit_textline(PDFlib1, U8(layout::columnHeadText(text, c)), 0, x, y, options.c_str());
        }
    if (snap.rowcheck)
        for (int r = 0; r < rownum; ++r) {
            layout::rowHeadPlace(g, r, footleft, footbottom, x, y);
            PDF_fit_textline(PDFlib1, U8(layout::rowHeadText(footcontent, r, rownum, sheetindex)), 0, x, y,
                             options.c_str());
        }
    PDF_restore(PDFlib1);
}
