// The guard of every GUI test program: no test can wait on a window that
// nothing answers.
//
// A modal window (a form's ShowModal, a message box or common dialog shown
// for real, an input box) that opens while no testsupport::ModalExpected
// lives fails the running test at once, naming the window's class, name and
// caption, and is closed (Cancel). A test that shows a modal and answers it
// (a QTimer that clicks its button, for instance) declares so first:
//
//     testsupport::ModalExpected modal;
//     QTimer::singleShot(0, [] { Form->OKBtn->Click(); });
//     EXPECT_EQ(Form->ShowModal(), mrOk);
//
// Even then a modal still open after the declared time fails the test and is
// closed, so a lost answer costs seconds. Message boxes answered through
// vcl::SetMessageBoxHook and dialogs through vcl::SetDialogHook open no
// window and need no declaration.
#pragma once

#include <chrono>

namespace testsupport {

class ModalExpected {
public:
    explicit ModalExpected(std::chrono::milliseconds answerWithin = std::chrono::seconds(10));
    ~ModalExpected();
    ModalExpected(const ModalExpected&) = delete;
    ModalExpected& operator=(const ModalExpected&) = delete;

private:
    std::chrono::milliseconds previous_;
};

}  // namespace testsupport
