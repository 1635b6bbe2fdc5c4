// A further worker's own copies of what it reads for every record: the
// pages with their column names, the element records and the job's texts.
//
// Strings are implicitly shared: a plain copy of the first worker's values
// would leave one reference count (one cache line) that every worker bumps
// at each read of a column name, a caption or an expression, record after
// record. Each further worker's copies get their own character data, so that
// nothing a worker reads while drawing is shared with another worker.
// The record values themselves need no copy: the compact record lists build
// a fresh string at every read, and streamed blocks are read per worker.
#include <algorithm>

#include "model/elements.h"
#include "model/pages.h"
#include "pdf/pdf_thread.h"
#include "vcl/classes.h"

namespace {

void own(String& s)
{
    if (!s.IsEmpty()) s.qt().detach();
}

template <class... S>
void own(String& first, S&... rest)
{
    own(first);
    (own(rest), ...);
}

void own(TStringList& list)
{
    // A sorted list takes no Put; its strings stay shared.
    if (list.GetSorted()) return;
    for (int i = 0; i < list.Count(); ++i) {
        String s = list.Get(i);
        if (s.IsEmpty()) continue;
        // Put hands the list the copy, and the list's old one is dropped.
        s.qt().detach();
        list.Put(i, s);
    }
}

void own(std::vector<std::pair<String, String>>& pairs)
{
    for (auto& [name, value] : pairs) own(name, value);
}

void own(DesignSettings& d)
{
    own(d.overprintfill, d.gsdir, d.dbfontname, d.fontpath, d.adobefile, d.imgmethod, d.imgposition, d.barcolor);
    own(d.fallbackfonts, d.fontcolor, d.ver, d.version, d.uversion, d.pdfver, d.pagehint, d.blendmode);
    own(d.shrinklimit, d.firstlinedist, d.supsize, d.supsplit, d.adobedir);
    if (TStringList* lines = d.fontslist) own(*lines);
}

// Every text of an element record of the kinds a worker copies.
void own(hobject& e)
{
    own(e.color, e.colname, e.classname, e.expstr);
    if (auto* t = dynamic_cast<htext*>(&e)) {
        own(t->rtf, t->align, t->vposition, t->type, t->codecolor, t->spacestr, t->fontname, t->fontsize, t->Text);
        own(t->code, t->color_colname, t->spotcolor, t->lspotcolor, t->strokecolor, t->pattern, t->Fcolor);
    } else if (auto* i = dynamic_cast<himage*>(&e)) {
        own(i->pathname);
    } else if (auto* c = dynamic_cast<hcode*>(&e)) {
        own(c->fontname, c->fontsize, c->outcolor, c->pathwidth, c->forecolor, c->caption, c->codecolor, c->offset);
    } else if (auto* m = dynamic_cast<hmoncode*>(&e)) {
        own(m->fontname, m->fontsize, m->caption);
    } else if (auto* q = dynamic_cast<hqrcode*>(&e)) {
        own(q->forecolor, q->backcolor, q->squarecolor, q->randomcolor, q->crosscolor, q->gradientcolor, q->caption);
        own(q->color_colname);
    } else if (auto* r = dynamic_cast<hrandqr*>(&e)) {
        own(r->crosscolor, r->forecolor, r->caption, r->url);
    } else if (auto* d = dynamic_cast<hdatamatrx*>(&e)) {
        own(d->caption, d->gs1, d->forecolor);
    } else if (auto* l = dynamic_cast<hrandline*>(&e)) {
        own(l->caption);
    } else if (auto* g = dynamic_cast<hrandgrid*>(&e)) {
        own(g->randomcolor);
    } else if (auto* w = dynamic_cast<hwecode*>(&e)) {
        own(w->app_id, w->app_secret, w->wdatapath);
    } else if (auto* s = dynamic_cast<hshape*>(&e)) {
        own(s->fcolor, s->bcolor, s->fspotcolor, s->bspotcolor, s->pattern);
    }
}

// A page of the worker: the job page's settings and texts, its own column
// names, the worker's elements (the job's for kinds it reads only); the
// record values and the grid are the job's, read only.
hpage* pagecopy(const hpage& from, const std::vector<std::unique_ptr<hobject>>& elements)
{
    auto* pg = new hpage();
    // The per-record row counts serve the job's start, not its drawing.
    std::vector<int>().swap(pg->rowcnt);
    pg->connectstr = from.connectstr;
    pg->m_pDataTable = from.m_pDataTable;
    pg->sharedtable = true;
    if (from.colnamelist) {
        pg->colnamelist = new TStringList();
        pg->colnamelist->Assign(from.colnamelist);
        own(*pg->colnamelist);
    }
    pg->pagecontainer = from.pagecontainer;
    pg->count = from.count;
    if (from.object && from.count > 0) {
        pg->object = new hobject*[size_t(from.count)];
        for (int j = 0; j < from.count; ++j) {
            hobject* own = size_t(j) < elements.size() ? elements[size_t(j)].get() : nullptr;
            pg->object[j] = own ? own : from.object[j];
        }
    }
#define TAVIK_SAME(f) pg->f = from.f;
    TAVIK_SAME(pagen) TAVIK_SAME(copies) TAVIK_SAME(colnum) TAVIK_SAME(rownum) TAVIK_SAME(vspace)
    TAVIK_SAME(hspace) TAVIK_SAME(step) TAVIK_SAME(pagestep) TAVIK_SAME(t) TAVIK_SAME(l) TAVIK_SAME(w)
    TAVIK_SAME(h) TAVIK_SAME(OriginX) TAVIK_SAME(OriginY) TAVIK_SAME(TMargin) TAVIK_SAME(LMargin)
    TAVIK_SAME(BMargin) TAVIK_SAME(RMargin) TAVIK_SAME(randomcolor) TAVIK_SAME(crosscolor)
    TAVIK_SAME(crossrownum) TAVIK_SAME(crosscolnum) TAVIK_SAME(randomnum) TAVIK_SAME(pdfname)
    TAVIK_SAME(filename) TAVIK_SAME(beginrowno) TAVIK_SAME(endrowno) TAVIK_SAME(recordcnt)
    TAVIK_SAME(all_flag) TAVIK_SAME(mindex) TAVIK_SAME(olevel) TAVIK_SAME(hlevel) TAVIK_SAME(vlevel)
    TAVIK_SAME(oindex) TAVIK_SAME(hindex) TAVIK_SAME(vindex) TAVIK_SAME(orient) TAVIK_SAME(igroup)
    TAVIK_SAME(istep) TAVIK_SAME(pagecnt) TAVIK_SAME(overprint) TAVIK_SAME(refname) TAVIK_SAME(smallname)
#undef TAVIK_SAME
    own(pg->connectstr, pg->randomcolor, pg->crosscolor, pg->pdfname, pg->filename, pg->refname, pg->smallname);
    return pg;
}

}  // namespace

