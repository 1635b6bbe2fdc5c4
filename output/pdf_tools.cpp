#include "output/pdf_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "app/gsapi.h"
#include "base/log.h"
#include "app/smartform.h"
#include "model/pdf_pages.h"
#include "vcl/dialogs.h"
#include "vcl/filemode.h"

String greycopyname(String input) {
    QString p = input.qt();
    p.replace('\\', '/');
    if (p.endsWith(".pdf", Qt::CaseInsensitive)) p.chop(4);
    return String(p + QString::fromUtf8("_单黑.pdf"));
}

bool pdfgray(const String& input, String* error) {
    auto failed = [&](const String& why) {
        String msg = "转单黑失败：" + input + "：" + why;
        WriteLog(msg);
        if (error) *error = why;
        return false;
    };
    QString in = input.qt();
    in.replace('\\', '/');
    QString out = greycopyname(input).qt();
    if (!QFileInfo(in).isFile()) return failed("文件不存在");
    // Guard against the copy's name naming the input (a link, a folder
    // spelled two ways).
    if (QFileInfo(out).exists() && QFileInfo(out).canonicalFilePath() == QFileInfo(in).canonicalFilePath())
        return failed("输出文件与输入文件相同");

    const QString dir = QFileInfo(out).absolutePath();
    QTemporaryFile process(dir + "/.tavik_process_XXXXXX.pdf");
    QTemporaryFile tmp(dir + "/.tavik_gray_XXXXXX.pdf");
    if (!process.open() || !tmp.open()) return failed("无法写入 " + String(dir));
    process.close();
    tmp.close();
    // One pdfwrite run of Ghostscript from `from` to `to` with the given
    // colour options; empty when it succeeded, else its code and what it said.
    auto pdfwrite = [](std::vector<std::string> colour, const QString& from, const QTemporaryFile& to) {
        std::vector<std::string> args = {"pdf2tif", "-dQUIET", "-dSAFER", "-dBATCH", "-sDEVICE=pdfwrite",
                                         "-dNOPAUSE"};
        args.insert(args.end(), colour.begin(), colour.end());
        args.insert(args.end(), {"-dNOPROMPT", "-o", to.fileName().toStdString(), from.toStdString()});
        std::string printed;
        const int code = gsrun(args, &printed);
        return code == 0 ? String()
                         : "Ghostscript " + IntToStr(code) + " " +
                               String(QString::fromLocal8Bit(printed.c_str()).trimmed());
    };
    // Converting to grey keeps Separation and DeviceN colours on plates of
    // their own, and the copy must print on the black plate alone: so spot
    // colours first become their process alternates, and that copy goes grey.
    String why = pdfwrite({"-dPreserveSeparation=false", "-dPreserveDeviceN=false"}, in, process);
    if (why.IsEmpty()) why = pdfwrite({"-sColorConversionStrategy=Gray"}, process.fileName(), tmp);
    if (!why.IsEmpty()) return failed(why);
    QFile f(tmp.fileName());
    if (f.size() == 0) return failed("Ghostscript 没有写出文件");
    // The temporary was private; the copy is an ordinary file of the user.
    GiveNewFileMode(String(tmp.fileName()));
    QFile::remove(out);
    if (!f.rename(out)) return failed("无法写入 " + String(out));
    tmp.setAutoRemove(false);
    return true;
}

void TSmartForm::NPdfgrayClick(TObject*) {
    OpenDialog1->FileName = "";
    OpenDialog1->Filter = "PDF files (*.pdf)|*.pdf";
    OpenDialog1->DefaultExt = "pdf";
    if (!OpenDialog1->Execute()) return;
    String error;
    if (!pdfgray(OpenDialog1->FileName, &error)) ShowMessage("转单黑失败：" + error);
}

bool TSmartForm::pdf2bmp(String, int ratio, int) {
    // The page images live in the program's folder, as back.pdf does.
    QFile::remove((ProgramDir() + "1back.Png").qt());
    String back = ProgramDir() + "back.pdf";
    if (!FileExists(back)) {
        ShowMessage(back + "文件不存在！");
        return true;
    }
    splitPdfToPng(ratio, ProgramDir());
    return false;
}
