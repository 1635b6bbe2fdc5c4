// The element menu's expression command: the expression editor on the one
// selected element's expression, written back on OK.
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "datatools/datatools_forms.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/mytrans.h"
#include "model/outside_code.h"
#include "model/qrcode.h"

namespace {

// The expression field of an element, by its exact class name; null for
// the kinds that carry none.
String* expressionof(TControl* c)
{
    if (!c) return nullptr;
    const String kind = c->ClassName();
    if (kind == "TMyCode") return &static_cast<TMyCode*>(c)->expstr;
    if (kind == "TQrCode") return &static_cast<TQrCode*>(c)->expstr;
    if (kind == "TMatrxCode") return &static_cast<TMatrxCode*>(c)->expstr;
    if (kind == "TMyImage") return &static_cast<TMyImage*>(c)->expstr;
    if (kind == "TCurveImage") return &static_cast<TCurveImage*>(c)->expstr;
    if (kind == "TWeCode") return &static_cast<TWeCode*>(c)->expstr;
    if (kind == "TRichImage") {
        TMyTrans* text = static_cast<TRichImage*>(c)->myedit;
        return text ? &text->expstr : nullptr;
    }
    return nullptr;
}

TControl* single(TStretchHandle* h) { return h && h->GetChildCount() == 1 ? h->GetChildControl(0) : nullptr; }

}  // namespace

void TSmartForm::NExpClick(TObject*)
{
    if (!expressionform) return;
    if (String* e = expressionof(single(StretchHandle1))) expressionform->ExpressMemo->Text = *e;
    if (expressionform->ShowModal() != mrOk) return;
    if (TControl* c = single(StretchHandle1)) {
        control = c;
        if (String* e = expressionof(c)) *e = expressionform->ExpressMemo->Text;
    }
}
