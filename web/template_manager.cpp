/*
 * Builds the template dialog in code and carries its requests to the template service. Requests go
 * out through post(), which takes the address from serviceurl() and the client from http(); list
 * replies go through scan(), which fills a visible list and a parallel id list, so a handler turns
 * a selected row into an id by its index. The choices gather in catid, templateid and dir, which
 * the caller reads after the dialog closes with mrOk. A category has to be chosen before templates
 * can be listed, added or confirmed.
 */
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "web/template_manager.h"

#include <QDate>

#include "base/log.h"
#include "base/settings.h"
#include "app/smartform.h"
#include "idhttp.h"
#include "web/template_paths.h"
#include "web/web_reply.h"

TUploadfrm* Uploadfrm = nullptr;

namespace {

// Sent as the Accept header; the two form types below are Content-Type values that differ in the
// charset they declare.
const char* const kJson = "application/json";
const char* const kFormGbk = "application/x-www-form-urlencoded;charset=gb2312";
const char* const kFormUtf8 = "application/x-www-form-urlencoded;charset=utf-8";

void additems(TComboBox* box, std::initializer_list<const char*> items)
{
    for (const char* s : items) box->Items()->Add(s);
}

// Fills `items` and a new id list from the records of a reply: each record
// starts at its id member, and its name is sought within it only. A record
// without both is left out, so that entry i of the ids belongs to item i.
void scan(const String& reply, const String& idkey, const String& namekey, TStrings* items, TStringList*& ids)
{
    // Both lists are emptied together, so a reply without usable records leaves no row that points
    // at an id of an earlier reply.
    items->Clear();
    // ids is a reference to the caller's pointer: the old list is freed and the member then holds
    // the new one. Deleting null is harmless, which covers the first call.
    delete ids;
    ids = new TStringList;
    for (const String& rec : WebRecords(reply, idkey)) {
        String id, name;
        // Both members are read before either list grows. Of three records whose second lacks a
        // name, the first and third become entries 0 and 1 in both lists.
        if (!WebMember(rec, idkey, id) || !WebMember(rec, namekey, name)) continue;
        ids->Add(id);
        items->Add(name);
    }
}

// Prepares a reply that should be a bare id for validtemplateid(). A leading byte order mark is
// not white space to trimmed(), so it is taken off first; a mark, "123" and a line break become
// "123", where the mark alone would fail the digits check.
String trimmedid(String reply)
{
    QString s = reply.qt();
    if (s.startsWith(QChar(0xfeff))) s.remove(0, 1);
    return String(s.trimmed());
}

// A page size as the service stores it: up to 15 significant digits, "." always.
String number(double v) { return String(QString::number(v, 'g', 15)); }

}  // namespace

