// Several workers for one job: the sheets are shared out in whole temporary
// documents, each worker draws its own with its own writers, script engine,
// caches and element copies, and the first worker merges every document in
// record order.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "app/job_globals.h"
#include "base/log.h"
#include "base/settings.h"
#include "app/smartform.h"
#include "barcodes/encode/element.h"
#include "dialogs/bardatabind.h"
#include "model/elements.h"
#include "model/pages.h"
#include "pdf/job_merge.h"
#include "pdf/job_records.h"
#include "pdf/pdf_thread.h"
#include "vcl/graphics.h"

namespace {

// A worker's own copy of an element: the drawing writes the record's values
// into its element (captions, picture files, handles). Null for a kind that
// is only read while drawing; the worker then reads the job's element.
std::unique_ptr<hobject> copyelement(const hobject* e)
{
    if (!e) return nullptr;
#define TAVIK_COPY(T) \
    if (auto* x = dynamic_cast<const T*>(e)) return std::make_unique<T>(*x);
    TAVIK_COPY(htext)
    TAVIK_COPY(himage)
    TAVIK_COPY(hcode)
    TAVIK_COPY(hmoncode)
    TAVIK_COPY(hqrcode)
    TAVIK_COPY(hrandqr)
    TAVIK_COPY(hdatamatrx)
    TAVIK_COPY(hrandline)
    TAVIK_COPY(hrandgrid)
    TAVIK_COPY(hwecode)
#undef TAVIK_COPY
    if (auto* s = dynamic_cast<const hshape*>(e)) {
        // The colour readers note the colour kind in the element.
        auto c = std::make_unique<hshape>();
        static_cast<hobject&>(*c) = *s;
        c->pen_width = s->pen_width;
        if (s->Pen) {
            c->Pen = new TPen();
            c->Pen->Assign(s->Pen);
        }
        if (s->Brush) {
            c->Brush = new TBrush();
            c->Brush->Assign(s->Brush);
        }
        c->Shape = s->Shape;
        c->Transparent = s->Transparent;
        c->bcolortype = s->bcolortype;
        c->fcolortype = s->fcolortype;
        c->x1 = s->x1;
        c->y1 = s->y1;
        c->x3 = s->x3;
        c->y3 = s->y3;
        c->fcolor = s->fcolor;
        c->bcolor = s->bcolor;
        c->fspotcolor = s->fspotcolor;
        c->bspotcolor = s->bspotcolor;
        c->pattern = s->pattern;
        c->xlines = s->xlines;
        c->ylines = s->ylines;
        c->patternid = s->patternid;
        return c;
    }
    return nullptr;
}

// The cores this process may run on (a cpuset or taskset may give it fewer
// than the machine has).
int processorcores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) return CPU_COUNT(&allowed);
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

int PDFThread::workercount(int sheets) const
{
    int n = workers > 0 ? workers : processorcores();
    const int parts = (std::max(sheets, 0) + std::max(percnt, 1) - 1) / std::max(percnt, 1);
    n = std::min(n, parts);
    if (n <= 1 || !pages || !settings) return 1;
    // One sequence only: previews and check runs, layout jobs (their grids
    // are swapped into the layouts as they run), records without a grid,
    // plates and the jet (one label at a time on one link), PPML (one
    // variable file), the colour export (one file in drawing order).
    if (previewchk != 0 || type > 0 || !pages->page[0] || !pages->page[0]->pagecontainer) return 1;
    if (settings->tiff != 0 || snap.ppml == 1 || settings->excelexport == 1) return 1;
    // The outside code library is one for the program.
    for (int i = 0; i < pages->count; ++i) {
        const hpage* pg = pages->page[i];
        for (int j = 0; pg && pg->object && j < pg->count; ++j)
            if (pg->object[j] && pg->object[j]->classname == "wecode") return 1;
    }
    return n;
}

