// The guard of the GUI test programs: a modal window nothing answers fails
// the running test at once (or, when the test declared it, once the answer
// time is over), names the window, and is closed, so the program goes on.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QTimer>

#include <functional>

#include "testsupport/modal_guard.h"
#include "testsupport/qt_app.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"

namespace {

struct ModalGuard : ::testing::Test {
    void SetUp() override { testsupport::ensureQtApplication("modal_guard_tests"); }
};

// Each kind of window a program can show modally, shown for real: each one
// fails the test it opens in, by its name and caption, and comes back closed.
TEST_F(ModalGuard, AnUnexpectedModalFailsTheTestAndIsClosed) {
    struct Row {
        const char* what;
        std::function<void()> show;
    } rows[] = {
        {"TForm Unanswered \"A form nobody answers\"",
         [] {
             TForm form(nullptr);
             form.Name = "Unanswered";
             form.Caption = "A form nobody answers";
             EXPECT_EQ(form.ShowModal(), mrCancel);
         }},
        {"QMessageBox \"Box caption\": Box text",
         [] { EXPECT_EQ(vcl::ShowMessageBox("Box text", "Box caption", MB_OKCANCEL), IDCANCEL); }},
        {"\"Input caption\"",
         [] {
             String value = "kept";
             EXPECT_FALSE(InputQuery("Input caption", "Value:", value));
         }},
        {"QFileDialog \"Pick a file\"",
         [] {
             TOpenDialog dialog(nullptr);
             dialog.Title = "Pick a file";
             EXPECT_FALSE(dialog.Execute());
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_NONFATAL_FAILURE(r.show(), r.what);
    }
}

TEST_F(ModalGuard, ADeclaredModalAnsweredByTheTestPasses) {
    TForm form(nullptr);
    testsupport::ModalExpected modal;
    QTimer::singleShot(0, [&form] { form.ModalResult = mrOk; });
    EXPECT_EQ(form.ShowModal(), mrOk);
}

// A test that declared the window but whose answer never comes fails once the
// declared time is over, and the window is closed.
TEST_F(ModalGuard, ADeclaredModalLeftUnansweredFailsAfterItsTime) {
    EXPECT_NONFATAL_FAILURE(
        {
            TForm form(nullptr);
            form.Caption = "Waiting";
            testsupport::ModalExpected modal(std::chrono::milliseconds(200));
            EXPECT_EQ(form.ShowModal(), mrCancel);
        },
        "TForm \"Waiting\" was not answered within 200 ms");
}

// The declaration ends with its scope: the next modal fails again.
TEST_F(ModalGuard, TheDeclarationEndsWithItsScope) {
    TForm form(nullptr);
    {
        testsupport::ModalExpected modal;
        QTimer::singleShot(0, [&form] { form.ModalResult = mrOk; });
        EXPECT_EQ(form.ShowModal(), mrOk);
    }
    EXPECT_NONFATAL_FAILURE(form.ShowModal(), "no test expects");
}

}  // namespace