// Creates the controls, then attaches the handlers, and asks the service for the categories last,
// because the reply is written into ComboBox1. Both early returns leave the four built-in
// categories in place and CatLines null, a state the handlers have to cope with.
TUploadfrm::TUploadfrm(TComponent* AOwner) : TForm(AOwner)
{
    Name = "Uploadfrm";
    ClientWidth = 999;
    ClientHeight = 615;
    Font()->Name = "Tahoma";
    Font()->Height = -12;
    Caption = "上传模版";
    BorderStyle = fbsDialog;
    Label2 = MakeControl<TLabel>(this, this, "Label2", 24, 24, 97, 13);
    Label2->Caption = "新建模版名称：";
    TemplateName = MakeControl<TEdit>(this, this, "TemplateName", 24, 43, 177, 22);
    Label3 = MakeControl<TLabel>(this, this, "Label3", 24, 73, 97, 13);
    Label3->Caption = "产品大类：";
    ComboBox1 = MakeControl<TComboBox>(this, this, "ComboBox1", 24, 92, 177, 22);
    additems(ComboBox1, {"名片", "标签", "宣传册", "展览展示"});
    GroupBox1 = MakeControl<TGroupBox>(this, this, "GroupBox1", 24, 151, 177, 352);
    GroupBox1->Caption = "公有模版";
    Label7 = MakeControl<TLabel>(this, GroupBox1, "Label7", 20, 20, 60, 13);
    Label7->Caption = "版面方向：";
    ComboBox2 = MakeControl<TComboBox>(this, GroupBox1, "ComboBox2", 20, 39, 77, 22);
    additems(ComboBox2, {"所有", "横向", "竖向"});
    ComboBox2->Text = "所有";
    Label5 = MakeControl<TLabel>(this, GroupBox1, "Label5", 20, 78, 80, 13);
    Label5->Caption = "按颜色分类：";
    ComboBox3 = MakeControl<TComboBox>(this, GroupBox1, "ComboBox3", 20, 95, 97, 22);
    additems(ComboBox3, {"所有颜色", "黑色", "灰色", "蓝色", "橙色", "绿色", "白色", "棕色", "红色", "黄色", "紫色", "其他"});
    ComboBox3->Text = " 所有颜色";
    Label6 = MakeControl<TLabel>(this, GroupBox1, "Label6", 20, 135, 60, 13);
    Label6->Caption = "风格：";
    ComboBox4 = MakeControl<TComboBox>(this, GroupBox1, "ComboBox4", 20, 153, 97, 22);
    additems(ComboBox4, {"所有风格", "清新自然", "淡雅素净", "中国特色", "欧美简约", "水墨风格", "田园时尚", "其他"});
    ComboBox4->Text = " 所有风格";
    Label4 = MakeControl<TLabel>(this, GroupBox1, "Label4", 20, 191, 80, 13);
    Label4->Caption = "按行业分类：";
    ComboBox5 = MakeControl<TComboBox>(this, GroupBox1, "ComboBox5", 20, 211, 97, 22);
    additems(ComboBox5, {"所有行业", "IT通讯业", "电子商务", "生物医药", "教育培训", "电子元器件", "商业服务", "餐饮业",
                         "广告业", "娱乐健身", "其他"});
    ComboBox5->Text = " 所有行业";
    GroupBox2 = MakeControl<TGroupBox>(this, this, "GroupBox2", 207, 43, 176, 515);
    GroupBox2->Caption = "私有模版";
    Label8 = MakeControl<TLabel>(this, GroupBox2, "Label8", 6, 32, 60, 13);
    Label8->Caption = "客户名称：";
    search = MakeControl<TEdit>(this, GroupBox2, "search", 8, 56, 121, 22);
    ListBox2 = MakeControl<TListBox>(this, GroupBox2, "ListBox2", 3, 83, 161, 399);
    Label1 = MakeControl<TLabel>(this, this, "Label1", 389, 24, 60, 13);
    Label1->Caption = "模版列表：";
    ListBox1 = MakeControl<TListBox>(this, this, "ListBox1", 389, 43, 177, 512);
    Image1 = MakeControl<TImage>(this, this, "Image1", 600, 24, 391, 513);
    AddBtn = MakeControl<TButton>(this, this, "AddBtn", 572, 560, 93, 25);
    AddBtn->Caption = "添加模版";
    Confirm = MakeControl<TButton>(this, this, "Confirm", 694, 560, 75, 25);
    Confirm->Caption = "更新模版";
    Del = MakeControl<TButton>(this, this, "Del", 806, 560, 75, 25);
    Del->Caption = "删除";
    Cancel = MakeControl<TButton>(this, this, "Cancel", 913, 560, 75, 25);
    Cancel->Caption = "取消";
    Timer1 = new TTimer(this);
    // The timer stands between typing and the search request: searchChange() switches it on, and
    // Timer1Timer() switches it off and sends the request.
    Timer1->Enabled = false;
    Timer1->Interval = 1000;

    OnShow = [this](TObject* s) { FormShow(s); };
    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
    ListBox1->OnClick = [this](TObject* s) { ListBox1Click(s); };
    search->OnChange = [this](TObject* s) { searchChange(s); };
    search->OnEnter = [this](TObject* s) { searchEnter(s); };
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    ListBox2->OnClick = [this](TObject* s) { ListBox2Click(s); };
    Cancel->OnClick = [this](TObject* s) { CancelClick(s); };
    Del->OnClick = [this](TObject* s) { DelClick(s); };
    Confirm->OnClick = [this](TObject* s) { ConfirmClick(s); };
    AddBtn->OnClick = [this](TObject* s) { AddBtnClick(s); };

    // Without a visible template command (the English interface) the
    // catalogue is never needed.
    if (SmartForm && SmartForm->NUpload && !SmartForm->NUpload->Visible && SmartForm->NDownLoad &&
        !SmartForm->NDownLoad->Visible)
        return;
    TIniFile ini(designpath());
    // A missing entry reads as "0", so the categories are requested only when the setting is there
    // with another value.
    if (ini.ReadString("VERSION", "odbc", "0") == "0") return;
    fetchcategories();
}

