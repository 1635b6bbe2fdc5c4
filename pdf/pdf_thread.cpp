#include "pdf/pdf_thread.h"

#include <algorithm>

#include <chrono>
#include <filesystem>
#include <thread>
#include <stdexcept>
#include <unistd.h>

#include "base/fontstudio.h"
#include "app/job_globals.h"
#include "base/log.h"
#include "base/settings.h"
#include "app/smartform.h"
#include "template/placeholders.h"
#include "model/elements.h"
#include "model/pages.h"
#include "pdf/job_grid.h"
#include "output/ppml.h"
#include "base/text_bytes.h"
#include "pdf/job_merge.h"
#include "pdf/job_records.h"
#include "win/script.h"

namespace {
constexpr double k = 2.83465;  // points per millimetre
}

PDFThread::PDFThread(bool createSuspended) : TThread(createSuspended)
{
    // The functions field expressions call; without the file the job still
    // runs and only the expressions that need them fail.
    const String script = ProgramDir() + "expression.js";
    if (FileExists(script)) {
        try {
            TStringList code;
            code.LoadFromFile(script);
            for (int i = 0; i < code.Count(); ++i) exprcode_.push_back(code.Get(i));
        } catch (const std::exception& e) {
            ::WriteLog("expression.js: " + String(e.what()));
        }
    }
    download = [this](const String& url, himage* obj) { return downloadpicture(url, obj); };
    operations["text"] = [this](PDF* p, double x, double y, hobject* e) {
        auto* t = dynamic_cast<htext*>(e);
        return t ? DrawTextA(p, x, y, t) : 0;
    };
    operations["curvetext"] = [this](PDF* p, double x, double y, hobject* e) {
        auto* t = dynamic_cast<hcurvetext*>(e);
        return t ? DrawCurveText(p, x, y, t) : 0;
    };
    operations["code"] = [this](PDF* p, double x, double y, hobject* e) {
        auto* t = dynamic_cast<hcode*>(e);
        return t ? int(DrawCode(p, x, y, t)) : 0;
    };
    operations["moncode"] = [this](PDF* p, double x, double y, hobject* e) {
        if (auto* t = dynamic_cast<hmoncode*>(e)) DrawMonCode(p, x, y, t);
        return 0;
    };
    operations["qrcode"] = [this](PDF* p, double x, double y, hobject* e) {
        auto* t = dynamic_cast<hqrcode*>(e);
        return t ? DrawQrCode(p, x, y, t) : 0;
    };
    operations["datamatrx"] = [this](PDF* p, double x, double y, hobject* e) {
        auto* t = dynamic_cast<hdatamatrx*>(e);
        return t ? DrawMatrxCode(p, x, y, t) : 0;
    };
    operations["randline"] = [this](PDF* p, double x, double y, hobject* e) {
        if (auto* t = dynamic_cast<hrandline*>(e)) DrawRandLine(p, x, y, t);
        return 0;
    };
    operations["randgrid"] = [this](PDF* p, double x, double y, hobject* e) {
        if (auto* t = dynamic_cast<hrandgrid*>(e)) DrawRandGrid(p, x, y, t);
        return 0;
    };
    operations["image"] = [this](PDF* p, double x, double y, hobject* e) {
        if (auto* t = dynamic_cast<himage*>(e)) DrawImage(p, x, y, t);
        return 0;
    };
    operations["shape"] = [this](PDF* p, double x, double y, hobject* e) {
        if (auto* t = dynamic_cast<hshape*>(e)) DrawShape(p, x, y, t);
        return 0;
    };
    operations["randqr"] = [this](PDF* p, double x, double y, hobject* e) {
        if (auto* t = dynamic_cast<hrandqr*>(e)) DrawRandQr(p, x, y, t);
        return 0;
    };
    operations["wecode"] = [this](PDF* p, double x, double y, hobject* e) {
        if (auto* t = dynamic_cast<hwecode*>(e)) DrawWeCode(p, x, y, t);
        return 0;
    };
}

