// Window messages of the output and print threads, files dropped on the
// window, and the processes the main window starts.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QThread>

#include "base/i18.h"
#include "app/job_globals.h"
#include "base/log.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "designer/undo.h"
#include "layout/cut_form.h"
#include "layout/foot_form.h"
#include "model/myimage.h"
#include "output/output_forms.h"
#include "pdflib.h"
#include "win/processes.h"
#include "win/script.h"
#include "win/spooler.h"

namespace {

// Holds the current output thread while a handler runs, and lets it go on
// every path. The hold is a request that the thread honours at its next safe
// point (TThread::CheckSuspended), never a stop wherever it happens to be: a
// thread stopped inside a lock or a library call could stop the window with
// it. A sender that is itself waiting in its send to the window already is at
// a safe point, so the handler never waits for the hold to take effect.
class JobHold {
public:
    JobHold() : thread_(hThreads[0]) {
        // Only a running job is held: resuming a thread that never started
        // would start it, and one paused by someone else stays theirs.
        QCoreApplication* app = QCoreApplication::instance();
        if (!thread_ || thread_->Finished() || thread_->Suspended() || !app ||
            QThread::currentThread() != app->thread())
            thread_ = nullptr;
        else
            thread_->Suspend();
    }
    ~JobHold() {
        if (thread_) thread_->Resume();
    }
    JobHold(const JobHold&) = delete;
    JobHold& operator=(const JobHold&) = delete;

private:
    TThread* thread_;
};

}  // namespace

bool expressionscript(String& s) {
    if (s.Pos("\"") == 0 && s.Pos("(") == 0 && s.Pos(" ") == 0) s = "\"" + s + "\"";
    return !(s.Pos("\"") == 0 && s.Pos(";") == 0);
}

void TSmartForm::Express(TMessage&) {
    JobHold hold;
    String s = expstr;
    if (!expressionscript(s)) return;
    try {
        expret = ScriptControl1->Eval(s);
    } catch (const Exception& e) {
        WriteLog("Expression " + s + ": " + e.Message);
        Show();
        if (Progress) Progress->Visible = false;
        vcl::ShowMessageBox(geti18("1611"), Application ? Application->Title : String("Tavik"), MB_OK);
    }
}

namespace {

// The size of the first page of a PDF in millimetres; false when it cannot
// be read (the queue's own media is used then).
bool firstpagesize(const String& file, double& widthmm, double& heightmm)
{
    PDF* p = PDF_new();
    PDF_set_option(p, "errorpolicy=return");
    const int doc = PDF_open_pdi_document(p, file.toStdString().c_str(), 0, "");
    bool ok = false;
    if (doc != -1) {
        const double w = PDF_pcos_get_number(p, doc, "pages[0]/width");
        const double h = PDF_pcos_get_number(p, doc, "pages[0]/height");
        if (w > 0 && h > 0) {
            widthmm = w * 25.4 / 72;
            heightmm = h * 25.4 / 72;
            ok = true;
        }
        PDF_close_pdi_document(p, doc);
    }
    PDF_delete(p);
    return ok;
}

}  // namespace

// WParam: the copies of every sheet (0 is one).
void TSmartForm::Printfile(TMessage& Message) {
    JobHold hold;
    String f = jobfolder() + "print0.pdf";
    if (!FileExists(f)) {
        Message.Result = 1;
        return;
    }
    win::PrintRequest request;
    request.file = f;
    request.printer = String(printname);
    request.copies = std::max(int(Message.WParam), 1);
    // Each sheet's copies follow one another, as an exported job holds them.
    request.collate = false;
    request.title = vdpfilename.IsEmpty() ? String("Tavik") : ExtractFileName(vdpfilename);
    if (!firstpagesize(f, request.widthmm, request.heightmm)) WriteLog("Printing " + f + ": the page size cannot be read");
    String error;
    win::PrintJob job;
    bool printed = win::SpoolFile(request, job, error);
    // The spooler keeps its own copy; the output thread waits for the file
    // to go. A file that cannot be deleted is logged after a bounded wait.
    for (int i = 0; i < 20 && FileExists(f); ++i) {
        if (!DeleteFile(f)) Sleep(100);
    }
    if (FileExists(f)) WriteLog("The print file " + f + " could not be deleted");
    if (printed && job.failed()) {
        printed = false;
        error = job.text();
    }
    lastprintjob = job;
    if (!printed) {
        // The job reports it with its other errors.
        printerror = error;
        WriteLog("Printing " + f + " on \"" + String(printname) + "\" failed: " + error);
        Message.Result = 2;
        return;
    }
    printerror = "";
    WriteLog(job.text() + "，" + IntToStr(request.copies) + " 份，纸张 " + job.media);
    Message.Result = 0;
}

int TSmartForm::CmdCall(const String& program, TStrings* arguments) {
    String error;
    if (win::StartProcess(program, arguments, error)) return 0;
    vcl::ShowMessageBox("CreateProcess   error:" + error, "Tavik", MB_OK);
    return 1;
}

void KillTask(const String& exeName) { win::KillStarted(exeName); }

namespace {

// What a dropped path is to the designer.
enum class Dropped { Template, Background, Picture, Folder, Missing, NotAFile, Unknown };

Dropped droppedkind(const String& path)
{
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(std::filesystem::path(path.qt().toStdString()), ec);
    if (ec || !std::filesystem::exists(st)) return Dropped::Missing;
    if (std::filesystem::is_directory(st)) return Dropped::Folder;
    // A pipe or a device would block the reader that opened it.
    if (!std::filesystem::is_regular_file(st)) return Dropped::NotAFile;
    const QString ext = QFileInfo(path.qt()).suffix().toLower();
    if (ext == "vdp") return Dropped::Template;
    if (ext == "pdf") return Dropped::Background;
    for (const char* picture : {"jpg", "jpeg", "png", "gif", "bmp", "tif", "tiff"})
        if (ext == picture) return Dropped::Picture;
    return Dropped::Unknown;
}

String whynot(Dropped kind)
{
    switch (kind) {
    case Dropped::Folder: return "是文件夹，请拖入其中的文件";
    case Dropped::Missing: return "文件不存在";
    case Dropped::NotAFile: return "不是普通文件";
    default: return "不是模板（.vdp）、PDF背景（.pdf）或图片（.jpg .jpeg .png .gif .bmp .tif）";
    }
}

}  // namespace

