// Web pictures of a record: fetched into the job's work folder, used once
// and deleted after drawing.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "idhttp.h"
#include "model/elements.h"
#include "pdf/pdf_thread.h"

String downloadname(const String& url)
{
    // The text after the first "=", or the whole address; characters no
    // file name holds become "_", so the name stays inside the folder.
    const QString u = url.qt();
    const int eq = u.indexOf('=');
    QString key = eq >= 0 ? u.mid(eq + 1) : u;
    for (QChar& c : key)
        if (QString("\\/:*?\"<>|").contains(c) || c < QChar(32)) c = '_';
    if (key.isEmpty() || key == "." || key == "..") key = "_" + key;
    // A long key keeps its start and a digest of the whole, within the
    // length a file name may have.
    if (key.size() > 100)
        key = key.left(60) + "_" +
              QString::fromLatin1(QCryptographicHash::hash(u.toUtf8(), QCryptographicHash::Sha1).toHex());
    return String(key + ".jpg");
}

bool PDFThread::downloadpicture(const String& url, himage* obj)
{
    const String folder = workdir();
    QDir().mkpath(folder.qt());
    const String target = folder + downloadname(url);
    TIdHTTP http;
    http.ConnectTimeout = 10000;
    http.ReadTimeout = 30000;
    // A server that keeps just above the low-speed bound would hold the
    // record for hours: the whole download is bounded too.
    http.TotalTimeout = 1000 * (settings ? settings->downloadseconds : DesignSettings().downloadseconds);
    try {
        TMemoryStream body;
        http.Get(url, &body);
        QSaveFile f(target.qt());
        if (!f.open(QIODevice::WriteOnly) || f.write(static_cast<const char*>(body.Memory()), body.Size) != body.Size ||
            !f.commit())
            throw EIdException("写入失败：" + target);
    } catch (const std::exception& e) {
        pictureerror("网络图片下载失败：" + url + " " + String(e.what()));
        return false;
    }
    obj->pathname = target;
    downloaded_.insert(target.toStdString());
    return true;
}