PDFThread::~PDFThread()
{
    records_.clear();
    // A job that failed before its end leaves its writer here.
    if (PDFlib1) PDF_delete(PDFlib1);
}

void PDFThread::takesnapshot(const DesignSettings& window)
{
    snap.design = window;
    settings = &snap.design;
}

String PDFThread::workdir() const { return tempdir.IsEmpty() ? jobfolder() : tempdir; }

String PDFThread::tempname(int n) const
{
    String dir = workdir();
    return dir + "print" + IntToStr(id) + "_" + IntToStr(n) + ".pdf";
}

bool PDFThread::findpageno(int l, int s, int r, int c, int& side, int& record) const
{
    if (!pages || l < 0 || l >= pages->count || !pages->page[l]) return false;
    const hpage* pg = pages->page[l];
    const JobGrid* grid = pg->pagecontainer;
    long long cells = (long long)rownum * colnum;
    long long i = s * cells + (long long)r * colnum + c;
    if (!grid || i < 0 || i >= grid->size()) return false;
    long e = grid->entry(i);
    if (e <= 0) return false;
    side = int(e / 6553600);
    record = int(e % 6553600);
    // A layout job's sides are pages of the layout itself; its data is the layout's.
    if (type <= 0 && (side < 0 || side >= pages->count || !pages->page[side])) return false;
    const hpage* sp = type > 0 ? pg : pages->page[side];
    if (sp->recordcnt < 1 || !sp->m_pDataTable || sp->m_pDataTable->Count() == 0) record = 0;
    return true;
}

