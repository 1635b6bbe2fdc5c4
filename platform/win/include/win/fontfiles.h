// The faces a font file holds, as the system's font records name them, and
// the folders where the system keeps its fonts.
#pragma once

#include <vector>

#include "vcl/vcl.h"

namespace win {

// One face of a font file. lfFaceName is the family name that a Chinese
// system shows: the zh-CN family name where the font has one, else the
// English (US) one, else the first family name the file carries. lfWeight is
// the face's weight class (700 is bold); lfItalic is non-zero for an italic
// or oblique face.
struct FontRecord {
    String lfFaceName;
    int lfWeight = 400;
    unsigned char lfItalic = 0;
};

// Every face of a TrueType, OpenType or TrueType-collection file, in the
// file's order (a collection face by face). Empty when the file cannot be
// read as a font.
//
// The answer for a file is kept for the process (at most 512 files, the
// least recently asked for forgotten first) and given again while the file's
// size, modification time and inode stay the same: a collection's faces are
// read once, not once per text element of a job. Safe to call from any
// thread; the file is read outside the lock.
std::vector<FontRecord> ReadFontRecords(const String& path);

// The same records read from the file itself, past the kept answers.
std::vector<FontRecord> ReadFontRecordsUncached(const String& path);

// The folders fontconfig scans for fonts, the user's ~/.local/share/fonts
// among them when it exists; each with a trailing "/".
std::vector<String> SystemFontFolders();

// The user's own data folder (~/.local/share/), where the per-user font
// folder lives; whether it exists or not.
String LocalAppDataFolder();

// The user's own font folder (~/.local/share/fonts/), whether it exists or not.
String UserFontFolder();

// The file of the font that fontconfig chooses for a family name, after its
// substitutions (a family the machine lacks gets its stand-in); "" when
// fontconfig chooses none.
String MatchFontFile(const String& family);

}  // namespace win
