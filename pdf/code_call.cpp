#include "pdf/code_call.h"

#include "base/settings.h"
#include "model/pages.h"

namespace coderender {

bool bindcaption(const PDFThread& job, const String& colname, String& caption)
{
    if (colname.IsEmpty()) return false;
    hpage* pg = job.currentpage();
    if (!pg || !pg->colnamelist) return false;
    for (int k = 0; k < pg->colnamelist->Count(); ++k) {
        if (pg->colnamelist->Strings[k] != colname) continue;
        String v;
        if (!job.recordvalue(k, v)) return false;
        caption = v;
        return true;
    }
    return false;
}

void renderbox(const PDFThread& job, const hobject& o, double& l, double& t, double& w, double& h)
{
    l = o.l;
    t = o.t;
    w = o.w;
    h = o.h;
    if (o.degree == 90 || o.degree == 270) {
        l = o.l - (o.h - o.w) / 2;
        t = o.t + (o.h - o.w) / 2;
        w = o.h;
        h = o.w;
    }
    if (job.settings) t += job.settings->poffseth;
}

}  // namespace coderender
