#include "data/field_names.h"

String str_right(const String& text, WideChar sep)
{
    int at = text.qt().lastIndexOf(QChar(sep));
    if (at < 0) return text;
    return String(text.qt().mid(at + 1));
}
