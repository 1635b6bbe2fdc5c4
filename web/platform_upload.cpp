// The printed-code upload. The job's trace file joins the lines an earlier
// upload left (those first) in the pending file, which is then sent batch by
// batch, each packed into a ZIP archive in memory. A batch counts as sent
// only when the platform accepted it; whatever was not accepted stays in the
// pending file for the next upload, so no printed code is lost or reported
// twice by a failure half-way.
#include "web/platform_upload.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <vector>

#include "base/log.h"
#include "app/smartform.h"
#include "dialogs/dialog_forms.h"
#include "idhttp.h"
#include "output/zip.h"
#include "web/platform_forms.h"
#include "web/platform_session.h"
#include "web/web_reply.h"

String printedcodefile() { return ProgramDir() + "output/qrcode.sql"; }
String pendingcodefile() { return ProgramDir() + "output/qrcode1.sql"; }

namespace {

// A line longer than this comes in pieces, each counted as a line.
constexpr qint64 kMaxLine = 17999;
constexpr int kBatch = 5000;

// The new trace file appended to the pending lines (or renamed into their
// place). The pending file is replaced only when complete.
void takecodefile()
{
    const QString codes = printedcodefile().qt(), pending = pendingcodefile().qt();
    if (!QFile::exists(codes)) return;
    if (!QFile::exists(pending)) {
        if (!QFile::rename(codes, pending)) throw Exception("无法改名文件 " + String(codes));
        return;
    }
    QSaveFile out(pending);
    QFile old(pending), add(codes);
    if (!out.open(QIODevice::WriteOnly) || !old.open(QIODevice::ReadOnly) || !add.open(QIODevice::ReadOnly))
        throw Exception("无法合并文件 " + String(pending));
    auto copy = [&out](QFile& in, bool endline) {
        QByteArray last;
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(1 << 16);
            if (chunk.isEmpty() || out.write(chunk) != chunk.size()) return false;
            last = chunk;
        }
        if (endline && !last.isEmpty() && !last.endsWith('\n')) return out.write("\r\n") == 2;
        return true;
    };
    if (!copy(old, true) || !copy(add, false) || !out.commit()) throw Exception("无法合并文件 " + String(pending));
    add.close();
    QFile::remove(codes);
}

// Keeps the pending file's bytes from `from` on (the lines not accepted).
void keeprest(const QString& pending, qint64 from)
{
    QFile in(pending);
    QSaveFile out(pending);
    bool ok = in.open(QIODevice::ReadOnly) && in.seek(from) && out.open(QIODevice::WriteOnly);
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    in.close();
    if (!ok || !out.commit()) WriteLog("The codes not yet uploaded could not be cut from " + String(pending));
}

std::string zipbatch(const std::vector<QByteArray>& lines)
{
    QByteArray text;
    for (const QByteArray& l : lines) text += l + "\r\n";
    const unsigned room = unsigned(text.size()) + unsigned(text.size()) / 8 + 65536;
    HZIP z = CreateZip(nullptr, room, nullptr);
    if (!z) throw Exception("无法打包上传数据");
    ZRESULT r = ZipAdd(z, "qrcode.sql", text.constData(), unsigned(text.size()));
    void* buf = nullptr;
    unsigned long len = 0;
    if (r == ZipResultOk) r = ZipGetMemory(z, &buf, &len);
    std::string out;
    if (r == ZipResultOk) out.assign(static_cast<const char*>(buf), len);
    CloseZipZ(z);
    if (r != ZipResultOk) throw Exception("无法打包上传数据");
    return out;
}

String parameters(TSmartForm& f, const String& url)
{
    return "&token=" + WebEncode(tokenfor(f, url)) + "&batchid=" + WebEncode(f.batchid) +
           "&corpid=" + WebEncode(f.corpid) + "&spid=" + WebEncode(f.spid);
}

