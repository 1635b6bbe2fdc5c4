// Stand-ins for calls of other areas that the record, open and PDF page
// commands make, until those areas land. Each does the least its callers
// here need and says what it stands for.
#include "app/log.h"
#include "app/smartform.h"
#include "designer/undo.h"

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
