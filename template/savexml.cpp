#include "template/savexml.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <cstring>

#include "base/i18.h"
#include "base/log.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "ado.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"
#include "model/element_kinds.h"
#include "model/mytrans.h"
#include "template/template_writer.h"
#include "template/write_forms.h"
#include "template/write_root.h"
#include "vcl/xmldoc.h"
#include "vcl/filemode.h"

namespace tplwrite {

namespace {
SinkHook& sinkhook() {
    static SinkHook h;
    return h;
}
[[noreturn]] void fail(const String& path, const char* what, int err) {
    throw EWriteError(String(what) + " " + path + ": " + String(std::strerror(err)));
}
bool allowed(const String& path, SinkStage s) { return !sinkhook() || sinkhook()(path, s); }

// The last template a window wrote: to tell a design saved as it stands.
struct LastSave {
    const TSmartForm* form = nullptr;
    String path;
    QByteArray digest;
};
LastSave& lastsave() {
    static LastSave s;
    return s;
}
QByteArray digest(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

// A save's own temporary file: the target's name, ".tmp-" and the six
// letters or digits mkstemp puts in.
bool owntemporary(const std::string& name, const std::string& base) {
    const std::string head = base + ".tmp-";
    if (name.size() != head.size() + 6 || name.compare(0, head.size(), head) != 0) return false;
    for (size_t i = head.size(); i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// The temporary files an earlier save of `target` left when it was killed:
// each of exactly this save's pattern, a regular file, untouched for a
// minute and not locked by a save that is still writing it. Nothing else
// beside the template is looked at twice.
void removestale(const QByteArray& target) {
    const std::string t = target.toStdString();
    const size_t slash = t.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : t.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? t : t.substr(slash + 1);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const time_t now = ::time(nullptr);
    while (const dirent* e = ::readdir(d)) {
        if (!owntemporary(e->d_name, base)) continue;
        const std::string p = (slash == std::string::npos ? "" : dir) + e->d_name;
        const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && now - st.st_mtime >= 60 &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(p.c_str());
            WriteLog("Removed a temporary file an interrupted save left: " + String(QString::fromLocal8Bit(p.c_str())));
        }
        ::close(fd);
    }
    ::closedir(d);
}
}  // namespace

void setsinkhook(SinkHook hook) { sinkhook() = std::move(hook); }
DataSourceState currentdatasource() {
    DataSourceState s;
    const TSeldatasrcForm* w = SeldatasrcForm;
    if (!w || !w->ADOConnection1) return s;
    s.connection = String(w->ADOConnection1->ConnectionString);
    if (s.connection.IsEmpty()) return s;
    s.querysql = w->ADOQuery1->SQL->Text();
    s.textheader = bool(w->CheckBox2->Checked);
    s.bookheader = bool(w->CheckBox1->Checked);
    const int kind = w->ListBox1->ItemIndex;
    if (kind >= 0 && kind < w->ListBox1->Items()->Count()) s.typecaption = w->ListBox1->Items()->Get(kind);
    if (Dbmain && Dbmain->MemoSql) s.customsql = String(Dbmain->MemoSql->Text);
    if (Sheetfrm) {
        TStrings* chosen = Sheetfrm->ListBox2->Items();
        for (int i = 0; i < chosen->Count(); ++i) s.tables.push_back(chosen->Get(i));
    }
    return s;
}

void writeatomic(const String& path, const QByteArray& bytes) {
    const QByteArray target = QFile::encodeName(path.qt());
    QByteArray tmpl = target + ".tmp-XXXXXX";
    if (!allowed(path, sinkCreate)) fail(path, "Cannot create a file beside", EACCES);
    removestale(target);
    int fd = mkstemp(tmpl.data());
    if (fd < 0) fail(path, "Cannot create a file beside", errno);
    // Held while the file is written: a later save sees it is no leftover.
    ::flock(fd, LOCK_EX);
    auto abandon = [&](const char* what, int err) {
        ::close(fd);
        ::unlink(tmpl.constData());
        fail(path, what, err);
    };
    // The template keeps the permissions a new file of the user gets.
    GiveNewFileMode(String(QFile::decodeName(tmpl)));
    if (!allowed(path, sinkWrite)) abandon("Cannot write", ENOSPC);
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon("Cannot write", errno);
        }
        p += n;
        left -= n;
    }
    if (!allowed(path, sinkFlush)) abandon("Cannot write", EIO);
    if (::fsync(fd) != 0) abandon("Cannot write", errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmpl.constData());
        fail(path, "Cannot write", err);
    }
    if (!allowed(path, sinkRename) || ::rename(tmpl.constData(), target.constData()) != 0) {
        int err = errno ? errno : EACCES;
        ::unlink(tmpl.constData());
        fail(path, "Cannot replace", err);
    }
}

