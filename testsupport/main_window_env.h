// Test-program-wide windows: one main window in a program folder of its own
// for every test of a program, and the clean-up that frees the windows a
// test program made, as the program's end takes them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/smartform.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"

namespace testsupport {

struct MainWindowEnvironment : ::testing::Environment {
    explicit MainWindowEnvironment(const char* application) : application(application) {}
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<TSmartForm> main;
    void SetUp() override
    {
        ensureQtApplication(application);
        vcl::EnsureGlobals();
        folder = std::make_unique<ProgramFolder>();
        main = std::make_unique<TSmartForm>(nullptr);
    }
    void TearDown() override
    {
        main.reset();
        folder.reset();
    }
    const char* application;
};

// Frees the windows made since `before` in reverse order, as the program's
// end takes them (the barcode binder, shared by the whole program, stays).
inline void freewindowssince(const std::vector<TForm*>& before)
{
    std::vector<TForm*> all = vcl::AllForms();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (std::find(before.begin(), before.end(), *it) == before.end() && (*it)->ClassName() != "TBardataBind")
            delete *it;
}

}  // namespace testsupport
