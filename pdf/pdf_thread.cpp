#include "pdf/pdf_thread.h"

#include <filesystem>
#include <stdexcept>
#include <unistd.h>

#include "app/fontstudio.h"
#include "app/job_globals.h"
#include "app/log.h"
#include "app/settings.h"
#include "app/smartform.h"
#include "layout/sheet/page_numbers.h"
#include "model/elements.h"
#include "model/pages.h"
#include "output/text_bytes.h"
#include "pdf/job_merge.h"
#include "win/script.h"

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

PDFThread::PDFThread(bool createSuspended) : TThread(createSuspended)
{
    operations["text"] = [this](PDF* p, double x, double y, hobject* e) {
        auto* t = dynamic_cast<htext*>(e);
        return t ? DrawTextA(p, x, y, t) : 0;
    };
    operations["curvetext"] = [this](PDF* p, double x, double y, hobject* e) {
        auto* t = dynamic_cast<hcurvetext*>(e);
        return t ? DrawCurveText(p, x, y, t) : 0;
    };
}

PDFThread::~PDFThread()
{
    // A job that failed before its end leaves its writer here.
    if (PDFlib1) PDF_delete(PDFlib1);
}

void PDFThread::takesnapshot(const DesignSettings& window)
{
    snap.design = window;
    settings = &snap.design;
}

String PDFThread::tempname(int n) const
{
    String dir = tempdir.IsEmpty() ? ProgramDir() + "temp/" : tempdir;
    return dir + "print" + IntToStr(id) + "_" + IntToStr(n) + ".pdf";
}

bool PDFThread::findpageno(int l, int s, int r, int c, int& side, int& record) const
{
    if (!pages || l < 0 || l >= pages->count || !pages->page[l]) return false;
    const hpage* pg = pages->page[l];
    const long* grid = pg->pagecontainer;
    long long cells = (long long)rownum * colnum;
    long long i = s * cells + (long long)r * colnum + c;
    if (!grid || i < 0 || i >= gridsize) return false;
    long e = grid[i];
    if (e <= 0) return false;
    side = int(e / 6553600);
    record = int(e % 6553600);
    if (side < 0 || side >= pages->count || !pages->page[side]) return false;
    const hpage* sp = pages->page[side];
    if (sp->recordcnt < 1 || !sp->m_pDataTable || sp->m_pDataTable->Count() == 0) record = 0;
    return true;
}

bool PDFThread::CheckData()
{
    if (!pages || pages->count < 1 || !pages->page) {
        errors.push_back("输出作业为空！");
        return false;
    }
    for (int i = 0; i < pages->count; ++i)
        if (!pages->page[i]) {
            errors.push_back("输出作业为空！");
            return false;
        }
    if (!(PageWidth > 0 && PageHeight > 0 && width > 0 && height > 0) || colnum < 1 || rownum < 1 || colnum > 999 ||
        rownum > 999) {
        errors.push_back("页面尺寸无效！");
        return false;
    }
    for (int i = 0; i < pages->count; ++i) {
        const hpage* pg = pages->page[i];
        if (pg->recordcnt == 0 || !pg->m_pDataTable) continue;
        int n = pg->colnamelist ? pg->colnamelist->Count() : 0;
        if (n == 0 || pg->m_pDataTable->Count() % n != 0 || (colcount > 0 && n != colcount)) {
            errors.push_back("数据列数与字段数不一致！");
            return false;
        }
    }
    if (previewchk == 0 && !snap.outfile.IsEmpty()) {
        std::filesystem::path folder = std::filesystem::path(snap.outfile.toStdString()).parent_path();
        if (folder.empty()) folder = ".";
        std::error_code ec;
        bool writable = std::filesystem::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) == 0;
        if (!writable) {
            errors.push_back("无法写入输出文件：" + snap.outfile);
            return false;
        }
    }
    return true;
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

void PDFThread::Execute() { runjob(); }