// The three id lists are made by scan() and belong to the dialog; each may still be null. own_ is
// the dialog's own client, while the main window's client is not freed here.
TUploadfrm::~TUploadfrm()
{
    delete CatLines;
    delete TmpLines;
    delete UserLines;
    delete own_;
}

// The main window is looked up on each call, so own_ is created by the first call made without one
// and then reused. Headers stay on a shared client, therefore post() sets both of them before each
// request.
TIdHTTP& TUploadfrm::http()
{
    if (SmartForm) return SmartForm->webclient();
    if (!own_) own_ = new TIdHTTP;
    return *own_;
}

// The settings are opened anew for each address. A server entry "host//" gets the http scheme in
// front and loses both slashes, so that the path appended below starts with exactly one.
String TUploadfrm::serviceurl(const String& query) const
{
    TIniFile ini(designpath());
    String server = ini.ReadString("TEMPLATE", "server", "").Trim();
    if (server.IsEmpty()) return "";
    // An entry that already names a scheme, such as https, keeps it.
    if (server.Pos("://") == 0) server = "http://" + server;
    while (server.Length() > 0 && server[server.Length()] == '/') server = server.SubString(1, server.Length() - 1);
    return server + "/includes/gettavik.php" + query;
}

// Without an address it raises before the client is touched. Errors of the request itself pass
// through to the caller: fetchcategories() and the last step of ConfirmClick() catch them, the
// other handlers let them go on.
String TUploadfrm::post(const String& query, const String& accept, const String& contenttype, const std::string& body)
{
    const String url = serviceurl(query);
    if (url.IsEmpty()) throw Exception("模版服务器地址未设置（design.ini 的 TEMPLATE/server）");
    TIdHTTP& h = http();
    h.Accept = accept;
    h.ContentType = contenttype;
    return h.Post(url, body);
}

bool TUploadfrm::fetchcategories()
{
    String reply;
    try {
        reply = (post("?a=u", kJson, kFormGbk));
    } catch (const Exception& e) {
        // The four built-in categories stay; the program starts all the same.
        WriteLog("Template categories: " + e.Message);
        return false;
    }
    // Reached only with a reply in hand. After a failed request ComboBox1 and CatLines are both as
    // they were, so they still match.
    scan(reply, "cat_id", "cat_name", ComboBox1->Items(), CatLines);
    return true;
}

// Fits the dialog to the command, so flag has to be set before the dialog is shown. The value 2
// gives the download look, any other value the upload look.
void TUploadfrm::FormShow(TObject*)
{
    const bool download = flag == 2;
    AddBtn->Visible = !download;
    Confirm->Caption = download ? "下载" : "修改";
    Caption = download ? "下载" : "上传";
}

void TUploadfrm::ComboBox1Change(TObject*)
{
    const int i = ComboBox1->ItemIndex;
    if (i < 0) return;
    // The built-in names have no ids: there is nothing to list for them.
    if (!CatLines || i >= CatLines->Count()) return;
    // Kept apart from the combo box, because reloadcategory() and the commands that add or replace
    // a template work from catid.
    catid = CatLines->Strings[i];
    reloadcategory();
}

