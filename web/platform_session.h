// What the platform login, the task panel and the printed-code upload share:
// the platform's settings, where a token may go, the request forms and the
// remembered password.
#pragma once

#include <utility>
#include <vector>

#include "vcl/vcl.h"

class TIdHTTP;
class TSmartForm;
class TSeldatasrcForm;

// "scheme://host:port" of an address (the port spelled out), empty when the
// address is no http or https URL.
String weborigin(const String& url);

// Settings of design.ini section "CA": the addresses the two login commands
// put into the dialog ("desktopurl", "mobileurl") and the fragment of the
// platform's own QR addresses ("platformmarker", by default "mirel", the
// marker the job engine and the code generator test). The addresses are
// empty by default.
struct PlatformSettings {
    String desktopurl, mobileurl, marker;
};
PlatformSettings readplatformsettings();

// Platform mode: `qrurl` holds "weixin" or the marker (an empty marker
// marks nothing). Otherwise the task service is spoken.
bool platformmode(const String& qrurl, const String& marker);

// The token that a request to `url` may carry: the platform login's to the
// origin that issued it, the wizard's to the origin that issued that one,
// nothing to any other server.
String tokenfor(const TSmartForm& f, const String& url);

// The "CA-Token" header for a request to `url`, none without a token.
std::vector<std::pair<String, String>> tokenheader(const TSmartForm& f, const String& url);

// A "json=" form body. Members with `bare` set are written without quotes
// when they are plain decimal numbers (and quoted otherwise, so that no
// value can change the object's shape).
struct JsonMember {
    String key, value;
    bool bare = false;
};
std::string jsonform(const std::vector<JsonMember>& members);

// The last three characters of "00" + the batch id, the id trimmed of
// blanks and control characters first.
String batchprefix(const String& batchid);

// The platform password: from the credentials file; a password that an
// older design.ini still holds in [CA] "password" is moved there once and
// blanked in design.ini.
String platformpassword();
// Keeps the password in the credentials file (design.ini keeps none).
void keepplatformpassword(const String& password);

// The wizard's platform kind: signs in at the wizard's address, lists the
// vendors into the task panel's company box and shows the panel; the
// wizard then closes with Cancel. A failure leaves the wizard open.
void wizardplatformlogin(TSeldatasrcForm& w);
