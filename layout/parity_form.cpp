/*
 * Gathers two PDF paths in a dialog and, separately from it, merges two such files with PDFlib's
 * import functions. The dialog's handlers only fill the edit boxes, check them and set
 * ModalResult; ConfirmClick starts no merge. mergeparity checks its inputs again, opens both
 * documents, lays down the page order in a list and then writes one output page per entry.
 * replacefile moves a file over its target. Both functions report through a bool and an error text
 * and share no state with the form.
 */
#include "layout/parity_form.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "base/i18.h"
#include "app/smartform.h"
#include "pdflib.h"

TFParity* FParity = nullptr;

TFParity::TFParity(TComponent* AOwner) : TForm(AOwner)
{
    Name = "FParity";
    BorderStyle = fbsDialog;
    Position = poMainFormCenter;
    SetBounds(0, 0, 460, 180);
    i18reader f;
    Caption = f.text("444", "合并");
    Label1 = MakeControl<TLabel>(this, this, "Label1", 10, 14, 0, 0);
    Label1->Caption = f.text("250", "奇数页");
    Edit1 = MakeControl<TEdit>(this, this, "Edit1", 70, 10, 280, 22);
    Brower1 = MakeControl<TButton>(this, this, "Brower1", 360, 8, 90, 26);
    Label2 = MakeControl<TLabel>(this, this, "Label2", 10, 46, 0, 0);
    Label2->Caption = f.text("251", "偶数页");
    Edit2 = MakeControl<TEdit>(this, this, "Edit2", 70, 42, 280, 22);
    Brower2 = MakeControl<TButton>(this, this, "Brower2", 360, 40, 90, 26);
    Brower1->Caption = f.text("440", "浏览") + "...";
    Brower2->Caption = f.text("440", "浏览") + "...";
    CheckBox1 = MakeControl<TCheckBox>(this, this, "CheckBox1", 70, 76, 200, 22);
    CheckBox1->Caption = " 追加合并";
    Confirm = MakeControl<TButton>(this, this, "Confirm", 250, 130, 90, 28);
    Confirm->Caption = f.text("96", "确定");
    Cancel = MakeControl<TButton>(this, this, "Cancel", 350, 130, 90, 28);
    Cancel->Caption = f.text("97", "取消");
    // One dialog object serves both browse buttons, so each handler copies FileName into its own
    // box before another Execute can replace it.
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Name = "OpenDialog1";
    OpenDialog1->DefaultExt = "pdf";
    OpenDialog1->Filter = "PDF files (*.pdf)|*.pdf";
    Brower1->OnClick = [this](TObject* s) { Brower1Click(s); };
    Brower2->OnClick = [this](TObject* s) { Brower2Click(s); };
    Confirm->OnClick = [this](TObject* s) { ConfirmClick(s); };
    Cancel->OnClick = [this](TObject* s) { CancelClick(s); };
}

void TFParity::Brower1Click(TObject*)
{
    if (OpenDialog1->Execute()) Edit1->Text = OpenDialog1->FileName;
}

void TFParity::Brower2Click(TObject*)
{
    if (OpenDialog1->Execute()) Edit2->Text = OpenDialog1->FileName;
}

// The checks stop at the first failure and leave ModalResult untouched, so mrOk needs two existing
// files whose texts differ. The contents are not looked at here; mergeparity finds out whether
// they open as PDFs.
void TFParity::ConfirmClick(TObject*)
{
    if (!FileExists(Edit1->Text)) {
        ShowMessage("奇数页PDF不存在！");
        return;
    }
    if (!FileExists(Edit2->Text)) {
        ShowMessage("偶数页PDF不存在！");
        return;
    }
    if (Edit1->Text == Edit2->Text) {
        ShowMessage("两个文件相同！");
        return;
    }
    ModalResult = mrOk;
}

void TFParity::CancelClick(TObject*) { ModalResult = mrCancel; }

namespace {

// Owns the PDFlib object of one merge. The destructor runs on every return path of mergeparity,
// and PDF_delete also releases what is still open, so the early returns need no cleanup of their
// own.
struct Writer {
    PDF* p = PDF_new();
    ~Writer() { PDF_delete(p); }
    bool failed(String& error, const String& what)
    {
        if (PDF_get_errnum(p) == 0) return false;
        error = what + String(PDF_get_errmsg(p));
        return true;
    }
};

}  // namespace

