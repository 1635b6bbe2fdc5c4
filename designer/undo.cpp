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
