// The font catalogue: every font name shown to the user and the file that
// holds it, filled once at start-up by the font scan, read by the output jobs.
#pragma once

#include <QHash>
#include <QStringList>
#include <QString>
#include <atomic>
#include <mutex>
#include <vector>

#include "vcl/vcl.h"
#include "win/fontfiles.h"

class TComboBox;

class FontStudio {
public:
    FontStudio();
    ~FontStudio();
    FontStudio(const FontStudio&) = delete;
    FontStudio& operator=(const FontStudio&) = delete;

    // Font names (case-insensitive lists, duplicates refused by insert), the
    // file of each name at the same index, and the fonts of the current job.
    // Read them under lock() when an output thread may run.
    TStringList* fontlist;
    TStringList* dirlist;
    TStringList* cfontlist;

    // Appends name and file unless the name is catalogued (letter case ignored).
    void insert(UnicodeString file, UnicodeString name);
    // Appends a non-empty name to cfontlist unless it is there (case ignored).
    void cinsert(UnicodeString name);
    // Empties cfontlist and forgets getdir's answers (a job starts).
    void clear();
    // The file of a font name (exact letter case). A file whose path holds a
    // space is first copied to the user's font folder under a name without
    // spaces or "-" (a free name: an existing different file is never
    // overwritten) and the copy's path is kept and returned from then on; a
    // copy that fails is logged and the original path returned.
    // A name that no catalogued font carries takes the file of its stand-in
    // (substitute); one without a stand-in gives "", except "Arial", which
    // gives the file that fontconfig chooses for Arial.
    // Answers are kept until fontlist, dirlist or relocdir changes or clear()
    // is called (a failed copy is then tried again): the output jobs ask for
    // every text of every record.
    UnicodeString getdir(UnicodeString name);
    // True when a catalogued name equals `name` exactly; with `trimmed` both
    // sides are compared trimmed.
    bool hasexact(const UnicodeString& name, bool trimmed = false);
    int count();

    // The stand-in of a name that no catalogued font carries: the first
    // catalogued name of the name's entry in the program folder's
    // fontsubst.ini ([FONTSUBST], "name=stand-in,stand-in,...", names
    // compared without regard to case). "" when the name is catalogued, has
    // no entry, or none of its stand-ins is catalogued. The table is read
    // again when the file changes.
    UnicodeString substitute(const UnicodeString& name);
    // The face of getdir(name)'s file that carries the name (or its
    // stand-in): its index in the collection, 0 when no face is named so.
    int getface(const UnicodeString& name);
    // Every entry of the table with its catalogued stand-ins, in the table's
    // order; entries none of whose stand-ins is catalogued are left out.
    std::vector<std::pair<QString, QStringList>> substitutions();

    // The resource names getfontname gave this job, under lock(): true and
    // `res` when `family` was answered since cfontlist, the catalogue or
    // relocdir last changed or clear() was called.
    bool knownname(const QString& family, QString& res);
    void keepname(const QString& family, const QString& res);
    // Changes whenever the answers kept by keepname are forgotten: a copy of
    // them made under lock() holds while this stays the same.
    unsigned long long namesgeneration() const { return namesgen_.load(std::memory_order_acquire); }

    std::recursive_mutex& lock() { return m_; }
    // Where relocated copies go (the user's font folder unless a test says).
    String relocdir;

private:
    UnicodeString finddir(const UnicodeString& name);
    void followreloc();
    void readtable();
    void forgetnames();
    std::recursive_mutex m_;
    QHash<QString, QString> found_;         // name -> getdir's answer
    QHash<QString, int> faces_;             // name -> getface's answer
    // The substitution table (keys lower-cased) and the file it was read
    // from, with that file's size and time when read.
    std::vector<std::pair<QString, QStringList>> table_;
    QString tablefile_;
    long long tablestamp_ = -1;
    QHash<QString, QString> names_;         // family -> getfontname's answer
    std::atomic<unsigned long long> namesgen_{0};
    QString foundreloc_;                          // relocdir when found_ was filled
    bool relocating_ = false;                     // getdir itself updates dirlist
};

extern FontStudio fontstudio;

// The font records of a file (a collection face by face); empty when the
// file is no readable font. Sets fbufsize to the count.
std::vector<win::FontRecord> GetFontNameFromFileTTC(const String& path);
extern int fbufsize;

// The font box's items for one catalogue name: the names of a collection,
// which the catalogue joins with " & ", one item each; any other name as it is.
std::vector<String> fontboxitems(const String& name);

// Fills the font box from one enumerated family: TrueType (4) and device (2)
// fonts only, no vertical "@" names, no name the box already has. Returns 1.
int EnumFontFamExProc(const String& fullName, int fontType, TComboBox* box);

// The start-up font scan into `fontstudio`: fontconfig's font folders and the
// folder design.ini [FONT] fontpath names, by the system-folder rules, then
// the user's font folder by the user-folder rules. The argument is ignored.
void ThreadRunFONT(void* unused);

// One folder of the scan into `studio` (userRules: the user-folder rules).
void scanfontfolder(FontStudio& studio, const String& folder, bool userRules);