namespace {
using Writer = bool (*)(IXMLNode*, TControl*, const NodeContext&);

// The node writer of each kind a template keeps; null for the previews,
// which are written with the element they show.
const PerKind<Writer>& writers() {
    static const PerKind<Writer> w = [] {
        PerKind<Writer> p;
        p[ElementKind::text] = writetext;
        p[ElementKind::picture] = writepicture;
        p[ElementKind::curvetext] = writecurvetext;
        p[ElementKind::shape] = writeshape;
        p[ElementKind::barcode] = writebarcode;
        p[ElementKind::moncode] = writemoncode;
        p[ElementKind::qrcode] = writeqrcode;
        p[ElementKind::randqr] = writerandqr;
        p[ElementKind::datamatrix] = writematrixcode;
        p[ElementKind::randline] = writerandline;
        p[ElementKind::randgrid] = writerandgrid;
        p[ElementKind::wecode] = writewecode;
        return p;
    }();
    return w;
}
}  // namespace

bool writenode(IXMLNode* page, TControl* c, const NodeContext& cx) {
    const ElementKindEntry* e = elementkind(c);
    if (!e || !writers()[e->kind]) return false;
    return writers()[e->kind](page, c, cx);
}

namespace {
QByteArray readall(const String& path) {
    QFile f(path.qt());
    QFileInfo fi(f);
    if (!fi.isFile()) throw EReadError("Cannot read " + path + ": no such file");
    if (fi.size() > 256LL * 1024 * 1024) throw EReadError("Cannot read " + path + ": file too large");
    if (!f.open(QIODevice::ReadOnly)) throw EReadError("Cannot read " + path + ": " + String(f.errorString()));
    return f.readAll();
}

// The page's canvas: the design page control the tab holds.
TWinControl* pagecanvas(TTabSheet* tab) {
    for (int i = 0; i < tab->ControlCount(); ++i)
        if (TControl* c = tab->GetControl(i); c->ClassName() == "TScrollBoxEx") return static_cast<TWinControl*>(c);
    return nullptr;
}
}  // namespace

TemplateFile buildtemplate(TSmartForm* f, const String& path) {
    TemplateFile out;
    const String folder = ExtractFilePath(path);
    const String programdir = ProgramDir();
    TXMLDocument doc;
    doc.Version = "1.0";
    doc.Encoding = "GB2312";
    doc.Active = true;
    doc.Options = doc.Options | doNodeAutoIndent;
    IXMLNode* root = doc.AddChild("root");
    writerootsettings(root, f, folder);
    const DataSourceState ds = currentdatasource();
    const String name = ExtractFileName(path);
    out.source = datasourceattrs(ds, programdir, folder, name);
    if (!ds.connection.IsEmpty()) {
        root->SetAttribute("connectstr", out.source.connectstr);
        root->SetAttribute("sql", out.source.sql);
        out.taskdata = ds.connection.Pos(programdir + "template") > 0;
    }
    std::vector<std::vector<QByteArray>> blocks;
    NodeContext cx;
    cx.folder = folder;
    cx.settings = f;
    cx.blocks = &blocks;
    cx.isvariabletext = [f](const TMyTrans* e) {
        // A variable text takes dropped fields: its drag-over handler is the
        // main window's.
        return f && e->OnDragOver && e->OnDragOver.Object() == static_cast<const void*>(f);
    };
    TPageControl* pc = f ? f->PageControl1 : nullptr;
    for (int i = 0; pc && i < pc->PageCount(); ++i) {
        IXMLNode* page = root->AddChild("page");
        page->SetAttribute("id", IntToStr(i));
        page->SetAttribute("title", "Page" + IntToStr(i));
        TWinControl* canvas = pagecanvas(pc->Pages[i]);
        for (int j = 0; canvas && j < canvas->ControlCount(); ++j) writenode(page, canvas->GetControl(j), cx);
    }
    QByteArray bytes = templatefile(doc.SaveToBytes(), blocks);
    out.bytes = std::move(bytes);
    return out;
}

