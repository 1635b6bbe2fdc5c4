// The progress window that stands in for the main window while a job runs.
#pragma once

#include <vector>

#include "vcl/vcl_gui.h"

class TProgress : public TForm {
public:
    explicit TProgress(TComponent* AOwner);
    String ClassName() const override { return "TProgress"; }

    // Job progress, 0 to 200.
    TProgressBar* ProgressBar1 = nullptr;

    // The threads of the running job: the job start adds them, the job's end
    // takes them out. Closing the window stops them and waits for them.
    std::vector<TThread*> jobthreads;
    // How long closing waits for the job's threads to end, in milliseconds.
    unsigned jobwaitms = 10000;

    // The caption from i18.ini (key "318", "进度条").
    void FormActivate(TObject* Sender);
    // Closing the window ends the program (the main window is hidden while it
    // is up). A running job is told to stop and waited for first, up to
    // jobwaitms, so that it leaves no half-written output.
    void FormClose(TObject* Sender, TCloseAction& Action);
};
extern TProgress* Progress;
