// The window's side of a job's end: merging a finished part of the
// temporary documents into the output when a message asks for it, with the
// cut-mark and die-line twins beside it, packing it into an archive, and the
// job event that lays a PDF under the design.
#include <QProcess>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/log.h"
#include "app/smartform.h"
#include "output/output_forms.h"
#include "output/printer_form.h"
#include "pdf/job_merge.h"

namespace fs = std::filesystem;

namespace {

bool exists(const std::string& name)
{
    std::error_code ec;
    return fs::exists(fs::path(name), ec);
}

// The output's name without its ".pdf", as its parts are named.
std::string outputbase(const std::string& outfile)
{
    const std::string part = partname(outfile, 1);
    return part.substr(0, part.size() - 5);
}

// How long the archiver may take for one output before it is given up.
constexpr int kPackMilliseconds = 10 * 60 * 1000;

}  // namespace

bool TSmartForm::packoutput(const String& pdf, const String& archive, String& error)
{
    const fs::path file = fs::path(pdf.toStdString());
    const fs::path target = fs::path(archive.toStdString());
    // The archive is made under a name of its own and takes its name only
    // when the archiver said it is whole: an archive of that name left by an
    // earlier job is neither added to nor lost to a failed pack.
    const fs::path made = fs::path(archive.toStdString() + ".part");
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(made, ec))) fs::remove(made, ec);

    QProcess p;
    p.setProgram(archiver.qt());
    // The names go as they are, after "--": none is read as a switch. The
    // output is packed under its own name, without its folders.
    p.setArguments({"a", "-tzip", "-y", "--", QString::fromStdString(made.string()),
                    QString::fromStdString(file.filename().string())});
    p.setWorkingDirectory(QString::fromStdString(file.parent_path().string()));
    p.setStandardInputFile(QProcess::nullDevice());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    if (!p.waitForStarted(30000)) {
        error = "无法启动压缩程序 " + archiver + "：" + String(p.errorString());
        return false;
    }
    if (!p.waitForFinished(kPackMilliseconds)) {
        p.kill();
        p.waitForFinished(5000);
        fs::remove(made, ec);
        error = "压缩程序 " + archiver + " 没有在规定时间内结束";
        return false;
    }
    const QString said = QString::fromLocal8Bit(p.readAll()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !fs::is_regular_file(made, ec)) {
        fs::remove(made, ec);
        error = "压缩程序 " + archiver + " 返回 " + IntToStr(p.exitCode());
        const int at = said.lastIndexOf("ERROR");
        if (at >= 0) error += "：" + String(said.mid(at).left(300));
        return false;
    }
    fs::rename(made, target, ec);
    if (ec) {
        error = String("无法写入压缩文件：") + String(ec.message());
        fs::remove(made, ec);
        return false;
    }
    return true;
}

void TSmartForm::PDFProgressEvent(TMessage& Message)
{
    printflag = 0;
    const int part = std::max(int(Message.WParam), 0);
    const int lparam = int(Message.LParam);
    if (Message.WParam == 0 && lparam == 0) return;
    if (outfile.IsEmpty()) return;
    const std::string out = outfile.toStdString();
    const int fileid = std::max(lparam - 1, 0);

    // The newest part written so far, back to the output itself: a cut-mark
    // document beside it asks for the cut-mark twin.
    std::string found = out;
    for (int n = part, tries = 0; n > 0 && tries < 10000; --n, ++tries)
        if (exists(partname(out, n))) {
            found = partname(out, n);
            break;
        }
    WriteLog("write progress begin:");
    MergeJob m;
    if (exists(twinname(found, "_c.pdf"))) m.twins.push_back({"_c.pdf", "_刀版.pdf"});
    if (xz != 0) m.twins.push_back({"_bak.pdf", "_bak.pdf"});
    if (opercnt == 0) opercnt = 1000;
    WriteLog("fileid:" + IntToStr(fileid));

    // Each worker's finished temporary documents, from the one named on.
    const String temp = jobfolder();
    for (int w = 0; w < std::max(threadcount, 1); ++w)
        for (long long i = fileid; i < fileid + 10000LL; ++i) {
            const String name = temp + "print" + IntToStr(w) + "_" + String(std::to_string(i)) + ".pdf";
            if (!exists(name.toStdString())) {
                WriteLog("not file " + name);
                break;
            }
            m.inputs.push_back({name.toStdString(), 0});
        }
    if (m.inputs.empty()) return;

    // This message's part alone; the page where a full part stopped is
    // where the next part begins.
    m.outfile = partname(out, part);
    m.onepart = true;
    m.firstpage = part == 0 ? 0 : resumepage;
    m.pagesperfile = opercnt;
    m.copies = std::max(copies, 1);
    // The job draws each sheet once; its copies are placed here (a jet
    // label's copies went to the printer link).
    m.repeat = tiff >= 2 ? 1 : m.copies;
    m.rotindex = PrinterFrm && PrinterFrm->RotateBox ? std::max(int(PrinterFrm->RotateBox->ItemIndex), 0) : 0;
    m.mirror = mirror == 1;
    m.pdfver = pdfver.IsEmpty() ? String("1.7") : pdfver;
    m.notes = temp.toStdString();

    std::vector<String> errors;
    std::vector<std::string> written;
    DocumentMerger merger(m);
    for (const auto& [input, count] : m.inputs) {
        (void)count;
        WriteLog(String(input));
        if (!merger.add(input, errors) || merger.full()) break;
        WriteLog("close doc");
    }
    const bool merged = merger.finish(errors, written);
    resumepage = merged && merger.full() ? merger.resumepage() : 0;
    String report;
    for (const String& e : errors) {
        WriteLog("merge: " + e);
        report += (report.IsEmpty() ? String() : String("\n")) + e;
    }
    if (!merged) {
        ShowMessage(report);
        return;
    }

    if (zipflag == 1 && std::find(written.begin(), written.end(), m.outfile) != written.end()) {
        const String pdf = String(m.outfile);
        const String archive = String(outputbase(out)) + IntToStr(part) + ".zip";
        String error;
        if (!packoutput(pdf, archive, error)) {
            WriteLog("pack: " + archive + " " + error);
            ShowMessage("打包失败：" + archive + "（" + error + "），PDF文件保留在：" + pdf);
            return;
        }
        std::error_code ec;
        fs::remove(fs::path(m.outfile), ec);
        if (ec) WriteLog("The packed output " + pdf + " could not be deleted: " + String(ec.message()));
        WriteLog("packed: " + archive);
    }
}

void TSmartForm::PDFEvent(TMessage&)
{
    // The background PDF laid under the design as a template's is: the
    // elements stay, and the pictures with an expression show what lies
    // under them.
    PDF1Click(nullptr);
}