// Lists the templates of catid without regard to a customer. If post() raises, scan() is not
// reached and the old rows and ids remain together.
void TUploadfrm::reloadcategory()
{
    const String reply = (post("?a=l&id=" + WebEncode(catid), kJson, kFormUtf8));
    scan(reply, "id", "name", ListBox1->Items(), TmpLines);
}

void TUploadfrm::searchChange(TObject*) { Timer1->Enabled = true; }

// Entering the search box drops the chosen customer; customerid() answers "0" until a customer is
// clicked again.
void TUploadfrm::searchEnter(TObject*) { ListBox2->ItemIndex = -1; }

void TUploadfrm::Timer1Timer(TObject*)
{
    // Off first: a search that fails is shown once, not again at every tick.
    Timer1->Enabled = false;
    const String reply = (post("?a=s&search=" + WebEncode(search->Text), kJson, kFormGbk));
    scan(reply, "user_id", "user_name", ListBox2->Items(), UserLines);
}

// Narrows the template list to one customer within the selected category, so it needs both
// selections. The indexes are checked against the id lists and not the visible ones, since the
// built-in categories are visible without having ids.
void TUploadfrm::ListBox2Click(TObject*)
{
    const int c = ComboBox1->ItemIndex, u = ListBox2->ItemIndex;
    if (c < 0 || !CatLines || c >= CatLines->Count()) return;
    if (u < 0 || !UserLines || u >= UserLines->Count()) return;
    catid = CatLines->Strings[c];
    const String reply = (post(
        "?a=l&id=" + WebEncode(catid) + "&userid=" + WebEncode(UserLines->Strings[u]), kJson, kFormUtf8));
    scan(reply, "id", "name", ListBox1->Items(), TmpLines);
}

// Fetches the details of the clicked template and then its thumbnail. The templateid and dir set
// here are what a download reads once ConfirmClick() has closed the dialog.
void TUploadfrm::ListBox1Click(TObject*)
{
    const int i = ListBox1->ItemIndex;
    if (i < 0 || !TmpLines || i >= TmpLines->Count()) return;
    templateid = TmpLines->Strings[i];
    const String reply = (post("?a=d&id=" + WebEncode(templateid), kJson, kFormGbk));
    // The last record that holds every member wins.
    for (const String& rec : WebRecords(reply, "id")) {
        String id, folder, v[4];
        if (!WebMember(rec, "id", id) || !WebMember(rec, "dir", folder)) continue;
        // Id and folder are taken from a record that has both, even if one of the four members
        // below is missing. The combo boxes change only when all four were found, so they don't
        // mix the values of two templates.
        templateid = id;
        dir = folder;
        const char* keys[4] = {"direction", "color", "style", "business"};
        bool all = true;
        // The loop ends at the first missing member, as "all" is part of its condition.
        for (int k = 0; k < 4 && all; ++k) all = WebMember(rec, keys[k], v[k]);
        if (!all) continue;
        ComboBox2->Text = v[0];
        ComboBox3->Text = v[1];
        ComboBox4->Text = v[2];
        ComboBox5->Text = v[3];
    }
    // Only checked ids and folders name a path on the server.
    if (!validtemplateid(templateid) || !validtemplatefolder(dir)) {
        // Removes the thumbnail of the template shown before, which would otherwise appear to
        // belong to this one.
        Image1->Picture()->Assign(nullptr);
        ShowMessage("服务器连接失败，请稍后重试");
        return;
    }
    TIniFile ini(designpath());
    String thumb = ini.ReadString("TEMPLATE", "thumbserver", "").Trim();
    if (thumb.IsEmpty()) {
        // The service's host on port 9966.
        QString base = serviceurl("").qt();
        // Cuts the host out of the service address. With scheme "http" and "host:8080", the "://"
        // is at 4 and the next slash at 16, so 9 characters from 7 on give "host:8080"; the port
        // is then cut off and 9966 takes its place. The address isn't empty here, because post()
        // above raises without a server.
        const int scheme = base.indexOf("://");
        const int end = base.indexOf('/', scheme + 3);
        QString host = base.mid(scheme + 3, end - scheme - 3);
        // A bracketed IPv6 host has colons of its own, so it is cut after the closing bracket:
        // "[a:b]:80" gives "[a:b]". Cutting at the first colon would leave "[a".
        if (host.startsWith('[')) host = host.left(host.indexOf(']') + 1);
        else if (host.contains(':')) host = host.left(host.indexOf(':'));
        thumb = String(base.left(scheme + 3) + host + ":9966");
    }
    String path = "/uploads/template/" + dir;
    if (dir.Pos("/") == 0) path += "/" + templateid;
    path += "/1.jpg";
    TMemoryStream stream;
    try {
        http().Get(thumb + path, &stream);
        // The download leaves the position behind the data it wrote; the picture has to be read
        // from the start.
        stream.Position = 0;
        Image1->Picture()->Assign(nullptr);
        TJPEGImage jpeg;
        jpeg.LoadFromStream(&stream);
        Image1->Picture()->Assign(&jpeg);
        Image1->Width = jpeg.Width;
        Image1->Height = jpeg.Height;
    } catch (const Exception& e) {
        WriteLog("Template thumbnail: " + e.Message);
        ShowMessage("服务器连接失败，请稍后重试");
        return;
    }
    // With the name empty, ConfirmClick() keeps the listed name of the template unless a new one
    // is typed, and AddBtnClick() asks for one.
    TemplateName->Text = "";
}

