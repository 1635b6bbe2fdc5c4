// Opening a template: the file is read and its XML part parsed before the
// open design is touched, so a file that does not parse changes nothing.
// Then the old design goes, the settings and pages are read, and the load
// ends. A failure after the design was cleared leaves an empty design and
// forgets the file name, so that no Save writes a half-loaded design over
// the user's file.
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <filesystem>
#include <new>

#include "base/log.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "data/data_forms.h"
#include "designer/undo.h"
#include "model/datamatrix_code.h"
#include "model/element_kinds.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/mytrans.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "output/output_forms.h"
#include "template/reader.h"
#include "template/value_forms.h"

namespace tpl {

namespace {

// Templates hold settings, elements and the rich text of their texts. The
// file is held to the cap of its XML part before anything is read, so that
// a larger file costs no reading and decoding; its lines and each rich-text
// block are bounded too, as every line becomes a string of its own.
constexpr long long kMaxTemplateBytes = kMaxXMLBytes;
constexpr qsizetype kMaxTemplateLines = 2'000'000;
constexpr qsizetype kMaxRichTextChars = 16 * 1024 * 1024;

std::unique_ptr<TStringList> readlines(const String& filename) {
    const std::filesystem::path p(filename.qt().toStdString());
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec))
        throw ETemplateError("模板无法打开：" + filename + " 不是普通文件");
    const auto size = std::filesystem::file_size(p, ec);
    if (ec || size > static_cast<std::uintmax_t>(kMaxTemplateBytes))
        throw ETemplateError("模板无法打开：" + filename + " 太大（多于 " + IntToStr(int(kMaxTemplateBytes >> 20)) +
                             " MB）");
    QFile f(filename.qt());
    if (!f.open(QIODevice::ReadOnly)) throw ETemplateError("模板无法打开：" + filename + "：" + String(f.errorString()));
    // Asked for its size and one byte more (a file that grew since is seen),
    // not for the cap: read() reserves all it is asked for.
    QByteArray bytes = f.read(static_cast<qint64>(size) + 1);
    if (bytes.size() > kMaxTemplateBytes) throw ETemplateError("模板无法打开：" + filename + " 太大");
    // No GB18030 sequence holds a CR or LF byte: the lines are counted on the
    // bytes, before any is decoded.
    if (bytes.count('\n') + bytes.count('\r') > kMaxTemplateLines)
        throw ETemplateError("模板无法打开：" + filename + " 的行数多于 " + IntToStr(int(kMaxTemplateLines)));
    // GB18030 reads every GBK byte sequence as the system code page does and
    // keeps characters GBK lacks.
    QStringDecoder dec("GB18030");
    const QString text = dec.decode(bytes);
    bytes = QByteArray();
    auto lines = std::make_unique<TStringList>();
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && text[i] != '\r' && text[i] != '\n') continue;
        if (i == n && start == n) break;   // no empty line after a final break
        lines->Add(String(text.mid(start, i - start)));
        if (i < n && text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    return lines;
}


// Every value of key (an attribute name with "=\"") on the line that is
// relative gets the folder in front, and its ".." steps resolved; absolute,
// empty and placeholder values stay. The folder is XML-escaped, as it lands inside an attribute value.
String prefixpaths(const String& line, const String& key, const String& folder) {
    QString q = line.qt();
    const QString k = key.qt();
    const QString f = xmlescape(folder).qt();
    qsizetype at = 0;
    while ((at = q.indexOf(k, at)) >= 0) {
        const qsizetype v = at + k.size();
        const qsizetype end = q.indexOf('"', v);
        const QString value = q.mid(v, end < 0 ? -1 : end - v);
        if (!value.isEmpty() && !isabsolutepath(String(value))) {
            // Escaping leaves "/", "\\" and "." alone, so the escaped text
            // cleans as the path itself would.
            const QString full = cleanpath(String(f + value)).qt();
            q.replace(v, value.size(), full);
            at = v + full.size();
        } else {
            at = v;
        }
    }
    return String(q);
}

