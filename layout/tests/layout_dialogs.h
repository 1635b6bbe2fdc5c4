// The dialogs of page setup and imposition for the offscreen tests: one main
// window for the whole binary (the dialogs read its page size and write its
// job fields), fresh dialogs for every test, message boxes answered and kept.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/smartform.h"
#include "layout/layout_forms.h"
#include "layout/sheet/sheet.h"
#include "testsupport/main_window_env.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "testsupport/modal_guard.h"

namespace layouttest {

using Environment = testsupport::MainWindowEnvironment;
inline Environment* const env =
    static_cast<Environment*>(::testing::AddGlobalTestEnvironment(new Environment("layout_tests")));

// Runs `f` as soon as the event loop of the next modal window runs.
inline void later(std::function<void()> f) { QTimer::singleShot(0, std::move(f)); }

class Dialogs : public ::testing::Test {
protected:
    // Every test here: the dialogs are shown modally and answered by later().
    testsupport::ModalExpected modal;
    std::vector<std::string> messages;
    std::unique_ptr<TCutForm> cut;
    std::unique_ptr<TMarginForm> margin;
    std::unique_ptr<TImposition> imposition;
    std::unique_ptr<TFoot> foot;
    std::unique_ptr<To2nfrm> o2n;
    std::unique_ptr<TPageSetForm> pageset;
    std::unique_ptr<TMix> mix;
    std::unique_ptr<TFParity> parity;
    std::unique_ptr<TCostForm> cost;

    void SetUp() override
    {
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            messages.push_back(text.toStdString());
            return IDOK;
        });
        SmartForm->PageWidth = 100;
        SmartForm->PageHeight = 50;
        SmartForm->recordcnt = 0;
        CutForm = (cut = std::make_unique<TCutForm>(nullptr)).get();
        MarginForm = (margin = std::make_unique<TMarginForm>(nullptr)).get();
        Imposition = (imposition = std::make_unique<TImposition>(nullptr)).get();
        Foot = (foot = std::make_unique<TFoot>(nullptr)).get();
        o2nfrm = (o2n = std::make_unique<To2nfrm>(nullptr)).get();
        PageSetForm = (pageset = std::make_unique<TPageSetForm>(nullptr)).get();
        Mix = (mix = std::make_unique<TMix>(nullptr)).get();
        FParity = (parity = std::make_unique<TFParity>(nullptr)).get();
        CostForm = (cost = std::make_unique<TCostForm>(nullptr)).get();
    }
    void TearDown() override
    {
        vcl::SetMessageBoxHook(nullptr);
        CutForm = nullptr;
        MarginForm = nullptr;
        Imposition = nullptr;
        Foot = nullptr;
        o2nfrm = nullptr;
        PageSetForm = nullptr;
        Mix = nullptr;
        FParity = nullptr;
        CostForm = nullptr;
    }
    std::string last() const { return messages.empty() ? std::string() : messages.back(); }
    // A key typed into a box through its key filter; false when it was dropped.
    static bool type(TWinControl* box, WideChar key)
    {
        WideChar k = key;
        if (box->OnKeyPress) box->OnKeyPress(box, k);
        return k != 0;
    }
};

}  // namespace layouttest
