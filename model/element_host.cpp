#include "model/element_host.h"

#include "base/i18.h"
#include "base/settings.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/mycode.h"
#include "vcl/valedit.h"

namespace {

// Only the pointer is kept, so the object given to setelementhost must live until it is replaced.
const ElementHost* standIn = nullptr;

const DesignSettings& defaultSettings()
{
    // The values design.ini gives when it names none of its keys.
    static const DesignSettings* defaults = [] {
        auto* d = new DesignSettings;
        TMemIniFile empty("");
        d->readstartsettings(empty);
        return d;
    }();
    return *defaults;
}

}  // namespace

ElementHost elementhost()
{
    ElementHost host;
    if (standIn) {
        host = *standIn;
    } else if (SmartForm) {
        host.settings = SmartForm;
        host.handle = SmartForm->StretchHandle1;
        host.grid = SmartForm->ValueListEditor1;
        host.mainWindow = SmartForm;
        if (SmartForm->screenX > 0) host.screenX = SmartForm->screenX;
        if (SmartForm->screenY > 0) host.screenY = SmartForm->screenY;
    }
    if (!host.settings) host.settings = &defaultSettings();
    return host;
}

void setelementhost(const ElementHost* host) { standIn = host; }

bool mainwindowvisible() { return !TMyCode::mainWindowVisible || TMyCode::mainWindowVisible(); }

void showsizeingrid(TControl* control, double w, double h)
{
    const ElementHost host = elementhost();
    if (!vcl::InMainThread() || !host.handle || !host.grid || host.handle->GetChildCount() != 1 ||
        host.handle->GetChildControl(0) != control)
        return;
    host.grid->Values[geti18("89")] = FloatToStr(w);
    host.grid->Values[geti18("90")] = FloatToStr(h);
}