bool unchangedsincesave(TSmartForm* f) {
    const LastSave& s = lastsave();
    if (!f || s.form != f || f->vdpfilename.IsEmpty() || s.path != f->vdpfilename) return false;
    try {
        return digest(buildtemplate(f, f->vdpfilename).bytes) == s.digest;
    } catch (...) {
        return false;
    }
}

void savetemplate(TSmartForm* f, const String& path) {
    TemplateFile t = buildtemplate(f, path);
    const String folder = ExtractFilePath(path);
    const String programdir = ProgramDir();
    // Everything is read before anything is written.
    QByteArray zd, records;
    const String task = programdir + "template/zd1.csv";
    const bool copytask = t.taskdata && FileExists(task);
    if (copytask) zd = readall(task);
    if (t.source.virtualsource) records = readall(programdir + "temp/virtual.csv");
    if (copytask) writeatomic(folder + "zd.csv", zd);
    if (t.source.virtualsource) writeatomic(path.SubString(1, path.Length() - 4) + ".csv", records);
    writeatomic(path, t.bytes);
    lastsave() = {f, path, digest(t.bytes)};
    // The password stays out of the template, in the user's credentials.
    if (!t.source.connectstr.IsEmpty()) {
        try {
            storesecret(t.source.connectstr, t.source.secret);
        } catch (const Exception& e) {
            WriteLog("Template saved; the connection's password was not kept: " + e.Message);
        }
    }
}

}  // namespace tplwrite

void TSmartForm::savexml() {
    SaveDialog1->Filter = "vdp files (*.vdp)|*.vdp";
    SaveDialog1->DefaultExt = "vdp";
    const String before = vdpfilename;
    lastsaveok = false;
    if (vdpfilename.IsEmpty() || vdpfilename.Pos(".vdp") == 0) {
        SaveDialog1->FileName = "";
        if (!SaveDialog1->Execute()) return;
        vdpfilename = SaveDialog1->FileName;
    }
    if (StretchHandle1) {
        StretchHandle1->Detach();
        StretchHandle1->Parent = this;
    }
    try {
        tplwrite::savetemplate(this, vdpfilename);
    } catch (const Exception& e) {
        // Nothing was replaced: the design keeps the name it had.
        const String target = vdpfilename;
        vdpfilename = before;
        vcl::ShowMessageBox("模板未保存：" + target + "\n" + e.Message, "Tavik", MB_OK | MB_ICONERROR);
        return;
    }
    lastsaveok = true;
    i18reader texts;
    vcl::ShowMessageBox(texts.text("382", "模板已保存"), "Tavik", MB_OK);
    if (ScrollBox1) ScrollBox1->HorzScrollBar()->Position = 0;
    if (ScrollBox2) ScrollBox2->VertScrollBar()->Position = 0;
}

namespace {
void closepreview(TSmartForm* f) {
    // The record preview shows values instead of placeholders: the design is
    // saved as designed.
    if (f->N26 && f->N26->Enabled && f->N26->OnClick) f->N26->OnClick(f->N26);
}
}  // namespace

void TSmartForm::NsaveClick(TObject*) {
    SaveDialog1->FileName = FileExists(vdpfilename) ? vdpfilename : String();
    if (scrollbox) {
        scrollbox->HorzScrollBar()->Position = 0;
        scrollbox->VertScrollBar()->Position = 0;
    }
    if (ScrollBox1) ScrollBox1->HorzScrollBar()->Position = 0;
    if (ScrollBox2) ScrollBox2->VertScrollBar()->Position = 0;
    closepreview(this);
    savexml();
}

void TSmartForm::SaveAsClick(TObject*) {
    const String kept = vdpfilename;
    vdpfilename = "";
    closepreview(this);
    savexml();
    if (vdpfilename.IsEmpty() && !kept.IsEmpty()) vdpfilename = kept;
    Caption = "Tavik - [" + ExtractFileName(vdpfilename) + "]";
}
