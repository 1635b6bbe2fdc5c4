// Settings files with the rules of the Windows profile files.
#include "vcl/inifiles.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>
#include <time.h>

#include <optional>
#include <vector>

namespace {

constexpr int MaxValue = 2047;

QString trimmed(const QString& s) {
    // Blanks and tabs, as the profile functions trim them.
    qsizetype a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t')) ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t' || s[b - 1] == u'\r')) --b;
    return s.mid(a, b - a);
}

// The section name of a line "[name]", or a null string.
QString sectionOf(const QString& line) {
    QString t = trimmed(line);
    if (!t.startsWith(u'[')) return QString();
    qsizetype e = t.indexOf(u']');
    QString name = e < 0 ? t.mid(1) : t.mid(1, e - 1);
    name = trimmed(name);
    return name.isNull() ? QString("") : name;
}

// The key of a line "key=value" (null when the line holds none).
bool keyOf(const QString& line, QString& key, QString& value) {
    QString t = trimmed(line);
    if (t.isEmpty() || t.startsWith(u';')) return false;
    qsizetype eq = t.indexOf(u'=');
    if (eq < 0) return false;
    key = trimmed(t.left(eq));
    value = trimmed(t.mid(eq + 1));
    return true;
}

QString unquote(QString v) {
    if (v.size() >= 2 && (v[0] == u'"' || v[0] == u'\'') && v.back() == v[0]) v = v.mid(1, v.size() - 2);
    if (v.size() > MaxValue) v.truncate(MaxValue);
    return v;
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Splits the text of a file (UTF-16 text, or bytes of the system code page,
// where CR and LF are never the second byte of a character) into lines at
// CR LF, LF or CR: addLine(from, to) for each. Notes the file's line break
// (its first one) and whether the file ends with one.
template <class Text, class AddLine>
void splitLines(const Text& t, bool& endsWithBreak, QString& lineBreak, AddLine addLine) {
    const qsizetype n = t.size();
    endsWithBreak = n == 0 || t[n - 1] == u'\n' || t[n - 1] == u'\r';
    bool first = true;
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (t[i] == u'\r' || t[i] == u'\n') {
            if (first && t[i] == u'\n') lineBreak = "\n";
            first = false;
            addLine(start, i);
            if (t[i] == u'\r' && i + 1 < n && t[i + 1] == u'\n') ++i;
            start = i + 1;
        }
    }
    if (start < n) addLine(start, n);
}

}  // namespace

struct TCustomIniFile::Doc {
    QStringList lines;
    // For a file in the system code page, the bytes each line had in the
    // file, written back as they were while the line is unchanged: a byte the
    // code page cannot decode (a user-defined character, text saved by an
    // editor in another encoding) must not turn into "?" because some other
    // key was written. Empty for a changed or new line and for UTF-16 files.
    std::vector<std::optional<QByteArray>> raw;
    bool utf16 = false;
    bool endsWithBreak = true;
    QString lineBreak = "\r\n";   // the file's own, kept when it is rewritten

    void setLine(int i, const QString& text) {
        lines[i] = text;
        if (size_t(i) < raw.size()) raw[size_t(i)].reset();
    }
    void insertLine(int i, const QString& text) {
        lines.insert(i, text);
        if (!raw.empty()) raw.insert(raw.begin() + i, std::nullopt);
    }
    void appendLine(const QString& text) { insertLine(int(lines.size()), text); }
    void removeLine(int i) {
        lines.removeAt(i);
        if (!raw.empty()) raw.erase(raw.begin() + i);
    }

    // The index of the first line of the first section `name`, or -1.
    int findSection(const QString& name) const {
        for (int i = 0; i < lines.size(); ++i) {
            QString s = sectionOf(lines[i]);
            if (!s.isNull() && same(s, name)) return i;
        }
        return -1;
    }
    // One past the last line of the section that starts at `head`.
    int sectionEnd(int head) const {
        int i = head + 1;
        while (i < lines.size() && sectionOf(lines[i]).isNull()) ++i;
        return i;
    }
    int findKey(int head, const QString& key, QString* value) const {
        int end = sectionEnd(head);
        for (int i = head + 1; i < end; ++i) {
            QString k, v;
            if (keyOf(lines[i], k, v) && same(k, key)) {
                if (value) *value = v;
                return i;
            }
        }
        return -1;
    }
};

