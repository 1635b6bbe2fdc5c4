// The two windows start-up creates that no command opens yet: an empty
// dialog with its caption, closed by its button whether shown modal or not.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <memory>

#include "dialogs/dialog_forms.h"
#include "testsupport/qt_app.h"
#include "testsupport/modal_guard.h"

namespace {

// Runs the same checks over a table of two dialogs, each row pairing a name and caption with a
// factory that builds a new form. The factory also hands out the form's close button, which the
// tests click both after a plain Show and inside ShowModal.
struct Case {
    const char* name;
    std::function<std::unique_ptr<TForm>(TButton*&)> make;
    const char* caption;
};

// Takes the button while the concrete type is still known, since the result is only a TForm. The
// form owns the button, so the pointer is good only as long as the returned form.
template <class F>
std::unique_ptr<TForm> made(TButton*& close)
{
    auto f = std::make_unique<F>(nullptr);
    close = f->CloseBtn;
    return f;
}

const Case kCases[] = {{"PatternForm", made<TPatternForm>, "图案"}, {"Picfrm", made<TPicfrm>, "图片"}};

TEST(StartForms, EachIsAnEmptyDialogWithItsCaptionAndACloseButton)
{
    testsupport::ensureQtApplication("dialogs_tests");
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        TButton* close = nullptr;
        auto f = k.make(close);
        EXPECT_EQ(f->Name, String(k.name));
        EXPECT_EQ(f->Caption, String(k.caption));
        ASSERT_NE(close, nullptr);
        // Asserted, so that GetControl(0) is reached only when there is exactly one control.
        ASSERT_EQ(f->ControlCount(), 1);
        EXPECT_EQ(f->GetControl(0), close);
        EXPECT_EQ(close->Caption, String("关闭"));
        EXPECT_TRUE(close->Cancel);
    }
}

TEST(StartForms, TheButtonClosesTheShownDialog)
{
    testsupport::ensureQtApplication("dialogs_tests");
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        TButton* close = nullptr;
        auto f = k.make(close);
        f->Show();
        ASSERT_TRUE(f->Visible);
        close->Click();
        EXPECT_FALSE(f->Visible);

        testsupport::ModalExpected modal;
        // Queued first because ShowModal blocks; the same form is shown again, so closing it
        // earlier must only have hidden it.
        QTimer::singleShot(0, [close] { close->Click(); });
        EXPECT_EQ(f->ShowModal(), int(mrCancel));
        EXPECT_FALSE(f->Visible);
    }
}

}  // namespace