// The pre-scan of the XML part: placeholders and relative paths made
// absolute. It stops at the first rich-text block.
QByteArray prescan(TemplateLoad& load) {
    QString xml;
    const String work = xmlescape(load.programfolder + templname());
    for (int i = 0; i < load.plist.Count(); ++i) {
        String line = load.plist.Get(i);
        if (line.Pos("rtf vdp begin") > 0) break;
        line = String(line.qt().replace("dosktemplt", work.qt()));
        if (line.Pos("vpic") == 0) line = prefixpaths(line, "filename=\"", load.templatefolder);
        line = prefixpaths(line, "file=\"", load.templatefolder);
        line = prefixpaths(line, "path=\"", load.templatefolder);
        const bool nohdr = line.Pos("HDR=No") > 0;
        if (line.Pos("#txt") > 0 || line.Pos("#csv") > 0 || line.Pos("#dat") > 0) load.textheader = nohdr ? 0 : 1;
        if (line.Pos(".xls") > 0) load.bookheader = nohdr ? 0 : 1;
        load.plist.Put(i, line);
        xml += line.qt();
        xml += "\r\n";
    }
    QStringEncoder enc("GB18030");
    return enc.encode(xml);
}

void cleardesign(TSmartForm* f) {
    f->StretchHandle1->Detach();
    f->StretchHandle1->Parent = f;
    f->delpages();
    f->N1Click(nullptr);
}

// Page i of the template: its tab (made when missing) is made active and its
// scroll box becomes the parent of what the page's nodes give.
void preparepage(TemplateLoad& load, int i) {
    TSmartForm* f = load.form;
    const int n = f->PageControl1->PageCount();
    if (i >= n) {
        auto* tab = new TTabSheet(f->PageControl1);
        tab->PageControl = f->PageControl1;
        tab->Caption = "Page" + IntToStr(n);
        tab->ParentFont = true;
        tab->BorderWidth = 0;
        tab->Left = 4;
        f->PageControl1->SelectNextPage(true, true);
        f->Image1->Parent = f->newpagebox(tab, n);
    }
    f->PageControl1->ActivePageIndex = i;
    f->PageControl1Change(f->PageControl1);
    load.scrollbox = f->getscrollbox();
    if (!load.scrollbox) throw ETemplateError("模板无法打开：找不到第 " + IntToStr(i + 1) + " 页的画布");
    scrollbox = load.scrollbox;
    load.nodes = load.pagenodes->Get(i)->ChildNodes();
}

void readpages(TemplateLoad& load) {
    load.txtnum = 0;
    for (int i = 0; i < load.pagenodes->Count(); ++i) {
        preparepage(load, i);
        readshapes(load);
        for (int k = 0; k < load.nodes->Count(); ++k) {
            IXMLNode* e = load.nodes->Get(k);
            if (e->NodeName().Pos("object") > 0) readelement(load, e);
        }
        // The page and its elements answer the mouse as the canvas's own do.
        load.form->wireelement(load.scrollbox);
        for (int k = 0; k < load.scrollbox->ControlCount(); ++k) load.form->wireelement(load.scrollbox->GetControl(k));
    }
}

// The elements of each page and of the whole template, counted on the
// text as it is read, before any tree is built: a template of too many
// elements is refused without taking the memory they would need.
void checkelementcounts(const TSmartForm* f, const QByteArray& xml) {
    const long long most = std::max<long long>(f->templateelements, f->pageelements);
    const std::vector<long long> counts = XMLGrandchildCounts(xml, most);
    long long total = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] > f->pageelements)
            throw ETemplateError("模板无法打开：第 " + IntToStr(int(i) + 1) + " 页有 " + IntToStr(counts[i]) +
                                 (total + counts[i] > most ? " 个以上" : " 个") + "元素，多于 [LIMITS] pageelements 的 " +
                                 IntToStr(f->pageelements));
        total += counts[i];
    }
    if (total > f->templateelements)
        throw ETemplateError("模板无法打开：各页共有 " + IntToStr(total) + (total > most ? " 个以上" : " 个") +
                             "元素，多于 [LIMITS] templateelements 的 " + IntToStr(f->templateelements));
}

