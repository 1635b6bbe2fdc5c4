// The font catalogue and the start-up font scan.
#include "base/fontstudio.h"

#include <QDateTime>
#include <QDir>
#include <QFont>
#include <QFile>

#include "base/log.h"
#include "base/settings.h"
#include "vcl/stdctrls.h"

FontStudio fontstudio;
// Holds the record count of the last file that gave any records; a file that gives none leaves the
// older count standing.
int fbufsize = 0;

namespace {
// Unique over every catalogue of the process: a catalogue made where another
// was never repeats the other's numbers.
std::atomic<unsigned long long> namesgenerations{0};
}  // namespace

FontStudio::FontStudio()
    : fontlist(new TStringList()), dirlist(new TStringList()), cfontlist(new TStringList())
{
    // Any change of the catalogue (a scan, a rename, a test's edit) makes
    // getdir look again; its own relocation keeps what it found.
    auto forget = [this](TObject*) {
        // finddir sets this flag while it stores a copied path in dirlist, so getdir's other
        // answers survive that change. The resource names are dropped either way.
        if (!relocating_) {
            found_.clear();
            faces_.clear();
        }
        forgetnames();
    };
    fontlist->OnChange = forget;
    dirlist->OnChange = forget;
    // The resource names are indexes into the job's font list.
    cfontlist->OnChange = [this](TObject*) { forgetnames(); };
    // The counter is defined below the global catalogue yet is ready here: a std::atomic with a
    // constant initial value is set before constructors run at start-up.
    namesgen_ = ++namesgenerations;
}

FontStudio::~FontStudio() {
    delete fontlist;
    delete dirlist;
    delete cfontlist;
}

void FontStudio::insert(UnicodeString file, UnicodeString name) {
    std::lock_guard<std::recursive_mutex> l(m_);
    if (fontlist->IndexOf(name) < 0) {
        // Name and file are joined only by their index, so the two Adds belong together under the
        // lock.
        fontlist->Add(name);
        dirlist->Add(file);
    }
}

void FontStudio::cinsert(UnicodeString name) {
    if (name.IsEmpty()) return;
    std::lock_guard<std::recursive_mutex> l(m_);
    // A name's position becomes the number in its "font<index>" resource name, so entries are
    // appended and keep their place until clear().
    if (cfontlist->IndexOf(name) < 0) cfontlist->Add(name);
}

void FontStudio::clear() {
    std::lock_guard<std::recursive_mutex> l(m_);
    cfontlist->Clear();
    // A new job: its fonts are looked for afresh (a copy removed, a file
    // that could not be copied before).
    found_.clear();
    faces_.clear();
    forgetnames();
}

int FontStudio::count() {
    std::lock_guard<std::recursive_mutex> l(m_);
    return fontlist->Count();
}

// Compares one by one because the list's own IndexOf ignores letter case: "ARIAL" is found by
// insert's test but is not an exact match for "Arial".
bool FontStudio::hasexact(const UnicodeString& name, bool trimmed) {
    std::lock_guard<std::recursive_mutex> l(m_);
    String want = trimmed ? name.Trim() : name;
    for (int i = 0; i < fontlist->Count(); ++i) {
        String have = trimmed ? fontlist->Get(i).Trim() : fontlist->Get(i);
        if (have == want) return true;
    }
    return false;
}

namespace {

bool sameContent(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    // The size test comes first, so files of different length are never read. A file that cannot
    // be opened counts as different.
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
    return fa.readAll() == fb.readAll();
}

// A path in `dir` for `fileName` where no other file stands: the name
// itself, or with "_1", "_2", ... before the extension. A file with the same
// content as `source` is taken as it is.
QString freeTarget(const QString& dir, const QString& fileName, const QString& source) {
    // Only the last suffix counts as the extension: "a.b.ttf" is tried as "a.b.ttf", then
    // "a.b_1.ttf". `dir` must end with its separator, as the name is appended directly.
    QFileInfo fi(fileName);
    QString base = fi.completeBaseName(), ext = fi.suffix().isEmpty() ? QString() : "." + fi.suffix();
    for (int n = 0;; ++n) {
        QString p = dir + base + (n ? QString("_%1").arg(n) : QString()) + ext;
        if (!QFile::exists(p) || sameContent(p, source)) return p;
    }
}

}  // namespace

