// Undo and redo: the records each editing command pushes and the list that
// owns and applies them. Every record finds its element again by component
// name; a record whose element is gone (its page deleted) is skipped with a
// log line and keeps its place in the stacks. The deleted-element records
// are in designer/undo_deleted.h.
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
// For a text picture the creator may add its editor's box (`editor` true),
// so that the editor returns to its exact millimetres too; without it the
// editor is laid over the picture again.
struct CImageData {
    double l = 0, t = 0, w = 0, h = 0, x1 = 0, y1 = 0;
    String name;
    bool editor = false;
    double el = 0, et = 0, ew = 0, eh = 0;
    // A barcode's bar height before the edit (`hasbh` true), given back as
    // it was rather than worked out again from the height.
    bool hasbh = false;
    double bh = 0;
};

// A move or resize of one element. The creator stores the box before the
// edit (a shape's x, y, w, h and its corner sizes x1, y1); applying the
// record exchanges it with the element's box at full double precision, so
// the same record takes the edit back and then forward again. The element
// ends selected alone, its box shown in the property grid.
class CResizeUndo : public CUndoData {
public:
    void UndoAction() override;
    // Takes C's bar height into the record when C is a barcode.
    void keepbarheight(TControl* c);
    CImageData m_UndoData;
};

// A quarter turn of one element by the rotate command. `direction` 0: the
// next application turns the element back a quarter (the Undo), 1: forward
// again (the Redo). The box turns about its centre and the millimetre box
// follows the turned pixels where they are more than a pixel off. The list
// takes the element's millimetre boxes when the record is added (the rotate
// command adds it before it turns anything) and the record takes them again
// before each turn back, so each turn ends on the exact millimetres the
// element had at that point, not on values rounded from pixels.
class CRotateUndo : public CUndoData {
public:
    void UndoAction() override;
    String name;
    int direction = 0;

    // The millimetre boxes of the element and, for a text, of its editor.
    struct Geometry {
        bool taken = false;
        double l = 0, t = 0, w = 0, h = 0;
        double el = 0, et = 0, ew = 0, eh = 0;
    };
    Geometry before, after;  // before the turn, after it
    // The element's boxes now (nothing when it cannot be found).
    Geometry geometrynow() const;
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
    void AddUndo(CUndoData* data);  // a rotation record takes its element's boxes
    void AddUndo(std::unique_ptr<CUndoData> data) { AddUndo(data.release()); }
    // Take the top step back (Undo) or forward again (Redo): the selection
    // is emptied, the step's records are applied in turn and moved to the
    // other stack, then the controls follow the stacks. A record that fails
    // is logged and moved like the others.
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
    bool applying_ = false;  // a step is being applied
};

// The main window's undo list (made with the window's Undo and Redo controls).
extern CUndoList* undolist;
