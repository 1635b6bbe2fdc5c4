// The data source saved with a template: the sheet background file, the data
// file (copied into the work folder so that the design never writes to the
// user's file) and the connection string pointed at that copy.
#include "app/log.h"
#include "app/smartform.h"
#include "layout/layout_forms.h"
#include "template/reader.h"
#include "template/replacestr.h"
#include "template/value_forms.h"

namespace tpl {

namespace {

bool isfilesource(const String& datafile, const String& conn) {
    const String d = LowerCase(datafile), c = LowerCase(conn);
    for (const char* ext : {".xls", ".csv", ".txt", ".dat", ".mdb", ".accdb"})
        if (d.Pos(ext) > 0) return true;
    return c.Pos("microsoft.jet") > 0 || c.Pos("microsoft.ace") > 0 || c.Pos("text;") > 0;
}

}  // namespace

void readdatasource(TemplateLoad& load) {
    const IXMLNode* node = load.node;
    TSmartForm* f = load.form;
    const String path = load.templatefolder;

    // The sheet background file.
    if (node->HasAttribute("mergefilename")) {
        f->mergefilename = text(node, "mergefilename");
        if (!FileExists(f->mergefilename) && FileExists(path + f->mergefilename))
            f->mergefilename = path + f->mergefilename;
    }
    if (CutForm && CutForm->mergefilename) CutForm->mergefilename->Text = f->mergefilename;
    if (!f->mergefilename.IsEmpty() && !FileExists(f->mergefilename)) {
        ShowMessage("pdf大版背景文件不存在！");
        if (f->OpenDialog1) {
            f->OpenDialog1->FileName = "";
            f->OpenDialog1->Filter = "PDF files (*.pdf)|*.pdf";
            f->OpenDialog1->DefaultExt = "pdf";
            if (f->OpenDialog1->Execute()) {
                f->mergefilename = f->OpenDialog1->FileName;
                if (CutForm && CutForm->mergefilename) CutForm->mergefilename->Text = f->mergefilename;
            }
        }
    }

    String conn = text(node, "connectstr", "");
    f->datafilename = "";
    if (node->HasAttribute("datafilename")) {
        f->datafilename = text(node, "datafilename");
        if (!FileExists(f->datafilename)) f->datafilename = replacestr(f->datafilename, path, "");
    }
    String query = node->HasAttribute("connectstr") ? text(node, "sql", "") : String();
    dbflag = 1;
    if (!f->datafilename.IsEmpty() && FileExists(path + f->datafilename)) f->datafilename = path + f->datafilename;
    if (!f->datafilename.IsEmpty() && !FileExists(f->datafilename)) {
        dbflag = 0;
        const String lower = LowerCase(f->datafilename);
        ShowMessage(lower.Pos(".xls") > 0 || LowerCase(conn).Pos(".xls") > 0 ? "excel文件不存在！" : "数据文件不存在！");
        load.note("数据文件不存在：" + f->datafilename);
    }

    const String ext = ExtractFileExt(f->datafilename);
    const String copy = load.programfolder + "templ/da" + ext;
    if (f->ComboBox3) f->ComboBox3->ItemIndex = 3;
    if (f->SaveDialog1 && f->SaveDialog1->FileName == load.programfolder + "temp/temp.vdp") return;

    const bool filesource = isfilesource(f->datafilename, conn);
    if (filesource && !f->datafilename.IsEmpty() && FileExists(f->datafilename) && f->datafilename != copy) {
        if (!CopyFile(f->datafilename, copy, false)) {
            load.note("数据文件无法复制：" + f->datafilename);
            WriteLog("cannot copy the data file " + f->datafilename + " to " + copy);
        }
    }
    // Only file sources are pointed at the work copy; a server keeps its own.
    if (filesource) {
        const String lower = LowerCase(f->datafilename);
        const bool single = lower.Pos(".xls") > 0 || lower.Pos(".mdb") > 0 || lower.Pos(".accdb") > 0;
        const String location = single ? copy : load.programfolder + "templ/";
        const int p = conn.Pos("Data Source=");
        if (p > 0) {
            const String rest = conn.SubString(p, conn.Length());
            const int semi = rest.Pos(";");
            if (semi > 0) {
                const String entry = rest.SubString(1, semi);
                conn = replacestr(conn, entry, "Data Source=\"" + location + "\";");
            }
        }
    }
    f->connstr = conn;
    f->sql = query;
    f->NnewconnectClick(f);
}

}  // namespace tpl
