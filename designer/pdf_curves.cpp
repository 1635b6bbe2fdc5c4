// "转曲": the text of a PDF the user picks turned into outlines by
// Ghostscript's pdfwrite device, written beside the file.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "app/gsapi.h"
#include "base/log.h"
#include "app/smartform.h"
#include "template/placeholders.h"
#include "designer/pdf_curves.h"
#include "layout/parity_form.h"
#include "model/pdf_pages.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"

namespace {

bool regularfile(const String& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::u8path(path.toStdString()), ec);
}

void removefile(const String& path)
{
    std::error_code ec;
    std::filesystem::remove(std::filesystem::u8path(path.toStdString()), ec);
}

void fail(const String& what)
{
    WriteLog("转曲失败：" + what);
    ShowMessage("转曲失败：" + what);
}

}  // namespace

String curvename(const String& chosen)
{
    const QString name = chosen.qt();
    // Only the name's own ending counts: a folder such as "x.pdf_1" or a
    // ".PDF" ending written in capitals is no reason to lose the result.
    if (name.endsWith(".pdf", Qt::CaseInsensitive)) return String(name.left(name.size() - 4) + "曲.pdf");
    return String(name + "曲.pdf");
}

std::vector<std::string> curveargs(const String& input, const String& output)
{
    // -dBATCH: the interpreter ends after the file instead of reading its
    // standard input; -dSAFER: the file is read, the output written, and
    // nothing else on the machine is opened.
    return {"pdf2tif",           "-dSAFER",          "-dBATCH", "-dNOPAUSE",
            "-dNoOutputFonts",   "-r1200",           "-sDEVICE=pdfwrite",
            ("-sOutputFile=" + output).toStdString(), input.toStdString()};
}

void TSmartForm::NcurveClick(TObject*)
{
    OpenDialog1->Filter = "PDF (*.pdf)|*.pdf";
    OpenDialog1->DefaultExt = "pdf";
    if (!OpenDialog1->Execute()) return;
    const String chosen = OpenDialog1->FileName;
    const String result = curvename(chosen);
    // A FIFO or a device would hold the copy and Ghostscript for ever.
    if (!regularfile(chosen)) {
        fail("不是PDF文件：" + chosen);
        return;
    }
    // Ghostscript turns a file it cannot read into a blank page without an
    // error: what MuPDF cannot open is refused here, and a result with
    // another page count than the source is no result.
    const int pages = pdfpagecount(chosen);
    if (pages < 1) {
        fail("无法打开PDF文件：" + chosen);
        return;
    }
    const String work = jobfolder();
    ForceDirectories(work);
    const String source = work + "source.pdf", curve = work + "curve.pdf";
    removefile(source);
    if (!CopyFileH(chosen, source)) {
        fail("无法复制到临时文件夹：" + chosen);
        return;
    }
    removefile(curve);

    const TCursor cursor = Screen->Cursor;
    Screen->Cursor = crHourGlass;
    std::string printed;
    const std::vector<std::string> args = curveargs(chosen, curve);
    const int code = curverunner ? curverunner(args, &printed) : gsrun(args, &printed);
    Screen->Cursor = cursor;
    if (code != 0) {
        removefile(curve);
        removefile(source);
        fail("Ghostscript 出错（代码 " + IntToStr(code) + "）：" +
             String(QString::fromLocal8Bit(printed.c_str()).trimmed()));
        return;
    }
    // The result comes within the bound, or the command ends with a message.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, curvewaitms));
    while (!regularfile(curve) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(1000), deadline - std::chrono::steady_clock::now()));
    if (!regularfile(curve)) {
        removefile(source);
        fail("Ghostscript 没有写出结果文件：" + result);
        return;
    }
    if (pdfpagecount(curve) != pages) {
        removefile(curve);
        removefile(source);
        fail("Ghostscript 的结果页数与原文件不同：" + chosen);
        return;
    }
    String error;
    if (!replacefile(curve, result, error)) {
        removefile(curve);
        removefile(source);
        fail(error);
        return;
    }
    removefile(source);
}
