/*
 * Renders the open design page by page to JPEG, describes its texts and pictures as JSON and
 * delivers both under the id and folder the template manager obtained. uploadtemplate() first
 * gathers the files in the program folder's template/, then sends them by FTP script and posts the
 * descriptions last, so the service hears of the elements only after the files were sent. A
 * failing step raises or returns and so keeps the later ones from running. For each page the main
 * window's page index and PDF callback are borrowed and put back.
 */
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "web/template_upload.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <chrono>
#include <thread>

#include "app/gsapi.h"
#include "app/job_globals.h"
#include "base/log.h"
#include "app/smartform.h"
#include "template/placeholders.h"
#include "datatools/datatools_forms.h"
#include "idftp.h"
#include "model/color_convert.h"
#include "model/element_kinds.h"
#include "model/myimage.h"
#include "model/mytrans.h"
#include "vcl/comctrls.h"
#include "vcl/compactlist.h"
#include "vcl/forms.h"
#include "vcl/grids.h"
#include "web/template_manager.h"
#include "web/template_paths.h"
#include "web/template_transfer.h"
#include "web/web_reply.h"

extern TUploadfrm* Uploadfrm;

namespace {

// A one-record job of a few pages; far longer than any such job takes.
constexpr auto kJobBound = std::chrono::minutes(5);

// The value is escaped, the name is not, so the name has to be a plain literal. Numbers reach this
// as text and are therefore quoted too.
String member(const char* name, const String& value)
{
    return "\"" + String(name) + "\":\"" + WebJsonEscape(value) + "\"";
}

String object(const std::vector<String>& members)
{
    QString s = "{";
    for (const String& m : members) {
        // The size is 1 while only the brace is there, so the first member gets no comma and no
        // members give "{}".
        if (s.size() > 1) s += ',';
        s += m.qt();
    }
    return String(s + "}");
}

// Removes the folder with its contents before making it again. pagepictures() judges success by
// whether a file exists, so a picture left from an earlier upload could pass for a new one.
void freshfolder(const String& folder)
{
    DeleteFolder(AnsiString(folder));
    if (!ForceDirectories(folder)) throw ETemplateUploadError("无法建立文件夹：" + folder);
}

// Pages 1..pages of pdf as JPEG pictures at 384 dpi, page n written as
// folder + n + suffix; each one must be there afterwards.
void pagepictures(const String& pdf, const String& folder, const char* suffix, int pages, const char* what)
{
    // The first entry stands for the program name, as on a command line. Ghostscript puts the page
    // number in place of "%d": with the suffix ".jpg" and a folder argument ending in "print0_",
    // page 1 becomes print0_1.jpg.
    const std::vector<std::string> args = {
        "gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-sDEVICE=jpeg", "-r384", "-dJPEGQ=100",
        "-dFirstPage=1", "-dLastPage=" + std::to_string(pages),
        "-sOutputFile=" + (folder + "%d" + suffix).toStdString(), "-f", pdf.toStdString()};
    std::string printed;
    const int rc = gsrun(args, &printed);
    // An error code alone is only logged; what decides is whether each page's file exists. The
    // code is added to the message if one is missing.
    if (rc != 0) WriteLog("Template upload, Ghostscript " + IntToStr(rc) + ": " + String(printed));
    for (int n = 1; n <= pages; ++n)
        if (!FileExists(folder + IntToStr(n) + suffix))
            throw ETemplateUploadError(String(what) + "的第 " + IntToStr(n) + " 页没有生成图片" +
                                       (rc != 0 ? "（Ghostscript 错误 " + IntToStr(rc) + "）" : String()));
}

// The page's scroll box: the one child of the tab named "Scroll...".
TWinControl* pagebox(TTabSheet* tab)
{
    // A null tab ends the loop at once and gives null, as does a tab without such a child.
    for (int i = 0; tab && i < tab->ControlCount(); ++i) {
        auto* w = dynamic_cast<TWinControl*>(tab->GetControl(i));
        if (w && w->Name().Pos("Scroll") == 1) return w;
    }
    return nullptr;
}

// 0 is plain, 1 bold alone, 2 italic alone; the remaining combinations, such as bold with italic,
// give 3.
int textstype(const TFontStyles& s)
{
    if (s.Empty()) return 0;
    if (s == TFontStyles{fsBold}) return 1;
    if (s == TFontStyles{fsItalic}) return 2;
    return 3;
}

// Takes off the line breaks at the end, so that the text can equal a field's value when
// uploadtemplate() looks for the field. Breaks within the text stay.
String elementtext(TMyTrans* t)
{
    QString s = String(t->Text).qt();
    while (s.endsWith('\n') || s.endsWith('\r')) s.chop(1);
    return String(s);
}

}  // namespace