void PDFThread::takejob(const PDFThread& l)
{
    lead_ = const_cast<PDFThread*>(&l);
    snap = l.snap;
    settings = &snap.design;
    percnt = l.percnt;
    copies = l.copies;
    width = l.width;
    height = l.height;
    colnum = l.colnum;
    rownum = l.rownum;
    previewchk = l.previewchk;
    pageindex = l.pageindex;
    cut = l.cut;
    boffset = l.boffset;
    lineLen = l.lineLen;
    offset = l.offset;
    overprint = l.overprint;
    mirror = l.mirror;
    pdfver = l.pdfver;
    colcount = l.colcount;
    pdfname = l.pdfname;
    mergefilename = l.mergefilename;
    footcontent = l.footcontent;
    footalign = l.footalign;
    footsize = l.footsize;
    footleft = l.footleft;
    footbottom = l.footbottom;
    footheight = l.footheight;
    footorient = l.footorient;
    pages = l.pages;
    PageWidth = l.PageWidth;
    PageHeight = l.PageHeight;
    lmargin = l.lmargin;
    tmargin = l.tmargin;
    OriginX = l.OriginX;
    OriginY = l.OriginY;
    smallpage = l.smallpage;
    std::copy(std::begin(l.qrcolor), std::end(l.qrcolor), std::begin(qrcolor));
    numcolor = l.numcolor;
    vargrid = l.vargrid;
    exportdir = l.exportdir;
    batchid = l.batchid;
    packno = l.packno;
    token = l.token;
    spid = l.spid;
    corpid = l.corpid;
    digittoken = l.digittoken;
    qrurl = l.qrurl;
    colourseed_ = l.colourseed_;
    std::copy(std::begin(l.bmpmap), std::end(l.bmpmap), std::begin(bmpmap));
    tiffwaitms = l.tiffwaitms;
    handoffwaitms = l.handoffwaitms;
    // The elements this worker writes into are its own; a text's link to
    // its random QR code points at this worker's copy of that code.
    ownelements_.clear();
    ownelements_.resize(size_t(std::max(pages->count, 0)));
    for (int i = 0; i < pages->count; ++i) {
        const hpage* pg = pages->page[i];
        auto& own = ownelements_[size_t(i)];
        own.resize(size_t(std::max(pg->count, 0)));
        for (int j = 0; pg->object && j < pg->count; ++j) own[size_t(j)] = copyelement(pg->object[j]);
        for (int j = 0; pg->object && j < pg->count; ++j) {
            auto* t = dynamic_cast<htext*>(own[size_t(j)].get());
            if (!t || !t->randqr) continue;
            for (int q = 0; q < pg->count; ++q)
                if (t->randqr == static_cast<void*>(pg->object[q]) && own[size_t(q)]) t->randqr = own[size_t(q)].get();
        }
    }
    ownjobcopies();
}

hobject* PDFThread::element(int side, int j) const
{
    if (size_t(side) < ownelements_.size() && size_t(j) < ownelements_[size_t(side)].size())
        if (hobject* own = ownelements_[size_t(side)][size_t(j)].get()) return own;
    const hpage* pg = pages->page[side];
    return pg->object ? pg->object[j] : nullptr;
}

// The documents of a job with several workers: handed out in record order,
// each to the first worker free for it, so that the workers move through
// the records together, and merged in record order as they close.
struct PDFThread::JobTeam {
    int first = 0, last = 0, per = 1, parts = 0, sheets = 0;
    FILE* trace = nullptr;  // the job's trace file; each document's statements wait in a file of their own
    struct Doc {
        PDFThread* worker = nullptr;
        std::string file;      // empty: no document was begun
        int pages = 0;
        FILE* trace = nullptr;
        size_t errorfrom = 0, errorto = 0;  // its errors in the worker's list
        bool whole = false;    // every sheet of it was written
        bool done = false;     // closed and handed to the merge (under lock)
    };
    std::vector<Doc> docs;
    std::atomic<int> next{0};     // the first document no worker has taken
    std::atomic<int> arrived{0};  // workers that came to take documents
    std::mutex lock;       // done, merged, gap
    std::condition_variable closed;  // a document was closed
    int merged = 0;        // documents merged, in order (written by the first worker alone)
    bool gap = false;      // a document was not whole: nothing after it is merged
    std::unique_ptr<DocumentMerger> merger;
    std::vector<String> mergeerrors;
    std::vector<std::pair<std::string, int>> mergeddocs;
    // The workers wait for the start until the first knows how many could
    // start (workers) and has set the team up.
    bool go = false;
    std::condition_variable ready;
    // The Code 39 colour memory at the start of each document (written
    // before the workers start, read only while they run).
    struct ColourStart {
        std::string oldstr;
        std::vector<std::string> oldcolor;
    };
    std::vector<ColourStart> colours;
};

