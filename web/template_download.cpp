#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "web/template_download.h"

#include <QDir>
#include <QFile>

#include "base/log.h"
#include "app/smartform.h"
#include "template/placeholders.h"
#include "designer/undo.h"
#include "idftp.h"
#include "template/write_forms.h"
#include "vcl/xmldoc.h"
#include "web/template_manager.h"
#include "web/template_paths.h"
#include "web/template_transfer.h"
#include "web/web_reply.h"

extern TUploadfrm* Uploadfrm;

namespace {

const char* const kConnect =
    "Provider=Microsoft.ACE.OLEDB.12.0;User ID=Admin;Data Source=%1;Mode=Share Deny None;Extended "
    "Properties=\"Text;HDR=Yes;IMEX=1;FMT=Delimited\";Jet OLEDB:System database=\"\";Jet OLEDB:Registry "
    "Path=\"\";Jet OLEDB:Database Password=\"\";Jet OLEDB:Engine Type=96;Jet OLEDB:Database Locking Mode=0;Jet "
    "OLEDB:Global Partial Bulk Ops=2;Jet OLEDB:Global Bulk Transactions=1;Jet OLEDB:New Database "
    "Password=\"\";Jet OLEDB:Create System Database=False;Jet OLEDB:Encrypt Database=False;Jet OLEDB:Don't Copy "
    "Locale on Compact=False;Jet OLEDB:Compact Without Replica Repair=False;Jet OLEDB:SFP=False;Jet OLEDB:Support "
    "Complex Data=False";

const int kMaxPages = 200;

double number(const String& rec, const char* key, const char* what)
{
    String v;
    bool ok = WebMember(rec, key, v);
    const double d = ok ? v.qt().trimmed().toDouble(&ok) : 0;
    if (!ok) throw Exception(String("模版服务器的回答中") + what + "无效：" + v.SubString(1, 20));
    return d;
}

String member(const String& rec, const char* key)
{
    String v;
    WebMember(rec, key, v);
    return v;
}

// A CSV field: quoted, quotes doubled.
QString csvfield(const String& s) { return "\"" + QString(s.qt()).replace("\"", "\"\"") + "\""; }

void writebytes(const String& path, const QByteArray& bytes)
{
    QFile f(path.qt());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw Exception("无法写入文件：" + path);
}

}  // namespace

void templatedownloadcommand(TSmartForm& main)
{
    if (!Uploadfrm) return;
    Uploadfrm->flag = 2;
    if (Uploadfrm->ShowModal() != mrOk) return;
    downloadtemplate(main, Uploadfrm->templateid);
}

