// Stand-ins for the main window's commands that the template reader calls
// and that other parts of the program will provide: each does the least a
// load needs and logs once that it stood in.
#include "app/log.h"
#include "app/smartform.h"

#include <QSet>

namespace {

void standin(const char* name) {
    static QSet<QString> logged;
    if (logged.contains(name)) return;
    logged.insert(name);
    WriteLog(String("stand-in used: TSmartForm::") + name);
}

}  // namespace

void TSmartForm::N1Click(TObject* Sender) {
    (void)Sender;
    standin("N1Click");
}
