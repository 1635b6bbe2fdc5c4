// The one main window of the web tests, in a program folder of its own,
// with the dialogs that the login, the task panel and a connect reach, and
// message boxes answered by a test's table.
#pragma once

#include <gtest/gtest.h>

#include <QFile>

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
#include "testsupport/work_windows.h"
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
        testsupport::makeworkwindows();
        testsupport::makewindow(loginfrm);
        testsupport::makewindow(gencodefrm);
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
    std::vector<TForm*> before;
};

inline Environment* env()
{
    static Environment* const e = static_cast<Environment*>(::testing::AddGlobalTestEnvironment(new Environment));
    return e;
}
// Registered before main() runs, so the window exists when the tests start.
inline Environment* const registered = env();

// The whole file; empty when it cannot be read.
inline QByteArray readall(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace webtest
