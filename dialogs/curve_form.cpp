// The curve-text dialog. The property command fills the boxes and writes
// them back after OK; the dialog checks the numbers first.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <QFile>
#include <QFileInfo>

#include "dialogs/curve_form.h"

#include "dialogs/box_checks.h"
#include "dialogs/randline_pro.h"
#include "vcl/dialogs.h"

TCurve* Curve = nullptr;

namespace {

// The lines of a text file as a string list counts them, without holding
// the file: at most `most`, and nothing past the first 16 MiB.
int linecount(const String& path, int most)
{
    const QFileInfo info(path.qt());
    if (!info.isFile()) return 0;
    QFile f(path.qt());
    if (!f.open(QIODevice::ReadOnly)) return 0;
    constexpr qint64 chunk = 65536, limit = qint64(16) << 20;
    int lines = 0;
    bool open = false;  // a last line without its line break
    for (qint64 done = 0; done < limit && lines < most;) {
        const QByteArray b = f.read(chunk);
        if (b.isEmpty()) break;
        done += b.size();
        for (char c : b)
            if (c == '\n') ++lines;
        // Set again for each block, so after the loop it tells only about the last bytes read:
        // "a\nb" counts one break plus an open line, 2 in all, and "a\nb\n" also gives 2. An empty
        // file never gets here and stays at 0.
        open = !b.endsWith('\n');
    }
    // The loop tests `most` only between blocks, so one block full of short lines can overshoot
    // it; the cap is applied here.
    return std::min(most, lines + (open ? 1 : 0));
}

TEdit* labelled(TCurve* f, const char* name, int y, const String& caption, int w)
{
    return labelledit(f, name, 8, y, caption, 100, w);
}

}  // namespace

TCurve::TCurve(TComponent* AOwner) : TForm(AOwner)
{
    Name = "Curve";
    Caption = "曲线微缩字";
    BorderStyle = fbsDialog;
    Position = poMainFormCenter;
    SetClientWidth(420);
    SetClientHeight(250);
    FileEdit = labelled(this, "FileEdit", 10, "曲线文件：", 210);
    FileBtn = MakeControl<TButton>(this, this, "FileBtn", 326, 8, 85, 26);
    FileBtn->Caption = "浏览...";
    FileBtn->OnClick = [this](TObject* s) { FileBtnClick(s); };
    WordEdit = labelled(this, "WordEdit", 42, "文字文件：", 210);
    WordBtn = MakeControl<TButton>(this, this, "WordBtn", 326, 40, 85, 26);
    WordBtn->Caption = "浏览...";
    WordBtn->OnClick = [this](TObject* s) { WordBtnClick(s); };
    BoldEdt = labelled(this, "BoldEdt", 74, "加粗(0.01mm)", 100);
    BoldEdt->NumbersOnly = true;
    // Not limited to digits like the box above, because a negative spacing down to -100 is
    // accepted on OK.
    CharSpacing = labelled(this, "CharSpacing", 106, "字间距(%)", 100);
    RotateChk = MakeControl<TCheckBox>(this, this, "RotateChk", 8, 138, 160, 22);
    RotateChk->Caption = "旋转180度";
    // labelled() makes edit boxes only, so the combo box gets its label by hand, with the box
    // starting where the label ends (8 + 100).
    TLabel* l = MakeControl<TLabel>(this, this, "ComboBox1Label", 8, 174, 100, 18);
    l->Caption = "曲线";
    ComboBox1 = MakeControl<TComboBox>(this, this, "ComboBox1", 108, 170, 210, 22);
    ComboBox1->Style = csDropDownList;
    ConfirmBtn = MakeControl<TButton>(this, this, "ConfirmBtn", 230, 212, 85, 26);
    ConfirmBtn->Caption = "确定";
    ConfirmBtn->OnClick = [this](TObject* s) { ConfirmBtnClick(s); };
    CancelBtn = MakeControl<TButton>(this, this, "CancelBtn", 325, 212, 85, 26);
    CancelBtn->Caption = "取消";
    CancelBtn->Cancel = true;
    CancelBtn->OnClick = [this](TObject* s) { CancelBtnClick(s); };
}

void TCurve::FileBtnClick(TObject*)
{
    TOpenDialog dialog(this);
    dialog.Filter = "Text files (*.txt)|*.txt|All files (*.*)|*.*";
    dialog.DefaultExt = "txt";
    if (dialog.Execute()) FileEdit->Text = dialog.FileName;
}

void TCurve::WordBtnClick(TObject*)
{
    TOpenDialog dialog(this);
    dialog.Filter = "Text files (*.txt)|*.txt|All files (*.*)|*.*";
    dialog.DefaultExt = "txt";
    // Cancelling the file dialog leaves the word file, the list and the selection as they were.
    if (!dialog.Execute()) return;
    WordEdit->Text = dialog.FileName;
    fillcurves();
    // The rebuild has emptied the list, so the selection is set only afterwards, and only when
    // there is an item to select.
    if (ComboBox1->Items()->Count() > 0) ComboBox1->ItemIndex = 0;
}

void TCurve::fillcurves()
{
    ComboBox1->Items()->Clear();
    const int n = linecount(WordEdit->Text, maxcurves);
    // Numbering starts at 0, so an item's index is also the number in its text: a file of three
    // lines gives 曲线0, 曲线1 and 曲线2.
    for (int i = 0; i < n; ++i) ComboBox1->Items()->Add("曲线" + IntToStr(i));
}

void TCurve::ConfirmBtnClick(TObject*)
{
    int bold = 0, spacing = 0;
    // Boldness is checked first, and a failure there skips the spacing check. Either failure
    // returns before ModalResult is set, so the dialog stays open. The parsed numbers are dropped;
    // the texts stay in the boxes for the caller.
    if (!wholebox(BoldEdt, 0, 1000, bold) || !wholebox(CharSpacing, -100, 1000, spacing)) return;
    ModalResult = mrOk;
}

void TCurve::CancelBtnClick(TObject*) { ModalResult = mrCancel; }