TCustomIniFile::TCustomIniFile(const String& fileName) : FileName(fileName), doc_(new Doc) {}
TCustomIniFile::~TCustomIniFile() = default;

void TCustomIniFile::loadDoc(Doc& d, const String& fileName) {
    d = Doc();
    QFile f(UnixPath(fileName).qt());
    if (!f.open(QIODevice::ReadOnly)) return;   // a missing file reads as empty
    QByteArray b = f.readAll();
    if (b.startsWith("\xFF\xFE")) {
        d.utf16 = true;
        const QString text = TEncoding::Unicode()->GetString(b.mid(2)).qt();
        splitLines(text, d.endsWithBreak, d.lineBreak,
                   [&](qsizetype from, qsizetype to) { d.lines << text.mid(from, to - from); });
        return;
    }
    // The system code page: each line decoded on its own, its bytes kept.
    splitLines(b, d.endsWithBreak, d.lineBreak, [&](qsizetype from, qsizetype to) {
        QByteArray line = b.mid(from, to - from);
        d.lines << vcl::fromAnsi(line);
        d.raw.emplace_back(std::move(line));
    });
}

void TCustomIniFile::writeDoc(Doc& d) {
    QByteArray bytes;
    if (d.utf16) {
        QString text = d.lines.join(d.lineBreak);
        if (d.endsWithBreak && !d.lines.isEmpty()) text += d.lineBreak;
        bytes = QByteArray("\xFF\xFE", 2) + TEncoding::Unicode()->GetBytes(String(text));
    } else {
        const QByteArray lineBreak = d.lineBreak.toLatin1();
        for (qsizetype i = 0; i < d.lines.size(); ++i) {
            if (i > 0) bytes += lineBreak;
            const std::optional<QByteArray>* kept = size_t(i) < d.raw.size() ? &d.raw[size_t(i)] : nullptr;
            bytes += kept && kept->has_value() ? **kept : vcl::toAnsi(d.lines[i]);
        }
        if (d.endsWithBreak && !d.lines.isEmpty()) bytes += lineBreak;
    }
    // A temporary file beside the old one, renamed over it when complete.
    QSaveFile f(UnixPath(FileName).qt());
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EIniFileException("Unable to write to " + FileName);
}

String TCustomIniFile::ReadString(const String& section, const String& ident, const String& def) {
    Doc& d = doc(false);
    int head = d.findSection(section.qt());
    if (head < 0) return def;
    QString v;
    if (d.findKey(head, ident.qt(), &v) < 0) return def;
    return String(unquote(v));
}

void TCustomIniFile::WriteString(const String& section, const String& ident, const String& value) {
    Doc& d = doc(true);
    QString line = ident.qt() + "=" + value.qt();
    int head = d.findSection(section.qt());
    if (head < 0) {
        d.appendLine("[" + section.qt() + "]");
        d.appendLine(line);
        d.endsWithBreak = true;
    } else {
        int k = d.findKey(head, ident.qt(), nullptr);
        if (k >= 0) {
            d.setLine(k, line);
        } else {
            // After the section's last non-blank line, so that the blank line
            // before the next section stays where it was.
            int end = d.sectionEnd(head);
            while (end > head + 1 && trimmed(d.lines[end - 1]).isEmpty()) --end;
            d.insertLine(end, line);
        }
    }
    changed();
}

int TCustomIniFile::ReadInteger(const String& section, const String& ident, int def) {
    String s = ReadString(section, ident, "");
    return s.IsEmpty() ? def : StrToIntDef(s, def);
}

void TCustomIniFile::WriteInteger(const String& section, const String& ident, int value) {
    WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const String& section, const String& ident, bool def) {
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& section, const String& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const String& section, const String& ident, double def) {
    String s = ReadString(section, ident, "");
    return s.IsEmpty() ? def : StrToFloatDef(s, def);
}

void TCustomIniFile::WriteFloat(const String& section, const String& ident, double value) {
    WriteString(section, ident, FloatToStr(value));
}

bool TCustomIniFile::SectionExists(const String& section) { return doc(false).findSection(section.qt()) >= 0; }