void PDFThread::colourstarts(JobTeam& t)
{
    t.colours.resize(t.docs.size());
    auto mark = [&](size_t d) {
        std::lock_guard<std::mutex> g(barcolours_.lock);
        t.colours[d] = {barcolours_.oldstr, barcolours_.oldcolor};
    };
    // The Code 39 elements with a colour list, per design page: their list
    // is the element's, the same for every record.
    std::vector<std::vector<bool>> listed(size_t(std::max(pages->count, 0)));
    bool any = false;
    for (int i = 0; BardataBind && i < pages->count; ++i) {
        const hpage* pg = pages->page[i];
        if (pg) listed[size_t(i)].resize(size_t(std::max(pg->count, 0)));
        for (int j = 0; pg && pg->object && j < pg->count; ++j) {
            auto* c = dynamic_cast<const hcode*>(pg->object[j]);
            if (!c || c->classname != "code" || c->BarcodeType != barcodes::kCode39) continue;
            barcodes::CodeInput in;
            in.codecolor = c->codecolor.toStdString();
            in.forecolor = c->forecolor.toStdString();
            try {
                listed[size_t(i)][size_t(j)] = !barcodes::code39List(in).empty();
            } catch (const std::exception&) {
                continue;  // no symbol of it is drawn
            }
            any = any || listed[size_t(i)][size_t(j)];
        }
    }
    if (!any) {
        for (size_t d = 0; d < t.colours.size(); ++d) mark(d);
        return;
    }
    // The sheets as the workers go through them, each Code 39 made as its
    // drawing makes it, from a copy of its element: nothing of the job
    // changes, and a failure is left to the worker that meets it.
    const size_t ownerrors = errors.size();
    const bool wasstopped = stopped_;
    bool failed = false;
    for (int d = 0; d < t.parts; ++d) {
        mark(size_t(d));
        const int from = t.first + d * t.per, to = std::min(t.last, from + t.per);
        for (int s = from; s < to && !failed && !printover; ++s) {
            pageno = s - t.first + 1;
            for (int r = 0; r < rownum && !failed; ++r)
                for (int c = 0; c < colnum && !failed; ++c) {
                    int side = 0, record = 0;
                    if (!findpageno(layout_, s, r, c, side, record)) continue;
                    smallpage = side;
                    recordtable_ = nullptr;
                    if (record > 0) {
                        JobRecords* rs = locaterecord(side, record);
                        if (!rs) {
                            failed = true;
                            break;
                        }
                        recordtable_ = rs->table();
                        recordbase_ = rs->base();
                        recordside_ = side;
                    }
                    colno = c;
                    rowno = r;
                    const hpage* pg = pages->page[side];
                    for (int j = 0; j < pg->count; ++j) {
                        if (size_t(j) >= listed[size_t(side)].size() || !listed[size_t(side)][size_t(j)]) continue;
                        auto* code = dynamic_cast<const hcode*>(element(side, j));
                        if (!code) continue;
                        recno = record;
                        elementno_ = j;
                        hcode scratch = *code;
                        MyCode mc;
                        barcodes::BarColourRun run;
                        try {
                            if (!codeprepare(&scratch, mc) || !BardataBind->colourRun(barcodes::kCode39, mc, run)) continue;
                        } catch (const std::exception&) {
                            continue;
                        }
                        barcolours_.random.seed(colourseed());
                        barcodes::barColours(run, barcolours_);
                    }
                }
        }
    }
    errors.resize(ownerrors);
    stopped_ = wasstopped;
    records_.clear();
    recordtable_ = nullptr;
    recno = 0;
    pageno = 0;
}

