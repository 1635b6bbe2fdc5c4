#include "base/font_names.h"

#include <QHash>
#include <QStringList>
#include <mutex>

#include "base/fontstudio.h"

namespace {

// Each thread's copy of the catalogue's answers: the workers of a job ask
// for every text of every record, and would otherwise queue for the
// catalogue's lock each time.
struct KnownNames {
    const FontStudio* studio = nullptr;
    unsigned long long generation = 0;
    QString relocdir;
    QHash<QString, QString> names;
};

thread_local KnownNames knownnames;

// The copy holds answers of this catalogue at this generation.
bool current(const KnownNames& k, const FontStudio& fs, unsigned long long generation)
{
    return k.studio == &fs && k.generation == generation && k.relocdir == fs.relocdir.qt();
}

String answer(FontStudio& fs, const QString& family, const QString& res)
{
    // Under the catalogue's lock: the generation read here is the one of
    // the answer just found.
    KnownNames& k = knownnames;
    const unsigned long long generation = fs.namesgeneration();
    if (!current(k, fs, generation) || k.names.size() >= 4096) {
        k.names.clear();
        k.studio = &fs;
        k.generation = generation;
        k.relocdir = fs.relocdir.qt();
    }
    k.names.insert(family, res);
    return String(res);
}

}  // namespace

String getfontname(const String& family, FontStudio* studio)
{
    FontStudio& fs = studio ? *studio : fontstudio;
    {
        const KnownNames& k = knownnames;
        if (current(k, fs, fs.namesgeneration())) {
            auto it = k.names.constFind(family.qt());
            if (it != k.names.cend()) return String(*it);
        }
    }
    std::lock_guard<std::recursive_mutex> hold(fs.lock());
    // The jobs ask for every text of every record; the answer only changes
    // with the job's font list or the catalogue, which forget it.
    QString known;
    if (fs.knownname(family.qt(), known)) return answer(fs, family.qt(), known);
    String name = family;
    bool face0 = name.qt().endsWith(":0");
    if (face0) name = String(name.qt().chopped(2));
    int k = -1;
    for (int i = 0; i < fs.cfontlist->Count(); ++i)
        if (fs.cfontlist->Strings[i] == name) {
            k = i;
            break;
        }
    if (k < 0) {
        fs.keepname(family.qt(), family.qt());
        return answer(fs, family.qt(), family.qt());
    }
    String res = "font" + IntToStr(k);
    if (face0) res += ":0";
    else if (fs.getdir(name).qt().endsWith(".ttc", Qt::CaseInsensitive)) res += ":" + IntToStr(fs.getface(name));
    fs.keepname(family.qt(), res.qt());
    return answer(fs, family.qt(), res.qt());
}

int getstrcnt(const String& text, const String& sub)
{
    if (sub.IsEmpty()) return 0;
    return int(text.qt().count(sub.qt()));
}

int getstrcolor(const String& color, int index)
{
    QStringList parts = color.qt().split('_');
    if (index < 0 || index >= parts.size()) return 0;
    bool ok = false;
    int v = parts[index].trimmed().toInt(&ok);
    return ok ? v : 0;
}
