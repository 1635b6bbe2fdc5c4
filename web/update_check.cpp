#include "web/update_check.h"

#include <QRegularExpression>

#include "idhttp.h"

std::vector<int> VersionNumbers(const String& text)
{
    static const QRegularExpression re("^[Vv]?(\\d{1,9}(\\.\\d{1,9})*)$");
    const auto m = re.match(text.qt().trimmed());
    if (!m.hasMatch()) return {};
    std::vector<int> out;
    for (const QString& part : m.captured(1).split('.')) out.push_back(part.toInt());
    return out;
}

int CompareVersions(const String& a, const String& b)
{
    std::vector<int> x = VersionNumbers(a), y = VersionNumbers(b);
    if (x.empty() || y.empty()) return 0;
    const size_t n = std::max(x.size(), y.size());
    x.resize(n, 0);
    y.resize(n, 0);
    for (size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}

bool UpdateReplyIsNewer(const String& reply, const String& version)
{
    const QStringList parts = reply.qt().trimmed().split('_');
    if (parts.size() != 2) return false;
    const String program(parts[0]), client(parts[1]);
    if (VersionNumbers(program).empty() || VersionNumbers(client).empty() || VersionNumbers(version).empty())
        return false;
    return CompareVersions(version, program) < 0;
}

bool CheckUpdateServer(TIdHTTP& http, const String& server, const String& version)
{
    QString base = server.qt();
    if (!base.endsWith('/')) base += '/';
    // The reply is two version numbers: a larger one is refused.
    const long long max = http.MaxSize;
    http.MaxSize = 4096;
    try {
        const String reply = http.Post(String(base + "tavik/checkupdate.php"), TIdMultiPartFormDataStream());
        http.MaxSize = max;
        return UpdateReplyIsNewer(reply, version);
    } catch (...) {
        http.MaxSize = max;
        throw;
    }
}