void downloadtemplate(TSmartForm& main, const String& templateid)
{
    if (!Uploadfrm) throw Exception("模版管理窗口不存在");
    if (!validtemplateid(templateid)) throw Exception("请先选择要下载的模版");
    const char* const html = "text/html";
    const char* const form = "application/x-www-form-urlencoded;charset=utf-8";
    const String id = templateid;
    const String design = Uploadfrm->post("?a=design&id=" + WebEncode(id), html, form);
    const String dir = member(design, "dir");
    if (!validtemplatefolder(dir)) throw Exception("模版服务器返回的模版目录无效");
    const double width = number(design, "width", "页面宽度"), height = number(design, "height", "页面高度");
    const double pages = number(design, "pagecnt", "页数");
    if (width <= 0 || height <= 0 || width > 10000 || height > 10000 || pages < 0 || pages > kMaxPages ||
        pages != int(pages))
        throw Exception("模版服务器返回的页面设置无效");
    String background = member(design, "background");
    // Only a plain file name names the background; anything else counts as none.
    if (!IsPlainFtpName(background)) background = "";

    // Every reply is read before download/ is emptied: a failed request
    // leaves the last download as it was.
    struct Text {
        String cmyk, text, fontcolor, fontname, propertytext;
        double fontsize, x, y, w, h;
    };
    struct Picture {
        String path;
        double x, y, w, h;
    };
    const int npages = int(pages);
    std::vector<std::vector<Text>> texts(npages);
    std::vector<std::vector<Picture>> pictures(npages);
    for (int i = 0; i < int(pages); ++i) {
        const String q = "&tmptid=" + WebEncode(id) + "&type=" + IntToStr(i);
        for (const String& r : WebRecords((Uploadfrm->post("?a=text" + q, html, form)), "cmyk")) {
            Text t{member(r, "cmyk"), member(r, "text"), member(r, "fontcolor"), member(r, "fontname"),
                   member(r, "propertytext"), number(r, "fontsize", "字号"), number(r, "x", "位置"),
                   number(r, "y", "位置"), number(r, "width", "宽度"), number(r, "height", "高度")};
            texts[i].push_back(t);
        }
        for (const String& r : WebRecords((Uploadfrm->post("?a=image" + q, html, form)), "x")) {
            pictures[i].push_back({member(r, "path"), number(r, "x", "位置"), number(r, "y", "位置"),
                                   number(r, "width", "宽度"), number(r, "height", "高度")});
        }
    }

    const String folder = ProgramDir() + "download/";
    DeleteFolder(AnsiString(folder));
    if (!ForceDirectories(folder)) throw Exception("无法建立文件夹：" + folder);

    using namespace tplwrite;
    TXMLDocument doc;
    doc.Active = true;
    doc.Options = doc.Options | doNodeAutoIndent;
    IXMLNode* root = doc.AddChild("root");
    const float pw = float(width), ph = float(height);
    root->SetAttribute("width", single(pw));
    root->SetAttribute("height", single(ph));
    root->SetAttribute("originx", decimal(20));
    root->SetAttribute("originy", decimal(20));
    for (const char* m : {"tmargin", "bmargin", "lmargin", "rmargin"}) root->SetAttribute(m, single(0));
    root->SetAttribute("bl", decimal(1));
    root->SetAttribute("file", background.IsEmpty() ? String() : folder + background);
    for (const char* m : {"ilmargin", "irmargin", "itmargin", "ibmargin", "vspace", "hspace"}) root->SetAttribute(m, "0");
    root->SetAttribute("RadioButton1", boolean(true));
    root->SetAttribute("RadioButton2", boolean(false));
    root->SetAttribute("CutChk", boolean(false));
    root->SetAttribute("BOffset", "");
    root->SetAttribute("BLen", "");
    root->SetAttribute("ThinEdt", "");
    root->SetAttribute("SpaceChk", boolean(false));
    root->SetAttribute("AlignChk", boolean(false));
    root->SetAttribute("ImpositeChk", boolean(false));
    root->SetAttribute("PageNoBox", boolean(false));
    root->SetAttribute("overprint", integer(main.overprint));
    root->SetAttribute("connectstr", String(QString(kConnect).arg(folder.qt())));
    root->SetAttribute("sql", "select * from doskprint#csv");
    // Named as a saved template names its data file, so that the reader
    // connects the design to it as a text source (the connection alone says
    // no kind of file).
    root->SetAttribute("datafilename", "doskprint.csv");

    QStringList names, values;
    std::vector<std::vector<QByteArray>> blocks;
    std::vector<String> fetch;
    for (int i = 0; i < int(pages); ++i) {
        IXMLNode* page = root->AddChild("page");
        page->SetAttribute("id", IntToStr(i));
        page->SetAttribute("title", "Page" + IntToStr(i));
        for (const Text& t : texts[i]) {
            IXMLNode* n = page->AddChild("object");
            n->SetAttribute("type", "vtxt");
            names << csvfield(t.propertytext);
            values << csvfield(t.text);
            n->SetAttribute("foreground", box(t.x, t.y, t.w, t.h));
            n->SetAttribute("degree", "0");
            n->SetAttribute("autotype", "1");
            n->SetAttribute("RowSpace", "20");
            n->SetAttribute("LetterSpace", "0");
            n->SetAttribute("VPosition", "");
            n->SetAttribute("angle", "0");
            n->SetAttribute("horizscale", "100");
            n->SetAttribute("fontname", t.fontname);
            n->SetAttribute("expstr", "");
            n->SetAttribute("codecolor", "");
            n->SetAttribute("spacecnt", "1");
            for (const char* m : {"rows", "cols", "randomchk", "newlinechk"}) n->SetAttribute(m, "0");
            n->SetAttribute("filename", "");
            n->SetAttribute("fcolor", t.cmyk);
            for (const char* m : {"hollow", "stroke", "vertical"}) n->SetAttribute(m, boolean(false));
            n->SetAttribute("pathwidth", "0");
            n->SetAttribute("randflag", "0");
            if (!t.cmyk.IsEmpty()) n->SetAttribute("color", t.cmyk);
            // The rich text: the field's placeholder in the element's font,
            // colour ("#rrggbb") and size in whole points.
            TRichEdit edit(&main);
            edit.Text = bracket(t.propertytext);
            edit.SelectAll();
            edit.SelAttributes()->Name = t.fontname;
            const QString c = t.fontcolor.qt().trimmed();
            bool ok = c.size() == 7 && c[0] == '#';
            const unsigned rgb = ok ? c.mid(1).toUInt(&ok, 16) : 0;
            if (ok) edit.SelAttributes()->Color = TColor(((rgb >> 16) & 0xff) | (rgb & 0xff00) | ((rgb & 0xff) << 16));
            edit.SelAttributes()->Size = std::max(1, int(t.fontsize));
            QByteArray rtf = edit.Rtf();
            rtf.replace("\r\n", "\n");
            std::vector<QByteArray> lines;
            for (const QByteArray& l : rtf.split('\n'))
                if (!l.isEmpty()) lines.push_back(guardrtfmarkers(l));
            blocks.push_back(lines);
        }
        for (const Picture& p : pictures[i]) {
            // A path that is no plain file name would name a file outside
            // download/: the picture is left out.
            if (!IsPlainFtpName(p.path)) {
                WriteLog("Template download: a picture path was refused");
                continue;
            }
            IXMLNode* n = page->AddChild("object");
            n->SetAttribute("type", "spic");
            n->SetAttribute("foreground", box(p.x, p.y, p.w, p.h));
            n->SetAttribute("expstr", "");
            n->SetAttribute("degree", "0");
            fetch.push_back(p.path);
            n->SetAttribute("filename", folder + p.path);
            n->SetAttribute("path", folder + p.path);
        }
    }
    const QByteArray csv = QByteArray(vcl::toAnsi(names.join(',') + "\r\n" + values.join(',') + "\r\n"));
    writebytes(folder + "doskprint.csv", csv);

    QByteArray bytes = templatefile(doc.SaveToBytes(), blocks);
    // Paths relative to the template's own folder, as a saved template holds them.
    QList<QByteArray> lines = bytes.split('\n');
    QByteArray rewritten;
    const String vdp = folder + "doskprint.vdp";
    for (QByteArray l : lines) {
        if (l.isEmpty()) continue;
        if (l.endsWith('\r')) l.chop(1);
        if (l.contains("file=\"") || l.contains("filename=\"") || l.contains("path=\"") || l.contains("Data Source="))
            l = QByteArray(vcl::toAnsi(replacepath(String(vcl::fromAnsi(l)), vdp).qt()));
        rewritten += l + "\r\n";
    }
    writebytes(vdp, rewritten);

    const TemplateFtpSettings ftp = templateftpsettings();
    const TIdFTPScriptResult r = runtemplateftp(ftp, downloadftpscript(ftp, dir, id, fetch), folder, "Template download");
    for (const String& f : r.failures) WriteLog("Template download: " + f);
    if (!background.IsEmpty() && FileExists(folder + "back.pdf") && background != "back.pdf")
        RenameFile(folder + "back.pdf", folder + background);
    if (!background.IsEmpty() && !FileExists(folder + background))
        throw Exception("模版的背景文件没有下载成功：" + background);

    main.openxml(vdp);
    main.vdpfilename = vdp;
    main.Caption = "Tavik - [" + ExtractFileName(vdp) + "]";
    main.ComboBox3Change(main.ComboBox3);
    if (main.PageControl1->PageCount() > 0) main.PageControl1->ActivePageIndex = 0;
    main.PageControl1Change(main.PageControl1);
    scrollbox = main.Scroll0;
    main.NavShow();
    if (undolist) {
        undolist->ClearUndo();
        undolist->ClearRedo();
    }
}
