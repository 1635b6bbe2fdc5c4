// Settings files with the rules of the Windows profile files:
// - sections and keys are compared without case; the first match wins (a
//   later section or key of the same name is never seen);
// - names and values are trimmed, and one pair of enclosing quotes (" or ')
//   is removed from a value; a value is at most 2047 characters;
// - the file is in the system code page (GBK), or UTF-16LE when it starts with
//   the byte-order mark FF FE;
// - a missing file, section or key gives the default.
// Writing creates the file, the section and the key as needed, keeps every
// other line as it was, keeps the file's encoding and line breaks, and replaces the file
// atomically (a temporary file beside it, renamed over it when complete).
// A write that fails raises EIniFileException "Unable to write to <file>".
//
// TIniFile reads the file at every call and writes at every call, as the
// profile functions do (it parses the file again only when the file changed:
// another inode, size, modification or change time; a file changed in the
// last second or two is parsed at every call). TMemIniFile reads once,
// and writes on UpdateFile().
#pragma once

#include <array>
#include <memory>

#include "vcl/classes.h"

class TCustomIniFile : public TObject {
public:
    explicit TCustomIniFile(const String& fileName);
    ~TCustomIniFile() override;
    String ClassName() const override { return "TCustomIniFile"; }

    String FileName;

    String ReadString(const String& section, const String& ident, const String& def);
    void WriteString(const String& section, const String& ident, const String& value);
    // StrToIntDef of the value ("$1F" and "0x1F" too).
    int ReadInteger(const String& section, const String& ident, int def);
    void WriteInteger(const String& section, const String& ident, int value);
    // An integer value other than 0 is true.
    bool ReadBool(const String& section, const String& ident, bool def);
    void WriteBool(const String& section, const String& ident, bool value);   // "1" / "0"
    double ReadFloat(const String& section, const String& ident, double def);
    void WriteFloat(const String& section, const String& ident, double value);
    bool SectionExists(const String& section);
    bool ValueExists(const String& section, const String& ident);
    void ReadSection(const String& section, TStrings* idents);        // the keys
    void ReadSections(TStrings* sections);
    void ReadSectionValues(const String& section, TStrings* lines);   // "key=value"
    void EraseSection(const String& section);
    void DeleteKey(const String& section, const String& ident);
    virtual void UpdateFile();

protected:
    struct Doc;
    virtual Doc& doc(bool forWrite) = 0;
    virtual void changed() = 0;
    void writeDoc(Doc& d);
    static void loadDoc(Doc& d, const String& fileName);
    // The keys of a section, each once (the first of a name wins), or with
    // withValues "key=value" lines holding what ReadString gives.
    void listSection(const String& section, TStrings* out, bool withValues);
    std::unique_ptr<Doc> doc_;
};

class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const String& fileName) : TCustomIniFile(fileName) {}
    String ClassName() const override { return "TIniFile"; }

protected:
    Doc& doc(bool forWrite) override;
    void changed() override;

private:
    // What the file was when doc_ was read from it (see fileStamp), and
    // whether it had been left alone long enough for the file times to tell
    // a later change (they tick in steps of a few milliseconds).
    std::array<long long, 8> stamp_{};
    bool loaded_ = false, settled_ = false;
};

class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(const String& fileName);
    ~TMemIniFile() override = default;
    String ClassName() const override { return "TMemIniFile"; }
    void UpdateFile() override;   // writes when something changed
    void Rename(const String& fileName, bool reload);

protected:
    Doc& doc(bool forWrite) override;
    void changed() override;

private:
    bool dirty_ = false;
};
