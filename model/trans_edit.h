// The see-through rich edit that text elements are edited in over the design
// page, and the scroll box that reports each scroll as a scroll action.
#pragma once

#include "vcl/comctrls.h"
#include "vcl/forms.h"
#include "vcl/strutils.h"

// A rich edit whose background can let the parent show through; transparent
// from construction on.
class TTransEdit : public TRichEdit {
public:
    explicit TTransEdit(TComponent* AOwner);
    String ClassName() const override { return "TTransEdit"; }
    // Changes nothing (and repaints nothing) when the value is the current one.
    void SetTransparent(bool value) override;
    // The 0-based index of text in the whole Text, searched after the
    // selection (frDown) or before it (the last occurrence, counted without
    // overlap); -1 when absent. Only frDown and frMatchCase are honoured;
    // without frMatchCase ASCII letters match either case.
    int FindTextW(const UnicodeString& text, TFindOptions options);
    // How often the control was invalidated by SetTransparent (tests).
    int TransparencyRepaints() const { return repaints_; }

private:
    int repaints_ = 0;
};

// PosEx (the 1-based position of sub in s from offset on) is the string
// layer's.

enum TScrollAction : unsigned char {
    saBottom, saTop, saEndScroll, saLineLeft, saLineRight, saPageLeft, saPageRight,
    saLineUp, saLineDown, saPageUp, saPageDown, saThumbPos, saThumbTrack
};

// WM_HSCROLL / WM_VSCROLL as the handler sees them.
struct TWMScroll {
    UINT Msg = 0;
    short ScrollCode = 0;
    short Pos = 0;
    HWND ScrollBar = nullptr;
    LRESULT Result = 0;
};

TScrollAction GetScrollAction(bool horizontal, const TWMScroll& message);

typedef Closure<void(TObject* Sender, TScrollAction Action)> TScrollActionEvent;

// A scroll box that reports every scroll, after it has scrolled, including
// the final end-of-scroll of a thumb drag.
class TScrollBoxEx : public TScrollBox {
public:
    explicit TScrollBoxEx(TComponent* AOwner) : TScrollBox(AOwner) {}
    String ClassName() const override { return "TScrollBoxEx"; }
    TScrollActionEvent OnScrollHorz;
    TScrollActionEvent OnScrollVert;
    void Scrolled(TScrollBarKind kind, int code) override;
};