// Writes "." as the decimal sign in any locale and no needless zeros: 210 gives "210", 0.5 gives
// "0.5".
String uploadnumber(double v) { return String(QString::number(v, 'g', 15)); }

// Expects four whole numbers joined by "_", with blanks around them allowed. Anything else gives
// an empty string, which uploadtemplate() takes as the sign to use the text's RGB colour.
String uploadfontcolor(const String& cmyk)
{
    const QStringList p = cmyk.qt().trimmed().split('_');
    if (p.size() != 4) return "";
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = p[i].trimmed().toInt(&ok);
        if (!ok) return "";
    }
    int rgb[3];
    cmyktorgb(v[0], v[1], v[2], v[3], rgb);
    // Two hex digits for each channel: 255, 128, 0 gives "#ff8000".
    return String(QString::asprintf("#%02x%02x%02x", rgb[0], rgb[1], rgb[2]));
}

// The page goes out under the name "type" and counts from 0, whereas the page pictures count from
// 1. A change of one count must not be carried over to the other.
String uploadtextobject(const String& propertytext, const String& templateid, const String& cmyk,
                        const String& text, const String& fontcolor, int fontsize, const String& fontname,
                        int textstype, int align, double x, double y, int page, double w, double h)
{
    return object({member("propertytext", propertytext), member("tmptid", templateid), member("cmyk", cmyk),
                   member("text", text), member("fontcolor", fontcolor), member("fontsize", IntToStr(fontsize)),
                   member("fontname", fontname), member("textstype", IntToStr(textstype)),
                   member("align", IntToStr(align)), member("x", uploadnumber(x)), member("y", uploadnumber(y)),
                   member("type", IntToStr(page)), member("width", uploadnumber(w)),
                   member("height", uploadnumber(h))});
}

String uploadimageobject(const String& templateid, const String& path, double x, double y, int page, double w,
                         double h)
{
    return object({member("tmptid", templateid), member("path", path), member("x", uploadnumber(x)),
                   member("y", uploadnumber(y)), member("type", IntToStr(page)), member("width", uploadnumber(w)),
                   member("height", uploadnumber(h))});
}

// The form depends on the number of objects: none gives an empty string, one gives the bare
// object, two or more give an array in brackets.
String uploadlist(const std::vector<String>& objects)
{
    QString s;
    for (const String& o : objects) {
        if (!s.isEmpty()) s += ',';
        s += o.qt();
    }
    return objects.size() > 1 ? String("[" + s + "]") : String(s);
}

void templateuploadcommand(TSmartForm& main)
{
    if (!Uploadfrm) return;
    // flag and page size have to be set before the dialog opens: it chooses its look by the flag
    // when shown and sends the page size with the new record.
    Uploadfrm->flag = 1;
    Uploadfrm->PageWidth = main.PageWidth;
    Uploadfrm->PageHeight = main.PageHeight;
    if (Uploadfrm->ShowModal() != mrOk) return;
    uploadtemplate(main, Uploadfrm->dir, Uploadfrm->templateid);
}

