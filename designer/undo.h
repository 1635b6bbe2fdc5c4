// The recording side of undo: the records each editing command pushes and
// the list that owns them. Taking records back (UndoAction, Undo, Redo)
// comes with the editing commands that make each kind of record.
#pragma once

#include <memory>
#include <vector>

#include "vcl/vcl.h"

class TControl;

// One undo record. `next` is 1 when the record belongs to the same undo step
// as the record pushed before it.
class CUndoData {
public:
    virtual ~CUndoData() = default;
    // Takes the record's change back and, applied again, forward.
    virtual void UndoAction() {}
    int type = 0;
    int next = 0;
};

// An element's box before a move or resize, in millimetres, and its name.
struct CImageData {
    double l = 0, t = 0, w = 0, h = 0, x1 = 0, y1 = 0;
    String name;
};

class CResizeUndo : public CUndoData {
public:
    CImageData m_UndoData;
};

// A quarter turn of one element: its name and the direction to turn back.
class CRotateUndo : public CUndoData {
public:
    String name;
    int direction = 0;
};

// An element Delete removed: its name and class. Bringing it back is the
// work of the records of its own kind; until they exist, a Delete's undo
// step names what it removed.
class CUndoDelete : public CUndoData {
public:
    String name, classname;
};

// The two stacks of records and the four controls that show whether each
// holds any (Undo and Redo buttons and menu items; any may be null).
class CUndoList {
public:
    CUndoList(TControl* undoButton = nullptr, TControl* redoButton = nullptr, class TMenuItem* undoItem = nullptr,
              class TMenuItem* redoItem = nullptr);
    CUndoList(const CUndoList&) = delete;
    CUndoList& operator=(const CUndoList&) = delete;

    // Takes ownership; null does nothing. Empties the redo stack, enables
    // Undo and disables Redo.
    void AddUndo(CUndoData* data);
    void AddUndo(std::unique_ptr<CUndoData> data) { AddUndo(data.release()); }
    // Take the top step back (Undo) or forward again (Redo): its records in
    // turn, moved to the other stack, then the controls follow the stacks.
    void Undo();
    void Redo();
    bool IsUndoEmpty() const { return undo_.empty(); }
    bool IsRedoEmpty() const { return redo_.empty(); }
    // Frees every record of the stack and disables its controls.
    void ClearUndo();
    void ClearRedo();
    // The records, bottom first (for the commands that take them back).
    std::vector<std::unique_ptr<CUndoData>>& undostack() { return undo_; }
    std::vector<std::unique_ptr<CUndoData>>& redostack() { return redo_; }
    // Enables each control by whether its stack holds a record.
    void showstate();

private:
    TControl *undoButton_, *redoButton_;
    class TMenuItem *undoItem_, *redoItem_;
    std::vector<std::unique_ptr<CUndoData>> undo_, redo_;
};

// The main window's undo list (made with the window's Undo and Redo controls).
extern CUndoList* undolist;
