// Stand-ins for calls of other areas that the record, open and PDF page
// commands make, until those areas land. Each does the least its callers
// here need and says what it stands for.
#include "app/log.h"
#include "app/smartform.h"
#include "designer/undo.h"

// Stands for the output command that renders the preview PDF.
void TSmartForm::NpreviewallClick(TObject*) { WriteLog("Output call not built yet: NpreviewallClick"); }

// Stands for leaving the data preview: only the preview controls change back.
void TSmartForm::N26Click(TObject*)
{
    N10->Enabled = true;
    OpenPreview->Enabled = true;
    N26->Enabled = false;
    ClosePreview->Enabled = false;
    NText->Enabled = true;
    NavShow();
}

// Stand for the undo list's taking back and forward of the undo commands:
// the step's records move to the other stack, each applied in turn.
void CUndoList::Undo()
{
    while (!undo_.empty()) {
        std::unique_ptr<CUndoData> r = std::move(undo_.back());
        undo_.pop_back();
        r->UndoAction();
        const bool more = r->next == 1;
        redo_.push_back(std::move(r));
        if (!more) break;
    }
    showstate();
}

void CUndoList::Redo()
{
    while (!redo_.empty()) {
        std::unique_ptr<CUndoData> r = std::move(redo_.back());
        redo_.pop_back();
        r->UndoAction();
        undo_.push_back(std::move(r));
        if (redo_.empty() || redo_.back()->next != 1) break;
    }
    showstate();
}
