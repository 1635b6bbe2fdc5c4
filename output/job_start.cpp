// Starting an output job: the cell grid, the worker's fields and its copy of
// the window's settings, the wait for its end and the end messages.
#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>

#include "base/i18.h"
#include "app/job_globals.h"
#include "base/log.h"
#include "base/settings.h"
#include "app/smartform.h"
#include "dialogs/selffit_form.h"
#include "layout/cut_form.h"
#include "layout/foot_form.h"
#include "layout/imposition_form.h"
#include "layout/o2n_form.h"
#include "layout/page_set_form.h"
#include "layout/sheet/sheet.h"
#include "model/pages.h"
#include "pdf/job_grid.h"
#include "output/output_forms.h"
#include "output/output_helpers.h"
#include "output/printer_form.h"
#include "pdf/pdf_thread.h"
#include "web/platform_upload.h"

namespace {

// The cells of a layout that fit the job's sheet, at most 199 each way, and
// the margins that centre them when the job asks.
void layoutcells(hpages& job, hpage& L)
{
    const bool turned = L.orient == 1 || L.orient == 3;
    const double w = turned ? L.h : L.w, h = turned ? L.w : L.h;
    auto fit = [](double cell, double gap, double room) {
        int n = 1;
        while (n < 199 && cell > 0 && (n + 1) * cell + n * gap <= room + 1e-9) ++n;
        return n;
    };
    L.colnum = fit(w, L.hspace, job.width - job.lmargin - job.rmargin);
    L.rownum = fit(h, L.vspace, job.height - job.tmargin - job.bmargin);
    if (job.alignchk) {
        job.lmargin = (job.width - w * L.colnum - (L.colnum - 1) * L.hspace) / 2;
        job.tmargin = (job.height - h * L.rownum - (L.rownum - 1) * L.vspace) / 2;
    }
}

// A layout's own fill order, mirror, groups and steps for its grid.
void takelayoutorder(GridRequest& rq, const hpage* L)
{
    rq.order.hlevel = L->hlevel;
    rq.order.vlevel = L->vlevel;
    rq.order.olevel = L->olevel;
    rq.order.colsBackward = L->hindex == 1;
    rq.order.rowsBackward = L->vindex == 1;
    rq.order.stackBackward = L->oindex == 1;
    rq.mindex = L->mindex;
    rq.igroup = L->igroup;
    rq.istep = std::max(L->istep, 0);
    rq.pagestep = std::max(L->pagestep, 0);
}

}  // namespace