bool mergeparity(const String& odd, const String& even, bool append, const String& out, String& error)
{
    // Only regular files: a FIFO or a device would block the import or never end.
    for (const String& f : {odd, even}) {
        // With an error_code the test does not throw: a missing path yields false and gets the
        // same message as a directory.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(std::filesystem::u8path(f.toStdString()), ec)) {
            error = "不是PDF文件：" + f;
            return false;
        }
    }
    Writer w;
    PDF* p = w.p;
    // Must come before the open calls: under this policy they return a negative handle on failure,
    // which the checks below rely on, instead of raising an exception.
    PDF_set_option(p, "errorpolicy=return");
    const std::string oddName = odd.toStdString(), evenName = even.toStdString(), outName = out.toStdString();
    const int docOdd = PDF_open_pdi_document(p, oddName.c_str(), 0, "");
    if (docOdd < 0) {
        error = "无法打开奇数页PDF：" + odd + " " + String(PDF_get_errmsg(p));
        return false;
    }
    const int docEven = PDF_open_pdi_document(p, evenName.c_str(), 0, "");
    if (docEven < 0) {
        error = "无法打开偶数页PDF：" + even + " " + String(PDF_get_errmsg(p));
        return false;
    }
    const int nOdd = int(PDF_pcos_get_number(p, docOdd, "length:pages"));
    const int nEven = int(PDF_pcos_get_number(p, docEven, "length:pages"));
    if (nOdd < 1 || nEven < 0) {
        error = "奇数页PDF没有页面：" + odd;
        return false;
    }
    // The pCOS path counts pages from 0, while PDF_open_pdi_page below counts them from 1; both
    // mean the first page here.
    const double width = PDF_pcos_get_number(p, docOdd, "pages[0]/width");
    const double height = PDF_pcos_get_number(p, docOdd, "pages[0]/height");
    // The negated comparisons refuse NaN as well as zero and negative sizes.
    if (!(width > 0) || !(height > 0)) {
        error = "奇数页PDF的页面尺寸无效：" + odd;
        return false;
    }

    std::vector<std::pair<int, int>> order;   // (document, page from 1)
    if (append) {
        for (int i = 1; i <= nOdd; ++i) order.push_back({docOdd, i});
        for (int i = 1; i <= nEven; ++i) order.push_back({docEven, i});
    } else {
        // With 3 odd pages and 1 even page this gives odd 1, even 1, odd 2, odd 3; appending would
        // give odd 1, 2, 3, even 1.
        for (int i = 1; i <= std::max(nOdd, nEven); ++i) {
            if (i <= nOdd) order.push_back({docOdd, i});
            if (i <= nEven) order.push_back({docEven, i});
        }
    }

    if (PDF_begin_document(p, outName.c_str(), 0, "linearize=false") != 1) {
        error = "无法创建PDF文件：" + out + " " + String(PDF_get_errmsg(p));
        return false;
    }
    // The box is the whole output page, and fitmethod=entire stretches the content to it in both
    // directions, so a page of other proportions is distorted rather than given margins.
    const std::string fit = "boxsize={" + FloatToStr(width).toStdString() + " " + FloatToStr(height).toStdString() +
                            "} fitmethod=entire";
    for (auto [doc, n] : order) {
        const String which = (doc == docOdd ? "奇数页PDF第" : "偶数页PDF第") + IntToStr(n) + "页：";
        const int page = PDF_open_pdi_page(p, doc, n, "");
        if (page < 0) {
            error = "无法读取" + which + String(PDF_get_errmsg(p));
            return false;
        }
        PDF_begin_page_ext(p, width, height, "");
        if (w.failed(error, "无法写入" + which)) return false;
        PDF_fit_pdi_page(p, page, 0, 0, fit.c_str());
        if (w.failed(error, "无法放置" + which)) return false;
        // Released once placed, so page handles do not pile up over a long job. The documents
        // themselves stay open until the output is finished.
        PDF_close_pdi_page(p, page);
        PDF_end_page_ext(p, "");
        if (w.failed(error, "无法写入" + which)) return false;
    }
    PDF_end_document(p, "");
    if (w.failed(error, "无法写入PDF文件：" + out + " ")) return false;
    PDF_close_pdi_document(p, docOdd);
    PDF_close_pdi_document(p, docEven);
    return true;
}

bool replacefile(const String& from, const String& to, String& error)
{
    namespace fs = std::filesystem;
    const fs::path src = fs::u8path(from.toStdString()), dst = fs::u8path(to.toStdString());
    std::error_code ec;
    // Replaces an existing target in the same step, so there is no moment without a file of that
    // name.
    fs::rename(src, dst, ec);
    if (!ec) return true;
    if (ec != std::errc::cross_device_link) {
        error = "无法保存文件：" + to + " " + String(ec.message());
        return false;
    }
    // Another file system: a copy beside the target, renamed over it.
    fs::path tmp = dst;
    // Appends to the name without a separator: out.pdf becomes out.pdf.part in the same directory,
    // which lets the second rename stay within one file system.
    tmp += ".part";
    fs::copy_file(src, tmp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(tmp, dst, ec);
    if (ec) {
        fs::remove(tmp);
        error = "无法保存文件：" + to + " " + String(ec.message());
        return false;
    }
    // The target is already in place, so a source that cannot be removed does not turn the result
    // into a failure.
    fs::remove(src, ec);
    return true;
}
