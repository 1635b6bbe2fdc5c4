// The whole template load on arbitrary bytes: the pre-scan, the XML parser,
// every settings and element reader, on an offscreen main window with every
// dialog of the program. A load may refuse the file with an exception (the
// command that started it shows the message); anything else is a fault.
#include "fuzz_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <vector>
#include <filesystem>

#include "app/smartform.h"
#include "app/startup.h"
#include "vcl/vcl_gui.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    vcl::EnsureGlobals();
    // The program's resources are the ones copied beside the designer of the
    // same build (build/app); the load's work folder is made there.
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");
    SetProgramDir(String((exe.parent_path().parent_path() / "app").string()) + "/");
    vcl::SetMessageBoxHook([](const String&, const String&, int) { return IDOK; });
    vcl::SetDialogHook([](TCommonDialog*) { return false; });
    createforms(Application);
    // A load may ask the user (the wizard for a data file that is gone):
    // nobody answers here, so every window that waits is cancelled as a user
    // pressing Escape would.
    auto* answer = new QTimer(app);
    QObject::connect(answer, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &esc);
        }
    });
    answer->start(20);
    // The windows go at the end in reverse order, as the program's end takes
    // them, so that the leak check at exit sees only what a load left behind.
    std::atexit([] {
        std::vector<TForm*> all = vcl::AllForms();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if ((*it)->ClassName() != "TBardataBind") delete *it;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzzsupport::writeTemp("input.vdp", data, size);
    try {
        SmartForm->openxml(String(path));
    } catch (const Exception&) {
        // Refused with a message: the design is left empty or as it was.
    }
    return 0;
}