// Returns false when a page's job does not start; the other failures found here raise. The checks
// at the top come before the main window's state is changed and before folders are emptied, so a
// refused upload leaves both alone.
bool uploadtemplate(TSmartForm& main, const String& dir, const String& templateid)
{
    if (!Uploadfrm) throw ETemplateUploadError("模版管理窗口不存在");
    if (!validtemplatefolder(dir)) throw ETemplateUploadError("模版目录无效：" + dir.SubString(1, 40));
    if (!validtemplateid(templateid)) throw ETemplateUploadError("模版编号无效：" + templateid.SubString(1, 40));
    const TemplateFtpSettings ftp = templateftpsettings();
    if (ftp.host.IsEmpty()) throw ETemplateUploadError("模版文件服务器地址未设置（design.ini 的 TEMPLATE/ftpserver）");
    const bool background = !main.pdfname.IsEmpty();
    if (background && !FileExists(main.pdfname))
        throw ETemplateUploadError("背景PDF文件不存在：" + main.pdfname);
    const int npages = main.PageControl1 ? main.PageControl1->PageCount() : 0;
    if (npages < 1) throw ETemplateUploadError("设计中没有页面");

    // One record, one cell, page-sized: the job's sheet is the page itself.
    main.print = 0;
    main.plainsettings();
    main.saveoneup();
    scrollbox = main.getscrollbox();
    const String temp = jobfolder();
    const String folder = ProgramDir() + "template/";
    // The copy after each job fills in only a missing file, so an old print0.pdf would be kept and
    // sent as the first page.
    QFile::remove((temp + "print0.pdf").qt());

    if (!main.m_pDataTable) main.m_pDataTable = std::make_unique<TCompactStringList>();
    main.m_pDataTable->Clear();
    if (RecordFrm && RecordFrm->StringGrid1 && RecordFrm->StringGrid1->RowCount > 1) {
        TStringGrid* g = RecordFrm->StringGrid1;
        // Takes row 1, the first record, without the two leading columns and the last one: of 6
        // columns, 2, 3 and 4 are used.
        for (int c = 2; c <= g->ColCount - 2; ++c) main.m_pDataTable->Add(String(g->Cells[c][1]));
    }
    // Without the record browser's first row the job would look for the
    // data file: the field grid's current values are that record.
    if (main.m_pDataTable->Count() == 0 && main.StringGrid1)
        for (int k = 1; k < main.StringGrid1->RowCount; ++k)
            if (!String(main.StringGrid1->Cells[0][k]).IsEmpty())
                main.m_pDataTable->Add(String(main.StringGrid1->Cells[1][k]));
    // No record to show (no data source, or none connected): the job renders
    // the design as it stands instead of looking for a data file.
    main.recordcnt = main.m_pDataTable->Count() > 0 ? 1 : 0;
    for (const String& f : {String("template"), templname(), jobfoldername()}) freshfolder(ProgramDir() + f);

    // The one-record job draws the page `pageindex` names: one job per
    // design page, each finished PDF taken here instead of being opened.
    const int pagebefore = main.pageindex;
    for (int i = 0; i < npages; ++i) {
        String preview;
        auto opener = main.pdfopener;
        // The callback refers to the local variable preview, which ends with this pass of the
        // loop. It must therefore be replaced on each way out, which is done below both after an
        // exception and after a normal end.
        main.pdfopener = [&preview](const String& path) { preview = path; };
        main.pageindex = i;
        main.previewchk = 1;
        bool started = false;
        // The results of the previous page go first; otherwise a job that wrote nothing would have
        // that page's PDF taken for its own.
        QFile::remove((temp + "preview.pdf").qt());
        QFile::remove((temp + "print.pdf").qt());
        try {
            started = main.MPDFPrint();
            const auto until = std::chrono::steady_clock::now() + kJobBound;
            // The job works in other threads while this one waits. CheckSynchronize() runs the
            // calls those threads hand to the main thread; without it a thread waiting for such a
            // call would not finish. The steady clock keeps the time limit right when the system
            // time is changed.
            while (started && (main.jobrunning() || threadalivecnt > 0) && std::chrono::steady_clock::now() < until) {
                CheckSynchronize();
                Application->ProcessMessages();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // One more round for calls and messages that came in between the last pass of the loop
            // and the end of the job.
            CheckSynchronize();
            Application->ProcessMessages();
        } catch (...) {
            main.pdfopener = opener;
            main.previewchk = 0;
            main.pageindex = pagebefore;
            throw;
        }
        main.pdfopener = opener;
        main.previewchk = 0;
        main.pageindex = pagebefore;
        if (!started) return false;
        if (main.jobrunning() || threadalivecnt > 0)
            throw ETemplateUploadError("预览任务在 5 分钟内没有结束，模版没有上传");
        // Page 0 gets print0.pdf, page 1 print0_1.pdf, and so on.
        const String pdf = temp + (i == 0 ? String("print0.pdf") : "print0_" + IntToStr(i) + ".pdf");
        // The file reported to the callback is preferred, then the two usual names. The first one
        // copied makes pdf exist, which passes over the rest.
        for (const String& p : {preview, temp + "preview.pdf", temp + "print.pdf"})
            if (!FileExists(pdf) && !p.IsEmpty() && FileExists(p)) QFile::copy(p.qt(), pdf.qt());
        if (!FileExists(pdf))
            throw ETemplateUploadError("预览任务没有生成 " + ExtractFileName(pdf) + "，模版没有上传" +
                                       (main.errorstr.IsEmpty() ? String() : "：" + main.errorstr));
        // Each PDF is rendered as one page, so its picture is print0_1.jpg every time. It has to
        // be renamed, to 1.jpg for the first page, before the next page writes the same name.
        pagepictures(pdf, folder + "print0_", ".jpg", 1, "设计");
        if (!RenameFile(folder + "print0_1.jpg", folder + IntToStr(i + 1) + ".jpg"))
            throw ETemplateUploadError("设计的第 " + IntToStr(i + 1) + " 页图片无法改名");
    }

    // Here all pages come from one PDF as 1p.jpg, 2p.jpg and so on. A background with fewer pages
    // than the design lacks a picture, and the upload ends with an error.
    if (background) pagepictures(main.pdfname, folder, "p.jpg", npages, "背景PDF");
    if (background && !CopyFileH(main.pdfname, folder + "back.pdf"))
        throw ETemplateUploadError("背景PDF无法复制：" + main.pdfname);

    // The descriptions of the texts (as they show the first record) and
    // pictures, page by page.
    std::vector<String> texts, images, pictures;
    for (int i = 0; i < npages; ++i) {
        TWinControl* box = pagebox(main.PageControl1->Pages[i]);
        if (!box) continue;
        box->Refresh();
        for (int j = 0; j < box->ControlCount(); ++j) {
            TControl* c = box->GetControl(j);
            if (iskind(c, ElementKind::text)) {
                auto* t = static_cast<TMyTrans*>(c);
                // The text as the first record shows it: each field's
                // placeholder replaced by the field grid's current value.
                t->SelectAll();
                QString shown = elementtext(t).qt();
                TStringGrid* g = main.StringGrid1;
                for (int k = 1; g && k < g->RowCount; ++k) {
                    const String name = String(g->Cells[0][k]);
                    if (name.IsEmpty()) continue;
                    const QString value = String(g->Cells[1][k]).qt();
                    // Both spellings of the placeholder are replaced: with the field "name" set to
                    // "Li", "Dear [name]" becomes "Dear Li".
                    shown.replace("[" + name.qt() + "]", value).replace(bracket(name).qt(), value);
                }
                const String text(shown);
                // The field whose current value the text shows; none when no
                // field's value matches.
                String field;
                // The whole text has to equal the value: "Li" finds the field, "Dear Li" finds
                // none and leaves the property empty. If two fields have the same value, the first
                // one in the grid is used.
                for (int k = 1; g && k < g->RowCount && field.IsEmpty(); ++k)
                    if (!String(g->Cells[0][k]).IsEmpty() && String(g->Cells[1][k]) == text) field = String(g->Cells[0][k]);
                // Describes the selection, which SelectAll() above has stretched over the whole
                // text.
                TTextAttributes* a = t->SelAttributes();
                String colour = uploadfontcolor(t->FColor);
                if (colour.IsEmpty()) {
                    // A TColor holds red in its lowest byte, so the bytes are taken from low to
                    // high: 0x0000ff gives "#ff0000".
                    const unsigned rgb = unsigned(TColor(a->Color()));
                    colour = String(QString::asprintf("#%02x%02x%02x", rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff));
                }
                const TAlignment al = t->Paragraph()->Alignment;
                texts.push_back(uploadtextobject(field, templateid, t->FColor, text, colour, a->Size, a->Name,
                                                 textstype(a->Style), al == taCenter ? 1 : al == taRightJustify ? 2 : 0,
                                                 t->l, t->t, i, t->w, t->h));
            } else if (iskind(c, ElementKind::picture)) {
                auto* im = static_cast<TMyImage*>(c);
                // Page and child index make the name unique within the template: child 3 of page 0
                // is "00_3".
                const String name = "0" + IntToStr(i) + "_" + IntToStr(j);
                try {
                    // The "_s.jpg" file holds the picture of the control, the ".jpg" file is a
                    // copy of the file it came from. Both are sent, and the description names the
                    // latter.
                    im->Picture()->SaveToFile(folder + name + "_s.jpg");
                } catch (const Exception& e) {
                    throw ETemplateUploadError("第 " + IntToStr(i + 1) + " 页的图片无法保存：" + e.Message);
                }
                if (!CopyFileH(im->filename, folder + name + ".jpg"))
                    throw ETemplateUploadError("图片文件无法复制：" + im->filename);
                pictures.push_back(name);
                images.push_back(uploadimageobject(templateid, name + ".jpg", im->l, im->t, i, im->w, im->h));
            }
        }
    }

    const TIdFTPScriptResult r =
        runtemplateftp(ftp, uploadftpscript(ftp, dir, templateid, folder, npages, background, pictures), folder,
                       "Template upload");
    // A folder that exists already fails its "mkdir", and an empty one its
    // "mdelete": only a stopped script or a file not sent fails the upload.
    String fatal;
    for (const String& f : r.failures) {
        WriteLog("Template upload: " + f);
        // Keeps the first failure that counts. Each failure is logged, the tolerated ones too.
        if (fatal.IsEmpty() && !f.Pos(": mkdir ") && !f.Pos(": mdelete ")) fatal = f;
    }
    // A script that stopped has not sent everything, even if just tolerated commands failed; the
    // last failure, or a general text, then serves as the reason.
    if (r.stopped && fatal.IsEmpty()) fatal = r.failures.empty() ? String("传输中断") : r.failures.back();
    if (!fatal.IsEmpty()) throw ETemplateUploadError("模版文件上传失败：" + fatal);

    // Each list is encoded separately, so a "&" in a text can't be taken for the start of the
    // image field. A design without pictures sends that field empty.
    const std::string body = "text=" + WebEncode(uploadlist(texts)).toStdString() +
                             "&image=" + WebEncode(uploadlist(images)).toStdString();
    UTFStrToUnicode(Uploadfrm->post("?a=add", "text/html", "application/x-www-form-urlencoded;charset=utf-8", body));
    return true;
}
