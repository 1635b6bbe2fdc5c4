// The common dialogs and message dialogs.
#include "vcl/dialogs.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSpinBox>

#include "widgets.h"

namespace {
// Process-wide hooks that start out empty. While one is set, it answers in place of the window:
// gDialogHook for the classes that call Hooked, gInputQueryHook for InputQuery. Setting an empty
// hook brings the real windows back.
vcl::DialogHook gDialogHook;
vcl::InputQueryHook gInputQueryHook;
}

namespace vcl {
void SetDialogHook(DialogHook hook) { gDialogHook = std::move(hook); }
void SetInputQueryHook(InputQueryHook hook) { gInputQueryHook = std::move(hook); }
}

// Returns whether a hook took the call, not the user's answer, which goes into result. With no
// hook, result is left untouched and the caller goes on to build its own window. OnShow runs
// before the hook and OnClose after it, so handlers see the same order as around a real dialog.
bool TCommonDialog::Hooked(bool& result)
{
    if (!gDialogHook) return false;
    if (OnShow) OnShow(this);
    result = gDialogHook(this);
    if (OnClose) OnClose(this);
    return true;
}

// ------------------------------------------------------------ file dialogs

TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner), files_(new TStringList) {}
TOpenDialog::~TOpenDialog() { delete files_; }

// Turns a string of description|patterns pairs into Qt name filters. "Text
// (*.txt)|*.txt;*.log|All|*.*" gives "Text [*.txt] (*.txt *.log)" and "All (*.*)".
QStringList TOpenDialog::QtFilters(const String& filter)
{
    QStringList parts = filter.qt().split('|');
    QStringList out;
    // The i + 1 bound drops a last description that has no patterns. An empty filter splits into
    // one empty part, so the result is an empty list.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        QStringList pats = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& p : pats) p = p.trimmed();
        // Qt reads the patterns from the last parentheses of the name.
        if (desc.contains('(')) desc.replace('(', '[').replace(')', ']');
        out << desc + " (" + pats.join(' ') + ")";
    }
    return out;
}

// Adds DefaultExt only to a name without a suffix: with "txt" or ".txt", "report" becomes
// "report.txt", while "report.old" stays as it is.
String TOpenDialog::WithDefaultExt(const String& name) const
{
    if (DefaultExt.IsEmpty() || name.IsEmpty()) return name;
    if (!QFileInfo(name.qt()).suffix().isEmpty()) return name;
    QString ext = DefaultExt.qt();
    if (ext.startsWith('.')) ext = ext.mid(1);
    return name + "." + String(ext);
}

bool TOpenDialog::Run(bool save)
{
    bool result = false;
    if (Hooked(result)) {
        if (result) {
            FileName = WithDefaultExt(FileName);
            if (files_->Count() == 0) files_->Add(FileName);
        }
        return result;
    }
    if (OnShow) OnShow(this);
    // Owned by the window it was opened from, which may go while it is open.
    QPointer<QFileDialog> owned = new QFileDialog(vcl::DialogOwner(), Title.qt());
    // Deletes through the QPointer, which turns null if the owner window has already destroyed the
    // dialog, so there is no double delete on any return path.
    auto drop = qScopeGuard([&] { delete owned.data(); });
    QFileDialog& dlg = *owned;
    QStringList filters = QtFilters(Filter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // FilterIndex counts from 1, hence the - 1. A value outside the list leaves Qt's own
        // choice of filter.
        if (FilterIndex >= 1 && FilterIndex <= filters.size()) dlg.selectNameFilter(filters[FilterIndex - 1]);
    }
    QString start = !FileName.IsEmpty() ? FileName.qt() : InitialDir.qt();
    QFileInfo fi(start);
    // InitialDir wins over the folder part of FileName; the bare file name is still preselected
    // below.
    if (!InitialDir.IsEmpty()) dlg.setDirectory(InitialDir.qt());
    else if (!FileName.IsEmpty()) dlg.setDirectory(fi.absolutePath());
    if (!FileName.IsEmpty()) dlg.selectFile(fi.fileName());
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    if (save) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // The Qt option is the negative of ofOverwritePrompt, hence the negation.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !Options.Contains(ofOverwritePrompt));
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(Options.Contains(ofAllowMultiSelect) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    const int answer = dlg.exec();
    // dlg refers to the object owned points to. If that was destroyed during exec, dlg dangles, so
    // this test must come before any further use of it.
    if (!owned) return false;
    bool ok = answer == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
    if (ok) {
        files_->Clear();
        for (const QString& f : dlg.selectedFiles()) files_->Add(WithDefaultExt(f));
        FileName = files_->Get(0);
        // Back to counting from 1: the second filter gives 2. A filter not in the list gives -1
        // from indexOf, so the index becomes 0.
        FilterIndex = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
    }
    if (OnClose) OnClose(this);
    return ok;
}

bool TOpenDialog::Execute() { return Run(false); }
bool TSaveDialog::Execute() { return Run(true); }

// ------------------------------------------------------------ colour, font, print

TColorDialog::TColorDialog(TComponent* AOwner) : TCommonDialog(AOwner), custom_(new TStringList) {}
TColorDialog::~TColorDialog() { delete custom_; }

bool TColorDialog::Execute()
{
    bool result = false;
    if (Hooked(result)) return result;
    QColor c = QColorDialog::getColor(TColorToQColor(Color), vcl::DialogOwner());
    // An invalid colour is how Qt reports a cancel; Color then keeps its old value.
    if (!c.isValid()) return false;
    Color = QColorToTColor(c);
    return true;
}

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner), font_(new TFont) {}
TFontDialog::~TFontDialog() { delete font_; }