// The counts a template's random patterns ask for, checked before the open
// design is touched: their figures, rows and columns against the [LIMITS]
// settings. A value that is no number is left to the element's own reader.
void checkcounts(const TemplateLoad& load) {
    const TSmartForm* f = load.form;
    for (int i = 0; i < load.pagenodes->Count(); ++i) {
        IXMLNodeList* nodes = load.pagenodes->Get(i)->ChildNodes();
        const String page = "第 " + IntToStr(i + 1) + " 页";
        for (int k = 0; k < nodes->Count(); ++k) {
            const IXMLNode* n = nodes->Get(k);
            if (!n->HasAttribute("type")) continue;
            const ElementKindEntry* kind = templatekind(n->GetAttribute("type").AsString());
            if (!kind || (kind->kind != ElementKind::randline && kind->kind != ElementKind::randqr)) continue;
            auto bound = [&](const char* name, int most, const char* key) {
                long long v = 0;
                if (!n->HasAttribute(name) || !TryStrToInt64(n->GetAttribute(name).AsString(), v) || v <= most) return;
                throw ETemplateError("模板无法打开：" + page + "的 " + describe(n) + " 的 \"" + name + "\" 为 " +
                                     IntToStr(v) + "，多于 [LIMITS] " + key + " 的 " + IntToStr(most));
            };
            if (kind->kind == ElementKind::randline) bound("count", f->randcount, "randcount");
            bound("rows", f->randgrid, "randgrid");
            bound("cols", f->randgrid, "randgrid");
        }
    }
}

void endload(TemplateLoad& load) {
    // Past every name the load gave and at least the number saved.
    load.form->picid = std::max(load.form->picid, load.savedpicid);
    dbflag = 0;
    // The output dialog's serial boxes take the template's choices.
    if (PrinterFrm) {
        PrinterFrm->SeqBox->Text = load.form->seq_start_index < 0 ? String() : IntToStr(load.form->seq_start_index);
        PrinterFrm->SeqnumBox->Text = load.form->seq_num_index < 0 ? String() : IntToStr(load.form->seq_num_index);
    }
}

}  // namespace

void clearcounters() {
    TQrCode::gid = 0;
    TMatrxCode::gid = 0;
    TRandQr::gid = 0;
    TRandLine::gid = 0;
    TRandGrid::gid = 0;
    TMyTrans::gid = 0;
    TMyImage::gid = 0;
    TCurveImage::gid = 0;
    TMyCode::gid = 0;
    TMonCode::gid = 0;
    TWeCode::gid = 0;
}

void indexrichtext(TemplateLoad& load) {
    load.blocks.clear();
    std::vector<size_t> open;   // blocks still waiting for their end
    qsizetype chars = 0;        // characters of the open run of text lines
    std::vector<qsizetype> startchars;
    for (int i = 0; i < load.plist.Count(); ++i) {
        const String& line = load.plist.Get(i);
        if (line.Pos("rtf vdp begin") > 0) {
            open.push_back(load.blocks.size());
            startchars.push_back(chars);
            load.blocks.push_back({i, load.plist.Count()});
            continue;
        }
        if (line.Pos("rtf vdp end") > 0) {
            for (size_t b : open) load.blocks[b].end = i;
            open.clear();
            startchars.clear();
            chars = 0;
            continue;
        }
        if (open.empty()) continue;
        chars += line.Length() + 2;
        if (chars - startchars.front() > kMaxRichTextChars)
            throw ETemplateError("模板无法打开：第 " + IntToStr(int(open.front()) + 1) + " 个多格式文本块多于 " +
                                 IntToStr(int(kMaxRichTextChars >> 20)) + " MB");
    }
}

std::unique_ptr<TStringList> richtextblock(const TemplateLoad& load, int n) {
    auto result = std::make_unique<TStringList>();
    if (n < 0 || size_t(n) >= load.blocks.size()) return result;
    const RichTextBlock& b = load.blocks[size_t(n)];
    for (int i = b.begin + 1; i < b.end; ++i) {
        const String& line = load.plist.Get(i);
        if (line.Pos("rtf vdp begin") <= 0) result->Add(line);
    }
    return result;
}

}  // namespace tpl

