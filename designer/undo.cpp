#include "designer/undo.h"

#include "vcl/controls.h"
#include "vcl/menus.h"

CUndoList* undolist = nullptr;

CUndoList::CUndoList(TControl* undoButton, TControl* redoButton, TMenuItem* undoItem, TMenuItem* redoItem)
    : undoButton_(undoButton), redoButton_(redoButton), undoItem_(undoItem), redoItem_(redoItem)
{
}

void CUndoList::showstate()
{
    if (undoButton_) undoButton_->Enabled = !undo_.empty();
    if (undoItem_) undoItem_->Enabled = !undo_.empty();
    if (redoButton_) redoButton_->Enabled = !redo_.empty();
    if (redoItem_) redoItem_->Enabled = !redo_.empty();
}

void CUndoList::AddUndo(CUndoData* data)
{
    if (!data) return;
    undo_.emplace_back(data);
    redo_.clear();
    showstate();
}

void CUndoList::ClearUndo()
{
    undo_.clear();
    if (undoButton_) undoButton_->Enabled = false;
    if (undoItem_) undoItem_->Enabled = false;
}

void CUndoList::ClearRedo()
{
    redo_.clear();
    if (redoButton_) redoButton_->Enabled = false;
    if (redoItem_) redoItem_->Enabled = false;
}

// Undo and Redo take one step: the records of the step (the first with next
// 0, the later ones 1) move to the other stack, each applied in turn.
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
