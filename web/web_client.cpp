// The main window's side of the web services: its shared HTTP client and
// the update check.
#include "base/log.h"
#include "base/settings.h"
#include "app/smartform.h"
#include "idhttp.h"
#include "web/update_check.h"

TIdHTTP& TSmartForm::webclient()
{
    if (!IdHTTP1) IdHTTP1 = std::make_shared<TIdHTTP>();
    return *IdHTTP1;
}

void TSmartForm::CheckVer()
{
    String server;
    {
        TIniFile ini(designpath());
        server = ini.ReadString("VERSION", "updateserver", "");
    }
    if (server.Trim().IsEmpty()) return;
    bool newer = false;
    try {
        newer = CheckUpdateServer(webclient(), server.Trim(), version);
    } catch (const Exception& e) {
        // The check is a courtesy: its failure never stops the user.
        WriteLog("CheckVer: " + e.Message);
        return;
    }
    if (!newer || updatenoticed) return;
    updatenoticed = true;
    if (updatenotice) updatenotice("发现新版本，需要下载更新！");
    else ShowMessage("发现新版本，需要下载更新！");
}