bool TCustomIniFile::ValueExists(const String& section, const String& ident) {
    Doc& d = doc(false);
    int head = d.findSection(section.qt());
    return head >= 0 && d.findKey(head, ident.qt(), nullptr) >= 0;
}

void TCustomIniFile::listSection(const String& section, TStrings* out, bool withValues) {
    out->BeginUpdate();
    out->Clear();
    Doc& d = doc(false);
    int head = d.findSection(section.qt());
    if (head >= 0) {
        int end = d.sectionEnd(head);
        QStringList seen;
        for (int i = head + 1; i < end; ++i) {
            QString k, v;
            if (keyOf(d.lines[i], k, v) && !seen.contains(k, Qt::CaseInsensitive)) {
                seen << k;
                out->Add(String(withValues ? k + u'=' + unquote(v) : k));
            }
        }
    }
    out->EndUpdate();
}

void TCustomIniFile::ReadSection(const String& section, TStrings* idents) { listSection(section, idents, false); }

void TCustomIniFile::ReadSections(TStrings* sections) {
    sections->BeginUpdate();
    sections->Clear();
    QStringList seen;
    for (const QString& l : doc(false).lines) {
        QString s = sectionOf(l);
        if (!s.isNull() && !seen.contains(s, Qt::CaseInsensitive)) {
            seen << s;
            sections->Add(String(s));
        }
    }
    sections->EndUpdate();
}

void TCustomIniFile::ReadSectionValues(const String& section, TStrings* lines) { listSection(section, lines, true); }

void TCustomIniFile::EraseSection(const String& section) {
    Doc& d = doc(true);
    int head = d.findSection(section.qt());
    if (head < 0) return;
    int end = d.sectionEnd(head);
    for (int i = end - 1; i >= head; --i) d.removeLine(i);
    changed();
}

void TCustomIniFile::DeleteKey(const String& section, const String& ident) {
    Doc& d = doc(true);
    int head = d.findSection(section.qt());
    if (head < 0) return;
    int k = d.findKey(head, ident.qt(), nullptr);
    if (k < 0) return;
    d.removeLine(k);
    changed();
}

void TCustomIniFile::UpdateFile() {}

// TIniFile: the file at every call. Start-up reads hundreds of keys from
// the same files, so the parsed lines are kept while the file is unchanged;
// a file that another program rewrites, moves or touches is read again.
namespace {
std::array<long long, 8> fileStamp(const String& fileName) {
    struct stat st;
    if (::stat(QFile::encodeName(UnixPath(fileName).qt()).constData(), &st) != 0) return {-1};
    return {(long long)st.st_dev,         (long long)st.st_ino,          (long long)st.st_size,
            (long long)st.st_mtim.tv_sec, (long long)st.st_mtim.tv_nsec, (long long)st.st_ctim.tv_sec,
            (long long)st.st_ctim.tv_nsec, 1};
}
}  // namespace

TCustomIniFile::Doc& TIniFile::doc(bool) {
    const std::array<long long, 8> now = fileStamp(FileName);
    if (!loaded_ || !settled_ || now != stamp_) {
        loadDoc(*doc_, FileName);
        stamp_ = now;
        loaded_ = true;
        timespec clock;
        ::clock_gettime(CLOCK_REALTIME, &clock);
        // A change in the same tick as the last one would keep every time;
        // the change time moves with every change and cannot be set back.
        settled_ = now[0] == -1 || now[5] < clock.tv_sec - 1;
    }
    return *doc_;
}

void TIniFile::changed() {
    // Read back what was written: a character the code page cannot hold
    // reads as the file has it, not as it was asked for.
    loaded_ = false;
    writeDoc(*doc_);
}

// TMemIniFile: the file once; UpdateFile writes.
TMemIniFile::TMemIniFile(const String& fileName) : TCustomIniFile(fileName) { loadDoc(*doc_, FileName); }

TCustomIniFile::Doc& TMemIniFile::doc(bool) { return *doc_; }

void TMemIniFile::changed() { dirty_ = true; }

void TMemIniFile::UpdateFile() {
    if (!dirty_) return;
    writeDoc(*doc_);
    dirty_ = false;
}

void TMemIniFile::Rename(const String& fileName, bool reload) {
    FileName = fileName;
    if (reload) {
        loadDoc(*doc_, FileName);
        dirty_ = false;
    }
}
