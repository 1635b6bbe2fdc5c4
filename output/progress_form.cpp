/*
 * Builds the progress window and, when it closes, ends the program. FormClose asks each thread in
 * jobthreads to stop, then alternates short waits with message handling until they end or
 * jobwaitms runs out. Application->Terminate follows in both cases.
 */
#include "output/progress_form.h"

#include <chrono>

#include "base/i18.h"
#include "base/log.h"

TProgress* Progress = nullptr;

TProgress::TProgress(TComponent* AOwner) : TForm(AOwner) {
    Name = "Progress";
    Caption = "进度条";
    ClientWidth = 495;
    ClientHeight = 52;
    BorderStyle = fbsSingle;
    BorderIcons = TBorderIcons{biSystemMenu};
    Position = poDesktopCenter;
    ProgressBar1 = MakeControl<TProgressBar>(this, this, "ProgressBar1", -6, 8, 493, 17);
    ProgressBar1->Enabled = false;
    ProgressBar1->Min = 0;
    ProgressBar1->Max = 200;
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

void TProgress::FormActivate(TObject*) {
    i18reader texts;
    Caption = texts.text("318", "进度条");
}

void TProgress::FormClose(TObject*, TCloseAction&) {
    if (!jobthreads.empty()) {
        for (TThread* t : jobthreads) t->Terminate();
        // The job may be waiting on this thread (Synchronize, SendMessage), so
        // events keep running while we wait.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(jobwaitms);
        bool ended = false;
        while (!ended) {
            ended = true;
            // WaitFor stands left of && so that each thread is waited for even when an earlier one
            // still runs. Three running threads make a pass of about 30 ms, and the deadline is
            // checked only after it.
            for (TThread* t : jobthreads) ended = t->WaitFor(10u) && ended;
            if (ended || std::chrono::steady_clock::now() >= until) break;
            if (Application) Application->ProcessMessages();
        }
        if (!ended)
            WriteLog("进度窗口关闭：作业在 " + IntToStr(int(jobwaitms / 1000)) + " 秒内没有结束，程序仍然退出");
    }
    if (Application) Application->Terminate();
}
