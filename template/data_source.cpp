// The data source saved with a template: the sheet background file, the data
// file (copied into the work folder so that the design never writes to the
// user's file) and the connection string pointed at that copy.
#include <cmath>

#include "app/job_globals.h"
#include "base/log.h"
#include "app/smartform.h"
#include "ado.h"
#include "data/data_forms.h"
#include "vcl/dialogs.h"
#include "layout/layout_forms.h"
#include "template/reader.h"
#include "template/replacestr.h"
#include "template/value_forms.h"
#include "template/write_datasource.h"

// The zoom box's ratio of an item, 0 outside the box (the design view's).
double zoomratio(int index);

namespace tpl {

namespace {

bool contains(const String& text, const char* part) { return text.Pos(String(part)) > 0; }

// The kinds of a missing data file, each with its own file dialog.
enum class DataKind { workbook, text, access, other };

DataKind datakind(const String& datafile, const String& conn, const String& sql) {
    const String d = LowerCase(datafile), c = LowerCase(conn), q = LowerCase(sql);
    if (contains(d, ".xls") || contains(c, ".xls")) return DataKind::workbook;
    // ".dat" files are text files, as the text dialog offers them.
    if (contains(d, ".txt") || contains(d, ".csv") || contains(d, ".dat") || contains(q, "csv") || contains(q, "txt"))
        return DataKind::text;
    if (contains(d, ".mdb") || contains(d, ".accdb")) return DataKind::access;
    return DataKind::other;
}

// A missing data file: the message, then a file dialog for a replacement.
// A choice becomes the data file with a connection made from the kind's
// template in datasource.ini, the saved header choice kept; a cancel keeps
// the missing name and the saved connection.
void replacedatafile(TemplateLoad& load, String& conn, const String& sql) {
    TSmartForm* f = load.form;
    const DataKind kind = datakind(f->datafilename, conn, sql);
    ShowMessage(kind == DataKind::workbook ? "excel文件不存在！" : "数据文件不存在！");
    TOpenDialog* dialog = f->OpenDialog1;
    if (!dialog) return;
    dialog->FileName = "";
    if (kind == DataKind::text) {
        dialog->Filter = "csv files (*.csv)|*.csv|Text files (*.txt)|*.txt|dat files (*.dat)|*.dat";
        dialog->DefaultExt = "csv";
    } else if (kind == DataKind::access) {
        dialog->Filter = "Access files (*.mdb;*.accdb)|*.mdb;*.accdb";
        dialog->DefaultExt = "mdb";
    } else {
        dialog->Filter = "Excel files (.xls;.xlsx)|*.xls;*.xlsx";
        dialog->DefaultExt = "xls";
    }
    if (!dialog->Execute()) {
        load.note("数据文件不存在：" + f->datafilename);
        return;
    }
    const String chosen = dialog->FileName;
    f->datafilename = chosen;
    TSeldatasrcForm* w = SeldatasrcForm;
    String section;
    switch (kind) {
    case DataKind::text:
        section = "csv";
        f->xlspath = ExtractFilePath(chosen);
        if (w) w->FileEdit1->Text = chosen;
        break;
    case DataKind::access:
        section = contains(chosen, ".accdb") ? "access2007" : "access";
        f->xlspath = ExtractFilePath(chosen);
        if (w) w->FileEdit->Text = chosen;
        break;
    case DataKind::workbook:
    case DataKind::other:
        section = contains(chosen, ".xlsx") ? "excel2007" : "excel";
        f->xlspath = kind == DataKind::workbook ? chosen : ExtractFilePath(chosen);
        if (w) w->FileEdit->Text = chosen;
        break;
    }
    const String templ = w ? w->ReadConfig(section, "ConnectString") : String();
    // The file is the template's first value; accounts and passwords that
    // some templates ask for next stay empty.
    String made = fillconnection(templ, {chosen, "", ""});
    if (!contains(conn, "HDR=Yes"))
        made = String(made.qt().replace("HDR=Yes", "HDR=No", Qt::CaseInsensitive));
    conn = made;
}

// A database source: the wizard takes a database kind and the saved query
// (a statement, or the one table chosen for use) as the query to reopen.
void preparedatabase(TemplateLoad& load, TSeldatasrcForm* w, const String& sql) {
    constexpr int kOdbcString = 9;   // the wizard's "ODBC connection string" kind
    const int kind = w->ListBox1->ItemIndex;
    if (kind < 2 || kind >= 10) w->ListBox1->ItemIndex = kOdbcString;
    const String statement = sql.Trim();
    if (statement.IsEmpty()) return;
    if (LowerCase(statement).Pos("select") == 1) {
        w->ADOQuery1->SQL->Text = statement;
        return;
    }
    try {
        w->ADOQuery1->SQL->Text = "select * from " + w->ADOConnection1->QuoteTable(statement);
    } catch (const Exception& e) {
        load.note("数据源的表 \"" + statement + "\" 无法使用：" + e.Message);
    }
}

bool isfilesource(const String& datafile, const String& conn) {
    const String d = LowerCase(datafile), c = LowerCase(conn);
    for (const char* ext : {".xls", ".csv", ".txt", ".dat", ".mdb", ".accdb"})
        if (d.Pos(ext) > 0) return true;
    return c.Pos("microsoft.jet") > 0 || c.Pos("microsoft.ace") > 0 || c.Pos("text;") > 0;
}

// A connection that names an account but carries no password (the save
// keeps passwords out of templates) and none in the credentials file: the
// user is asked in a masked box. Empty when nothing is needed or the box is
// cancelled; the connection then goes on without one.
String askpassword(const String& conn) {
    // File sources open without an account whatever "User ID" they name.
    if (isfilesource("", conn)) return "";
    QString user;
    bool odbc = false;
    for (const QString& item : conn.qt().split(';')) {
        const QString key = item.section('=', 0, 0).trimmed();
        const QString value = item.section('=', 1).trimmed();
        if (!item.contains('=')) continue;
        if (key.compare("Password", Qt::CaseInsensitive) == 0 || key.compare("PWD", Qt::CaseInsensitive) == 0)
            return "";
        if (key.compare("User ID", Qt::CaseInsensitive) == 0 || key.compare("UID", Qt::CaseInsensitive) == 0) {
            user = value;
            odbc = key.compare("UID", Qt::CaseInsensitive) == 0;
        }
    }
    if (user.isEmpty()) return "";
    String password;
    if (!InputQuery("连接数据源", "请输入用户 " + String(user) + " 的密码：", password, true) || password.IsEmpty())
        return "";
    if (odbc) return "PWD=" + OdbcQuoteValue(password) + ";";
    QString v = password.qt();
    if (v.contains(';') || v.contains('"') || v.contains('\'') || v != v.trimmed())
        v = '"' + v.replace("\"", "\"\"") + '"';
    return "Password=" + String(v) + ";";
}

// The connection's "Data Source=" entry pointed at the work copy. The
// location takes the form the saved entry had, quoted or bare, so that a
// save writes back what the template held; it is quoted also when it holds
// what a bare value cannot. Every occurrence of the saved entry is replaced.
String pointdatasource(const String& conn, const String& location) {
    const QString c = conn.qt();
    const QString key = "Data Source=";
    const qsizetype from = c.indexOf(key);
    if (from < 0) return conn;
    qsizetype v = from + key.size();
    QChar quote;
    if (v < c.size() && (c[v] == u'"' || c[v] == u'\'')) {
        // A quoted value runs to its closing quote (doubled inside) and may
        // hold ";" itself.
        quote = c[v];
        for (++v; v < c.size(); ++v) {
            if (c[v] != quote) continue;
            if (v + 1 < c.size() && c[v + 1] == quote) {
                ++v;
                continue;
            }
            break;
        }
    }
    const qsizetype semi = c.indexOf(u';', v);
    if (semi < 0) return conn;
    const QString loc = location.qt();
    if (quote.isNull() && (loc.contains(u';') || loc.contains(u'"') || loc.contains(u'\'') || loc != loc.trimmed()))
        quote = u'"';
    QString value = loc;
    if (!quote.isNull()) value = quote + value.replace(quote, QString(2, quote)) + quote;
    return replacestr(conn, String(c.mid(from, semi + 1 - from)), String(key + value + u';'));
}

// The zoom box's item for the ratio the template was saved at; "100%" when
// it is none of the box's.
int zoomitem(const TComboBox* box, double ratio) {
    for (int i = 0; i < box->Items()->Count(); ++i)
        if (std::fabs(zoomratio(i) - ratio) < 0.0001) return i;
    return 3;
}

}  // namespace

void readdatasource(TemplateLoad& load) {
    const IXMLNode* node = load.node;
    TSmartForm* f = load.form;
    const String path = load.templatefolder;

    // The sheet background file.
    if (node->HasAttribute("mergefilename")) {
        f->mergefilename = cleanpath(text(node, "mergefilename"));
        if (!FileExists(f->mergefilename) && FileExists(cleanpath(path + f->mergefilename)))
            f->mergefilename = cleanpath(path + f->mergefilename);
    }
    if (CutForm && CutForm->mergefilename) CutForm->mergefilename->Text = f->mergefilename;
    if (!f->mergefilename.IsEmpty() && !FileExists(f->mergefilename)) {
        ShowMessage("pdf大版背景文件不存在！");
        if (f->OpenDialog1) {
            f->OpenDialog1->FileName = "";
            f->OpenDialog1->Filter = "PDF files (*.pdf)|*.pdf";
            f->OpenDialog1->DefaultExt = "pdf";
            if (f->OpenDialog1->Execute()) {
                f->mergefilename = f->OpenDialog1->FileName;
                if (CutForm && CutForm->mergefilename) CutForm->mergefilename->Text = f->mergefilename;
            }
        }
    }

    String conn = text(node, "connectstr", "");
    // Templates carry no password: the items the save took out of the
    // connection are kept in the credentials file under the text it stored
    // (the pre-scan put the work folder where it wrote "dosktemplt").
    if (!conn.IsEmpty()) {
        const String stored = replacestr(conn, load.programfolder + templname(), "dosktemplt");
        String secret = tplwrite::connectionsecret(stored);
        if (secret.IsEmpty()) secret = askpassword(conn);
        conn = tplwrite::withpassword(conn, secret);
    }
    f->datafilename = "";
    if (node->HasAttribute("datafilename")) {
        f->datafilename = cleanpath(text(node, "datafilename"));
        if (!FileExists(f->datafilename)) f->datafilename = replacestr(f->datafilename, path, "");
    }
    String query = node->HasAttribute("connectstr") ? text(node, "sql", "") : String();
    dbflag = 1;
    if (!f->datafilename.IsEmpty() && FileExists(cleanpath(path + f->datafilename)))
        f->datafilename = cleanpath(path + f->datafilename);
    if (!f->datafilename.IsEmpty() && !FileExists(f->datafilename)) {
        // The wizard is shown by the reconnect, also after a replacement.
        dbflag = 0;
        replacedatafile(load, conn, query);
    }

    const String ext = ExtractFileExt(f->datafilename);
    const String copy = load.programfolder + templname() + "/da" + ext;
    // The box shows the zoom the design was saved at, which the open command
    // then applies: reopened, it saves the zoom and page origin it had.
    if (f->ComboBox3) f->ComboBox3->ItemIndex = zoomitem(f->ComboBox3, bl);
    if (f->SaveDialog1 && f->SaveDialog1->FileName == load.programfolder + "temp/temp.vdp") return;

    const bool filesource = isfilesource(f->datafilename, conn);
    // A workbook or database file is one working copy; a text source a folder.
    const String lower = LowerCase(f->datafilename);
    const bool single = lower.Pos(".xls") > 0 || lower.Pos(".mdb") > 0 || lower.Pos(".accdb") > 0;
    if (filesource && !f->datafilename.IsEmpty() && FileExists(f->datafilename) && f->datafilename != copy) {
        if (!single) {
            // A text file is refused while it is copied, at its first line
            // too long for the reader, rather than after a copy of all of it.
            try {
                CopyTextFile(f->datafilename, copy,
                             SeldatasrcForm && SeldatasrcForm->ADOConnection1 ? SeldatasrcForm->ADOConnection1->TextLimits
                                                                             : TTextLimits());
            } catch (const Exception& e) {
                load.note("数据文件无法复制：" + f->datafilename + "：" + e.Message);
                WriteLog("cannot copy the data file " + f->datafilename + " to " + copy + ": " + e.Message);
            }
        } else if (!CopyFile(f->datafilename, copy, false)) {
            load.note("数据文件无法复制：" + f->datafilename);
            WriteLog("cannot copy the data file " + f->datafilename + " to " + copy);
        }
    }
    // Only file sources are pointed at the work copy; a server keeps its own.
    if (filesource) {
        conn = pointdatasource(conn, single ? copy : load.programfolder + templname() + "/");
    }
    f->connstr = conn;
    f->sql = query;
    // The wizard's state for the reconnect: connection, kind, header rows and
    // the tables to use.
    TSeldatasrcForm* w = SeldatasrcForm;
    if (w && w->ADOConnection1) w->ADOConnection1->ConnectionString = conn;
    if (Sheetfrm) Sheetfrm->ListBox1->Items()->Clear();
    const bool header = conn.Pos("HDR=Yes") > 0;
    if (w) {
        if (f->datafilename.Pos(".xls") > 0) {
            if (Sheetfrm) Sheetfrm->ListBox1->Items()->Add(query);
            w->ListBox1->ItemIndex = 1;
            if (w->CheckBox1) w->CheckBox1->Checked = header;
        } else if (f->datafilename.Pos("csv") > 0 || f->datafilename.Pos("txt") > 0) {
            w->ListBox1->ItemIndex = 0;
            if (w->CheckBox2) w->CheckBox2->Checked = header;
        }
    }
    if (Sheetfrm) {
        TStrings* from = Sheetfrm->ListBox1->Items();
        TStrings* to = Sheetfrm->ListBox2->Items();
        to->Clear();
        for (int i = from->Count() - 1; i >= 0; --i) {
            if (query.Pos(from->Get(i)) > 0) {
                to->Insert(0, from->Get(i));
                from->Delete(i);
            }
        }
    }
    // The database dialog's custom SQL is what a save writes as the query
    // when no table is chosen for use: it takes the saved statement back (or
    // the statement made for a saved table), so that saving again keeps the
    // query and no custom SQL of an earlier design takes its place.
    const bool database = w && !filesource && !conn.IsEmpty();
    if (database) preparedatabase(load, w, query);
    if (Dbmain && Dbmain->MemoSql) {
        const String statement = query.Trim();
        String custom = LowerCase(statement).Pos("select") == 1 ? statement : String();
        if (database && custom.IsEmpty() && !statement.IsEmpty()) custom = w->ADOQuery1->SQL->Text().Trim();
        Dbmain->MemoSql->Text = custom;
    }
    // Nothing saved: no source to reconnect.
    if (f->datafilename.IsEmpty() && conn.IsEmpty()) return;
    // A source that cannot be reached is said; the design opens without it.
    try {
        // Loaded for an output job: a text or workbook file that is there
        // gives the job its values without the wizard, the field grid or the
        // record list. Any other source, or one that gave no values, is
        // connected as in the designer.
        if (load.page && FileExists(f->datafilename)) {
            f->newconnect(f->datafilename, header, isBrisol == 1 ? query : String());
            if (f->data2list) return;
        }
        f->NnewconnectClick(f);
    } catch (const Exception& e) {
        load.note("数据源无法连接：" + e.Message);
    }
}

}  // namespace tpl