void PDFThread::runjob()
{
    cutoffset = offset;
    percnt = std::max(percnt, 1);
    copies = std::max(copies, 1);
    if (!settings) settings = &snap.design;
    // What the drawing operations read of the window comes from the snapshot.
    if (!snap.vargrid.empty()) vargrid = snap.vargrid;
    shwu = settings->shwu;
    try {
        if (!obj) {
            obj = std::make_unique<win::ScriptEngine>();
            obj->SetLanguage("JavaScript");
        }
        if (CheckData()) genpdf();
    } catch (const std::exception& e) {
        String text = "Error" + String(e.what()) + " " + IntToStr(recno);
        WriteLog(text);
        errors.push_back(text);
    }
    if (pdfbegin) {
        // Documents still open after a failure are ended and left for the log.
        PDF_end_document(PDFlib1, "");
        pdfbegin = 0;
    }
    if (PDFlib1) {
        PDF_delete(PDFlib1);
        PDFlib1 = nullptr;
    }
    endmeasurer();
    obj.reset();
    if (!errors.empty() && errorstr.IsEmpty()) {
        errorstr = errors.front();
        if (errors.size() > 1) errorstr += "（另有" + IntToStr(int(errors.size() - 1)) + "处错误，见日志）";
    }
    if (hThreads[0] == this) hThreads[0] = nullptr;
    --threadalivecnt;
}

namespace {

// A writer with the job's fonts: resource "font" + i is entry i of the
// catalogue's job list.
PDF* jobwriter()
{
    PDF* p = PDF_new();
    PDF_set_option(p, "errorpolicy=return");
    const int n = fontstudio.cfontlist ? fontstudio.cfontlist->Count() : 0;
    for (int i = 0; i < n; ++i) {
        String file = fontstudio.getdir(fontstudio.cfontlist->Get(i));
        if (!file.IsEmpty()) PDF_set_option(p, U8("FontOutline={font" + IntToStr(i) + "=" + file + "}"));
    }
    return p;
}

}  // namespace

void PDFThread::endmeasurer()
{
    if (!PDFlib_p) return;
    PDF_end_page_ext(PDFlib_p, "");
    PDF_end_document(PDFlib_p, "");
    PDF_delete(PDFlib_p);
    PDFlib_p = nullptr;
}

void PDFThread::makemeasurer()
{
    // The writer keeps every blind-fitted flow until its document ends, so
    // the measuring document lives no longer than one temporary document.
    endmeasurer();
    PDFlib_p = jobwriter();
    PDF_begin_document(PDFlib_p, "", 0, "");
    PDF_begin_page_ext(PDFlib_p, PageWidth * k, PageHeight * k, "");
    PDF_scale(PDFlib_p, k, k);
}

bool PDFThread::opendocument()
{
    if (!PDFlib1) PDFlib1 = jobwriter();
    if (settings && settings->nowrap) makemeasurer();
    String name = tempname(fileno);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(name.toStdString()).parent_path(), ec);
    std::string options = "compatibility=" + pdfver.toStdString();
    if (PDF_begin_document(PDFlib1, U8(name), 0, options.c_str()) == -1) {
        errors.push_back("无法创建PDF文件：" + name + " " + String(PDF_get_errmsg(PDFlib1)));
        return false;
    }
    ++docno;
    begin = 1;
    pdfbegin = 1;
    docs.push_back({name.toStdString(), 0});
    return true;
}

void PDFThread::closedocument()
{
    if (!pdfbegin) return;
    PDF_end_document(PDFlib1, "");
    pdfbegin = 0;
    if (PDF_get_errnum(PDFlib1) != 0)
        errors.push_back("无法创建PDF文件：" + String(docs.back().first) + " " + String(PDF_get_errmsg(PDFlib1)));
    ++fileno;
}