void TUploadfrm::CancelClick(TObject*) { ModalResult = mrCancel; }

// The id of the selected customer, or "0" when none is selected; newfolder() takes "0" to mean a
// folder without a customer part.
String TUploadfrm::customerid() const
{
    const int u = ListBox2->ItemIndex;
    if (u < 0 || !UserLines || u >= UserLines->Count()) return "0";
    return UserLines->Strings[u];
}

// Builds one of the two forms validtemplatefolder() accepts: for customer "17" it is "17/" and the
// eight digits of today's date, without a customer just the eight digits. The date is that of this
// computer's clock.
String TUploadfrm::newfolder() const
{
    const String day = String(QDate::currentDate().toString("yyyyMMdd"));
    const String c = customerid();
    return c == "0" ? day : c + "/" + day;
}

void TUploadfrm::DelClick(TObject*)
{
    const int i = ListBox1->ItemIndex;
    if (i < 0 || !TmpLines || i >= TmpLines->Count()) {
        MessageDlg("请选择模版！", mtError, TMsgDlgButtons() << mbOK);
        return;
    }
    // Any answer but Yes, closing the question included, leaves the template alone.
    if (MessageDlg("确定删除模版“" + ListBox1->Items()->Get(i) + "”吗？", mtConfirmation,
                   TMsgDlgButtons() << mbYes << mbNo) != mrYes)
        return;
    post("?a=e&tmptid=" + WebEncode(TmpLines->Strings[i]), kJson, kFormGbk);
    // If the deletion request raised, this is not reached and the row stays in the list. Without a
    // category there is nothing to ask for.
    if (ComboBox1->ItemIndex >= 0 && !catid.IsEmpty()) reloadcategory();
}