void PDFThread::dialogcolours(bool take)
{
    if (!BardataBind) return;
    barcodes::BarColorMemory& m = BardataBind->colorMemory;
    std::lock_guard<std::mutex> g(m.lock);
    if (take) {
        barcolours_.oldstr = m.oldstr;
        barcolours_.oldcolor = m.oldcolor;
        colourseed_ = std::uint32_t(m.random());
    } else {
        m.oldstr = barcolours_.oldstr;
        m.oldcolor = barcolours_.oldcolor;
    }
}

void PDFThread::drawteamdocuments(JobTeam& t)
{
    PDFThread& lead = *lead_;
    {
        std::unique_lock<std::mutex> g(t.lock);
        t.ready.wait(g, [&] { return t.go; });
    }
    ++t.arrived;
    // Each worker takes the next document nobody has taken: a worker that
    // a busy core slows down draws fewer, and none waits on another's share.
    for (int d = t.next.fetch_add(1); d < t.parts; d = t.next.fetch_add(1)) {
        if (printover || lead.teamstop_) break;
        JobTeam::Doc& slot = t.docs[size_t(d)];
        slot.worker = this;
        {
            std::lock_guard<std::mutex> g(barcolours_.lock);
            barcolours_.oldstr = t.colours[size_t(d)].oldstr;
            barcolours_.oldcolor = t.colours[size_t(d)].oldcolor;
        }
        slot.errorfrom = errors.size();
        const int from = t.first + d * t.per, to = std::min(t.last, from + t.per);
        int index = d * t.per;
        fileno = d;  // the temporary document is named by its place in the job
        bool whole = false;
        const size_t before = docs.size();
        if (t.trace) {
            pfile = std::tmpfile();
            if (!pfile) {
                errors.push_back("追溯记录未能写入");
                stopped_ = true;
            }
        }
        try {
            whole = !stopped_ && writesheets(from, to, t.sheets, index);
        } catch (const std::exception& e) {
            // A sheet left half drawn: a job error, as on one worker.
            const String text = "Error" + String(e.what()) + " " + IntToStr(recno);
            WriteLog(text);
            errors.push_back(text);
            stopped_ = true;
        }
        closedocument();
        whole = whole && !stopped_;
        if (docs.size() > before) {
            slot.file = docs.back().first;
            slot.pages = docs.back().second;
        }
        slot.errorto = errors.size();
        slot.trace = pfile;
        pfile = nullptr;
        slot.whole = whole;
        {
            std::lock_guard<std::mutex> g(t.lock);
            slot.done = true;
        }
        t.closed.notify_one();
        if (!whole) lead.teamstop_ = true;
        if (!whole) break;
    }
}

void PDFThread::mergeready(JobTeam& t)
{
    for (;;) {
        JobTeam::Doc* d = nullptr;
        {
            std::lock_guard<std::mutex> g(t.lock);
            if (!t.gap && t.merged < t.parts && t.docs[size_t(t.merged)].done) d = &t.docs[size_t(t.merged)];
        }
        if (!d) return;
        // A document cut short by a job error (one that could not be ended
        // is not even there) is no part of an output; one cut short by a
        // stop holds the sheets drawn before it.
        if (!d->file.empty() && (d->whole || printover)) {
            if (t.merger->ok() && !t.merger->add(d->file, t.mergeerrors)) teamstop_ = true;
            t.mergeddocs.push_back({d->file, d->pages});
        }
        if (d->trace) {
            if (t.trace) {
                std::rewind(d->trace);
                char buffer[65536];
                size_t got = 0;
                while ((got = std::fread(buffer, 1, sizeof buffer, d->trace)) > 0)
                    if (std::fwrite(buffer, 1, got, t.trace) != got) {
                        t.mergeerrors.push_back("追溯记录未能写入");
                        break;
                    }
            }
            std::fclose(d->trace);
            d->trace = nullptr;
        }
        std::lock_guard<std::mutex> g(t.lock);
        ++t.merged;
        t.gap = !d->whole || d->file.empty();
    }
}

