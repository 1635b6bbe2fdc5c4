/*
 * Passes a name only if its parts are ASCII digits of limited length, so the single slash of a
 * customer folder is the only other character let through.
 */
#include "web/template_paths.h"

#include <QStringList>

namespace {
bool digits(const QString& s, int min, int max)
{
    if (s.size() < min || s.size() > max) return false;
    for (QChar c : s)
        if (c < '0' || c > '9') return false;
    return true;
}
}  // namespace

bool validtemplateid(const String& id) { return digits(id.qt(), 1, 18); }

bool validtemplatefolder(const String& dir)
{
    const QStringList parts = dir.qt().split('/');
    if (parts.size() == 1) return digits(parts[0], 8, 8);
    return parts.size() == 2 && digits(parts[0], 1, 18) && digits(parts[1], 8, 8);
}