void TSmartForm::openxml(const String& filename, hpage* page) {
    using namespace tpl;
    auto load = std::make_unique<TemplateLoad>();
    load->form = this;
    load->page = page;
    load->filename = filename;
    load->templatefolder = ExtractFilePath(ExpandFileName(filename));
    load->programfolder = ProgramDir();
    SetCurrentDir(load->templatefolder);
    if (!FileExists(filename)) return;

    // Read and parse first: the open design stays when this fails.
    try {
        std::unique_ptr<TStringList> lines = readlines(filename);
        load->plist.Assign(lines.get());
        lines.reset();
        indexrichtext(*load);
        const QByteArray xml = prescan(*load);
        checkelementcounts(this, xml);
        load->xmldoc.LoadFromBytes(xml);
        load->node = load->xmldoc.DocumentElement();
        load->pagenodes = load->node->ChildNodes();
        checkcounts(*load);
    } catch (const std::bad_alloc&) {
        throw ETemplateError("模板无法打开：" + filename + " 读入时内存不足");
    }

    clearcounters();
    cleardesign(this);
    // The names the running number gave went with the old design: the load
    // numbers from the start, as a fresh program does, and ends on the
    // number the file holds (see endload), so a reopen leaves it unchanged.
    picid = 0;
    // The wizard as the template's lines suggest it, once the file parsed.
    if (SeldatasrcForm) {
        SeldatasrcForm->FileEdit->Text = "";
        if (load->textheader >= 0) SeldatasrcForm->CheckBox2->Checked = load->textheader == 1;
        if (load->bookheader >= 0) SeldatasrcForm->CheckBox1->Checked = load->bookheader == 1;
    }
    const String work = load->programfolder + templname();
    if (DirectoryExists(work)) DeleteFolder(AnsiString(work));
    CreateDir(work);
    PageControl1Change(this);
    xlspath = load->templatefolder;

    try {
        readdocumentsettings(*load);
        readimposition(*load);
        readdatasource(*load);
        readpages(*load);
        endload(*load);
    } catch (...) {
        // Nothing half-loaded stays under the file's name.
        try {
            cleardesign(this);
        } catch (...) {
        }
        vdpfilename = "";
        if (SaveDialog1) SaveDialog1->FileName = "";
        Caption = "Tavik";
        try {
            throw;
        } catch (const std::bad_alloc&) {
            throw ETemplateError("模板无法打开：" + filename + " 读入时内存不足");
        }
    }
    if (!load->messages.empty()) {
        String all;
        for (const String& m : load->messages) all += m + "\r\n";
        ShowMessage(all.Trim());
    }
}

void TSmartForm::Timer3Timer(TObject* Sender) {
    (void)Sender;
    if (jobtick()) return;
    if (ParamCount() != 1) return;
    // Taken from where the program was started: the window works in the
    // program's folder by now.
    const String file = ParamFile(1);
    if (!SameText(ExtractFileExt(file), ".vdp")) return;
    if (!FileExists(file)) {
        // openxml passes a missing file by in silence; started with one, the
        // user would see an empty page without a word.
        ShowMessage(file + "文件不存在！");
        return;
    }
    try {
        openxml(file);
        vdpfilename = file;
        if (SaveDialog1) SaveDialog1->FileName = vdpfilename;
        Caption = "Tavik - [" + ExtractFileName(file) + "]";
        // The design shows as the open command leaves it: laid out at the
        // zoom, its first page shown, the navigator updated, no undo steps.
        ComboBox3Change(this);
        PageControl1->ActivePageIndex = 0;
        PageControl1Change(this);
        scrollbox = Scroll0;
        NavShow();
        if (undolist) {
            undolist->ClearUndo();
            undolist->ClearRedo();
        }
    } catch (const Exception& e) {
        Application->ShowException(e);
    }
}
