// Entry point of the designer.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/i18.h"
#include "app/startup.h"
#include "vcl/vcl_gui.h"

namespace {

// Qt's messages while the application connects to the display: kept back,
// and given to Qt's own handler once the connection stands. A connection
// that fails ends the program with one line instead of Qt's abort.
QtMessageHandler qtdefault = nullptr;
struct HeldMessage {
    QtMsgType type;
    QString text;
};
std::vector<HeldMessage>* held = nullptr;

void startmessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtFatalMsg) {
        std::fputs("tavik: no display to show the designer on (DISPLAY or WAYLAND_DISPLAY unset or unreachable); "
                   "start it in a desktop session or under xvfb-run\n",
                   stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (held) held->push_back({type, text});
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<HeldMessage> startup;
    held = &startup;
    qtdefault = qInstallMessageHandler(startmessages);
    QApplication qapp(argc, argv);
    qInstallMessageHandler(qtdefault);
    held = nullptr;
    if (qtdefault)
        for (const HeldMessage& m : startup) qtdefault(m.type, QMessageLogContext(), m.text);
    SetCommandLine(argc, argv);
    vcl::EnsureGlobals();
    // Qt's dialogs and buttons speak the interface's language.
    loadqttexts(i18reader().language());
    try {
        Application->Initialize();
        Application->MainFormOnTaskBar = true;
        Application->ShowMainForm = true;
        Application->Title = "Tavik";
        createforms(Application);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    } catch (const std::exception& e) {
        Application->ShowException(Exception(String(QString::fromUtf8(e.what()))));
    } catch (...) {
        Application->ShowException(Exception(""));
    }
    return 0;
}