void PDFThread::genpdf()
{
    // The sheets: the check run draws one cell; a job without data draws
    // each design page once, its cells without a record; else the grid.
    bool nodata = !pages->page[0]->pagecontainer;
    int first = Start, last = stopsheet;
    if (previewchk == 1 || nodata) {
        first = 0;
        last = previewchk == 1 ? 1 : pages->count;
    } else if (last < 0) {
        long long cells = (long long)rownum * colnum;
        last = int((gridsize + cells - 1) / cells);
    }
    const int sheets = std::max(0, last - first);
    sheetcount_ = sheets;
    for (int s = first; s < last; ++s) {
        if (printover) {
            WriteLog("作业已停止：第" + IntToStr(s - first) + "页");
            break;
        }
        CheckSuspended();  // the shell's hold: Express, Printfile and the pause
        if (printover) break;
        pageno = s - first + 1;
        PAGENO = pageno;
        if ((pageno - 1) % percnt == 0 || !pdfbegin) {
            closedocument();
            if (!opendocument()) break;
        }
        drawsheet(s, s - first, sheets);
        ++sheetswritten;
        if (SmartForm && !printnumpending.exchange(true))
            PostMessage(SmartForm, WM_PRINTNUM, WPARAM(s - first), LPARAM(sheets));
    }
    closedocument();
    if (!docs.empty()) mergepdf();
}

void PDFThread::drawsheet(int s, int sheetindex, int sheets)
{
    (void)sheetindex;
    const layout::SheetGeometry g = geometry();
    bool nodata = !pages->page[0]->pagecontainer;
    for (int copy = 0; copy < copies; ++copy) {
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
        if (cut == 1) cutmarks(g);
        PDF_end_page_ext(PDFlib1, "");
        ++docs.back().second;
    }
}

void PDFThread::drawcell(const layout::SheetGeometry& g, int r, int c, int side, int record)
{
    smallpage = side;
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

bool PDFThread::mergepdf()
{
    MergeJob m;
    m.inputs = docs;
    m.outfile = previewchk == 0 ? snap.outfile.toStdString()
                                : ((tempdir.IsEmpty() ? ProgramDir() + "temp/" : tempdir) + "print" + IntToStr(id) + ".pdf")
                                      .toStdString();
    m.pagesperfile = previewchk == 0 ? snap.opercnt : -1;
    m.copies = copies;
    m.rotindex = snap.rotindex;
    m.mirror = mirror == 1;
    m.pdfver = pdfver;
    if (SmartForm) SmartForm->printflag = 0;
    return mergedocuments(m, errors, outputs);
}

void PDFThread::WriteLog(const String& text)
{
    // The trace markers of every element would fill the log on a long job;
    // they are kept only while the job is being debugged.
    bool trace = text == "text1" || text == "text2" || text == "text3" || text == "textend";
    if (trace && !(settings && settings->debug > 0)) return;
    ::WriteLog(text);
}

hpage* PDFThread::currentpage() const
{
    if (!pages || !pages->page || smallpage < 0 || smallpage >= pages->count) return nullptr;
    return pages->page[smallpage];
}

bool PDFThread::recordvalue(int k, String& value) const
{
    hpage* pg = currentpage();
    if (!pg || !pg->colnamelist || !pg->m_pDataTable || recno < 1) return false;
    int n = pg->colnamelist->Count();
    long long at = (long long)n * (recno - 1) + k;
    if (k < 0 || k >= n || at >= pg->m_pDataTable->Count()) return false;
    value = pg->m_pDataTable->Strings[int(at)];
    return true;
}

int PDFThread::patternfor(PDF* p, const htext* t) const
{
    auto it = patterns_.find({p, t});
    if (it == patterns_.end() || it->second.first != docno) return -1;
    return it->second.second;
}

void PDFThread::keeppattern(PDF* p, const htext* t, int handle) { patterns_[{p, t}] = {docno, handle}; }

int PDFThread::DrawCurveText(PDF* p, double x, double y, hcurvetext* obj)
{
    (void)p;
    (void)x;
    (void)y;
    // Curved micro-text has no drawing of its own yet: say so rather than
    // leave the element silently missing from the output.
    errors.push_back("曲线文字未输出：" + (obj ? obj->id : String()));
    return 0;
}