bool PDFThread::runteam(int first, int last, int sheets, int n, int& started)
{
    teamed_ = true;
    teamstop_ = false;
    auto team = std::make_shared<JobTeam>();
    JobTeam& t = *team;
    t.first = first;
    t.last = last;
    t.per = std::max(percnt, 1);
    t.parts = (last - first + t.per - 1) / t.per;
    t.sheets = sheets;
    t.docs.resize(size_t(std::max(t.parts, 0)));
    t.trace = pfile;
    teamjob_ = team;
    const String base = workdir();
    // One reader of each page's data file for the team, read from the job's pages.
    std::vector<std::shared_ptr<JobRecordFeed>> feeds;
    for (int side = 0; side < pages->count; ++side) feeds.push_back(std::make_shared<JobRecordFeed>(pages->page[side]));
    // Each worker is set up here, before it starts, all of them at once:
    // its element copies and its script engine take milliseconds each, and
    // made one after another they held every worker back. An engine or a
    // worker the system gives no thread (too many threads, no address space
    // left for a stack) leaves the job to the workers before it.
    std::vector<std::unique_ptr<PDFThread>> made(static_cast<size_t>(n));
    std::vector<String> whys(static_cast<size_t>(n));
    auto prepare = [&](int i) {
        try {
            auto w = std::make_unique<PDFThread>(true);
            w->takejob(*this);
            w->id = id * 100 + i + 1;
            // Pictures fetched and made for a record lie in the worker's own
            // folder: two workers may draw the same picture at once.
            w->tempdir = base + "w" + IntToStr(i + 1) + "/";
            w->teamed_ = true;
            w->teamindex_ = i;
            w->pfile = nullptr;
            w->feeds_ = feeds;
            w->makeengine();
            if (prepareworker) prepareworker(*w);
            made[size_t(i)] = std::move(w);
        } catch (const std::exception& e) {
            whys[size_t(i)] = e.what();
        }
    };
    std::vector<std::thread> helpers;
    int setuphere = n;
    for (int i = 1; i < n; ++i) {
        try {
            helpers.emplace_back(prepare, i);
        } catch (const std::system_error&) {
            setuphere = i;  // the rest are set up here, in turn
            break;
        }
    }
    prepare(0);
    for (std::thread& h : helpers) h.join();
    for (int i = setuphere; i < n && whys[size_t(i - 1)].IsEmpty() && made[size_t(i - 1)]; ++i) prepare(i);
    String why;
    for (int i = 0; i < n && why.IsEmpty(); ++i) {
        if (!made[size_t(i)]) {
            why = whys[size_t(i)].IsEmpty() ? String("not set up") : whys[size_t(i)];
            break;
        }
        try {
            made[size_t(i)]->Resume();
        } catch (const std::exception& e) {
            why = e.what();
            break;
        }
        team_.push_back(std::move(made[size_t(i)]));
    }
    made.clear();  // the workers after one that could not start
    started = int(team_.size());
    if (!why.IsEmpty())
        WriteLog("Job workers: " + IntToStr(started) + " of " + IntToStr(n) + " started; worker " +
                 IntToStr(started + 1) + ": " + why);
    if (started == 0) {
        teamjob_.reset();
        teamed_ = false;
        return false;
    }
    auto open = [&t] {
        {
            std::lock_guard<std::mutex> g(t.lock);
            t.go = true;
        }
        t.ready.notify_all();
    };
    try {
        t.merger = std::make_unique<DocumentMerger>(mergejob());
        colourstarts(t);
    } catch (...) {
        // The started workers are let go, to end at once.
        teamstop_ = true;
        open();
        for (auto& w : team_) w->WaitFor();
        team_.clear();
        teamjob_.reset();
        throw;
    }
    const size_t ownerrors = errors.size();
    open();
    // This thread merges while the others draw: a worker that merged would
    // fall behind, and the merge waits for its documents in turn.
    auto drawing = [&] {
        return std::any_of(team_.begin(), team_.end(), [](const auto& w) { return !w->Finished(); });
    };
    while (drawing()) {
        CheckSuspended();  // the window's pause holds the job here; the workers hold with it
        mergeready(t);
        std::unique_lock<std::mutex> g(t.lock);
        t.closed.wait_for(g, std::chrono::milliseconds(5));
    }
    for (auto& w : team_) w->WaitFor();
    mergeready(t);

    // The errors in record order: the job's own, then each document's, then
    // what a worker listed outside its documents. This thread draws none.
    std::vector<String> all(errors.begin(), errors.begin() + long(ownerrors));
    std::map<const PDFThread*, std::vector<bool>> listed;
    for (const JobTeam::Doc& d : t.docs) {
        if (!d.worker) continue;
        auto& seen = listed[d.worker];
        seen.resize(d.worker->errors.size());
        for (size_t e = d.errorfrom; e < d.errorto; ++e) {
            all.push_back(d.worker->errors[e]);
            seen[e] = true;
        }
        if (d.trace) std::fclose(d.trace);
    }
    auto rest = [&](const PDFThread& w, size_t from) {
        auto& seen = listed[&w];
        seen.resize(w.errors.size());
        for (size_t e = from; e < w.errors.size(); ++e)
            if (!seen[e]) all.push_back(w.errors[e]);
    };
    rest(*this, ownerrors);
    for (auto& w : team_) {
        rest(*w, 0);
        imagecnt += w->imagecnt;
        imagedirlist.insert(imagedirlist.end(), w->imagedirlist.begin(), w->imagedirlist.end());
        if (w->stopped_) stopped_ = true;
        teamdirs_.push_back(w->tempdir.toStdString());
    }
    // An output that could not be written is what the user must hear of
    // first: the documents that failed after it failed for the same reason.
    all.insert(t.merger->ok() ? all.end() : all.begin(), t.mergeerrors.begin(), t.mergeerrors.end());
    errors = std::move(all);
    // A worker that ended before it came to take documents, or a document
    // that no worker took, when nobody stopped the job, leaves it
    // unfinished: the others may have drawn every sheet, but the job went
    // wrong where that worker did.
    if (!printover && !stopped_ &&
        (t.arrived < started || std::any_of(t.docs.begin(), t.docs.end(), [](const JobTeam::Doc& d) { return !d.worker; }))) {
        if (errors.empty()) errors.push_back("作业未完成：有工作线程未能绘制它的文档");
        stopped_ = true;
    }

    // The sheets from the first without a gap are the output of a job the
    // user stopped; the documents after the gap are dropped. A job error,
    // or a gap that no stop made, leaves nothing under the output's names
    // (the whole parts under their unfinished names) and the merged
    // documents for the log.
    bool written = false;
    if (stopped_ || ((t.gap || t.merged < t.parts) && !printover)) {
        t.merger->abandon(&errors);
    } else {
        if (SmartForm) TThread::Synchronize(nullptr, [] { SmartForm->printflag = 0; });
        written = t.merger->finish(errors, outputs) && !t.mergeddocs.empty();
    }
    for (size_t d = size_t(t.merged); d < t.docs.size(); ++d)
        if (!t.docs[d].file.empty()) {
            std::error_code ec;
            std::filesystem::remove(t.docs[d].file, ec);
            std::filesystem::remove(twinname(t.docs[d].file), ec);
        }
    docs = t.mergeddocs;
    teamjob_.reset();
    team_.clear();
    lastsheet_ = sheetswritten - 1;
    postedsheet_ = -2;
    postlastcount(sheets);
    return written;
}
