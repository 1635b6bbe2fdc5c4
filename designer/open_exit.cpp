// Opening a template, leaving the program, and the undo and redo commands.
#include "base/i18.h"
#include "app/job_globals.h"
#include "app/smartform.h"
#include "designer/undo.h"
#include "layout/cut_form.h"
#include "layout/foot_form.h"

namespace {

void showundostate(TSmartForm* f)
{
    const bool undo = !undolist->IsUndoEmpty(), redo = !undolist->IsRedoEmpty();
    f->Sundo->Enabled = undo;
    f->NUndo->Enabled = undo;
    f->Sredo->Enabled = redo;
    f->NRedo->Enabled = redo;
}

}  // namespace

bool TSmartForm::opentemplate(const String& file)
{
    if (Foot) {
        Foot->RowCheck->Checked = false;
        Foot->ColCheck->Checked = false;
    }
    if (CutForm) CutForm->PageNoBox->Checked = false;
    FormatPanel->Enabled = true;
    // A template the reader refuses gives no name to the design on the
    // page: one that does not parse leaves the old design under its own
    // name, one refused later leaves an empty design without a name, so
    // a Save never writes either over this file.
    bool loaded = false;
    try {
        openxml(file, nullptr);
        loaded = true;
    } catch (const Exception& e) {
        Application->ShowException(e);
    } catch (const std::exception& e) {
        Application->ShowException(Exception(String(e.what())));
    }
    if (loaded) {
        vdpfilename = file;
        SaveDialog1->FileName = file;
        Caption = "Tavik - [" + ExtractFileName(file) + "]";
    }
    ComboBox3Change(this);
    showfirstpage();
    return loaded;
}

void TSmartForm::showfirstpage()
{
    PageControl1->ActivePageIndex = 0;
    PageControl1Change(PageControl1);
    scrollbox = Scroll0;
    NavShow();
    if (undolist) {
        undolist->ClearUndo();
        undolist->ClearRedo();
    }
}

void TSmartForm::NmodelnewClick(TObject*)
{
    OpenDialog1->Filter = "VDP files (*.vdp)|*.vdp";
    OpenDialog1->DefaultExt = "vdp";
    if (OpenDialog1->Execute()) {
        opentemplate(OpenDialog1->FileName);
        return;
    }
    if (Foot) {
        Foot->RowCheck->Checked = false;
        Foot->ColCheck->Checked = false;
    }
    if (CutForm) CutForm->PageNoBox->Checked = false;
    FormatPanel->Enabled = true;
    scrollbox = Scroll0;
    NavShow();
    if (undolist) {
        undolist->ClearUndo();
        undolist->ClearRedo();
    }
}

void TSmartForm::NexitClick(TObject*)
{
    // Inside a host application the host ends the designer.
    if (isBrisol >= 1) {
        ModalResult = 1;
        return;
    }
    if (vcl::ShowMessageBox(geti18("383"), "", MB_YESNO) == IDYES) {
        NsaveClick(this);
        // A save that failed or was cancelled keeps the design open.
        if (!lastsaveok) return;
    }
    if (undolist) {
        undolist->ClearUndo();
        undolist->ClearRedo();
    }
    if (undolist == undolistowner.get()) undolist = nullptr;
    undolistowner.reset();
    Application->Terminate();
}

namespace {

// A step is applied with the focus out of the property grid, as a click on
// the tool bar leaves it: the grid's exit check then runs first, on the box
// it shows, and not halfway through the step, when the selection takes the
// focus while the grid still shows the box the step takes back.
void leavepropertygrid(TSmartForm* f)
{
    if (f->ValueListEditor1->Focused()) f->SetFocus();
}

}  // namespace

void TSmartForm::SundoClick(TObject*)
{
    if (!undolist) return;
    leavepropertygrid(this);
    undolist->Undo();
    showundostate(this);
}

void TSmartForm::SredoClick(TObject*)
{
    if (!undolist) return;
    leavepropertygrid(this);
    undolist->Redo();
    showundostate(this);
}

void TSmartForm::bindopencommands()
{
    auto open = [this](TObject* s) { NmodelnewClick(s); };
    // The button's hint is the language text the window's fill gave it.
    SButtonopen->OnClick = open;
    Nmodelnew->OnClick = open;
    Nmodelnew->ShortCut = TextToShortCut("Ctrl+M");
    Nexit->OnClick = [this](TObject* s) { NexitClick(s); };
}
