// Several workers for one job: the sheets are shared out in whole temporary
// documents, each worker draws its own with its own writers, script engine,
// caches and element copies, and the first worker merges every document in
// record order.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/job_globals.h"
#include "app/log.h"
#include "app/settings.h"
#include "model/elements.h"
#include "model/pages.h"
#include "pdf/job_merge.h"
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

}  // namespace

int PDFThread::workercount(int sheets) const
{
    int n = workers > 0 ? workers : int(std::max(1u, std::thread::hardware_concurrency()));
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
    gridsize = l.gridsize;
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

bool PDFThread::runteam(int first, int last, int sheets, int n)
{
    teamed_ = true;
    teamstop_ = false;
    const int per = std::max(percnt, 1);
    const int parts = (last - first + per - 1) / per;
    auto rangeof = [&](int i, int& from, int& to) {
        from = first + int((long long)parts * i / n) * per;
        to = std::min(last, first + int((long long)parts * (i + 1) / n) * per);
    };
    const String base = tempdir.IsEmpty() ? ProgramDir() + "temp/" : tempdir;
    for (int i = 1; i < n; ++i) {
        auto w = std::make_unique<PDFThread>(true);
        w->takejob(*this);
        w->id = id * 100 + i;
        // Pictures fetched and made for a record lie in the worker's own
        // folder: two workers may draw the same picture at once.
        w->tempdir = base + "w" + IntToStr(i) + "/";
        w->teamed_ = true;
        rangeof(i, w->Start, w->stopsheet);
        w->indexbase_ = w->Start - first;
        // The trace statements of each worker wait in a file of its own and
        // follow the first worker's in record order.
        if (pfile) w->pfile = std::tmpfile();
        if (prepareworker) prepareworker(*w);
        team_.push_back(std::move(w));
    }
    for (auto& w : team_) w->Resume();
    int from = 0, to = 0;
    rangeof(0, from, to);
    int index = 0;
    wholerange_ = writesheets(from, to, sheets, index);
    closedocument();
    if (!wholerange_ || stopped_) teamstop_ = true;
    // The window's pause holds this worker here as well.
    for (auto& w : team_)
        while (!w->Finished()) {
            CheckSuspended();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    // The sheets from the first without a gap are the job's output; the
    // documents after a worker that stopped early are dropped.
    bool gapless = wholerange_ && !stopped_;
    for (auto& w : team_) {
        w->WaitFor();
        errors.insert(errors.end(), w->errors.begin(), w->errors.end());
        imagecnt += w->imagecnt;
        imagedirlist.insert(imagedirlist.end(), w->imagedirlist.begin(), w->imagedirlist.end());
        if (w->stopped_) stopped_ = true;
        if (gapless) {
            docs.insert(docs.end(), w->docs.begin(), w->docs.end());
            if (w->pfile && pfile) {
                std::rewind(w->pfile);
                char buffer[65536];
                size_t got = 0;
                while ((got = std::fread(buffer, 1, sizeof buffer, w->pfile)) > 0)
                    if (std::fwrite(buffer, 1, got, pfile) != got) {
                        errors.push_back("追溯记录未能写入");
                        break;
                    }
            }
        } else {
            for (const auto& [doc, count] : w->docs) {
                (void)count;
                std::error_code ec;
                std::filesystem::remove(doc, ec);
                std::filesystem::remove(twinname(doc), ec);
            }
        }
        gapless = gapless && w->wholerange_ && !w->stopped_;
        if (w->pfile) std::fclose(w->pfile);
        w->pfile = nullptr;
        teamdirs_.push_back(w->tempdir.toStdString());
    }
    team_.clear();
    lastsheet_ = sheetswritten - 1;
    postedsheet_ = -2;
    postlastcount(sheets);
    return !stopped_;
}
