/*
 * Maps a font family to "font" plus its index in the studio's font list, remembering the answer
 * there; two helpers count substrings and read one number of a colour string.
 */
#include "designer/font_names.h"

#include <QStringList>
#include <mutex>

#include "app/fontstudio.h"

String getfontname(const String& family, FontStudio* studio)
{
    FontStudio& fs = studio ? *studio : fontstudio;
    std::lock_guard<std::recursive_mutex> hold(fs.lock());
    // The jobs ask for every text of every record; the answer only changes
    // with the job's font list or the catalogue, which forget it.
    QString known;
    if (fs.knownname(family.qt(), known)) return String(known);
    String name = family;
    bool face0 = name.qt().endsWith(":0");
    // The list is searched without the suffix; an unlisted family comes back whole, ":0" included.
    if (face0) name = String(name.qt().chopped(2));
    int k = -1;
    for (int i = 0; i < fs.cfontlist->Count(); ++i)
        if (fs.cfontlist->Strings[i] == name) {
            k = i;
            break;
        }
    if (k < 0) {
        fs.keepname(family.qt(), family.qt());
        return family;
    }
    String res = "font" + IntToStr(k);
    // At index 3, "X:0" gives "font3:0", while plain "X" from a .ttc gets its face number, say
    // "font3:1".
    if (face0) res += ":0";
    else if (fs.getdir(name).qt().endsWith(".ttc", Qt::CaseInsensitive)) res += ":" + IntToStr(fs.getface(name));
    fs.keepname(family.qt(), res.qt());
    return res;
}

int getstrcnt(const String& text, const String& sub)
{
    if (sub.IsEmpty()) return 0;
    // Overlapping matches count: "aa" occurs twice in "aaa".
    return int(text.qt().count(sub.qt()));
}

int getstrcolor(const String& color, int index)
{
    QStringList parts = color.qt().split('_');
    // With "255_128_0", index 1 gives 128; a missing or non-numeric part gives 0.
    if (index < 0 || index >= parts.size()) return 0;
    bool ok = false;
    int v = parts[index].trimmed().toInt(&ok);
    return ok ? v : 0;
}
