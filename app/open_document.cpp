#include "app/open_document.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

void opendocument(const String& path, std::function<void(const String& why)> failed)
{
    auto fail = std::make_shared<std::function<void(const String&)>>(std::move(failed));
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path.qt())) && *fail)
            (*fail)("系统中没有打开文件的程序（没有 xdg-open）");
        return;
    }
    // xdg-open tells by its exit status whether it found a program; it may
    // also wait for the program to end, so it runs on its own.
    auto* p = new QProcess(QCoreApplication::instance());
    p->setProgram(opener);
    p->setArguments({path.qt()});
    p->setProcessChannelMode(QProcess::MergedChannels);
    // Only the end of what it (or the program it waits for) writes is kept.
    auto tail = std::make_shared<QByteArray>();
    QObject::connect(p, &QProcess::readyRead, p, [p, tail] { *tail = (*tail + p->readAll()).right(1024); });
    QObject::connect(p, &QProcess::errorOccurred, p, [p, fail](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart) return;
        if (*fail) (*fail)("xdg-open 无法启动：" + String(p->errorString()));
        p->deleteLater();
    });
    QObject::connect(p, &QProcess::finished, p, [p, fail, tail](int code, QProcess::ExitStatus status) {
        if ((status != QProcess::NormalExit || code != 0) && *fail) {
            // Its last line says why ("no method available for opening ...").
            QString said = QString::fromLocal8Bit(*tail + p->readAll()).trimmed();
            said = said.section('\n', -1).trimmed().left(300);
            String why = code == 3 ? String("系统中没有打开这类文件的程序") : "xdg-open 失败（" + IntToStr(code) + "）";
            if (!said.isEmpty()) why += "：" + String(said);
            (*fail)(why);
        }
        p->deleteLater();
    });
    p->start();
}