UnicodeString FontStudio::getdir(UnicodeString name) {
    std::lock_guard<std::recursive_mutex> l(m_);
    // Must run before the look-up, or an answer found for another relocdir could be returned.
    followreloc();
    if (auto it = found_.constFind(name.qt()); it != found_.cend()) return String(*it);
    String path = finddir(name);
    if (path.IsEmpty()) {
        const String standin = substitute(name);
        if (!standin.IsEmpty()) path = finddir(standin);
    }
    if (path.IsEmpty() && name == "Arial") path = win::MatchFontFile("Arial");
    // A bounded memory for callers that ask for many names that are not there.
    if (found_.size() >= 4096) found_.clear();
    // An empty answer is kept too, so a missing font is not searched for again at each text.
    found_.insert(name.qt(), path.qt());
    return path;
}

// relocdir is a plain public field that reports no change, so each user of the caches compares it
// with the value they were filled under.
void FontStudio::followreloc() {
    if (foundreloc_ == relocdir.qt()) return;
    found_.clear();
    faces_.clear();
    forgetnames();
    foundreloc_ = relocdir.qt();
}

void FontStudio::readtable() {
    const QString file = (ProgramDir() + "fontsubst.ini").qt();
    const QFileInfo fi(file);
    // Time and size are folded into one number, so a change of either alone gives another stamp:
    // 1000 ms and 50 bytes give 1000003050. A missing file is -1.
    const long long stamp = fi.exists() ? fi.lastModified().toMSecsSinceEpoch() * 1000003 + fi.size() : -1;
    if (file == tablefile_ && stamp == tablestamp_) return;
    tablefile_ = file;
    tablestamp_ = stamp;
    // Emptied before the test for a missing file, so deleting the ini file also removes its
    // entries. Answers already in found_ are not touched here and last until they are forgotten in
    // the usual way.
    table_.clear();
    if (stamp < 0) return;
    TIniFile ini{String(file)};
    TStringList lines;
    ini.ReadSectionValues("FONTSUBST", &lines);
    for (int i = 0; i < lines.Count(); ++i) {
        const QString line = lines.Get(i).qt();
        const qsizetype eq = line.indexOf('=');
        // Skips a line without "=" and one with nothing before it.
        if (eq <= 0) continue;
        QStringList standins;
        for (const QString& n : line.mid(eq + 1).split(',', Qt::SkipEmptyParts))
            if (!n.trimmed().isEmpty()) standins << n.trimmed();
        if (!standins.isEmpty()) table_.emplace_back(line.left(eq).trimmed().toLower(), standins);
    }
}

UnicodeString FontStudio::substitute(const UnicodeString& name) {
    std::lock_guard<std::recursive_mutex> l(m_);
    // A catalogued font is never replaced, whatever the table says.
    if (name.IsEmpty() || hasexact(name)) return "";
    readtable();
    const QString key = name.qt().trimmed().toLower();
    for (const auto& [n, standins] : table_) {
        if (n != key) continue;
        for (const QString& s : standins)
            if (hasexact(String(s))) return String(s);
        return "";
    }
    return "";
}

std::vector<std::pair<QString, QStringList>> FontStudio::substitutions() {
    std::lock_guard<std::recursive_mutex> l(m_);
    readtable();
    std::vector<std::pair<QString, QStringList>> out;
    for (const auto& [n, standins] : table_) {
        QStringList have;
        for (const QString& s : standins)
            if (hasexact(String(s))) have << s;
        if (!have.isEmpty()) out.emplace_back(n, have);
    }
    return out;
}

