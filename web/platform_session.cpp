// The platform's settings, token routing, request forms and password.
#include "web/platform_session.h"

#include <QRegularExpression>
#include <QUrl>

#include "base/credentials.h"
#include "base/log.h"
#include "base/settings.h"
#include "app/smartform.h"
#include "data/data_forms.h"
#include "vcl/inifiles.h"
#include "web/web_reply.h"

String weborigin(const String& url)
{
    const QUrl u(url.qt().trimmed());
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || (scheme != "http" && scheme != "https") || u.host().isEmpty()) return String();
    const int port = u.port(scheme == "https" ? 443 : 80);
    return String(scheme + "://" + u.host().toLower() + ":" + QString::number(port));
}

PlatformSettings readplatformsettings()
{
    TMemIniFile ini(designpath());
    PlatformSettings s;
    s.desktopurl = ini.ReadString("CA", "desktopurl", "");
    s.mobileurl = ini.ReadString("CA", "mobileurl", "");
    s.marker = ini.ReadString("CA", "platformmarker", "mirel");
    return s;
}

bool platformmode(const String& qrurl, const String& marker)
{
    if (qrurl.Pos("weixin") > 0) return true;
    return !marker.IsEmpty() && qrurl.Pos(marker) > 0;
}

String tokenfor(const TSmartForm& f, const String& url)
{
    const String origin = weborigin(url);
    if (origin.IsEmpty()) return String();
    if (!f.token.IsEmpty() && origin == f.tokenorigin) return f.token;
    if (SeldatasrcForm && !SeldatasrcForm->token.IsEmpty() && origin == SeldatasrcForm->tokenorigin)
        return SeldatasrcForm->token;
    return String();
}

std::vector<std::pair<String, String>> tokenheader(const TSmartForm& f, const String& url)
{
    const String t = tokenfor(f, url);
    if (t.IsEmpty()) return {};
    return {{"CA-Token", t}};
}

std::string jsonform(const std::vector<JsonMember>& members)
{
    static const QRegularExpression number("^-?[0-9]+(\\.[0-9]+)?$");
    QString obj = "{";
    for (size_t i = 0; i < members.size(); ++i) {
        if (i) obj += ',';
        const JsonMember& m = members[i];
        obj += "'" + WebJsonEscape(m.key).qt() + "':";
        if (m.bare && number.match(m.value.qt()).hasMatch()) obj += m.value.qt();
        else obj += "'" + WebJsonEscape(m.value).qt() + "'";
    }
    obj += '}';
    return "json=" + WebEncode(String(obj)).toStdString();
}

String batchprefix(const String& batchid)
{
    // Blanks and control characters at either end (a reply's line break).
    const QString& id = batchid.qt();
    int a = 0, b = int(id.size());
    while (a < b && id[a].unicode() <= ' ') ++a;
    while (b > a && id[b - 1].unicode() <= ' ') --b;
    const QString t = "00" + id.mid(a, b - a);
    return String(t.right(3));
}

String platformpassword()
{
    String pwd;
    try {
        TCredentials c;
        pwd = c.ReadString("CA", "password", "");
    } catch (const Exception& e) {
        WriteLog("The platform password could not be read: " + e.Message);
    }
    TMemIniFile ini(designpath());
    const String old = ini.ReadString("CA", "password", "");
    if (old.IsEmpty()) return pwd;
    // An older design.ini kept it in the clear: move it, then blank it.
    if (pwd.IsEmpty()) {
        try {
            keepplatformpassword(old);
        } catch (const Exception& e) {
            WriteLog("The platform password could not be moved to the credentials file: " + e.Message);
            return old;
        }
        pwd = old;
    }
    ini.WriteString("CA", "password", "");
    ini.UpdateFile();
    return pwd;
}

void keepplatformpassword(const String& password)
{
    TCredentials c;
    c.WriteString("CA", "password", password);
    c.UpdateFile();
}
