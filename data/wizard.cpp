// The data-source wizard: choosing the kind, its parameters, and opening it.
// Text, workbook and Access files are copied to the work folder "templ"
// first; values go into the connection strings quoted, and passwords into
// the credentials file, never into a template. A database is opened, its
// tables listed and one or two of them chosen before the wizard closes, so
// that the connect command finds the record query ready; a kind whose driver
// is not installed says so and the wizard stays open.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "ado.h"
#include "base/credentials.h"
#include "base/i18.h"
#include "base/log.h"
#include "app/smartform.h"
#include "data/data_forms.h"
#include "template/placeholders.h"
#include "data/work_folder.h"
#include "datatools/datatools_forms.h"
#include "vcl/inifiles.h"
#include "web/platform_session.h"
#include "base/settings.h"

namespace {

enum Kind { kText, kWorkbook, kAccess, kSqlServer, kOracle, kMySql, kSybase, kDb2, kFoxpro, kOdbc, kVirtual, kPlatform };

String replaceci(const String& s, const QString& what, const QString& with)
{
    QString out = s.qt();
    out.replace(QRegularExpression(QRegularExpression::escape(what), QRegularExpression::CaseInsensitiveOption), with);
    return String(out);
}

String folderof(const String& path) { return String(QFileInfo(path.qt()).absolutePath() + "/"); }

// The name of the working copy templ/da.<ext> of a chosen file.
String workingcopyname(const String& p)
{
    const QString ext = QFileInfo(p.qt()).suffix();
    return ProgramDir() + templname() + "/da" + (ext.isEmpty() ? String() : String("." + ext));
}

// The working copy of a chosen file.
String workingcopy(const String& p)
{
    const String c = workingcopyname(p);
    CopyFileH(p, c);
    return c;
}

bool hasext(const String& p, const char* ext) { return p.qt().endsWith(QString::fromLatin1(ext), Qt::CaseInsensitive); }

void listtables(TADOConnection* conn)
{
    TStrings* list = Sheetfrm->ListBox1->Items();
    list->Clear();
    TStringList names;
    conn->GetTableNames(&names, false);
    for (int i = 0; i < names.Count(); ++i) list->Add(names.Get(i));
}

// The end of a value of a connection string that starts at `at`: {...} with
// "}}" inside, "..." or '...' with the quote doubled inside, else up to the
// next ";".
qsizetype valueend(const QString& s, qsizetype at)
{
    const qsizetype n = s.size();
    if (at < n && (s[at] == u'{' || s[at] == u'"' || s[at] == u'\'')) {
        const QChar close = s[at] == u'{' ? u'}' : s[at];
        for (qsizetype i = at + 1; i < n; ++i) {
            if (s[i] != close) continue;
            if (i + 1 < n && s[i + 1] == close) {
                ++i;
                continue;
            }
            return i + 1;
        }
        return n;
    }
    const qsizetype semi = s.indexOf(u';', at);
    return semi < 0 ? n : semi;
}

}  // namespace

String maskpasswords(const String& connection)
{
    // Every PWD= and ...Password= item, also inside a quoted value
    // (Extended Properties), whatever its quoting.
    static const QRegularExpression key("(?:^|(?<=[;\"'{\\s:]))(?:pwd|[a-z ]*password)\\s*=\\s*",
                                        QRegularExpression::CaseInsensitiveOption);
    QString s = connection.qt();
    qsizetype from = 0;
    for (;;) {
        const QRegularExpressionMatch m = key.match(s, from);
        if (!m.hasMatch()) break;
        const qsizetype at = m.capturedEnd();
        const qsizetype end = valueend(s, at);
        s.replace(at, end - at, QStringLiteral("***"));
        from = at + 3;
    }
    return String(s);
}

