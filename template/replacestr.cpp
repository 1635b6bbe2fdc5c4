// The program-wide replace-all.
#include "template/replacestr.h"

UnicodeString replacestr(UnicodeString source, UnicodeString findstr, UnicodeString content) {
    return ReplaceStr(source, findstr, content);
}