int FontStudio::getface(const UnicodeString& name) {
    std::lock_guard<std::recursive_mutex> l(m_);
    followreloc();
    if (auto it = faces_.constFind(name.qt()); it != faces_.cend()) return *it;
    const QString file = getdir(name).qt();
    // The name to seek inside the file is the one under which the file was found. It is empty when
    // getdir fell back to the system's choice for Arial, and the face is then 0.
    const QString want = (hasexact(name) ? name : substitute(name)).qt();
    int face = 0;
    if (!want.isEmpty() && (file.endsWith(".ttc", Qt::CaseInsensitive) || file.endsWith(".otc", Qt::CaseInsensitive))) {
        // The catalogue names a bold or italic face by its family and style.
        const std::vector<win::FontRecord> recs = GetFontNameFromFileTTC(String(file));
        int prefixed = -1;
        for (size_t i = 0; i < recs.size(); ++i) {
            const QString have = recs[i].lfFaceName.qt();
            if (have == want) {
                // An exact name beats an earlier prefix match, which would otherwise win after the
                // loop. For "Foo Bold" with faces "Foo" and "Foo Bold", face 0 is noted first and
                // face 1 is the result.
                prefixed = -1;
                face = int(i);
                break;
            }
            // The added space keeps "Foo" from matching "Foobar".
            if (prefixed < 0 && want.startsWith(have + " ")) prefixed = int(i);
        }
        if (prefixed >= 0) face = prefixed;
    }
    if (faces_.size() >= 4096) faces_.clear();
    faces_.insert(name.qt(), face);
    return face;
}

void FontStudio::forgetnames()
{
    names_.clear();
    // Threads test this number without the lock before they use their own copies in getfontname,
    // so raising it makes those copies stale. The release store pairs with the acquire load in
    // namesgeneration().
    namesgen_.store(++namesgenerations, std::memory_order_release);
}

bool FontStudio::knownname(const QString& family, QString& res) {
    std::lock_guard<std::recursive_mutex> l(m_);
    followreloc();
    auto it = names_.constFind(family);
    if (it == names_.cend()) return false;
    res = *it;
    return true;
}

void FontStudio::keepname(const QString& family, const QString& res) {
    // Dropping full storage does not raise the generation: the answers were still right, so the
    // threads' copies stay usable.
    std::lock_guard<std::recursive_mutex> l(m_);
    // Bounded like getdir's answers, for callers that ask for many names.
    if (names_.size() >= 4096) names_.clear();
    names_.insert(family, res);
}

// Relies on the caller holding the lock, since it may rewrite an entry of dirlist.
UnicodeString FontStudio::finddir(const UnicodeString& name) {
    for (int i = 0; i < fontlist->Count(); ++i) {
        if (fontlist->Get(i) != name) continue;
        String path = dirlist->Get(i);
        if (path.Pos(" ") == 0) return path;
        String dir = relocdir.IsEmpty() ? win::UserFontFolder() : relocdir;
        // A file already in the target folder is used where it stands. The comparison needs `dir`
        // to end with its separator, as ExtractFilePath keeps it.
        if (ExtractFilePath(path) != dir) {
            QString fileName = QFileInfo(path.qt()).fileName();
            // "My Font-Bold.ttf" becomes "My_Font_Bold.ttf". Different files can end up with one
            // name this way, which freeTarget resolves.
            fileName.replace(' ', '_').replace('-', '_');
            QDir().mkpath(dir.qt());
            QString target = freeTarget(dir.qt(), fileName, path.qt());
            // A target that exists has the same content, as freeTarget returns no other, so an
            // earlier copy is reused.
            if (!QFile::exists(target) && !QFile::copy(path.qt(), target)) {
                // The font stays where it is: a path that holds no file
                // would only fail later, inside the output job.
                WriteLog("The font file " + path + " could not be copied to " + String(target));
                return path;
            }
            path = String(target);
            relocating_ = true;
            dirlist->Put(i, path);
            relocating_ = false;
        }
        return path;
    }
    return "";
}

std::vector<win::FontRecord> GetFontNameFromFileTTC(const String& path) {
    std::vector<win::FontRecord> r = win::ReadFontRecords(path);
    if (!r.empty()) fbufsize = int(r.size());
    return r;
}

std::vector<String> fontboxitems(const String& name) {
    // Split at " & " itself: a face name may hold any other character.
    std::vector<String> out;
    // A name without the separator gives one item, and an empty name gives one empty item.
    for (const QString& part : name.qt().split(QStringLiteral(" & "))) out.push_back(String(part));
    return out;
}

// Returns 1 on every path because a Windows font enumeration callback stops the enumeration by
// returning 0.
int EnumFontFamExProc(const String& fullName, int fontType, TComboBox* box) {
    if (!box) return 1;
    if (fontType != 4 && fontType != 2) return 1;
    for (int i = 0; i < box->Items()->Count(); ++i)
        if (box->Items()->Get(i) == fullName) return 1;
    if (!fullName.IsEmpty() && fullName[1] != u'@') box->Items()->Add(fullName);
    return 1;
}

