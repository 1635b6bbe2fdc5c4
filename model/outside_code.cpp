/*
 * Loads the encoder parameters when the control is made, so an element exists only if both whole
 * numbers could be read.
 */
#include "model/outside_code.h"

#include "base/credentials.h"
#include "base/log.h"
#include "base/settings.h"
#include "model/stretch_handle.h"
#include "vcl/inifiles.h"

int TWeCode::gid = 0;

TWeCode::TWeCode(TComponent* owner) : TImage(owner)
{
    TMemIniFile ini(designpath());
    app_id = ini.ReadString("WECODE", "appid_id", "");
    d = designint("WECODE", "d", ini.ReadString("WECODE", "d", ""));
    cx = cy = designint("WECODE", "c", ini.ReadString("WECODE", "c", ""));
    // Only the presence of the entry is logged, not its value.
    if (!ini.ReadString("WECODE", "app_key", "").IsEmpty())
        WriteLog("design.ini [WECODE] app_key is not read: the key belongs in credentials.ini");
    // Unlike a bad number, unreadable credentials do not stop construction: app_secret just stays
    // empty.
    try {
        app_secret = TCredentials().ReadString("WECODE", "app_key");
    } catch (const ECredentialsError& e) {
        // The message names the file and the reason, never the value.
        WriteLog(e.Message);
    }
    wdatapath = "wecode/wecode.wdata";
}

TWeCode::~TWeCode() { TStretchHandle::ReleaseFromAll(this); }
