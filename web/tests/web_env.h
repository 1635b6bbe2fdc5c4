// The one main window of the web tests, in a program folder of its own,
// with the dialogs that the login, the task panel and a connect reach, and
// message boxes answered by a test's table.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/smartform.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"
#include "dialogs/bardatabind.h"
#include "dialogs/dialog_forms.h"
#include "layout/imposition_form.h"
#include "output/output_forms.h"
#include "testsupport/main_window_env.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "web/platform_forms.h"

namespace webtest {

struct Environment : ::testing::Environment {
    std::unique_ptr<testsupport::ProgramFolder> folder;
    std::unique_ptr<TSmartForm> main;
    // The message boxes shown, and how the next ones are answered.
    std::vector<std::string> boxes;
    std::function<int(const String& text)> answer;

    void SetUp() override
    {
        testsupport::ensureQtApplication("web_tests");
        vcl::EnsureGlobals();
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            boxes.push_back(text.toStdString());
            return answer ? answer(text) : IDOK;
        });
        folder = std::make_unique<testsupport::ProgramFolder>();
        before = vcl::AllForms();
        make(RecordFrm);
        make(SeldatasrcForm);
        make(Sheetfrm);
        make(Varfrm);
        make(randgridfrm);
        make(expressionform);
        make(Progress);
        make(BardataBind);
        make(SelfFitForm);
        make(PrinterFrm);
        make(SelectDataForm);
        make(Imposition);
        make(loginfrm);
        make(gencodefrm);
        main = std::make_unique<TSmartForm>(nullptr);
    }
    void TearDown() override
    {
        main.reset();
        testsupport::freewindowssince(before);
        vcl::SetMessageBoxHook(nullptr);
        folder.reset();
    }

private:
    template <class F>
    static void make(F*& global)
    {
        if (!global) global = new F(nullptr);
    }
    std::vector<TForm*> before;
};

inline Environment* env()
{
    static Environment* const e = static_cast<Environment*>(::testing::AddGlobalTestEnvironment(new Environment));
    return e;
}
// Registered before main() runs, so the window exists when the tests start.
inline Environment* const registered = env();

}  // namespace webtest