bool TSmartForm::dropimagefile(const String& file, const TPoint& at, String& why)
{
    TPicture picture;
    try {
        picture.LoadFromFile(file);
    } catch (const Exception& e) {
        why = "无法读取图片（" + e.Message + "）";
        return false;
    }
    if (!picture.Graphic() || picture.Graphic()->Empty()) {
        why = "无法读取图片（图像为空）";
        return false;
    }
    TBitmap pixels;
    pixels.FromImage(opaquepixels(picture.Graphic()->ToImage()));

    TScrollBoxEx* box = getscrollbox();
    if (!box) {
        why = "没有显示的页面";
        return false;
    }
    std::unique_ptr<TMyImage> owned = newstaticpicture(this, box);
    TMyImage* img = owned.get();
    img->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { ImageDown(s, b, sh, x, y); };
    img->OnClick = [this](TObject* s) { ImageClick(s); };
    img->filename = file;
    img->pathname = file;
    // Sized as the static picture command sizes a picture: a quarter of its
    // pixels on the screen at any zoom. Its top left corner is where it was
    // dropped.
    img->Picture()->Assign(&picture);
    img->AutoSize = false;
    img->BringToFront();
    img->SetBounds(at.x, at.y, img->Width / 4, img->Height / 4);
    img->Picture()->Bitmap = &pixels;  // the picture keeps its own copy
    // The box the commit below starts from is the dropped one, so that its
    // undo step gives this box back, not an empty one at the page's corner.
    img->l = screentomm(int((img->Left + box->HorzScrollBar()->Position) / bl), true) - OriginX;
    img->t = screentomm(int((img->Top + box->VertScrollBar()->Position) / bl), false) - OriginY;
    img->w = screentomm(img->Width, true) / bl;
    img->h = screentomm(img->Height, false) / bl;
    owned.release();
    // The remembered pixel box stays 0: the commit takes the whole box and
    // records it as one step.
    StretchHandle1->Detach();
    ValueListEditor1->RowHeights[5] = 0;  // a picture has no arc width
    StretchHandle1->Attach(img);
    StretchHandle1MouseUp(StretchHandle1, mbLeft, TShiftState(), 0, 0);
    Timer1->Interval = 100;
    Timer1->Enabled = true;
    return true;
}

void TSmartForm::DropFiles(TMessage& m) {
    HDROP drop = reinterpret_cast<HDROP>(m.WParam);
    if (!drop) return;
    std::vector<String> files;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT len = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring name(len + 1, L'\0');
        DragQueryFileW(drop, i, name.data(), len + 1);
        name.resize(len);
        files.push_back(String(QString::fromStdWString(name)));
    }
    POINT point;
    const bool inclient = DragQueryPoint(drop, &point);
    DragFinish(drop);
    WriteLog("Dropped files: " + IntToStr(int(count)));

    // A template or a background replaces the design: only one of them in
    // a drop, opened before the pictures, which go on the design it leaves.
    std::vector<String> refused, pictures;
    std::vector<std::pair<String, Dropped>> replacing;
    for (const String& f : files) {
        const Dropped kind = droppedkind(f);
        if (kind == Dropped::Template || kind == Dropped::Background) replacing.emplace_back(f, kind);
        else if (kind == Dropped::Picture) pictures.push_back(f);
        else refused.push_back(f + "：" + whynot(kind));
    }
    if (replacing.size() > 1) {
        for (const auto& r : replacing) refused.push_back(r.first + "：一次只能打开一个模板或PDF背景");
        replacing.clear();
    }
    if (!replacing.empty()) {
        const String& f = replacing.front().first;
        if (replacing.front().second == Dropped::Template) {
            opentemplate(f);
        } else {
            pdfname = f;
            try {
                PDF1Click(this);
            } catch (const Exception& e) {
                Application->ShowException(e);
            }
        }
    }
    if (!pictures.empty()) {
        // The drop point on the shown page, or the page's corner when the
        // files were dropped beside the page (on a tool bar, say).
        TScrollBoxEx* box = getscrollbox();
        TPoint at(mmtoscreen(OriginX * bl, true), mmtoscreen(OriginY * bl, false));
        if (box && inclient) {
            const TPoint p = box->ScreenToClient(ClientToScreen(TPoint(point.x, point.y)));
            if (p.x >= 0 && p.y >= 0 && p.x < box->ClientWidth && p.y < box->ClientHeight) at = p;
        }
        // Several pictures step down and to the right, so each can be seen.
        int step = 0;
        for (const String& f : pictures) {
            String why;
            if (dropimagefile(f, TPoint(at.x + step, at.y + step), why)) step += 20;
            else refused.push_back(f + "：" + why);
        }
    }
    if (!refused.empty()) {
        // A whole folder's worth of files stays a message one can read.
        const size_t shown = 20;
        String text = "以下拖入的文件没有打开：";
        for (size_t i = 0; i < refused.size() && i < shown; ++i) text += "\n" + refused[i];
        if (refused.size() > shown) text += "\n……另有 " + IntToStr(int(refused.size() - shown)) + " 个文件";
        ShowMessage(text);
    }
}
