// The drug-supervision code element of an output job: a UCC/EAN-128 symbol
// whose 20-character text prints in four groups of five.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include "base/font_names.h"
#include "dialogs/bardatabind.h"
#include "pdf/code_call.h"
#include "pdf/job_values.h"
#include "pdf/pdf_thread.h"

void PDFThread::DrawMonCode(PDF* p, double x, double y, hmoncode* obj)
{
    if (!obj) return;
    coderender::bindcaption(*this, obj->colname, obj->caption);

    MyCode mc;
    mc.codecolor = "0_0_0_100";
    mc.degree = obj->degree;
    mc.autothin = obj->autothin;
    mc.thin = obj->thin;
    mc.offseth = obj->offseth;
    coderender::renderbox(*this, *obj, mc.l, mc.t, mc.w, mc.h);
    mc.BarcodeType = 12;
    // The family as the job registered it with the writer, when it did.
    mc.Font->Name = getfontname(obj->fontname);
    mc.Font->Size = StrToInt(obj->fontsize);
    mc.fontsize = mc.Font->Size;
    mc.Caption = obj->caption;

    if (!obj->expstr.IsEmpty()) {
        JobExpression e(obj->expstr);
        const QString vw = e.view().qt();
        if (!vw.contains('"') && !vw.contains('(') && !vw.contains(' ')) e.quote();
        String error;
        if (e.evaluate(*this, error)) mc.Caption = e.plain();
        else errors.push_back("监管码表达式错误：" + obj->expstr + "：" + error);
    }
    mc.hasText = true;
    mc.type = 100;
    if (!BardataBind) throw Exception("条码对话框未创建");
    BarcodeJobPage page(PageWidth, PageHeight);
    BardataBind->DrawcodeEAN128(p, x, y, &mc);
}