// In download mode this just accepts the selection. In upload mode it replaces the selected
// template: a record with a new id is added, the old record is deleted, and the caller sends the
// files to the new id.
void TUploadfrm::ConfirmClick(TObject*)
{
    // Compared as text: an empty catid and "0" sort before "1" and are refused, while "1", "2" or
    // "10" pass.
    if (catid < String("1")) {
        MessageDlg("请选择产品类型！", mtError, TMsgDlgButtons() << mbOK);
        return;
    }
    if (flag != 1) {
        ModalResult = mrOk;
        return;
    }
    const int i = ListBox1->ItemIndex;
    if (i < 0 || !TmpLines || i >= TmpLines->Count()) {
        MessageDlg("请选择模版！", mtError, TMsgDlgButtons() << mbOK);
        return;
    }
    // An empty name field means that the template keeps the name it has in the list.
    const String name = TemplateName->Text->IsEmpty() ? ListBox1->Items()->Get(i) : String(TemplateName->Text);
    // templateid is about to become the new id, so the id to delete is held separately; the log
    // line below needs it too.
    const String oldid = TmpLines->Strings[i];
    const String folder = newfolder();
    const int pages = SmartForm && SmartForm->PageControl1 ? SmartForm->PageControl1->PageCount() : 1;
    // The new record first: the old one goes only once the new one exists.
    const String reply = trimmedid((post(
        "?a=a",
        kJson, kFormGbk,
        WebJsonForm({{"userid", customerid()}, {"catid", catid}, {"name", name}, {"dir", folder},
                     {"direction", ComboBox2->Text}, {"color", ComboBox3->Text}, {"style", ComboBox4->Text},
                     {"business", ComboBox5->Text}, {"background", "back.pdf"}, {"width", number(PageWidth)},
                     {"height", number(PageHeight)}, {"pagecnt", IntToStr(pages)}}))));
    // An empty reply or an error page is not a row of digits. Returning here comes before the
    // deletion request, so the old template survives and the dialog stays open.
    if (!validtemplateid(reply)) {
        MessageDlg("模版服务器没有返回有效的模版编号，原模版未删除。", mtError, TMsgDlgButtons() << mbOK);
        return;
    }
    templateid = reply;
    dir = folder;
    // A failure here is logged and not raised, because the dialog must still close with mrOk: the
    // new record exists, and its files are sent only after that.
    try {
        post("?a=e&tmptid=" + WebEncode(oldid), kJson, kFormGbk);
        reloadcategory();
    } catch (const Exception& e) {
        // The new record stands; the old one stays listed until it is deleted by hand.
        WriteLog("Template update, deleting " + oldid + ": " + e.Message);
    }
    ModalResult = mrOk;
}

// Adds a template under a new id. It needs no selected template, but unlike ConfirmClick() it
// insists on a typed name, there being no listed one to fall back on.
void TUploadfrm::AddBtnClick(TObject*)
{
    if (SmartForm) SmartForm->getinidata1();
    if (catid < String("1")) {
        MessageDlg("请选择产品类型！", mtError, TMsgDlgButtons() << mbOK);
        return;
    }
    if (TemplateName->Text->IsEmpty()) {
        MessageDlg("请输入模版名称！", mtError, TMsgDlgButtons() << mbOK);
        return;
    }
    const String folder = newfolder();
    const int pages = SmartForm && SmartForm->PageControl1 ? SmartForm->PageControl1->PageCount() : 1;
    const std::pair<String, String> members[] = {
        {"userid", customerid()},     {"catid", catid},
        {"name", TemplateName->Text}, {"dir", folder},
        {"direction", ComboBox2->Text}, {"color", ComboBox3->Text},
        {"style", ComboBox4->Text},   {"business", ComboBox5->Text},
        {"background", "back.pdf"},   {"width", number(PageWidth)},
        {"height", number(PageHeight)}, {"fallbackfonts", SmartForm ? SmartForm->fallbackfonts : String()},
        {"pagecnt", IntToStr(pages)}};
    // The object travels as the text of one form field, so it is put together here. A size above 1
    // means that a member already follows the brace, which puts a comma before each member but the
    // first. Numbers are written as strings as well.
    QString obj = "{";
    for (const auto& [k, v] : members) {
        if (obj.size() > 1) obj += ',';
        obj += "\"" + WebJsonEscape(k).qt() + "\":\"" + WebJsonEscape(v).qt() + "\"";
    }
    obj += "}";
    // JSON escaping comes first and form encoding second: a "&" or "=" within a name would
    // otherwise end the json field early.
    const String reply = trimmedid(post("?a=a", "text/html", kFormUtf8, "json=" + WebEncode(String(obj)).toStdString()));
    if (!validtemplateid(reply)) {
        MessageDlg("模版服务器没有返回有效的模版编号。", mtError, TMsgDlgButtons() << mbOK);
        return;
    }
    templateid = reply;
    dir = folder;
    // Reached only with a valid new id; templateuploadcommand() takes mrOk as the sign to send the
    // files to templateid and dir.
    ModalResult = mrOk;
}