void PDFThread::PagesCopyDeleter::operator()(hpages* pages) const
{
    // The elements are the worker's (ownelements_) or the job's, the record
    // values and the grid the job's: only the lists of the copy are freed.
    for (int i = 0; pages->page && i < pages->count; ++i)
        if (hpage* pg = pages->page[i]) {
            for (int j = 0; pg->object && j < pg->count; ++j) pg->object[j] = nullptr;
            pg->m_pDataTable = nullptr;
            pg->pagecontainer = nullptr;
        }
    delete pages;
}

void PDFThread::ownjobcopies()
{
    for (auto& side : ownelements_)
        for (auto& e : side)
            if (e) own(*e);
    if (pages) {
        static const std::vector<std::unique_ptr<hobject>> none;
        std::unique_ptr<hpages, PagesCopyDeleter> copy(new hpages());
        const hpages& from = *pages;
        copy->count = std::max(from.count, 0);
        copy->page = new hpage*[size_t(copy->count)]();
        for (int i = 0; i < copy->count; ++i)
            if (from.page && from.page[i])
                copy->page[i] = pagecopy(*from.page[i], size_t(i) < ownelements_.size() ? ownelements_[size_t(i)] : none);
        copy->mergefilename = from.mergefilename;
        own(copy->mergefilename);
        copy->previewchk = from.previewchk;
        copy->overprint = from.overprint;
        copy->mirror = from.mirror;
        copy->alignchk = from.alignchk;
        copy->width = from.width;
        copy->height = from.height;
        copy->lmargin = from.lmargin;
        copy->rmargin = from.rmargin;
        copy->tmargin = from.tmargin;
        copy->bmargin = from.bmargin;
        copy->vspace = from.vspace;
        copy->hspace = from.hspace;
        copy->type = from.type;
        copy->continuous = from.continuous;
        copy->postjobchk = from.postjobchk;
        copy->postrows = from.postrows;
        copy->postjobindex = from.postjobindex;
        copy->ishascut = from.ishascut;
        ownpages_ = std::move(copy);
        pages = ownpages_.get();
    }
    own(snap.design);
    own(snap.outfile);
    own(snap.vargrid);
    own(vargrid);
    own(pdfver, pdfname, mergefilename, footcontent, footalign, numcolor, exportdir, batchid, packno, token);
    own(spid, corpid, digittoken, qrurl);
}
