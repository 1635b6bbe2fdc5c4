// The platform login: the dialog, the desktop and mobile login commands and
// the wizard's platform kind. A login changes nothing until all of its
// requests have answered, so a failure leaves everything ready for a retry;
// the password goes to the credentials file only.
#include <QString>

#include "base/i18.h"
#include "base/log.h"
#include "base/settings.h"
#include "app/smartform.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"
#include "idhttp.h"
#include "vcl/inifiles.h"
#include "web/platform_forms.h"
#include "web/platform_session.h"
#include "web/web_reply.h"

// Logs in to the platform and fills the task panel with the companies the account may choose from.
// The desktop and mobile commands share platformlogin(), which shows the dialog, posts the name
// and password for a token, and then uses the token for the remaining requests. The wizard has its
// own path with its own boxes and service addresses. Both gather their replies in locals first,
// then store the token with its origin, fill the company box, show the panel and last save the
// login.
Tloginfrm* loginfrm = nullptr;

Tloginfrm::Tloginfrm(TComponent* AOwner) : TForm(AOwner)
{
    Name = "loginfrm";
    ClientWidth = 412;
    ClientHeight = 222;
    BorderStyle = fbsDialog;
    i18reader t;
    label1 = MakeControl<TLabel>(this, this, "label1", 20, 36, 90, 20);
    label1->Caption = t.text("440", "平台网址：");
    label1->Alignment = taRightJustify;
    UrlEdt = MakeControl<TEdit>(this, this, "UrlEdt", 116, 32, 270, 24);
    Label2 = MakeControl<TLabel>(this, this, "Label2", 20, 76, 90, 20);
    Label2->Caption = t.text("282", "用户名：");
    Label2->Alignment = taRightJustify;
    LoginEdt = MakeControl<TEdit>(this, this, "LoginEdt", 116, 72, 270, 24);
    Label3 = MakeControl<TLabel>(this, this, "Label3", 20, 116, 90, 20);
    Label3->Caption = t.text("283", "密  码：");
    Label3->Alignment = taRightJustify;
    LoginPwd = MakeControl<TEdit>(this, this, "LoginPwd", 116, 112, 270, 24);
    LoginPwd->PasswordChar = L'*';
    Confirm = MakeControl<TButton>(this, this, "Confirm", 110, 166, 90, 30);
    Confirm->Caption = t.text("96", "确定");
    Confirm->OnClick = [this](TObject* s) { ConfirmClick(s); };
    Cancel = MakeControl<TButton>(this, this, "Cancel", 220, 166, 90, 30);
    Cancel->Caption = t.text("97", "取消");
    Cancel->OnClick = [this](TObject* s) { CancelClick(s); };
}

// Setting ModalResult ends ShowModal(); platformlogin() goes on for mrOk alone.
void Tloginfrm::ConfirmClick(TObject*) { ModalResult = mrOk; }
void Tloginfrm::CancelClick(TObject*) { ModalResult = mrCancel; }

