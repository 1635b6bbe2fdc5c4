// The windows that start-up creates, in their fixed order.
#include "app/startup.h"

#include "app/about.h"
#include "app/smartform.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"
#include "dialogs/bardatabind.h"
#include "dialogs/dialog_forms.h"
#include "layout/layout_forms.h"
#include "output/output_forms.h"
#include "web/web_forms.h"

void createforms(TApplication* app) {
    app->CreateForm(SmartForm);
    app->CreateForm(Spliter);
    app->CreateForm(Progress);
    app->CreateForm(PrinterFrm);
    app->CreateForm(RecordFrm);
    app->CreateForm(RandLinePro);
    app->CreateForm(randgridfrm);
    app->CreateForm(FParity);
    app->CreateForm(PageSetForm);
    app->CreateForm(o2nfrm);
    app->CreateForm(PatternForm);
    app->CreateForm(PreviewForm);
    app->CreateForm(Picfrm);
    app->CreateForm(Uploadfrm);
    app->CreateForm(CutForm);
    app->CreateForm(SelfFitForm);
    app->CreateForm(SelectDataForm);
    app->CreateForm(MarginForm);
    app->CreateForm(SortForm);
    app->CreateForm(Sheetfrm);
    app->CreateForm(Mix);
    app->CreateForm(ColorForm);
    app->CreateForm(Advfrm);
    app->CreateForm(CostForm);
    app->CreateForm(SeldatasrcForm);
    app->CreateForm(CustomizedColor);
    app->CreateForm(Curve);
    app->CreateForm(AboutForm);
    app->CreateForm(OrderForm);
    app->CreateForm(ImagePro);
    app->CreateForm(Imposition);
    app->CreateForm(Mergefrm);
    app->CreateForm(loginfrm);
    app->CreateForm(BardataBind);
    app->CreateForm(expressionform);
    app->CreateForm(dbsel);
    app->CreateForm(Dbmain);
    app->CreateForm(Foot);
    app->CreateForm(GradientCurve);
    app->CreateForm(gencodefrm);
    app->CreateForm(Varfrm);
    app->CreateForm(Msgfrm);
}
