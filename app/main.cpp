// Entry point of the designer.
#include <QApplication>
#include "app/startup.h"
#include "vcl/vcl_gui.h"

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    SetCommandLine(argc, argv);
    vcl::EnsureGlobals();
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
