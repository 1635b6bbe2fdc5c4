#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "datatools/join_sql.h"

#include "ado.h"
#include "data/data_forms.h"

namespace {
bool plainchar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80) return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
    // CJK ideographs (with extension A and the compatibility block).
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0xF900 && u <= 0xFAFF);
}
// Words the SQL of the sources reserves; a table or field of that name is
// quoted like one with a blank.
bool reserved(const QString& lower)
{
    static const char* words[] = {"select", "from", "where", "and", "or", "not", "order", "by", "group",
                                  "having", "desc", "asc", "int", "join", "on", "as", "in", "is", "null",
                                  "union", "table", "values", "insert", "update", "delete", "distinct", "limit"};
    for (const char* w : words)
        if (lower == QLatin1String(w)) return true;
    return false;
}
}  // namespace

String quoteident(const String& name)
{
    const QString& q = name.qt();
    bool plain = !q.isEmpty() && !q[0].isDigit() && !reserved(q.toLower());
    for (QChar c : q) plain = plain && plainchar(c);
    return plain ? name : BracketName(name);
}

String tableref(const String& table, bool workbook)
{
    return workbook ? BracketName(table) : quoteident(table);
}

String selectfrom(TStrings* tables, bool workbook)
{
    String s = "select * from ";
    for (int i = 0; i < tables->Count(); ++i) {
        if (i > 0) s += ",";
        s += tableref(tables->Get(i), workbook);
    }
    return s;
}

bool workbooksource()
{
    if (!SeldatasrcForm || !SeldatasrcForm->ListBox1) return false;
    TListBox* kinds = SeldatasrcForm->ListBox1;
    const int i = kinds->ItemIndex;
    return i >= 0 && kinds->Items()->Get(i).Pos("Excel") > 0;
}

TADOQuery* recordquery() { return SeldatasrcForm ? SeldatasrcForm->ADOQuery1 : nullptr; }