namespace {

bool isFontFile(const String& path, bool userRules) {
    String up = path.UpperCase();
    if (up.Pos(".TTF") > 0 || up.Pos(".OTF") > 0) return true;
    // Under the system rules a collection is taken only when its path holds no space.
    if (up.Pos(".TTC") > 0) return userRules || path.Pos(" ") == 0;
    return false;
}

// The file's name with every ".TTF" and then every ".ttf" removed.
String nameFromFile(const String& path) {
    String n = ExtractFileName(path);
    n = StringReplace(n, ".TTF", "", TReplaceFlags() << rfReplaceAll);
    return StringReplace(n, ".ttf", "", TReplaceFlags() << rfReplaceAll);
}

void systemFile(FontStudio& studio, const String& path) {
    std::vector<win::FontRecord> recs = GetFontNameFromFileTTC(path);
    for (const win::FontRecord& r : recs) {
        String name = r.lfFaceName;
        // Strings count from 1, so the empty test must come before the first character is read.
        if (name.IsEmpty() || name[1] == u'@') continue;
        // Gives each style its own entry: "Foo" with weight 700 and italic becomes "Foo Bold
        // Italic". getface finds such a face again by the family prefix.
        if (name.Pos("Bold") == 0 && r.lfWeight == 700) name += " Bold";
        if (name.Pos("Italic") == 0 && r.lfItalic) name += " Italic";
        if (studio.hasexact(name)) {
            // On a clash a ".ttf" file is offered under its file name instead, while a record of
            // another kind of file is skipped.
            if (path.UpperCase().Pos(".TTF") > 0) name = nameFromFile(path);
            else continue;
        }
        studio.insert(path, name.Trim());
    }
}

void userFile(FontStudio& studio, const String& path) {
    std::vector<win::FontRecord> recs = GetFontNameFromFileTTC(path);
    String first;
    for (size_t j = 0; j < recs.size(); ++j) {
        String name = recs[j].lfFaceName;
        // From the third record on, a return of the first accepted name ends the file: with "A",
        // "@A", "A", "B" the loop stops at the second "A".
        if (j > 1 && (name == first || name == "@" + first)) break;
        if (name.IsEmpty() || name[1] == u'@') continue;
        if (studio.hasexact(name)) {
            if (path.UpperCase().Pos(".TTF") > 0) name = nameFromFile(path);
            else continue;
        }
        // The trimmed test also refuses a name that differs from a catalogued one only by outer
        // spaces.
        if (!studio.hasexact(name, true)) studio.insert(path, name);
        if (first.IsEmpty()) first = name;
    }
}

}  // namespace

void scanfontfolder(FontStudio& studio, const String& folder, bool userRules) {
    QDir dir(folder.qt());
    if (!dir.exists()) return;
    // Sorted by name, so which file wins a contested name does not depend on the order the file
    // system lists them. Subfolders are not entered.
    const QStringList entries = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    String base = folder;
    if (!base.IsEmpty() && !base.qt().endsWith('/')) base += "/";
    for (const QString& e : entries) {
        if (e.startsWith('.')) continue;
        String path = base + String(e);
        if (!isFontFile(path, userRules)) continue;
        if (userRules) userFile(studio, path);
        else systemFile(studio, path);
    }
}

void ThreadRunFONT(void*) {
    String fontpath;
    {
        TIniFile ini(designpath());
        fontpath = ini.ReadString("FONT", "fontpath", "/usr/local/share/fonts");
    }
    String user = win::UserFontFolder();
    for (const String& d : win::SystemFontFolders())
        if (d != user) scanfontfolder(fontstudio, d, false);
    if (!fontpath.IsEmpty()) scanfontfolder(fontstudio, fontpath, false);
    scanfontfolder(fontstudio, user, true);
    // The screen draws a name no installed font carries in its stand-in, as
    // the output does.
    for (const auto& [name, standins] : fontstudio.substitutions()) {
        // insertSubstitutions adds to an existing list, so the old one is removed first. The
        // table's lower-cased key serves because Qt ignores case here.
        QFont::removeSubstitutions(name);
        QFont::insertSubstitutions(name, standins);
    }
}