// The random grid's two pictures, after each accepted batch. Their replies
// are not read; a failure is logged and the upload goes on.
void postpictures(TSmartForm& f, const String& base)
{
    if (!randgridfrm) return;
    const std::pair<TEdit*, const char*> pictures[] = {{randgridfrm->Edit1, "uplogoone"}, {randgridfrm->Edit2, "uplogotwo"}};
    for (const auto& [edit, action] : pictures) {
        if (!edit || !FileExists(String(edit->Text))) continue;
        const String url = base + "index.php?g=Anti&m=Login&a=" + action;
        try {
            TIdMultiPartFormDataStream form;
            form.AddFormField("filename", "filegrid");
            form.AddFile("filename", String(edit->Text), "multipart/form-data");
            f.webclient().Post(url + parameters(f, url), form, tokenheader(f, url));
        } catch (const Exception& e) {
            WriteLog(String("The picture upload ") + action + " failed: " + e.Message);
        }
    }
}

}  // namespace

void TSmartForm::UpdataClick(TObject*)
{
    const QString pending = pendingcodefile().qt();
    if (!QFile::exists(printedcodefile().qt()) && !QFile::exists(pending)) return;
    // Only files the job wrote are read (a FIFO there would never end).
    for (const QString& p : {printedcodefile().qt(), pending}) {
        if (QFile::exists(p) && !QFileInfo(p).isFile()) {
            vcl::ShowMessageBox("无法读取文件 " + String(p), "Tavik", MB_OK | MB_ICONERROR);
            return;
        }
    }
    try {
        takecodefile();
    } catch (const Exception& e) {
        vcl::ShowMessageBox(e.Message, "Tavik", MB_OK | MB_ICONERROR);
        return;
    }
    QFile in(pending);
    if (!in.open(QIODevice::ReadOnly)) {
        vcl::ShowMessageBox("无法读取文件 " + String(pending), "Tavik", MB_OK | MB_ICONERROR);
        return;
    }
    const String base = loginfrm ? String(loginfrm->UrlEdt->Text) : String();
    TIdHTTP& http = webclient();
    http.ContentType = "application/x-www-form-urlencoded;charset=utf-8";
    std::vector<QByteArray> lines;
    qint64 sentto = 0;   // the pending file's bytes before this are accepted
    int batchno = 0;
    // Sends the lines read so far; false when the platform did not take them.
    auto send = [&]() {
        const String url = base + "index.php?g=Anti&m=Login&a=updata&k=" + (batchno == 0 ? "b" : "c");
        String reply;
        try {
            TIdMultiPartFormDataStream form;
            form.AddFormField("filename", "qrcode.sql");
            form.AddFileData("filename", "qrcode.zip", zipbatch(lines), "multipart/form-data");
            reply = http.Post(url + parameters(*this, url), form, tokenheader(*this, url));
        } catch (const Exception& e) {
            WriteLog("The printed-code upload failed: " + e.Message);
            vcl::ShowMessageBox("上传数据失败：" + e.Message, "Tavik", MB_OK | MB_ICONERROR);
            return false;
        }
        if (reply.Pos("recharge") > 0) {
            vcl::ShowMessageBox("费用不够，请充值！", "Tavik", MB_OK);
            return false;
        }
        lines.clear();
        sentto = in.pos();
        postpictures(*this, base);
        ++batchno;
        return true;
    };
    int k = 0;
    bool ok = true;
    while (ok && !in.atEnd()) {
        QByteArray line = in.readLine(kMaxLine + 1);
        if (line.isEmpty()) break;
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        lines.push_back(line);
        if (k % kBatch == 0 || k == recordcnt - 1) ok = send();
        ++k;
    }
    if (ok && !lines.empty()) ok = send();
    in.close();
    if (!ok) {
        keeprest(pending, sentto);
        return;
    }
    QFile::remove(pending);
    vcl::ShowMessageBox("上传结束", "Tavik", MB_OK);
}
