#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <QSaveFile>

#include <sys/random.h>

#include <cerrno>

#include "base/i18.h"
#include "app/smartform.h"
#include "datatools/datatools_forms.h"

Tgencodefrm* gencodefrm = nullptr;

Tgencodefrm::Tgencodefrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "gencodefrm";
    Caption = "生成防伪码";
    ClientWidth = 420;
    ClientHeight = 260;
    const char* labels[] = {"前缀：", "数量：", "起始号：", "流水号位数：", "随机位数：", "输出文件："};
    for (int i = 0; i < 6; ++i) {
        TLabel* l = MakeControl<TLabel>(this, this, "Label" + IntToStr(i + 1), 16, 20 + 32 * i, 90, 14);
        l->Caption = labels[i];
    }
    Edit1 = MakeControl<TEdit>(this, this, "Edit1", 110, 16, 200, 22);
    Edit1->Text = "122";
    CountEdt = MakeControl<TEdit>(this, this, "CountEdt", 110, 48, 200, 22);
    CountEdt->Text = "1000";
    StartEdt = MakeControl<TEdit>(this, this, "StartEdt", 110, 80, 200, 22);
    StartEdt->Text = "1";
    SerialLenEdt = MakeControl<TEdit>(this, this, "SerialLenEdt", 110, 112, 200, 22);
    SerialLenEdt->Text = "6";
    RandLenEdt = MakeControl<TEdit>(this, this, "RandLenEdt", 110, 144, 200, 22);
    RandLenEdt->Text = "6";
    for (TEdit* e : {CountEdt, StartEdt, SerialLenEdt, RandLenEdt}) e->NumbersOnly = true;
    FileEdit = MakeControl<TEdit>(this, this, "FileEdit", 110, 176, 200, 22);
    FileBtn = MakeControl<TButton>(this, this, "FileBtn", 318, 174, 75, 25);
    FileBtn->Caption = "浏览...";
    ConfirmBtn = MakeControl<TButton>(this, this, "ConfirmBtn", 110, 220, 75, 25);
    ConfirmBtn->Caption = "生成";
    CloseBtn = MakeControl<TButton>(this, this, "CloseBtn", 235, 220, 75, 25);
    CloseBtn->Caption = "关闭";
    CloseBtn->ModalResult = mrCancel;
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Filter = "Csv files (*.csv)|*.csv";
    SaveDialog1->DefaultExt = "csv";
    FileBtn->OnClick = [this](TObject* s) { FileBtnClick(s); };
    ConfirmBtn->OnClick = [this](TObject* s) { ConfirmBtnClick(s); };
    loginfields = [](String& token, String& qrurl, String& cbatchid) {
        if (!SmartForm) return;
        token = SmartForm->token;
        qrurl = SmartForm->qrurl;
        cbatchid = SmartForm->cbatchid;
    };
}

void Tgencodefrm::FileBtnClick(TObject*)
{
    if (SaveDialog1->Execute()) FileEdit->Text = SaveDialog1->FileName;
}

namespace {
// Digits from the system's strong random source, without modulo bias.
bool randomdigits(int n, QByteArray& out)
{
    out.clear();
    while (out.size() < n) {
        unsigned char buf[64];
        const ssize_t got = getrandom(buf, sizeof buf, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t i = 0; i < got && out.size() < n; ++i)
            if (buf[i] < 250) out += char('0' + buf[i] % 10);
    }
    return true;
}

String cleaned(const String& s)
{
    QString t = s.qt();
    t.remove('\r').remove('\n');
    return String(t.trimmed());
}
}  // namespace

void Tgencodefrm::ConfirmBtnClick(TObject*)
{
    auto fail = [this](const String& text) { vcl::ShowMessageBox(text, Caption, MB_OK); };
    struct Box {
        TEdit* edit;
        long long low, high;
        long long value = 0;
    } boxes[] = {{CountEdt, 1, 1000000}, {StartEdt, 0, 999999999999LL}, {SerialLenEdt, 1, 12}, {RandLenEdt, 0, 16}};
    for (Box& b : boxes) {
        bool ok = false;
        b.value = String(b.edit->Text).Trim().qt().toLongLong(&ok);
        if (!ok) {
            fail(geti18("342"));
            return;
        }
        // "cannot be greater than" only fits a value above the range; one
        // below it is simply not a valid value. The bounds pass on as
        // 64-bit numbers: the start's upper bound does not fit an int.
        if (b.value < b.low) {
            fail(geti18("342"));
            return;
        }
        if (b.value > b.high) {
            fail(Format(geti18("334"), b.high));
            return;
        }
    }
    const long long count = boxes[0].value, start = boxes[1].value;
    const int width = int(boxes[2].value), randlen = int(boxes[3].value);
    long long limit = 1;
    for (int i = 0; i < width; ++i) limit *= 10;
    if (start + count - 1 >= limit) {
        fail(Format(geti18("334"), limit - count));
        return;
    }
    const String prefix = Edit1->Text;
    for (QChar c : prefix.qt())
        if (!c.isPrint() || c.isSpace() || c == ',' || c == '"') {
            fail("前缀只能包含可打印字符，不能有逗号、双引号或空格。");
            return;
        }
    String token, qrurl, cbatchid;
    if (loginfields) loginfields(token, qrurl, cbatchid);
    // The platform's code addresses name it; the token itself only proves
    // the login and never goes into the file.
    const bool platform = qrurl.Pos("weixin") > 0 || qrurl.Pos("mirel") > 0;
    if (platform && token.IsEmpty()) {
        fail("请先登录平台！");
        return;
    }
    const String path = String(FileEdit->Text).Trim();
    if (path.IsEmpty()) {
        fail("请选择输出文件！");
        return;
    }
    const QByteArray url = vcl::toAnsi(qrurl.qt()), batch = vcl::toAnsi(cleaned(cbatchid).qt());
    const QByteArray pre = vcl::toAnsi(prefix.qt());
    QByteArray body = platform ? "code,url,batchid\r\n" : "code\r\n";
    QByteArray digits;
    for (long long k = 0; k < count; ++k) {
        QByteArray code = pre + QByteArray::number(start + k).rightJustified(width, '0');
        if (randlen > 0) {
            if (!randomdigits(randlen, digits)) {
                fail("无法取得随机数。");
                return;
            }
            code += digits;
        }
        body += code;
        if (platform) body += "," + url + code + "," + batch;
        body += "\r\n";
    }
    // Beside the target, renamed over it when complete: a failure leaves the
    // old file as it was.
    QSaveFile f(UnixPath(path).qt());
    if (!f.open(QIODevice::WriteOnly) || f.write(body) != body.size() || !f.commit()) {
        fail("无法写入文件：" + path + "\n" + String(f.errorString()));
        return;
    }
    vcl::ShowMessageBox("已生成 " + IntToStr(count) + " 条防伪码\n" + path, Caption, MB_OK);
}

TMergefrm* Mergefrm = nullptr;

TMergefrm::TMergefrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "Mergefrm";
    Caption = "合并数据";
    ClientWidth = 320;
    ClientHeight = 120;
    CloseBtn = MakeControl<TButton>(this, this, "CloseBtn", 122, 80, 75, 25);
    CloseBtn->Caption = "关闭";
    CloseBtn->ModalResult = mrCancel;
}
