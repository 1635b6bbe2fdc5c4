// The element menu's expression command: the expression editor on the one
// selected element's expression, written back on OK.
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "datatools/datatools_forms.h"
#include "model/datamatrix_code.h"
#include "model/element_kinds.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/mytrans.h"
#include "model/outside_code.h"
#include "model/qrcode.h"

namespace {

// The expression field of an element; null for the kinds that carry none.
String* expressionof(TControl* c)
{
    const ElementKindEntry* kind = elementkind(c);
    if (!kind) return nullptr;
    switch (kind->kind) {
    case ElementKind::barcode: return &static_cast<TMyCode*>(c)->expstr;
    case ElementKind::qrcode: return &static_cast<TQrCode*>(c)->expstr;
    case ElementKind::datamatrix: return &static_cast<TMatrxCode*>(c)->expstr;
    case ElementKind::picture: return &static_cast<TMyImage*>(c)->expstr;
    case ElementKind::curvetext: return &static_cast<TCurveImage*>(c)->expstr;
    case ElementKind::wecode: return &static_cast<TWeCode*>(c)->expstr;
    case ElementKind::richtext: {
        TMyTrans* text = static_cast<TRichImage*>(c)->myedit;
        return text ? &text->expstr : nullptr;
    }
    default: return nullptr;
    }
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
