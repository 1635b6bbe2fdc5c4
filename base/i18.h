// Language strings: texts chosen by numeric keys from "i18.ini" in the
// program's folder, in the language its section "lang", key "language" names
// ("zh" when absent). Section and key names match without case; an entry with
// an empty text gives the empty text.
#pragma once

#include "vcl/vcl.h"

// The path of the language file: ProgramDir() + "i18.ini".
String i18path();

// The text of `key` in the current language, "新建" when the language has no
// entry for it. Reads the file anew at every call (an edit shows at the next
// call); never fails; any thread.
UnicodeString geti18(UnicodeString key);

// What a window's fill routine uses: the file read once when the reader is
// made, then one text per key with the window's built-in text as the default
// (an edit of the file shows at the next reader).
//   i18reader f;
//   Caption = f.text("25", "左对齐");
class i18reader {
public:
    i18reader();
    String language() const { return lang_; }
    String text(const String& key, const String& builtin);

private:
    TMemIniFile ini_;
    String lang_;
};

// Qt's own texts (its file dialogs, the standard buttons of message boxes)
// in the interface language: Qt's catalogue "qtbase" for that language from
// Qt's translations folder, installed in the application in place of one
// installed before. "zh" and the other names of simplified Chinese take
// zh_CN, the names of traditional Chinese zh_TW, any other a locale name Qt
// knows; English keeps Qt's English. Answers the locale name whose catalogue
// was installed, empty when none was (the missing catalogue is logged).
String loadqttexts(const String& language);
