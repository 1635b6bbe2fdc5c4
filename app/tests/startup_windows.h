// The program's windows as its start-up makes them, for a test: made by the
// start-up itself, and at the end all freed and every window pointer set back
// to what it was, so that later tests of the program never reach a freed
// window (and another start-up can run).
#pragma once

#include <algorithm>
#include <tuple>
#include <vector>

#include "app/about.h"
#include "app/smartform.h"
#include "app/startup.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"
#include "dialogs/bardatabind.h"
#include "dialogs/color_form.h"
#include "dialogs/curve_form.h"
#include "dialogs/dialog_forms.h"
#include "dialogs/image_pro.h"
#include "dialogs/randgrid_form.h"
#include "dialogs/randline_pro.h"
#include "dialogs/selffit_form.h"
#include "layout/layout_forms.h"
#include "output/output_forms.h"
#include "web/platform_forms.h"
#include "web/web_forms.h"

namespace apptest {

// Every window pointer that the start-up sets, in its order.
inline auto startuppointers()
{
    return std::tie(SmartForm, Spliter, Progress, PrinterFrm, RecordFrm, RandLinePro, randgridfrm, FParity,
                    PageSetForm, o2nfrm, PatternForm, PreviewForm, Picfrm, Uploadfrm, CutForm, SelfFitForm,
                    SelectDataForm, MarginForm, SortForm, Sheetfrm, Mix, ColorForm, Advfrm, CostForm, SeldatasrcForm,
                    CustomizedColor, Curve, AboutForm, OrderForm, ImagePro, Imposition, Mergefrm, loginfrm,
                    BardataBind, expressionform, dbsel, Dbmain, Foot, GradientCurve, gencodefrm, Varfrm, Msgfrm);
}

// The values a tuple of references holds.
template <class... T>
std::tuple<T...> values(const std::tuple<T&...>& refs)
{
    return refs;
}

class StartUpWindows {
public:
    StartUpWindows() : before_(vcl::AllForms()), oldMain_(Application->MainForm()), kept_(values(startuppointers()))
    {
        Application->SetMainForm(nullptr);
        createforms(Application);
    }
    ~StartUpWindows()
    {
        std::vector<TForm*> all = vcl::AllForms();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (std::find(before_.begin(), before_.end(), *it) == before_.end()) delete *it;
        startuppointers() = kept_;
        Application->SetMainForm(oldMain_);
    }
    StartUpWindows(const StartUpWindows&) = delete;
    StartUpWindows& operator=(const StartUpWindows&) = delete;
    const std::vector<TForm*>& before() const { return before_; }

private:
    std::vector<TForm*> before_;
    TForm* oldMain_;
    decltype(values(startuppointers())) kept_;  // what the pointers were
};

}  // namespace apptest
