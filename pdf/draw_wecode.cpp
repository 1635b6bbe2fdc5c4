// The outside-library code element of an output job: its text from the
// expression, drawn by the site's encoder library.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <algorithm>

#include "base/settings.h"
#include "model/elements.h"
#include "pdf/job_values.h"
#include "pdf/pdf_thread.h"
#include "pdf/text_call.h"
#include "win/wecode.h"

void PDFThread::DrawWeCode(PDF* p, double x, double y, hwecode* obj, WeCode* code)
{
    (void)x;
    (void)y;
    if (!obj) return;
    if (!code) code = wecode;
    textrender::Frame frame(p, obj->l - PageWidth / 2 + obj->w / 2,
                            PageHeight / 2 - obj->t - settings->poffseth - obj->h / 2, obj->degree);
    if (obj->expstr.IsEmpty()) return;
    JobExpression e(obj->expstr);
    e.fill(*this);
    const QString vw = e.view().qt();
    if (!vw.contains('"') && !vw.contains('(') && !vw.contains(' ')) e.quote();
    String error;
    if (!e.evaluate(*this, error)) errors.push_back("外部二维码表达式错误：" + obj->expstr + "：" + error);
    const String text = e.plain();
    if (text.Trim().IsEmpty()) return;
    String why = "外部二维码库未创建";
    if (code && code->draw(p, text, obj->w, obj->h, &why)) return;
    // A library that is not there fails every element alike: say it once.
    if (std::find(errors.begin(), errors.end(), why) == errors.end()) errors.push_back(why);
}
