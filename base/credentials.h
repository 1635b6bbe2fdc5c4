// The credentials file: the secrets of the settings (keys, passwords, tokens)
// that must not stand in design.ini, a template, the log or a window. It sits
// beside the settings as "credentials.ini", sections and keys as in an ini
// file ("[SECTION]", "key=value", names compared without case), and is
// readable by the user alone.
//
// Reading refuses a file that others may read or write (mode bits 077), one
// that is not a regular file, and one above 1 MB: the message names the file
// and the reason, never a value. A missing file reads as empty. Writing
// replaces the file atomically (a new file created with mode 0600 beside it,
// renamed over the old one only when complete) under the lock file
// "credentials.ini.lock", so that designers saving at once each keep their
// own changes; what a killed write left beside the file goes at the next
// write. Nothing of this unit logs or shows a value.
#pragma once

#include <map>
#include <optional>
#include <utility>

#include "vcl/vcl.h"

VCL_EXCEPTION(ECredentialsError, Exception)

// ProgramDir() + "credentials.ini".
String credentialspath();

class TCredentials {
public:
    // Reads `path` (ECredentialsError as above).
    explicit TCredentials(const String& path = credentialspath());

    String ReadString(const String& section, const String& key, const String& def = "") const;
    // Stores a value in memory; UpdateFile writes. A value or name holding a
    // line break, or a name holding "=", "[" or "]", raises ECredentialsError.
    void WriteString(const String& section, const String& key, const String& value);
    void DeleteKey(const String& section, const String& key);
    // Puts the values written and deleted since the file was read into the
    // file as it is now (atomic, mode 0600, under the lock); the other
    // values come from the file, also those another program saved meanwhile.
    void UpdateFile();

    String FileName;

private:
    // (section, key) in lower case -> (section, key, value) as written.
    struct Entry {
        String section, key, value;
    };
    using Entries = std::map<std::pair<QString, QString>, Entry>;
    Entries entries_;
    // The changes since the file was read: a value, or none for a deletion.
    std::map<std::pair<QString, QString>, std::optional<Entry>> changes_;
    static void read(const String& path, Entries& into);
};