namespace {

const char* const kLoginPath = "index.php?g=Anti&m=Login&a=";

void showerror(const String& what, const Exception& e)
{
    // The client's messages name no token, password or query.
    WriteLog(what + ": " + e.Message);
    vcl::ShowMessageBox(what + "：" + e.Message, "Tavik", MB_OK | MB_ICONERROR);
}

// Throws on to the caller when something can't be saved. Both callers catch that after the panel
// is already up, so the user stays logged in.
void rememberlogin(const String& url, const String& user, const String& password)
{
    {
        TMemIniFile ini(designpath());
        ini.WriteString("CA", "url", url);
        ini.WriteString("CA", "username", user);
        // Blanks a password entry left in the file but never creates one.
        if (ini.ValueExists("CA", "password")) ini.WriteString("CA", "password", "");
        // TMemIniFile keeps its changes in memory until this call writes them.
        ini.UpdateFile();
    }
    keepplatformpassword(password);
}

void showtaskpanel(TSmartForm& f, const String& user)
{
    f.Label3->Caption = "用户" + user + "已登录";
    f.TabSheet5->Visible = true;
    f.TabSheet5->TabVisible = true;
    f.PageControl2->ActivePage = f.TabSheet5;   // its page index 3
}

void platformlogin(TSmartForm& f, bool mobile)
{
    if (!loginfrm) return;
    const PlatformSettings settings = readplatformsettings();
    loginfrm->Caption = geti18("519");
    // The address is reset from the settings at each login, as the two kinds differ in it; the
    // name and password boxes keep their text.
    loginfrm->UrlEdt->Text = mobile ? settings.mobileurl : settings.desktopurl;
    if (loginfrm->ShowModal() != mrOk) return;

    // The request paths are appended directly, so the address must bring its own trailing slash.
    const String base = loginfrm->UrlEdt->Text;
    const String user = loginfrm->LoginEdt->Text;
    const String password = loginfrm->LoginPwd->Text;
    TIdHTTP& http = f.webclient();
    http.Accept = "text/html";
    http.ContentType = "application/x-www-form-urlencoded;charset=utf-8";

    String token;
    try {
        token = http.Post(base + kLoginPath + "index", jsonform({{"Username", user}, {"Password", password}}));
    } catch (const Exception& e) {
        showerror("平台登录失败", e);
        return;
    }
    // The reply itself is the token. The desktop login takes 1 to 50 characters, so a reply of 51
    // counts as a refusal; the mobile login takes any reply that isn't empty.
    const bool accepted = mobile ? !token.IsEmpty() : (!token.IsEmpty() && token.Length() <= 50);
    if (!accepted) {
        vcl::ShowMessageBox("密码不正确", "", MB_OK);
        return;
    }

    // The rest of the login: nothing is kept unless every request answers.
    const String who = (mobile ? "&userid=" : "&token=") + WebEncode(token);
    String qr, batch, companies;
    try {
        // The mobile kind builds this address itself, while the desktop kind has to ask the
        // service for it.
        if (mobile) qr = settings.mobileurl + "index.php?g=Wap&m=Preview&a=index&c=";
        else qr = http.Post(base + kLoginPath + "getqr&token=" + WebEncode(token), std::string());
        batch = http.Post(base + kLoginPath + "getbatchid" + who, std::string());
        companies = http.Post(base + kLoginPath + "getVendorsapi" + who, std::string(), {{"CA-Token", token}});
    } catch (const Exception& e) {
        showerror("平台登录失败", e);
        return;
    }

    // From here on the form's state changes; the returns above leave it as it was.
    f.token = token;
    // The origin is kept beside the token so that later requests can tell whether the token
    // belongs to their address.
    f.tokenorigin = weborigin(base);
    f.qrurl = qr;
    // A reply's line break is no part of the batch id.
    f.cbatchid = String(batch.qt().trimmed());
    if (gencodefrm && gencodefrm->Edit1) gencodefrm->Edit1->Text = batchprefix(f.cbatchid);
    f.Ncode->Enabled = true;
    // Both login commands go off together, whichever one was used.
    f.N3151->Enabled = false;
    f.N3152->Enabled = false;

    // A flat list of name, id, name, id: item i of CorpBox has its name at 2 * i and its id at 2 *
    // i + 1. pairlookup() relies on that order.
    f.corplist = std::make_unique<TStringList>();
    f.CorpBox->Items()->Clear();
    f.CorpBox->Text = "";
    // The members' values are unescaped as they are read (\uXXXX included).
    for (const String& record : WebRecords(companies, "name")) {
        String name, id;
        WebMember(record, "name", name);
        f.CorpBox->Items()->Add(name);
        f.corplist->Add(name);
        // Going on after a missing id would shift every later pair. With A/1 and then B without an
        // id, the list ends as A, 1, B, and looking up B gives an empty id.
        if (!WebMember(record, "id", id)) break;
        f.corplist->Add(id);
    }
    showtaskpanel(f, user);
    try {
        rememberlogin(base, user, password);
    } catch (const Exception& e) {
        showerror("无法保存登录信息", e);
    }
}

}  // namespace

void TSmartForm::N3151Click(TObject*) { platformlogin(*this, false); }
void TSmartForm::N3152Click(TObject*) { platformlogin(*this, true); }

// The wizard's login, with the address, name and password from the wizard's own boxes. Token and
// company pairs are stored in the wizard, while the names go into the main window's CorpBox.
void wizardplatformlogin(TSeldatasrcForm& w)
{
    TSmartForm* f = SmartForm;
    if (!f) return;
    const String base = w.UrlEdt->Text;
    const String user = w.LoginEdt->Text;
    const String password = w.LoginPwd->Text;
    TIdHTTP& http = f->webclient();
    http.Accept = "text/html";
    http.ContentType = "application/x-www-form-urlencoded;charset=utf-8";
    String token, vendors;
    try {
        // The service's token is its whole reply.
        token = http.Post(base + "loginapi.action", jsonform({{"Username", user}, {"Password", password}}));
        if (token.IsEmpty()) {
            vcl::ShowMessageBox("密码不正确", "Tavik", MB_OK);
            return;
        }
        // Here the token travels in a header with an empty body, not in the address.
        vendors = http.Post(base + "getVendorsapi.action", std::string(), {{"CA-Token", token}});
    } catch (const Exception& e) {
        showerror("平台登录失败", e);
        return;
    }
    w.token = token;
    w.tokenorigin = weborigin(base);
    // The wizard holds this list by plain pointer, so the one from an earlier login is freed
    // first.
    delete w.corplist;
    w.corplist = new TStringList;
    f->CorpBox->Items()->Clear();
    for (const String& record : WebRecords(vendors, "VendorName")) {
        String name, id;
        WebMember(record, "VendorName", name);
        f->CorpBox->Items()->Add(name);
        w.corplist->Add(name);
        // Stops at a record without an id, for the same reason as in platformlogin(): names and
        // ids must stay paired.
        if (!WebMember(record, "VendorID", id)) break;
        w.corplist->Add(id);
    }
    // Closes the wizard as if cancelled although the login worked; the work goes on in the task
    // panel.
    w.ModalResult = mrCancel;
    showtaskpanel(*f, user);
    try {
        rememberlogin(base, user, password);
    } catch (const Exception& e) {
        showerror("无法保存登录信息", e);
    }
}