namespace {

// The name of a database kind in log lines.
const char* kindname(int k)
{
    switch (k) {
    case kAccess: return "Access";
    case kSqlServer: return "SQL Server";
    case kOracle: return "Oracle";
    case kMySql: return "MySQL";
    case kSybase: return "Sybase";
    case kDb2: return "IBM DB2";
    case kFoxpro: return "Foxpro";
    case kOdbc: return "ODBC";
    default: return "";
    }
}

// Opens the database of connection string s, lists its tables and lets the
// user choose the ones to use; the record query then reads the first of
// them. False (after a message where something failed) leaves the wizard
// open.
bool opendatabase(TSeldatasrcForm& w, int kind, const String& s)
{
    try {
        w.ADOConnection1->ConnectionString = s;
        listtables(w.ADOConnection1);
    } catch (const Exception& e) {
        WriteLog(String("Opening the ") + kindname(kind) + " data source failed (" + maskpasswords(s) +
                 "): " + e.Message);
        vcl::ShowMessageBox("打开数据库失败：" + e.Message, "Tavik", MB_OK | MB_ICONERROR);
        return false;
    }
    WriteLog(String("The ") + kindname(kind) + " data source is open (" + maskpasswords(s) + ")");
    if (Sheetfrm->ListBox1->Items()->Count() == 0) {
        vcl::ShowMessageBox("数据库中没有可用的表", "Tavik", MB_OK | MB_ICONWARNING);
        return false;
    }
    // The choice of another source, and its join, do not belong to this one.
    Sheetfrm->ListBox2->Items()->Clear();
    if (SelectDataForm && SelectDataForm->MemoSql) SelectDataForm->MemoSql->Text = "";
    if (Sheetfrm->ShowModal() != mrOk || Sheetfrm->ListBox2->Items()->Count() == 0) return false;
    try {
        // The name is one the source itself listed, in the driver's quoting.
        const String sql = "select * from " + w.ADOConnection1->QuoteTable(Sheetfrm->ListBox2->Items()->Get(0));
        w.ADOQuery1->Close();
        w.ADOQuery1->SQL->Text = sql;
        // The sort and filter commands compose their text from this base.
        sel_sql = sql;
    } catch (const Exception& e) {
        vcl::ShowMessageBox("打开数据库失败：" + e.Message, "Tavik", MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

// The password of a server source, kept in the credentials file under the
// server, database and account it belongs to.
void keeppassword(const String& kind, const String& server, const String& db, const String& user, const String& pwd)
{
    if (pwd.IsEmpty()) return;
    try {
        TCredentials c;
        // Each part percent-encoded: a key holds no "=", "[", "]" or line break.
        auto part = [](const String& v) { return QString::fromLatin1(v.qt().toUtf8().toPercentEncoding()); };
        c.WriteString("DATASOURCE", String(part(kind) + "|" + part(server) + "|" + part(db) + "|" + part(user)), pwd);
        c.UpdateFile();
    } catch (const Exception& e) {
        WriteLog("The password could not be kept in the credentials file: " + e.Message);
    }
}

// A connection-string value as the string's parser reads it back: in double
// quotes (a quote inside doubled) when it holds a separator or a quote.
String quotevalue(const String& v)
{
    const QString q = v.qt();
    if (q.isEmpty()) return v;
    const bool plain = !q.contains(';') && !q.contains('=') && !q.contains('"') && !q.contains('\'') &&
                       !q.contains('{') && !q.contains('}') && q.trimmed() == q;
    if (plain) return v;
    QString out = q;
    out.replace("\"", "\"\"");
    return String("\"" + out + "\"");
}

}  // namespace

String fillconnection(const String& templ, std::initializer_list<String> values)
{
    QString out = templ.qt();
    qsizetype at = 0;
    for (const String& v : values) {
        at = out.indexOf("%s", at);
        if (at < 0) break;
        const QString q = quotevalue(v).qt();
        out.replace(at, 2, q);
        at += q.size();
    }
    return String(out);
}

void TSeldatasrcForm::buildwizard()
{
    i18reader t;
    Caption = t.text("61", "选择数据源");
    ClientWidth = 685;
    ClientHeight = 340;
    BorderStyle = fbsSingle;
    // Without a position the window would open at the screen's corner with
    // its title bar above the screen.
    Position = poMainFormCenter;
    GroupBox1 = MakeControl<TGroupBox>(this, this, "GroupBox1", 8, 8, 240, 290);
    GroupBox1->Caption = t.text("266", "第一步：选择数据类型");
    ListBox1 = MakeControl<TListBox>(this, GroupBox1, "ListBox1", 8, 20, 224, 262);
    const String db = t.text("104", "数据库");
    TStrings* kinds = ListBox1->Items();
    kinds->Add(t.text("267", "文本文件") + "(.txt;.csv;.dat)");
    kinds->Add(t.text("268", "Excel电子表格") + "(.xls;.xlsx)");
    kinds->Add("Access " + db + "(.mdb;.accdb)");
    for (const char* k : {"SQL Server ", "Oracle ", "MySQL ", "Sybase ", "IBM DB2 ", "Foxpro "}) kinds->Add(String(k) + db);
    kinds->Add("ODBC" + t.text("271", "连接数据库"));
    kinds->Add(t.text("270", "虚拟数据库"));
    if (t.language() != "en") kinds->Add("进出口产品追溯监管平台");
    ListBox1->OnClick = [this](TObject* s) { ListBox1Click(s); };

    auto page = [this](const char* name) {
        TPanel* p = MakeControl<TPanel>(this, this, name, 256, 8, 420, 200);
        p->Visible = false;
        return p;
    };
    auto label = [this](TWinControl* parent, const char* name, const String& text, int x, int y) {
        TLabel* l = MakeControl<TLabel>(this, parent, name, x, y, 110, 20);
        l->Caption = text;
        return l;
    };
    const String step2 = t.text("272", "第二步：选择数据源");
    TabSheet1 = page("TabSheet1");
    label(TabSheet1, "Label7", t.text("2731", "数据文件路径："), 8, 12);
    FileEdit = MakeControl<TEdit>(this, TabSheet1, "FileEdit", 120, 8, 220, 22);
    Button5 = MakeControl<TButton>(this, TabSheet1, "Button5", 344, 8, 70, 24);
    Button5->Caption = t.text("274", "浏览...");
    Button5->OnClick = [this](TObject* s) { Button1Click(s); };
    CheckBox1 = MakeControl<TCheckBox>(this, TabSheet1, "CheckBox1", 120, 40, 200, 22);
    CheckBox1->Caption = t.text("279", "首行含列名称");

    TabSheet2 = page("TabSheet2");
    label(TabSheet2, "Label8", t.text("273", "文件路径："), 8, 12);
    FileEdit1 = MakeControl<TEdit>(this, TabSheet2, "FileEdit1", 120, 8, 220, 22);
    Button6 = MakeControl<TButton>(this, TabSheet2, "Button6", 344, 8, 70, 24);
    Button6->Caption = t.text("274", "浏览...");
    Button6->OnClick = [this](TObject* s) { Button1Click(s); };
    label(TabSheet2, "Label6", t.text("319", "分隔符号："), 8, 44);
    ComboBox5 = MakeControl<TComboBox>(this, TabSheet2, "ComboBox5", 120, 40, 140, 22);
    ComboBox5->Items()->Add(t.text("276", "逗号"));
    ComboBox5->Items()->Add(t.text("277", "制表符"));
    ComboBox5->Items()->Add(t.text("278", "用户自定义分隔符"));
    ComboBox5->ItemIndex = 0;
    ComboBox5->OnChange = [this](TObject* s) { ComboBox5Change(s); };
    Edit1 = MakeControl<TEdit>(this, TabSheet2, "Edit1", 270, 40, 40, 22);
    Edit1->Enabled = false;
    CheckBox2 = MakeControl<TCheckBox>(this, TabSheet2, "CheckBox2", 120, 72, 200, 22);
    CheckBox2->Caption = t.text("279", "首行含列名称");

    TabSheet3 = page("TabSheet3");
    struct Box {
        TEdit** edit;
        const char *name, *label, *key, *text;
    } boxes[] = {
        {&ServEdt, "ServEdt", "Label9", "2832", "服务器："}, {&PortEdt, "PortEdt", "Label14", "2831", "端口："},
        {&DbEdt, "DbEdt", "Label10", "104", "数据库："},     {&UserEdt, "UserEdt", "Label12", "282", "账号："},
        {&PwdEdt, "PwdEdt", "Label13", "283", "密码："},
    };
    int y = 8;
    for (const Box& b : boxes) {
        label(TabSheet3, b.label, t.text(b.key, b.text), 8, y + 4);
        *b.edit = MakeControl<TEdit>(this, TabSheet3, b.name, 120, y, 220, 22);
        y += 30;
    }
    PortEdt->NumbersOnly = true;
    PwdEdt->PasswordChar = '*';

    TabSheet4 = page("TabSheet4");
    label(TabSheet4, "Label15", t.text("320", "ODBC连接字符串："), 8, 12);
    ConnEdt = MakeControl<TEdit>(this, TabSheet4, "ConnEdt", 120, 8, 290, 22);

    TabSheet5 = page("TabSheet5");
    label(TabSheet5, "Label1", t.text("2841", "输入总记录数："), 8, 12);
    Edit2 = MakeControl<TEdit>(this, TabSheet5, "Edit2", 120, 8, 120, 22);
    Edit2->NumbersOnly = true;
    for (TPanel* p : {TabSheet1, TabSheet2, TabSheet3, TabSheet4, TabSheet5}) (void)p;
    (void)step2;

    GroupBox12 = MakeControl<TGroupBox>(this, this, "GroupBox12", 256, 214, 420, 84);
    GroupBox12->Caption = t.text("280", "第三步：打开数据库");
    Button7 = MakeControl<TButton>(this, GroupBox12, "Button7", 12, 30, 120, 28);
    Button7->Caption = t.text("2801", "打开数据库");
    Button7->OnClick = [this](TObject* s) { Button4Click(s); };
    GroupBox4 = MakeControl<TGroupBox>(this, this, "GroupBox4", 256, 8, 420, 290);
    GroupBox4->Caption = "第二步：登录";
    GroupBox4->Visible = false;
    UrlEdt = MakeControl<TEdit>(this, GroupBox4, "UrlEdt", 120, 30, 280, 22);
    LoginEdt = MakeControl<TEdit>(this, GroupBox4, "LoginEdt", 120, 64, 280, 22);
    LoginPwd = MakeControl<TEdit>(this, GroupBox4, "LoginPwd", 120, 98, 280, 22);
    LoginPwd->PasswordChar = L'*';
    label(GroupBox4, "Label2", "平台网址：", 10, 32);
    label(GroupBox4, "Label3", "用户名：", 10, 66);
    label(GroupBox4, "Label4", "密码：", 10, 100);
    {
        // The last platform sign-in; its password from the credentials file.
        TMemIniFile ini(designpath());
        UrlEdt->Text = ini.ReadString("CA", "url", "");
        LoginEdt->Text = ini.ReadString("CA", "username", "");
        LoginPwd->Text = platformpassword();
    }

    Button2 = MakeControl<TButton>(this, this, "Button2", 480, 306, 90, 28);
    Button2->Caption = t.text("96", "确认");
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    Button3 = MakeControl<TButton>(this, this, "Button3", 580, 306, 90, 28);
    Button3->Caption = t.text("97", "取消");
    Button3->ModalResult = mrCancel;
    OpenDialog1 = new TOpenDialog(this);
    ListBox1->ItemIndex = kWorkbook;
}

int TSeldatasrcForm::ShowModal()
{
    FormShow(this);
    return TForm::ShowModal();
}

void TSeldatasrcForm::FormShow(TObject*)
{
    TabSheet2->Visible = true;
    for (TPanel* p : {TabSheet1, TabSheet3, TabSheet4, TabSheet5}) p->Visible = false;
    ListBox1Click(this);
}

void TSeldatasrcForm::ListBox1Click(TObject*)
{
    const int k = ListBox1->ItemIndex;
    auto only = [this](TPanel* shown) {
        for (TPanel* p : {TabSheet1, TabSheet2, TabSheet3, TabSheet4, TabSheet5}) p->Visible = p == shown;
    };
    if (k == kText) only(TabSheet2);
    else if (k == kWorkbook) {
        only(TabSheet1);
        CheckBox1->Enabled = true;
    } else if (k == kAccess || k == kFoxpro) {
        only(TabSheet1);
        CheckBox1->Enabled = false;
    } else if (k >= kSqlServer && k <= kDb2) {
        only(TabSheet3);
    } else if (k == kOdbc) {
        // The ODBC kind is opened from a connection string or DSN of its own.
        only(TabSheet4);
    }
    GroupBox12->Visible = true;
    if (k == kVirtual) {
        only(TabSheet5);
        GroupBox12->Visible = false;
    }
    GroupBox4->Visible = k == kPlatform;
}

void TSeldatasrcForm::ComboBox5Change(TObject*) { Edit1->Enabled = ComboBox5->ItemIndex == 2; }

void TSeldatasrcForm::Button1Click(TObject*)
{
    if (ListBox1->ItemIndex < 0) return;
    const String t = ListBox1->Items()->Get(ListBox1->ItemIndex);
    TEdit* target = nullptr;
    if (t.Pos("(.txt;.csv;.dat)") > 0) {
        OpenDialog1->FileName = "";
        OpenDialog1->Filter = "csv files (*.csv)|*.csv|Text files (*.txt)|*.txt|dat files (*.dat)|*.dat";
        OpenDialog1->DefaultExt = "csv";
        target = FileEdit1;
    } else if (t.Pos("Access") > 0) {
        OpenDialog1->FileName = "";
        OpenDialog1->Filter = "Access files (*.mdb;*.accdb)|*.mdb;*.accdb";
        OpenDialog1->DefaultExt = "mdb";
        target = FileEdit;
    } else if (t.Pos("Excel") > 0) {
        OpenDialog1->FileName = "";
        OpenDialog1->Filter = "Excel files (.xls;.xlsx)|*.xls;*.xlsx";
        OpenDialog1->DefaultExt = "xls";
        target = FileEdit;
    } else if (t.Pos("Foxpro") > 0) {
        OpenDialog1->Filter = "Foxpro files (.dbf)|*.dbf";
        OpenDialog1->DefaultExt = "dbf";
        target = FileEdit;
    }
    if (target && OpenDialog1->Execute()) target->Text = OpenDialog1->FileName;
}

String TSeldatasrcForm::ReadConfig(const String& section, const String& key)
{
    TMemIniFile ini(ProgramDir() + "datasource.ini");
    return ini.ReadString(section, key, ProgramDir());
}

void TSeldatasrcForm::Button4Click(TObject*)
{
    ADOQuery1->Close();
    ADOConnection1->Close();
    emptyworkfolder(templname());
    const int k = ListBox1->ItemIndex;
    if (k < 0) return;
    TSmartForm* f = SmartForm;
    auto fail = [](const Exception& e) {
        vcl::ShowMessageBox(e.Message, "Tavik", MB_OK | MB_ICONERROR);
    };
    switch (k) {
    case kAccess: {
        const String p = FileEdit->Text;
        if (f) f->datafilename = p;
        const String c = workingcopy(p);
        const String s = fillconnection(ReadConfig(hasext(p, ".accdb") ? "access2007" : "access", "ConnectString"), {c, "", ""});
        if (!opendatabase(*this, k, s)) return;
        break;
    }
    case kText: {
        const String p = FileEdit1->Text;
        if (f) f->datafilename = p;
        // The copy stops at the first line the reader would refuse, so a
        // huge file is refused at once instead of after copying it whole.
        const String c = workingcopyname(p);
        try {
            CopyTextFile(p, c, ADOConnection1->TextLimits);
        } catch (const Exception& e) {
            fail(e);
            return;
        }
        // Pictures named by the data resolve beside the user's file, not the copy.
        if (f) f->xlspath = folderof(p);
        String s = fillconnection(ReadConfig("csv", "ConnectString"), {folderof(c)});
        if (!CheckBox2->Checked) s = replaceci(s, "HDR=Yes", "HDR=No");
        if (ComboBox5->ItemIndex == 1) s = replaceci(s, "FMT=Delimited", "FMT=TabDelimited");
        else if (ComboBox5->ItemIndex == 2) {
            const String d = Edit1->Text;
            if (d.IsEmpty()) {
                vcl::ShowMessageBox(geti18("321"), "Tavik", MB_OK);
                return;
            }
            if (d.Length() > 1) {
                vcl::ShowMessageBox(geti18("322"), "Tavik", MB_OK);
                return;
            }
            s = replaceci(s, "FMT=Delimited", "FMT=Delimited(" + d.qt() + ")");
        }
        try {
            ADOConnection1->ConnectionString = s;
            Sheetfrm->ListBox1->Items()->Clear();
            Sheetfrm->ListBox1->Items()->Add(String(QFileInfo(c.qt()).fileName()));
            // The reader must be able to take the copy; a missing driver names its package.
            TStringList tables;
            ADOConnection1->GetTableNames(&tables);
        } catch (const Exception& e) {
            fail(e);
            return;
        }
        break;
    }
    case kWorkbook: {
        const String p = FileEdit->Text;
        if (f) f->datafilename = p;
        const String c = workingcopy(p);
        if (f) f->xlspath = folderof(p);
        String s = fillconnection(ReadConfig(hasext(p, ".xlsx") ? "excel2007" : "excel", "ConnectString"), {c});
        if (!CheckBox1->Checked) s = replaceci(s, "HDR=Yes", "HDR=No");
        try {
            ADOConnection1->ConnectionString = s;
            TStrings* list = Sheetfrm->ListBox1->Items();
            list->Clear();
            TStringList sheets;
            ADOConnection1->GetTableNames(&sheets);
            for (int i = 0; i < sheets.Count(); ++i) {
                QString n = sheets.Get(i).qt();
                if (n.endsWith('$')) n.chop(1);
                list->Add(String(n));
            }
        } catch (const Exception& e) {
            fail(e);
            return;
        }
        if (Sheetfrm->ShowModal() != mrOk) return;
        break;
    }
    case kSqlServer: {
        String server = ServEdt->Text;
        // SQL Server writes its port after a comma.
        if (!String(PortEdt->Text).IsEmpty()) server = server + "," + String(PortEdt->Text);
        keeppassword("mssql", server, DbEdt->Text, UserEdt->Text, PwdEdt->Text);
        if (!opendatabase(*this, k, fillconnection(ReadConfig("mssql", "ConnectString"),
                                                   {server, DbEdt->Text, UserEdt->Text, PwdEdt->Text})))
            return;
        break;
    }
    case kOracle: {
        // Oracle's own form: host, host:port, host:port/service, or a name
        // its client resolves (the database box alone).
        String source = ServEdt->Text;
        if (!String(PortEdt->Text).IsEmpty()) source = source + ":" + String(PortEdt->Text);
        if (!String(DbEdt->Text).IsEmpty()) source = source.IsEmpty() ? String(DbEdt->Text) : source + "/" + String(DbEdt->Text);
        keeppassword("oracle", source, "", UserEdt->Text, PwdEdt->Text);
        if (!opendatabase(*this, k, fillconnection(ReadConfig("oracle", "ConnectString"), {source, UserEdt->Text, PwdEdt->Text})))
            return;
        break;
    }
    case kMySql: {
        keeppassword("mysql", ServEdt->Text + (String(PortEdt->Text).IsEmpty() ? String() : "," + String(PortEdt->Text)),
                     DbEdt->Text, UserEdt->Text, PwdEdt->Text);
        if (!opendatabase(*this, k, fillconnection(ReadConfig("mysql", "ConnectString"),
                                                   {ServEdt->Text, PortEdt->Text, DbEdt->Text, UserEdt->Text, PwdEdt->Text})))
            return;
        break;
    }
    case kSybase: {
        String server = ServEdt->Text;
        if (!String(PortEdt->Text).IsEmpty()) server = server + "," + String(PortEdt->Text);
        keeppassword("sybase", server, DbEdt->Text, UserEdt->Text, PwdEdt->Text);
        if (!opendatabase(*this, k, fillconnection(ReadConfig("sybase", "ConnectString"),
                                                   {server, DbEdt->Text, UserEdt->Text, PwdEdt->Text})))
            return;
        break;
    }
    case kFoxpro: {
        if (!opendatabase(*this, k, fillconnection(ReadConfig("Foxpro", "ConnectString"), {folderof(FileEdit->Text), "", ""})))
            return;
        break;
    }
    case kDb2: {
        const String port = String(PortEdt->Text).IsEmpty() ? String("50000") : String(PortEdt->Text);
        keeppassword("db2", ServEdt->Text, DbEdt->Text, UserEdt->Text, PwdEdt->Text);
        if (!opendatabase(*this, k, fillconnection(ReadConfig("db2", "ConnectString"),
                                                   {ServEdt->Text, DbEdt->Text, port, UserEdt->Text, PwdEdt->Text})))
            return;
        break;
    }
    case kOdbc: {
        // The user's own connection string is the source: it takes the
        // template's place holder as it stands. A bare name is a DSN.
        const QString typed = String(ConnEdt->Text).qt().trimmed();
        if (typed.isEmpty()) {
            vcl::ShowMessageBox("请输入ODBC连接字符串或数据源名称（DSN）", "Tavik", MB_OK | MB_ICONWARNING);
            return;
        }
        const QString odbc = typed.contains(u'=') ? typed : "DSN=" + OdbcQuoteValue(String(typed)).qt();
        QString s = ReadConfig("odbc", "ConnectString").qt();
        const qsizetype at = s.indexOf("%s");
        if (at >= 0) s.replace(at, 2, odbc);
        if (!opendatabase(*this, k, String(s))) return;
        break;
    }
    default:
        break;
    }
    ModalResult = mrOk;
}

void TSeldatasrcForm::Button2Click(TObject*)
{
    const int k = ListBox1->ItemIndex;
    TSmartForm* f = SmartForm;
    if (k == kWorkbook) {
        // A workbook not opened yet is opened now, so that its sheet gets chosen.
        if (String(ADOConnection1->ConnectionString).Pos("Excel") == 0 || !f || f->datafilename != String(FileEdit->Text)) {
            Button4Click(this);
            return;
        }
        ModalResult = mrOk;
        return;
    }
    if (k == kPlatform) {
        wizardplatformlogin(*this);
        return;
    }
    // OK for a source not opened yet opens it, as Open does: the wizard
    // never closes on OK without its source, nor ignores the click.
    if (k == kText || (k >= kAccess && k <= kOdbc)) {
        Button4Click(this);
        return;
    }
    if (k == kVirtual) {
        const String n = Edit2->Text;
        if (n.IsEmpty()) return;
        const int count = StrToInt(n);
        const int most = f ? f->virtualrecords : 10000000;
        if (count > most) {
            vcl::ShowMessageBox("虚拟数据库的记录数不能大于" + IntToStr(most) + "（design.ini [LIMITS] virtualrecords）",
                                "Tavik", MB_OK | MB_ICONERROR);
            return;
        }
        QDir().mkpath(jobfolder().qt());
        const String file = jobfolder() + "virtual.csv";
        QFile out(file.qt());
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            vcl::ShowMessageBox("无法写入 " + file, "Tavik", MB_OK | MB_ICONERROR);
            return;
        }
        // Written a block at a time: the file of a large count never lies
        // in memory whole.
        bool written = true;
        QByteArray block = "pageno\r\n";
        block.reserve(1 << 20);
        for (int i = 1; i <= count && written; ++i) {
            block += QByteArray::number(i);
            block += "\r\n";
            if (block.size() >= (1 << 20) - 16) {
                written = out.write(block) == block.size();
                block.truncate(0);
            }
        }
        if (written && !block.isEmpty()) written = out.write(block) == block.size();
        if (!written || !out.flush()) {
            out.close();
            out.remove();
            vcl::ShowMessageBox("无法写入 " + file, "Tavik", MB_OK | MB_ICONERROR);
            return;
        }
        out.close();
        if (f) f->datafilename = file;
        ADOConnection1->ConnectionString = fillconnection(ReadConfig("csv", "ConnectString"), {folderof(file)});
        Sheetfrm->ListBox1->Items()->Clear();
        ModalResult = mrOk;
        return;
    }
    if (!ADOConnection1->Connected) return;
}
