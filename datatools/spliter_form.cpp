/*
 * Takes a data file, a save name and a record count from the dialog, refuses unusable input with a
 * message, and hands the rest to splitdatafile.
 */
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "datatools/datatools_forms.h"
#include "datatools/splitter.h"

void TSpliter::Button3Click(TObject*)
{
    if (OpenDialog1->Execute()) FileEdit->Text = OpenDialog1->FileName;
}

void TSpliter::Button2Click(TObject*) { Close(); }

void TSpliter::ConfirmClick(TObject*)
{
    const String path = FileEdit->Text;
    if (path.IsEmpty() || !FileExists(path)) {
        vcl::ShowMessageBox("文件不存在！", Caption, MB_OK);
        return;
    }
    // Told before the save name is asked for: nothing of that kind splits.
    if (splitkind(path) == SplitKind::Unknown) {
        vcl::ShowMessageBox("只能拆分 .xls、.xlsx、.csv、.txt 或 .dat 文件。", Caption, MB_OK);
        return;
    }
    if (!SaveDialog1->Execute()) return;
    int percnt = 0;
    // Blank text, text that is no number and values beyond an int all fail here, before any part
    // is written.
    if (!TryStrToInt(String(Edit1->Text).Trim(), percnt) || percnt < 0) {
        vcl::ShowMessageBox("请输入单个文件的记录数（0 到 2147483647）。", Caption, MB_OK);
        return;
    }
    // The split runs in this thread, so the window does not respond until it returns.
    if (Screen) Screen->Cursor = crHourGlass;
    const SplitResult r = splitdatafile(path, SaveDialog1->FileName, percnt, CheckBox1->Checked);
    if (Screen) Screen->Cursor = crDefault;
    vcl::ShowMessageBox(r.message, Caption, r.ok ? MB_OK : MB_OK | MB_ICONERROR);
}