void TSmartForm::PrintPDF()
{
    // The dialogs and the window's controls are read and written on the
    // user-interface thread only; the wait runs where PrintPDF was called.
    const bool ui = QThread::currentThread() == QCoreApplication::instance()->thread();
    auto onui = [ui](const std::function<void()>& f) {
        if (ui) f();
        else TThread::Synchronize(nullptr, f);
    };
    std::unique_ptr<PDFThread> job;
    hpage* first = nullptr;
    JobGrid grid;
    onui([&] { job = startjob(first, grid); });
    if (!job) return;
    PDFThread& t = *job;
    // The window keeps serving its messages (Express, Printfile, progress)
    // while the worker runs; a worker thread of the window only waits, and
    // wakes when the job ends rather than at its next look.
    while (ui && threadalivecnt > 0) {
        CheckSynchronize();
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    job->WaitFor();
    if (t.pfile) {
        std::fclose(t.pfile);
        t.pfile = nullptr;
    }
    onui([&] {
        if (errorstr.IsEmpty()) errorstr = t.errorstr;
        imagecnt = t.imagecnt;
        imagedirlist = t.imagedirlist;
        pdfthread = nullptr;
        first->pagecontainer = nullptr;
        delete pages;
        pages = nullptr;
    });
    job.reset();
    if (previewchk > 0) {
        SendMessage(this, WM_PDFEND, 0, 0);
    } else {
        onui([&] { restoreimposition(); });
    }
    if (!errorstr.IsEmpty()) SendMessage(this, WM_PDFERROR, 0, 0);
    onui([&] {
        recno = 1;
        recordcnt = data2list ? recordcntbak : 0;
        overprint = overprintbak;
        cut = cutbak;
        // The printed job's id and state stay in the dialog's print line
        // after the last count, following CUPS.
        if (PrinterFrm) PrinterFrm->followjob();
    });
}

std::unique_ptr<PDFThread> TSmartForm::startjob(hpage*& first, JobGrid& grid)
{
    if (!pages || pages->count < 1) return nullptr;
    // The output-time settings as design.ini holds them now.
    try {
        getinidata1();
    } catch (const std::exception& e) {
        errorstr = "design.ini：" + String(e.what());
        SendMessage(this, WM_PDFERROR, 0, 0);
        return nullptr;
    }
    if (threadalivecnt > 0) {
        // The running job reads `pages`: a second one must wait for it.
        WriteLog("PrintPDF: a job is still running");
        return nullptr;
    }
    errorstr = "";
    lastprintjob = win::PrintJob();
    // Old library logs of earlier jobs.
    for (int i = -1; i < 20; ++i) {
        std::error_code ec;
        String name = ProgramDir() + "log/pdf" + (i < 0 ? String() : IntToStr(i)) + ".log";
        std::filesystem::remove(name.toStdString(), ec);
    }
    // The unattended mode takes the job's layout values from the job records
    // an outside caller prepared, and reads no designer dialog for them.
    const bool unattended = isBrisol == 1;
    if (!unattended && maxsize < 5) {
        ShowMessage(geti18("513"));
        return nullptr;
    }
    if (unattended) {
        // Records past the capacity raise it to 100 (x 10,000), unless the
        // records are streamed in rising order.
        const hpage* l0 = pages->page[0];
        if (l0 && !(l0->vlevel == 2 && l0->oindex == 0) && (long long)maxsize * 10000 < recordcnt) {
            maxsize = 100;
            if (100LL * 10000 < recordcnt) {
                ShowMessage(geti18("513"));
                return nullptr;
            }
        }
    }
    // A one-to-n set-up whose cells cannot be shared out would divide by 0.
    if (CutForm && CutForm->O2nBox && CutForm->O2nBox->Checked && PageSetForm && PageSetForm->ImpositeChk &&
        PageSetForm->ImpositeChk->Checked && Imposition && (Imposition->colnum > 1 || Imposition->rownum > 1) &&
        o2nfrm) {
        auto number = [](TEdit* e) { return e ? StrToIntDef(e->Text, 0) : 0; };
        long total = 0;
        if (!o2ntotal(std::max(recordcnt, 0), number(o2nfrm->rows), number(o2nfrm->cols), number(o2nfrm->num),
                      std::max(Imposition->colnum, 1), std::max(Imposition->rownum, 1), total)) {
            ShowMessage("一对多设置无效：小版行列数和份数无法分配到大版上！");
            return nullptr;
        }
        // The job's record total; the end of the job puts the source's back.
        recordcnt = int(std::clamp<long>(total, 0, INT_MAX));
    }
    if (pdfname == "0") pdfname = "";
    if (!pages->mergefilename.IsEmpty() && !(PageSetForm && PageSetForm->ImpositeChk && PageSetForm->ImpositeChk->Checked))
        mergefilename = pages->mergefilename;
    first = pages->page[0];
    // The cell grid of the first layout carries the whole normal job: its
    // sides are the design pages.
    GridRequest rq;
    rq.sides = pages->count;
    rq.rows = Imposition ? std::max(Imposition->rownum, 1) : 1;
    rq.cols = Imposition ? std::max(Imposition->colnum, 1) : 1;
    rq.igroup = Imposition ? Imposition->igroup : 1;
    rq.istep = Imposition ? std::max(Imposition->istep, 0) : 0;
    if (Imposition) {
        rq.order.hlevel = Imposition->hlevel;
        rq.order.vlevel = Imposition->vlevel;
        rq.order.olevel = Imposition->olevel;
        rq.order.colsBackward = Imposition->HComboBox && Imposition->HComboBox->ItemIndex == 1;
        rq.order.rowsBackward = Imposition->VComboBox && Imposition->VComboBox->ItemIndex == 1;
        rq.order.stackBackward = Imposition->Overlay && Imposition->Overlay->ItemIndex == 1;
        rq.mindex = Imposition->Mirror ? Imposition->Mirror->ItemIndex : 3;
    }
    if (unattended) {
        takelayoutorder(rq, first);
        rq.rows = std::max(first->rownum, 1);
        rq.cols = std::max(first->colnum, 1);
    }
    double sheetW = unattended ? pages->width : Imposition ? editnumber(Imposition->WidthEdt) : 0;
    double sheetH = unattended ? pages->height : Imposition ? editnumber(Imposition->HeightEdt) : 0;
    if (sheetW <= 0 || sheetH <= 0) {
        sheetW = PageWidth;
        sheetH = PageHeight;
    }
    rq.sheetW = sheetW;
    rq.sheetH = sheetH;
    if (recordcnt > 0) {
        long begin = std::max(first->beginrowno, 1);
        long end = first->endrowno > 0 ? first->endrowno : recordcnt;
        rq.firstrecord = begin - 1;
        rq.records = std::max(0L, end - begin + 1);
    }
    // A background of as many pages as the record table has rows: each page
    // printed as often as its row's quantity says (the first 10,000 rows;
    // the list ends at the first quantity of 0).
    if (recordcnt > 0 && seq_num_index >= 0 && RecordFrm && RecordFrm->StringGrid1 &&
        pdfpagecnt == RecordFrm->StringGrid1->RowCount - 1) {
        for (size_t i = 0; i < first->rowcnt.size() && i < 10000 && first->rowcnt[i] != 0; ++i)
            rq.repeats.push_back(first->rowcnt[i]);
    }
    std::string gridError;
    if (!buildgrid(rq, grid, gridError)) {
        errorstr = String(gridError);
        SendMessage(this, WM_PDFERROR, 0, 0);
        return nullptr;
    }
    if (!grid.empty()) first->pagecontainer = &grid;
    first->colnum = rq.cols;
    first->rownum = rq.rows;
    pagecnt = std::max(grid.sheets(), 1);
    threadcount = 1;
    // A layout job (one-to-n or step job): every layout gets its own grid of
    // its own sides and records, in its own cells and order.
    std::vector<JobGrid> layoutgrids;
    if (pages->type > 0) {
        int most = 0;
        for (int l = 0; l < pages->count; ++l) {
            hpage* L = pages->page[l];
            GridRequest lq;
            if (L->endrowno < 2) L->endrowno = L->copies;
            if (long(L->rownum) * L->colnum < 2) layoutcells(*pages, *L);
            lq.rows = std::max(L->rownum, 1);
            lq.cols = std::max(L->colnum, 1);
            lq.sides = std::max(L->pagecnt, 1);
            if (L->recordcnt < 2) L->recordcnt = std::max(L->copies, 1) * lq.sides;
            lq.records = long(std::max(L->copies, 1)) * L->recordcnt;
            takelayoutorder(lq, L);
            lq.sheetW = pages->width;
            lq.sheetH = pages->height;
            lq.plain = pagefilelayout(L->filename.toStdString());
            lq.sidemajor = pages->continuous == 1;
            lq.backs = false;  // a layout's sides follow each other
            JobGrid g;
            if (!buildgrid(lq, g, gridError)) {
                errorstr = String(gridError);
                SendMessage(this, WM_PDFERROR, 0, 0);
                first->pagecontainer = nullptr;
                return nullptr;
            }
            most = std::max(most, g.sheets());
            layoutgrids.push_back(std::move(g));
        }
        first->pagecontainer = nullptr;
        grid = JobGrid();
        pagecnt = std::max(most, 1);
    }

    // The trace statements of the job's random codes. A job that is to
    // trace and cannot does not start: its codes would be printed untraced.
    FILE* trace = nullptr;
    if (outsql == 1) {
        const String name = printedcodefile();
        std::error_code ec;
        std::filesystem::create_directories((ProgramDir() + "output").toStdString(), ec);
        trace = std::fopen(name.toStdString().c_str(), "w+");
        if (!trace) {
            errorstr = "无法创建文件：" + name;
            SendMessage(this, WM_PDFERROR, 0, 0);
            return nullptr;
        }
    }

    auto job = std::make_unique<PDFThread>(true);
    PDFThread& t = *job;
    t.pfile = trace;
    // The job's own copy of the settings and of the dialogs' values: nothing
    // the user changes while it runs reaches it.
    t.takesnapshot(*this);
    // The digit colours as one whole list: a template load or a digit edit
    // while the job runs reaches the next job.
    t.numcolor = SelfFitForm ? String(SelfFitForm->numcolor) : String();
    // The trace statements' batch and account as the window shows them.
    t.batchid = batchid;
    t.packno = packno;
    t.token = token;
    t.spid = spid;
    t.corpid = corpid;
    // The platform address that the random codes' trace takes off their
    // data, and digit mode's token and pictures.
    t.qrurl = qrurl;
    if (shwu == 1 && outsql == 1) t.digittoken = readdigittoken();
    for (int k = 0; k < 10; ++k) t.bmpmap[k] = bmpmap[k].get();
    t.snap.outfile = outfile;
    t.snap.opercnt = opercnt;
    t.snap.rotindex = PrinterFrm && PrinterFrm->RotateBox ? std::max(int(PrinterFrm->RotateBox->ItemIndex), 0) : 0;
    t.snap.orient = Imposition ? Imposition->orient : 0;
    t.snap.thinmm = thin > 0 ? thin : 0.1;
    t.snap.ppml = ppml;
    t.link = IdTCPClient1;
    t.linklock = &jetlock;
    if (!hotdir.IsEmpty()) t.hotdir = hotdir;
    t.snap.print = print;
    t.snap.pagenobox = CutForm && CutForm->PageNoBox && CutForm->PageNoBox->Checked;
    t.snap.colcheck = Foot && Foot->ColCheck && Foot->ColCheck->Checked;
    t.snap.rowcheck = Foot && Foot->RowCheck && Foot->RowCheck->Checked;
    t.snap.sample = PrinterFrm ? PrinterFrm->sample : 0;
    // The global variables as the job starts: an edit while it runs counts
    // from the next job.
    t.snap.vargrid = varsnapshot();
    t.snap.hgap = hspacearr;
    t.snap.vgap = vspacearr;
    // The job's workers as design.ini sets them (0: one per core); the job
    // keeps one where its kind needs one sequence.
    t.workers = workers;
    t.id = 0;
    t.Start = 0;
    t.layoutgrids = std::move(layoutgrids);
    t.stopsheet = grid.empty() ? -1 : grid.sheets();
    t.percnt = percnt;
    // The copies of every sheet: the output dialog's number, 1 when its box
    // is empty or holds no number.
    if (auto* e = PrinterFrm ? dynamic_cast<TEdit*>(PrinterFrm->FindComponent("CopyEdt")) : nullptr)
        copies = std::max(StrToIntDef(e->Text, 1), 1);
    t.copies = std::max(copies, 1);
    t.width = sheetW;
    t.height = sheetH;
    t.pages = pages;
    t.pdfname = pdfname;
    t.mergefilename = mergefilename;
    t.PageWidth = PageWidth;
    t.PageHeight = PageHeight;
    t.colnum = rq.cols;
    t.rownum = rq.rows;
    t.lmargin = ::lmargin;
    t.tmargin = ::tmargin;
    t.footsize = footsize;
    t.footleft = footleft;
    t.footbottom = footbottom;
    t.footheight = footheight;
    t.footorient = footorient;
    t.pageindex = pageindex;
    t.footalign = footalign;
    t.footcontent = footcontent;
    t.previewchk = previewchk;
    t.offset = offset;
    t.boffset = boffset;
    t.lineLen = lineLen;
    t.overprint = overprint;
    t.cut = cut;
    t.mirror = mirror;
    t.pdfver = pdfver.IsEmpty() ? String("1.7") : pdfver;
    t.colcount = 0;
    if (recordcnt > 0 && RecordFrm && RecordFrm->StringGrid1) t.colcount = RecordFrm->StringGrid1->ColCount - 3;
    if (t.colcount < 0) t.colcount = 0;
    PAGENO = 1;
    printover = 0;
    threadalivecnt = 1;
    pdfthread = job.get();
    hThreads[0] = job.get();
    if (jobprepare) jobprepare(t);
    try {
        job->Resume();
    } catch (const std::system_error& e) {
        // The system gave the job no thread: nothing started, and the next
        // job may start.
        threadalivecnt = 0;
        pdfthread = nullptr;
        hThreads[0] = nullptr;
        first->pagecontainer = nullptr;
        if (t.pfile) std::fclose(t.pfile);
        t.pfile = nullptr;
        errorstr = "The job could not start a thread: " + String(e.code().message().c_str());
        WriteLog(errorstr);
        SendMessage(this, WM_PDFERROR, 0, 0);
        return nullptr;
    }
    return job;
}

void TSmartForm::FormActivate(TObject*)
{
    // A template named on the command line is opened by the start-up step;
    // a job prepared by an outside caller runs once, here.
    if (ParamCount() == 1) return;
    if (isBrisol == 2) {
        isBrisol = 1;
        PrintPDF();
    }
}
