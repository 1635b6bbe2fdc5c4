// The windows a test program's data, job and web commands reach, made as
// the program's start-up makes them (each once).
#pragma once

#include "data/data_forms.h"
#include "datatools/datatools_forms.h"
#include "dialogs/bardatabind.h"
#include "dialogs/dialog_forms.h"
#include "layout/imposition_form.h"
#include "output/output_forms.h"

namespace testsupport {

template <class F>
void makewindow(F*& global)
{
    if (!global) global = new F(nullptr);
}

inline void makeworkwindows()
{
    makewindow(RecordFrm);
    makewindow(SeldatasrcForm);
    makewindow(Sheetfrm);
    makewindow(Varfrm);
    makewindow(randgridfrm);
    makewindow(expressionform);
    makewindow(Progress);
    makewindow(BardataBind);
    makewindow(SelfFitForm);
    makewindow(PrinterFrm);
    makewindow(SelectDataForm);
    makewindow(Imposition);  // the navigator runs once the start-up has made it
}

}  // namespace testsupport
