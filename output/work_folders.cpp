// The work-folder helpers, the job half of the main window's Timer3 and the
// main window's close.
#include <filesystem>

#include "base/i18.h"
#include "app/job_globals.h"
#include "base/log.h"
#include "app/smartform.h"
#include "designer/undo.h"
#include "output/msg_form.h"
#include "output/output_forms.h"
#include "output/output_helpers.h"
#include "pdf/pdf_thread.h"
#include "web/web_forms.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxPath = 1023;

// The path resolved, when it lies in (or is) this designer's job or data
// working folder.
bool ourfolder(const String& path, fs::path& resolved)
{
    const std::string p = path.toStdString();
    if (p.empty() || p.size() > kMaxPath) return false;
    std::error_code ec;
    resolved = fs::weakly_canonical(fs::path(p), ec);
    if (ec) return false;
    const fs::path program = fs::weakly_canonical(fs::path(ProgramDir().toStdString()), ec);
    if (ec) return false;
    for (const String& own : {jobfoldername(), templname()}) {
        const fs::path root = program / own.toStdString();
        auto r = resolved.begin(), o = root.begin();
        while (o != root.end() && r != resolved.end() && *r == *o) ++r, ++o;
        if (o == root.end()) return true;
    }
    return false;
}

}  // namespace

bool DeleteDirectoryEx(AnsiString& path)
{
    fs::path folder;
    if (String(path).Length() < 4 || !ourfolder(String(path), folder)) return false;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec))) return false;
    bool all = true;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().rfind('.', 0) == 0) continue;
        // Sub-folders are not entered; the folder then stays.
        if (fs::is_directory(it->symlink_status(ec))) continue;
        if (!all) continue;
        std::error_code rc;
        if (!fs::remove(it->path(), rc) || rc) all = false;
    }
    if (ec || !all) return false;
    return fs::remove(folder, ec) && !ec;  // fails while a sub-folder is left
}

int DeleteDir(const String& path)
{
    fs::path file;
    if (!ourfolder(path, file)) return 1;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(file, ec);
    if (ec || !fs::exists(st) || fs::is_directory(st)) return 1;
    fs::remove(file, ec);
    if (ec) WriteLog("DeleteDir " + path + ": " + String(ec.message()));
    return 0;
}

bool TSmartForm::jobtick()
{
    if (printflag != 0) return false;
    if (pagecnt == 0) {
        pageno = 0;
        if (Timer3) Timer3->Enabled = false;
        if (Progress) Progress->Hide();
        Show();
        printflag = 1;
        return true;
    }
    // The worker is let go before the job's runner ends: the count it
    // reached stays until then.
    if (pdfthread) pageno = pdfthread->sheetswritten.load();
    else if (!jobrunning()) pageno = pagecnt;
    const int done = pageno;
    if (Progress && Progress->ProgressBar1)
        Progress->ProgressBar1->Position = int(double(std::min(done, pagecnt)) / pagecnt * 200);
    if (threadalivecnt > 0 || jobrunning()) return true;
    if (Timer3) Timer3->Enabled = false;
    printflag = 2;
    if (Progress) Progress->Hide();
    Show();
    if (!imagedirlist.empty() && Msgfrm && Msgfrm->MsgRich) {
        // The language text takes the two counts; one that has no place for
        // them gives way to the built-in one.
        String head = geti18("526");
        const int first = head.Pos("%d");
        if (first == 0 || head.SubString(first + 2, head.Length()).Pos("%d") == 0)
            head = "共%d个图片元素，%d个图片文件找不到：";
        for (int n : {imagecnt, int(imagedirlist.size())}) {
            const int at = head.Pos("%d");
            if (at > 0) head = head.SubString(1, at - 1) + IntToStr(n) + head.SubString(at + 2, head.Length());
        }
        String text = head + "\n";
        for (const String& f : imagedirlist) text += f + "\n";
        Msgfrm->MsgRich->Text = text;
        Msgfrm->ShowModal();
    }
    imagedirlist.clear();
    pageno = 0;
    printflag = 1;
    return true;
}

void TSmartForm::FormClose(TObject*, TCloseAction& Action)
{
    if (!(loginfrm && loginfrm->Visible) &&
        vcl::ShowMessageBox(geti18("383"), "", MB_YESNO) == IDYES) {
        NsaveClick(this);
        // As at exit: a save that failed or was cancelled keeps the design.
        if (!lastsaveok) {
            Action = caNone;
            return;
        }
    }
    // A running job ends at its next sheet; the window's end waits for it.
    if (jobrunning() || threadalivecnt > 0) printover = 1;
    // The encoder, the undo list and the lists belong to the window, which
    // frees them when it ends.
    if (undolist) {
        undolist->ClearUndo();
        undolist->ClearRedo();
    }
}
