// Font records from the name tables of font files, through FreeType.
#include "win/fontfiles.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <sys/stat.h>

#include <QDir>
#include <QStringDecoder>

#include <list>
#include <mutex>
#include <unordered_map>

namespace win {
namespace {

struct Library {
    FT_Library lib = nullptr;
    Library() {
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    }
    ~Library() {
        if (lib) FT_Done_FreeType(lib);
    }
};

struct Face {
    FT_Face face = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

// The text of one name-table entry: UTF-16BE on the Windows and Unicode
// platforms, Mac Roman read as Latin-1 otherwise.
QString nameText(const FT_SfntName& n) {
    if (n.platform_id == TT_PLATFORM_MICROSOFT || n.platform_id == TT_PLATFORM_APPLE_UNICODE) {
        QString s;
        for (FT_UInt i = 0; i + 1 < n.string_len; i += 2) s.append(QChar(char16_t((n.string[i] << 8) | n.string[i + 1])));
        return s;
    }
    return QString::fromLatin1(reinterpret_cast<const char*>(n.string), int(n.string_len));
}

// The family name as a Chinese system shows it: zh-CN, else en-US, else the
// first Windows family name, else FreeType's family name.
QString familyName(FT_Face face) {
    QString zh, en, anyWin;
    FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName n;
        if (FT_Get_Sfnt_Name(face, i, &n) != 0 || n.name_id != TT_NAME_ID_FONT_FAMILY) continue;
        if (n.platform_id != TT_PLATFORM_MICROSOFT) continue;
        QString s = nameText(n);
        if (s.isEmpty()) continue;
        if (n.language_id == TT_MS_LANGID_CHINESE_PRC && zh.isEmpty()) zh = s;
        else if (n.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES && en.isEmpty()) en = s;
        if (anyWin.isEmpty()) anyWin = s;
    }
    if (!zh.isEmpty()) return zh;
    if (!en.isEmpty()) return en;
    if (!anyWin.isEmpty()) return anyWin;
    return QString::fromUtf8(face->family_name ? face->family_name : "");
}

// What identifies one version of a file: a file rewritten in place changes
// its size or modification time, one replaced by a rename its inode.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool operator==(const FileStamp& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

bool stampOf(const QByteArray& file, FileStamp& out) {
    struct stat st {};
    if (::stat(file.constData(), &st) != 0) return false;
    out.dev = st.st_dev;
    out.ino = st.st_ino;
    out.size = st.st_size;
    out.mtime = st.st_mtim;
    return true;
}

// The records of the files read so far, the most recently asked for first.
class RecordCache {
public:
    bool find(const QByteArray& file, const FileStamp& stamp, std::vector<FontRecord>& out) {
        std::lock_guard<std::mutex> l(m_);
        auto it = index_.find(file);
        if (it == index_.end() || !(it->second->stamp == stamp)) return false;
        order_.splice(order_.begin(), order_, it->second);
        out = it->second->records;
        return true;
    }
    void keep(const QByteArray& file, const FileStamp& stamp, const std::vector<FontRecord>& records) {
        std::lock_guard<std::mutex> l(m_);
        if (auto it = index_.find(file); it != index_.end()) {
            order_.erase(it->second);
            index_.erase(it);
        }
        order_.push_front(Entry{file, stamp, records});
        index_.emplace(file, order_.begin());
        while (order_.size() > kMaxFiles) {
            index_.erase(order_.back().file);
            order_.pop_back();
        }
    }

private:
    // A font scan of a large system asks for more files than this once; a
    // job asks again for the few its texts use.
    static constexpr size_t kMaxFiles = 512;
    struct Entry {
        QByteArray file;
        FileStamp stamp;
        std::vector<FontRecord> records;
    };
    std::mutex m_;
    std::list<Entry> order_;
    std::unordered_map<QByteArray, std::list<Entry>::iterator> index_;
};

RecordCache& recordCache() {
    static RecordCache cache;
    return cache;
}

}  // namespace

std::vector<FontRecord> ReadFontRecords(const String& path) {
    const QByteArray file = QFile::encodeName(path.qt());
    FileStamp before;
    if (!stampOf(file, before)) return {};
    std::vector<FontRecord> out;
    if (recordCache().find(file, before, out)) return out;
    out = ReadFontRecordsUncached(path);
    // A file changed while it was read is read again next time.
    FileStamp after;
    if (stampOf(file, after) && after == before) recordCache().keep(file, before, out);
    return out;
}

std::vector<FontRecord> ReadFontRecordsUncached(const String& path) {
    std::vector<FontRecord> out;
    Library lib;
    if (!lib.lib) return out;
    QByteArray file = QFile::encodeName(path.qt());
    FT_Long faces = 1;
    for (FT_Long i = 0; i < faces; ++i) {
        Face f;
        if (FT_New_Face(lib.lib, file.constData(), i, &f.face) != 0) {
            if (i == 0) return out;   // not a font file
            continue;
        }
        faces = f.face->num_faces;
        FontRecord r;
        r.lfFaceName = String(familyName(f.face));
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f.face, FT_SFNT_OS2));
        if (os2 && os2->version != 0xFFFF && os2->usWeightClass > 0) r.lfWeight = os2->usWeightClass;
        else r.lfWeight = (f.face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
        r.lfItalic = (f.face->style_flags & FT_STYLE_FLAG_ITALIC) ? 1 : 0;
        if (!r.lfFaceName.IsEmpty()) out.push_back(r);
    }
    return out;
}

String LocalAppDataFolder() { return String(QDir::homePath() + "/.local/share/"); }

String UserFontFolder() { return LocalAppDataFolder() + "fonts/"; }

String MatchFontFile(const String& family) {
    String out;
    const QByteArray name = family.qt().toUtf8();
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(name.constData()));
    if (!pat) return out;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    if (m) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch)
            out = String(QString::fromUtf8(reinterpret_cast<const char*>(file)));
        FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
    return out;
}

std::vector<String> SystemFontFolders() {
    std::vector<String> out;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config) {
        FcStrList* dirs = FcConfigGetFontDirs(config);
        if (dirs) {
            while (FcChar8* d = FcStrListNext(dirs)) {
                QString s = QString::fromUtf8(reinterpret_cast<const char*>(d));
                if (!s.endsWith('/')) s += '/';
                if (QDir(s).exists()) out.push_back(String(s));
            }
            FcStrListDone(dirs);
        }
        FcConfigDestroy(config);
    }
    return out;
}

}  // namespace win
