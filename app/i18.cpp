// Language strings from i18.ini beside the program.
#include "app/i18.h"

String i18path() { return ProgramDir() + "i18.ini"; }

UnicodeString geti18(UnicodeString key) {
    try {
        // Read once for the two look-ups: the file is read anew at each call.
        TMemIniFile ini(i18path());
        String lang = ini.ReadString("lang", "language", "zh");
        return ini.ReadString(lang, key, "新建");
    } catch (...) {
        // A file that cannot be read gives the default like a missing one.
        return "新建";
    }
}

i18reader::i18reader() : ini_(i18path()) {
    try {
        lang_ = ini_.ReadString("lang", "language", "zh");
    } catch (...) {
        lang_ = "zh";
    }
}

String i18reader::text(const String& key, const String& builtin) {
    try {
        return ini_.ReadString(lang_, key, builtin);
    } catch (...) {
        return builtin;
    }
}
