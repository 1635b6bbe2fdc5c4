// The records of elements Delete removed. Each keeps its element as the
// template writer writes it (a text's rich text included), so nothing a
// template stores is lost, plus what a template does not hold: the page it
// stood on, its place in the page's stacking order, its exact millimetre
// box, its handlers and its random-QR <-> text link. The first application
// builds the element again through the template reader, on its own page;
// the next deletes it again (taking its state anew), and so on.
#pragma once

#include <QImage>
#include <QPointer>
#include <memory>
#include <vector>

#include "designer/element_node.h"
#include "designer/undo.h"
#include "model/element_kinds.h"
#include "vcl/controls.h"

class TMyCode;
class TRichImage;
class TQrCode;
class TRandQr;
class TMatrxCode;
class TMonCode;
class TRandLine;
class TRandGrid;
class TMyShape;
class TMyImage;
class TCurveImage;
class TWeCode;
class TScrollBoxEx;
class TSmartForm;

class CUndoDeleted : public CUndoData {
public:
    void UndoAction() override;

    String name;        // the element's component name (a text's: its picture's)
    String editorname;  // a text's editor
    String elementclass;
    ElementKind kind;  // the kind of elementclass
    // 0: the element is deleted, the next application builds it again;
    // 1: it stands, the next application deletes it. The toggle flips at
    // every application, so that Undo and Redo keep their directions even
    // when a step is skipped.
    int toggle = 0;
    bool built = false;  // this record's last application built the element

    // The handlers of one control, as it had them.
    struct Handlers {
        TNotifyEvent OnClick, OnDblClick, OnResize, OnEnter, OnExit, OnChange, OnSelectionChange;
        TMouseEvent OnMouseDown, OnMouseUp;
        TMouseMoveEvent OnMouseMove;
        TDragOverEvent OnDragOver;
        TDragDropEvent OnDragDrop;
        TKeyEvent OnKeyDown, OnKeyUp;
        TKeyPressEvent OnKeyPress;
    };
    // What one control (the element, or a text's editor) had besides its node.
    struct Snapshot {
        double l = 0, t = 0, w = 0, h = 0, x1 = 0, y1 = 0;  // a shape: x, y, w, h, x1, y1
        int id = 0;
        std::vector<String> above;  // names of the controls of its kind stacked above it
        bool visible = true;
        Handlers handlers;
    };
    ElementNode node;
    Snapshot element, editor;
    QImage shown;    // a picture's bitmap, for a file the reader cannot load again
    double zoom = 1;  // the zoom at which `shown` was drawn
    String caption;  // a QR code's own data (the reader takes a bound code's from the record)
    String linked;   // the linked random QR of a text, the linked text picture of a random QR
    String fcolor;   // a text picture's own colour text, which its node does not carry
    TScrollBoxEx* page = nullptr;  // used only while pagewidget lives
    QPointer<QWidget> pagewidget;

protected:
    // Takes everything of c (a text: its picture) that the rebuild needs.
    explicit CUndoDeleted(TControl* c);

private:
    void take(TControl* c);
    bool build(TSmartForm* f);
    void remove(TSmartForm* f);
};

class CUndoMyCode : public CUndoDeleted {
public:
    explicit CUndoMyCode(TMyCode* c);
};
class CUndoRich : public CUndoDeleted {
public:
    explicit CUndoRich(TRichImage* c);
};
class CUndoQrCode : public CUndoDeleted {
public:
    explicit CUndoQrCode(TQrCode* c);
};
class CUndoRandQr : public CUndoDeleted {
public:
    explicit CUndoRandQr(TRandQr* c);
};
class CUndoMatrx : public CUndoDeleted {
public:
    explicit CUndoMatrx(TMatrxCode* c);
};
class CUndoMonCode : public CUndoDeleted {
public:
    explicit CUndoMonCode(TMonCode* c);
};
class CUndoRandLine : public CUndoDeleted {
public:
    explicit CUndoRandLine(TRandLine* c);
};
class CUndoRandGrid : public CUndoDeleted {
public:
    explicit CUndoRandGrid(TRandGrid* c);
};
class CUndoShape : public CUndoDeleted {
public:
    explicit CUndoShape(TMyShape* c);
};
class CUndoImage : public CUndoDeleted {
public:
    explicit CUndoImage(TMyImage* c);
};
class CUndoCurveImage : public CUndoDeleted {
public:
    explicit CUndoCurveImage(TCurveImage* c);
};
class CUndoWeCode : public CUndoDeleted {
public:
    explicit CUndoWeCode(TWeCode* c);
};

// The record of an element control about to be deleted, by its class; null
// for a control that is no element (a text's editor alone).
std::unique_ptr<CUndoDeleted> deletedrecord(TControl* c);

// Frees an element control of the window (a text picture with its editor)
// after taking it out of the selection and clearing every link to it.
void freeelement(TSmartForm* f, TControl* c);
