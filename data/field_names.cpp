/*
 * Turns field names into the placeholders that texts are searched for, and cuts texts at their
 * last separator.
 */
#include "data/field_names.h"

String bracket(const String& name)
{
    if (name.IsEmpty()) return "";
    WideChar c = name[1];
    if (c > 0x3000 && c < 0x9FFF) return "【" + name + "】";
    return "[" + name + "]";
}

String str_right(const String& text, WideChar sep)
{
    int at = text.qt().lastIndexOf(QChar(sep));
    if (at < 0) return text;
    return String(text.qt().mid(at + 1));
}