bool TFontDialog::Execute()
{
    bool result = false;
    if (Hooked(result)) return result;
    bool ok = false;
    // On cancel, getFont returns a font as well, so only ok tells whether to store it.
    QFont f = QFontDialog::getFont(&ok, font_->qfont(), vcl::DialogOwner());
    if (ok) font_->setQFont(f);
    return ok;
}

bool TPrintDialog::Execute()
{
    bool result = false;
    if (Hooked(result)) return result;
    QPointer<QDialog> owned = new QDialog(vcl::DialogOwner());
    auto drop = qScopeGuard([&] { delete owned.data(); });
    QDialog& dlg = *owned;
    // Qt's own texts of its print dialog: in the language of Qt's installed catalogue.
    dlg.setWindowTitle(QCoreApplication::translate("QPrintDialog", "Print"));
    auto* form = new QFormLayout(&dlg);
    // The widgets are created without a parent; addRow hands them to dlg, and they are deleted
    // with it.
    auto* printer = new QLineEdit(PrinterName.qt());
    auto* from = new QSpinBox;
    auto* to = new QSpinBox;
    auto* copies = new QSpinBox;
    // A MaxPage of 0 or less means no upper limit was given, and 9999 stands in for it.
    int lo = MinPage, hi = MaxPage > 0 ? MaxPage : 9999;
    from->setRange(lo, hi);
    to->setRange(lo, hi);
    // The ranges must be set first, because setValue clamps to the current range and a new spin
    // box stops at 99. A page of 0 counts as unset and falls back to the end of the range.
    from->setValue(FromPage ? FromPage : lo);
    to->setValue(ToPage ? ToPage : hi);
    copies->setRange(1, 999);
    copies->setValue(std::max(1, Copies));
    form->addRow(QCoreApplication::translate("QPrintWidget", "Printer"), printer);
    form->addRow(QCoreApplication::translate("QPrintSettingsOutput", "Pages from"), from);
    form->addRow(QCoreApplication::translate("QPrintSettingsOutput", "to"), to);
    form->addRow(QCoreApplication::translate("QPrintSettingsOutput", "Copies:"), copies);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // exec must run before owned is tested, since the dialog can vanish while it is open. The
    // fields are written only past this point, so a cancel changes none of them.
    if (dlg.exec() != QDialog::Accepted || !owned) return false;
    PrinterName = printer->text();
    FromPage = from->value();
    ToPage = to->value();
    Copies = copies->value();
    return true;
}

// ------------------------------------------------------------ message dialogs

int MessageDlg(const String& msg, TMsgDlgType type, TMsgDlgButtons buttons, int)
{
    // MB_OK stays when no combination below matches. The three-button test must precede the yes/no
    // one, or the set yes, no, cancel would lose its cancel button.
    int flags = MB_OK;
    bool yes = buttons.Contains(mbYes), no = buttons.Contains(mbNo), cancel = buttons.Contains(mbCancel);
    if (yes && no && cancel) flags = MB_YESNOCANCEL;
    else if (yes && no) flags = MB_YESNO;
    else if (buttons.Contains(mbRetry) && cancel) flags = MB_RETRYCANCEL;
    else if (buttons.Contains(mbAbort)) flags = MB_ABORTRETRYIGNORE;
    else if (buttons.Contains(mbOK) && cancel) flags = MB_OKCANCEL;
    // The icon bits are separate from the button bits, so they can be or-ed in. Other types show
    // no icon.
    switch (type) {
    case mtWarning: flags |= MB_ICONWARNING; break;
    case mtError: flags |= MB_ICONERROR; break;
    case mtInformation: flags |= MB_ICONINFORMATION; break;
    case mtConfirmation: flags |= MB_ICONQUESTION; break;
    default: break;
    }
    // The program's name as every other box of the program has it: the
    // icon tells the kind, and no English word stands in a translated interface.
    String caption = Application ? Application->Title : String();
    // The ID values and the modal results share their numbers.
    return vcl::ShowMessageBox(msg, caption, flags);
}

void ShowMessage(const String& msg)
{
    vcl::ShowMessageBox(msg, Application ? Application->Title : String(), MB_OK);
}

bool InputQuery(const String& caption, const String& prompt, String& value, bool password)
{
    if (gInputQueryHook) {
        // The hook works on a copy, so text it changes before refusing never reaches the caller's
        // value.
        String answer = value;
        const bool ok = gInputQueryHook(caption, prompt, answer, password);
        if (ok) value = answer;
        return ok;
    }
    bool ok = false;
    QString v = QInputDialog::getText(vcl::DialogOwner(), caption.qt(), prompt.qt(),
                                      password ? QLineEdit::Password : QLineEdit::Normal, value.qt(), &ok);
    // ok, not the text, separates a cancel from an accepted empty entry, which does overwrite
    // value.
    if (ok) value = v;
    return ok;
}
