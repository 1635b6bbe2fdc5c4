#include "pdf/pdf_thread.h"

#include "app/log.h"
#include "app/settings.h"
#include "model/elements.h"
#include "model/pages.h"
#include "win/script.h"

PDFThread::PDFThread() = default;
PDFThread::~PDFThread() = default;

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