namespace {
PDF* jobwriter();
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
    if (pages->type <= 0 && pages->page[0]->pagecontainer) {
        // Records past those in memory are streamed from the page's data
        // file: each page's file is looked for once, not once per record.
        std::vector<bool> looked(size_t(pages->count), false);
        const JobGrid& grid = *pages->page[0]->pagecontainer;
        for (long long i = 0; i < grid.size(); ++i) {
            long e = grid.entry(i);
            if (e <= 0) continue;
            int side = int(e / 6553600);
            long record = e % 6553600;
            if (side >= pages->count) {
                errors.push_back("记录数超出范围！");
                return false;
            }
            const hpage* pg = pages->page[side];
            int n = pg->colnamelist ? pg->colnamelist->Count() : 0;
            long held = n > 0 && pg->m_pDataTable ? pg->m_pDataTable->Count() / n : 0;
            if (pg->recordcnt < 1 || record <= held || looked[size_t(side)]) continue;
            looked[size_t(side)] = true;
            std::error_code ec;
            if (pg->filename.IsEmpty() || !std::filesystem::is_regular_file(pg->filename.toStdString(), ec)) {
                errors.push_back("数据文件不存在：" + pg->filename);
                return false;
            }
        }
    }
    // The backgrounds open now, on every writer of the job, so that a
    // missing or broken one stops the job before anything is written.
    if ((!settings || settings->tiff < 2) && snap.ppml == 1 && previewchk == 0 && type <= 0) {
        if (!writetemplate()) return false;
    } else if (!settings || settings->tiff < 2) {
        if (!PDFlib1) PDFlib1 = jobwriter();
        if (xzdoc && !PDFlib2) PDFlib2 = jobwriter();
        for (PDF* p : {PDFlib1, PDFlib2})
            if (p && (!openbackgrounds(p) || (type > 0 && !openimportedpages(p)))) return false;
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

void PDFThread::Execute() { runjob(); }

void PDFThread::makeengine()
{
    obj = std::make_unique<win::ScriptEngine>();
    obj->SetLanguage("JavaScript");
    try {
        for (const String& line : exprcode_) obj->AddCode(line);
        obj->EndCode();
    } catch (const std::exception& e) {
        WriteLog("Error expression.js: " + String(e.what()));
    }
}

bool PDFThread::opencolourexport()
{
    if (!settings || settings->excelexport != 1) return true;
    // The text colours of the job, one line per text, made afresh.
    const String dir = exportdir.IsEmpty() ? ProgramDir() + "output/" : exportdir;
    const String name = dir + "colors.csv";
    std::error_code ec;
    std::filesystem::create_directories(dir.toStdString(), ec);
    fp = std::fopen(name.toStdString().c_str(), "w");
    if (!fp) {
        errors.push_back("无法创建文件：" + name);
        return false;
    }
    excelrow = 1;
    return true;
}

void PDFThread::runjob()
{
    cutoffset = offset;
    opcache_.clear();  // `operations` may have changed since the last job
    percnt = std::max(percnt, 1);
    copies = std::max(copies, 1);
    if (!settings) settings = &snap.design;
    // What the drawing operations read of the window comes from the snapshot.
    if (!snap.vargrid.empty()) vargrid = snap.vargrid;
    shwu = settings->shwu;
    xzdoc = settings->xz != 0 && previewchk == 0;
    try {
        if (!obj) makeengine();
    } catch (const win::EScriptError& e) {
        // No job without its script engine (the system gave it no thread).
        WriteLog(e.Message);
        errors.push_back(e.Message);
        stopped_ = true;
    }
    try {
        type = pages ? pages->type : 0;
        if (!lead_) dialogcolours(true);
        if (!stopped_ && CheckData() && opencolourexport()) {
            if (type > 0) genpdfplus();
            else genpdf();
        }
    } catch (const std::exception& e) {
        String text = "Error" + String(e.what()) + " " + IntToStr(recno);
        WriteLog(text);
        errors.push_back(text);
        stopped_ = true;  // a further worker's documents are not whole
    }
    if (fp) {
        if (std::fclose(fp) != 0) errors.push_back("颜色导出文件写入失败");
        fp = nullptr;
    }
    records_.clear();
    feeds_.clear();
    recordtable_ = nullptr;
    freeplates();
    if (pdfbegin) {
        // Documents still open after a failure are ended and left for the log.
        for (PDF* p : writers()) PDF_end_document(p, "");
        pdfbegin = 0;
    }
    backgrounds_.clear();
    for (PDF** p : {&PDFlib1, &PDFlib2})
        if (*p) {
            PDF_delete(*p);
            *p = nullptr;
        }
    endmeasurer();
    obj.reset();
    // The message points at the log for the rest: every one is there.
    setjobpage(0);
    // A further worker hands its results to the first, which reports them.
    if (lead_) return;
    dialogcolours(false);
    for (size_t i = 0; i < errors.size() && i < 1000; ++i) ::WriteLog("作业错误：" + errors[i]);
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
    if (xzdoc) {
        // The die-line twin beside it, page for page.
        if (!PDFlib2) PDFlib2 = jobwriter();
        const std::string twin = twinname(name.toStdString());
        if (PDF_begin_document(PDFlib2, U8(String(twin)), 0, options.c_str()) == -1) {
            errors.push_back("无法创建PDF文件：" + String(twin) + " " + String(PDF_get_errmsg(PDFlib2)));
            // The main document is dropped with it: no half of a pair is merged.
            PDF_delete(PDFlib1);
            PDFlib1 = nullptr;
            backgrounds_.erase(backgrounds_.begin(), backgrounds_.end());
            return false;
        }
    }
    ++docno;
    begin = 1;
    pdfbegin = 1;
    docs.push_back({name.toStdString(), 0});
    return true;
}

PDFThread::Writers PDFThread::writers() const
{
    Writers w;
    w.w[w.n++] = PDFlib1;
    if (xzdoc && PDFlib2) w.w[w.n++] = PDFlib2;
    return w;
}

bool PDFThread::openbackgrounds(PDF* p)
{
    Backgrounds& b = backgrounds_[p];
    // A missing file says so; a file that is there but cannot be used (no
    // PDF, damaged, protected, too many pages) says why.
    const std::string options =
        "maxpages=" + std::to_string(settings ? settings->backgroundpages : DesignSettings().backgroundpages);
    auto open = [&](const String& file, const String& missing, const String& unusable, int& count) {
        if (!FileExists(file)) {
            ::WriteLog(missing + " " + file);
            errors.push_back(missing);
            return -1;
        }
        int doc = PDF_open_pdi_document(p, U8(file), 0, options.c_str());
        count = doc == -1 ? 0 : int(PDF_pcos_get_number(p, doc, "length:pages"));
        if (doc == -1 || count < 1) {
            const String why = String(PDF_get_errmsg(p));
            ::WriteLog(unusable + file + " " + why);
            errors.push_back(unusable + file + "：" + why);
            return -1;
        }
        return doc;
    };
    // Register printing ("套印") prints onto sheets that already carry the
    // label background, as the design view hides it then.
    if (overprint == 0 && !pdfname.IsEmpty() && b.labelpages.empty()) {
        int n = 0;
        int doc = open(pdfname, "背景pdf不存在！", "背景pdf无法使用：", n);
        if (doc == -1) return false;
        // Design page i shows background page i + 1, the last one past the end.
        for (int side = 0; side < pages->count; ++side) {
            int page = PDF_open_pdi_page(p, doc, std::min(side + 1, n), "");
            if (page == -1) {
                errors.push_back("背景pdf不存在！");
                return false;
            }
            b.labelpages.push_back(page);
        }
    }
    if (!mergefilename.IsEmpty() && b.sheetpages[0] == -1) {
        int n = 0;
        int doc = open(mergefilename, "pdf大版背景文件不存在！", "pdf大版背景文件无法使用：", n);
        if (doc == -1) return false;
        for (int i = 0; i < 2 && i < n; ++i) b.sheetpages[i] = PDF_open_pdi_page(p, doc, i + 1, "");
        if (b.sheetpages[0] == -1) {
            errors.push_back("pdf大版背景文件不存在！");
            return false;
        }
    }
    return true;
}

bool PDFThread::openimportedpages(PDF* p)
{
    Backgrounds& b = backgrounds_[p];
    const std::string options =
        "maxpages=" + std::to_string(settings ? settings->importpages : DesignSettings().importpages);
    for (int l = 0; l < pages->count; ++l) {
        const String& file = pages->page[l]->filename;
        if (!pagefilelayout(file.toStdString()) || b.layoutdocs.count(l)) continue;
        if (!FileExists(file)) {
            ::WriteLog("导入页面文件无法打开：" + file);
            errors.push_back("导入页面文件无法打开：" + file);
            return false;
        }
        // A file that is there but cannot be used (no PDF, damaged, too many
        // pages) says why.
        int doc = PDF_open_pdi_document(p, U8(file), 0, options.c_str());
        int n = doc == -1 ? 0 : int(PDF_pcos_get_number(p, doc, "length:pages"));
        if (doc == -1 || n < 1) {
            const String why = String(PDF_get_errmsg(p));
            ::WriteLog("导入页面文件无法打开：" + file + " " + why);
            errors.push_back("导入页面文件无法打开：" + file + "：" + why);
            return false;
        }
        b.layoutdocs[l] = {doc, n};
    }
    return true;
}

bool PDFThread::importedpage(PDF* p, int l, int side)
{
    auto it = backgrounds_.find(p);
    if (it == backgrounds_.end()) return true;
    Backgrounds& b = it->second;
    auto doc = b.layoutdocs.find(l);
    if (doc == b.layoutdocs.end()) return true;
    const String& file = pages->page[l]->filename;
    const int page = side + 1;
    auto handle = b.layoutpages.find({l, page});
    if (handle == b.layoutpages.end()) {
        int h = page >= 1 && page <= doc->second.second ? PDF_open_pdi_page(p, doc->second.first, page, "") : -1;
        handle = b.layoutpages.emplace(std::make_pair(l, page), h).first;
        // Listed once per file and page: a missing page is not a blank label
        // nobody notices.
        if (h == -1 && p == PDFlib1) errors.push_back("导入页面不存在：" + file + " 第" + IntToStr(page) + "页");
    }
    if (handle->second == -1) return false;
    std::string fit =
        "boxsize={" + std::to_string(PageWidth) + " " + std::to_string(PageHeight) + "} fitmethod=entire";
    PDF_fit_pdi_page(p, handle->second, -PageWidth / 2, -PageHeight / 2, fit.c_str());
    return true;
}

String PDFThread::templatefile() const
{
    return workdir() + "template.pdf";
}

bool PDFThread::writetemplate()
{
    const String name = templatefile();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(name.toStdString()).parent_path(), ec);
    PDF* p = jobwriter();
    bool ok = openbackgrounds(p);
    if (ok && PDF_begin_document(p, U8(name), 0, ("compatibility=" + pdfver.toStdString()).c_str()) == -1) {
        errors.push_back("无法创建PDF文件：" + name + " " + String(PDF_get_errmsg(p)));
        ok = false;
    }
    if (ok) {
        const layout::SheetGeometry g = geometry();
        const bool turned = snap.orient == 1;
        for (int side = 0; side < pages->count; ++side) {
            PDF_begin_page_ext(p, width * k, height * k, "");
            PDF_set_graphics_option(p, "initgraphicsstate=true");
            PDF_scale(p, k, k);
            sheetbackground(p, side);
            for (int r = 0; r < rownum; ++r)
                for (int c = 0; c < colnum; ++c) {
                    CellFrame f = cellframe(g, PageHeight, turned, r, c);
                    // The reset undoes every save: the cell's frame needs none.
                    PDF_set_graphics_option(p, "initgraphicsstate=true");
                    PDF_scale(p, k, k);
                    PDF_translate(p, f.tx, f.ty);
                    if (f.turned) PDF_rotate(p, 90);
                    labelbackground(p, side);
                }
            PDF_end_page_ext(p, "");
        }
        PDF_end_document(p, "");
        if (PDF_get_errnum(p) != 0) {
            errors.push_back("无法创建PDF文件：" + name + " " + String(PDF_get_errmsg(p)));
            ok = false;
        }
    }
    // The handles belong to this writer: gone before it is, so that a later
    // writer at the same address finds none.
    backgrounds_.erase(p);
    PDF_delete(p);
    return ok;
}

void PDFThread::closedocument()
{
    if (!pdfbegin) return;
    for (PDF* p : writers()) {
        PDF_end_document(p, "");
        if (PDF_get_errnum(p) != 0) {
            std::string name = p == PDFlib1 ? docs.back().first : twinname(docs.back().first);
            errors.push_back("无法创建PDF文件：" + String(name) + " " + String(PDF_get_errmsg(p)));
            stopped_ = true;
        }
    }
    pdfbegin = 0;
    ++fileno;
}

void PDFThread::genpdf()
{
    // The sheets: the check run draws one cell; a job without data draws
    // each design page once, its cells without a record; else the grid.
    layout_ = 0;
    bool nodata = !pages->page[0]->pagecontainer;
    int first = Start, last = stopsheet;
    if (previewchk == 1 || nodata) {
        first = 0;
        last = previewchk == 1 ? 1 : pages->count;
    } else if (last < 0) {
        long long cells = (long long)rownum * colnum;
        last = int((pages->page[0]->pagecontainer->size() + cells - 1) / cells);
    }
    const int sheets = std::max(0, last - first);
    sheetcount_ = sheets;
    if (settings->tiff >= 2) {
        if (!makeplates()) return;
        jet_ = true;
    }
    if (lead_) {
        // A further worker draws the documents it takes from the first.
        sheetcount_ = lead_->sheetcount_;
        drawteamdocuments(*lead_->teamjob_);
        return;
    }
    const int n = workercount(sheets);
    int started = 0;
    if (n > 1) {
        const bool written = runteam(first, last, sheets, n, started);
        if (written) printoutputs();
    }
    if (started == 0) {
        // One worker, or no further worker could start: this one draws.
        int index = 0;
        const bool drawn = writesheets(first, last, sheets, index);
        postlastcount(sheets);
        closedocument();
        // A job error in the middle of a sheet leaves that sheet half drawn,
        // one that ends the drawing early (a document that cannot be begun)
        // leaves sheets out: the temporary documents stay for the log, no
        // output pretends to be whole. A stop keeps the sheets drawn.
        if (!docs.empty() && !stopped_ && (drawn || printover) && mergepdf()) {
            if (snap.ppml == 1 && previewchk == 0) finishppml(*this);
            printoutputs();
        }
    }
    for (const std::string& dir : teamdirs_) {
        std::error_code ec;
        std::filesystem::remove(dir, ec);  // only when empty: a failed job's documents stay for the log
    }
}

bool PDFThread::printjob() const
{
    return (snap.print == 1 || snap.print == 11) && settings && settings->tiff <= 1 && previewchk == 0;
}

void PDFThread::printoutputs()
{
    if (!printjob()) return;
    // The user sees a job's errors before anything of it is printed: a
    // label with an error is not sent with the good ones.
    if (!errors.empty()) {
        errors.front() = "作业有错误，没有发送到打印机：" + errors.front();
        return;
    }
    handoff();
}

void PDFThread::genpdfplus()
{
    // Every layout in turn on the job's sheet; the page number runs on
    // across the layouts, and copies are already in the grids.
    copies = 1;
    width = pages->width;
    height = pages->height;
    lmargin = pages->lmargin;
    tmargin = pages->tmargin;
    for (size_t l = 0; l < layoutgrids.size() && l < size_t(pages->count); ++l)
        if (!layoutgrids[l].empty()) pages->page[l]->pagecontainer = &layoutgrids[l];
    std::vector<int> counts;
    int total = 0;
    for (int l = 0; l < pages->count; ++l) {
        const hpage* L = pages->page[l];
        const long long cells = (long long)std::max(L->colnum, 1) * std::max(L->rownum, 1);
        const long long entries = L->pagecontainer ? L->pagecontainer->size() : 0;
        int n = entries == 0 ? 0 : pagen > 0 ? pagen : int((entries + cells - 1) / cells);
        counts.push_back(n);
        total += n;
    }
    sheetcount_ = total;
    int index = 0;
    bool drawn = true;
    for (int l = 0; l < pages->count && !stopped_ && !printover; ++l) {
        const hpage* L = pages->page[l];
        layout_ = l;
        colnum = std::max(L->colnum, 1);
        rownum = std::max(L->rownum, 1);
        snap.hgap = {};
        snap.vgap = {};
        layout::fillSimpleGaps(snap.hgap, L->hspace, colnum);
        layout::fillSimpleGaps(snap.vgap, L->vspace, rownum);
        if (!writesheets(0, counts[size_t(l)], total, index)) {
            drawn = false;
            break;
        }
    }
    postlastcount(total);
    closedocument();
    if (!docs.empty() && !stopped_ && (drawn || printover) && mergepdf()) printoutputs();
    // The grids are the job's: the layouts do not keep pointers into them.
    for (size_t l = 0; l < layoutgrids.size() && l < size_t(pages->count); ++l)
        if (!layoutgrids[l].empty() && pages->page[l]->pagecontainer == &layoutgrids[l])
            pages->page[l]->pagecontainer = nullptr;
}

bool PDFThread::writesheets(int first, int last, int total, int& index)
{
    // The same for every sheet of the run: the layout's cells and gaps.
    const layout::SheetGeometry g = geometry();
    for (int s = first; s < last; ++s) {
        if (printover) {
            WriteLog("作业已停止：第" + IntToStr(index) + "页");
            return false;
        }
        CheckSuspended();  // the shell's hold: Express, Printfile and the pause
        // The window holds the job's first worker; the others hold with it.
        while (lead_ && lead_->SuspendPending() && !printover)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (printover) return false;
        // A job error in another worker ends this one too.
        if (teamed_ && (lead_ ? lead_->teamstop_.load() : teamstop_.load())) return false;
        pageno = index + 1;
        if (!lead_ || teamindex_ == 0) PAGENO = pageno;
        setjobpage(pageno);
        if ((pageno - 1) % percnt == 0 || !pdfbegin) {
            closedocument();
            if (!opendocument()) return false;
        }
        drawsheet(g, s, index, total);
        if (stopped_) return false;
        // The window counts the sheets of every worker of the job.
        const int done = ++(lead_ ? lead_->sheetswritten : sheetswritten);
        const int shown = teamed_ ? done - 1 : index;
        lastsheet_ = shown;
        // Read first: an exchange for every sheet would take the flag's
        // cache line from every other worker while a message is pending.
        if (SmartForm && !printnumpending.load(std::memory_order_relaxed) && !printnumpending.exchange(true)) {
            PostMessage(SmartForm, WM_PRINTNUM, WPARAM(shown), LPARAM(total));
            postedsheet_ = shown;
        }
        ++index;
    }
    return true;
}

void PDFThread::postlastcount(int total)
{
    // The count of the last sheet reaches the window even when its message
    // was passed over while the one before was pending.
    if (!SmartForm || lastsheet_ < 0 || postedsheet_ == lastsheet_) return;
    for (int i = 0; i < 100 && printnumpending; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!printnumpending.exchange(true)) {
        PostMessage(SmartForm, WM_PRINTNUM, WPARAM(lastsheet_), LPARAM(total));
        postedsheet_ = lastsheet_;
    }
}

MergeJob PDFThread::mergejob() const
{
    MergeJob m;
    m.outfile = previewchk == 0 ? snap.outfile.toStdString()
                                : (workdir() + "print" + IntToStr(id) + ".pdf").toStdString();
    // PPML pages refer to one variable file: no part boundary there.
    m.pagesperfile = previewchk == 0 && snap.ppml != 1 ? snap.opercnt : -1;
    // A printed job carries each sheet once: the printer makes the copies.
    m.copies = printjob() ? 1 : copies;
    m.repeat = jet_ || printjob() ? 1 : copies;
    m.rotindex = snap.rotindex;
    m.mirror = mirror == 1;
    m.pdfver = pdfver;
    m.twin = xzdoc;
    m.notes = workdir().toStdString();
    return m;
}

bool PDFThread::mergepdf()
{
    MergeJob m = mergejob();
    m.inputs = docs;
    // The window's progress state belongs to its thread; its timer reads it
    // meanwhile.
    if (SmartForm) TThread::Synchronize(nullptr, [] { SmartForm->printflag = 0; });
    return mergedocuments(m, errors, outputs);
}

void PDFThread::WriteLog(const String& text)
{
    // The trace markers of every element would fill the log on a long job;
    // they are kept only while the job is being debugged.
    static const char* const markers[] = {"text1",       "text2",      "text3",    "textend",
                                          "qrcode begin", "tiff begin", "tiff end", "load end", "loop begin"};
    bool trace = std::any_of(std::begin(markers), std::end(markers), [&](const char* m) { return text == m; });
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
    if (!pg || !pg->colnamelist || recno < 1) return false;
    // A streamed record lies in the block the engine located for the cell.
    const TStringList* table = pg->m_pDataTable;
    long base = 0;
    if (recordtable_ && recordside_ == smallpage) {
        table = recordtable_;
        base = recordbase_;
    }
    if (!table) return false;
    int n = pg->colnamelist->Count();
    long long at = (long long)n * (recno - 1 - base) + k;
    if (k < 0 || k >= n || at < 0 || at >= table->Count()) return false;
    value = table->Get(int(at));
    return true;
}

const String& PDFThread::placeholder(int k)
{
    static const String none;
    hpage* pg = currentpage();
    if (!pg || !pg->colnamelist || k < 0 || k >= pg->colnamelist->Count()) return none;
    if (placeholders_.size() <= size_t(smallpage)) placeholders_.resize(size_t(smallpage) + 1);
    auto& names = placeholders_[size_t(smallpage)];
    if (names.size() <= size_t(k)) names.resize(size_t(k) + 1);
    auto& [name, made] = names[size_t(k)];
    const String current = pg->colnamelist->Get(k);
    if (name != current || (made.IsEmpty() && !current.IsEmpty())) {
        name = current;
        made = bracket(current);
    }
    return made;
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
