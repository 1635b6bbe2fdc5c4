// The see-through rich edit and the scroll-reporting scroll box.
#include "model/trans_edit.h"

// TTransEdit repaints only on a real change of transparency and searches its text on either side
// of the selection. TScrollBoxEx wraps each scroll code in a message, lets GetScrollAction map it
// by direction, and fires that direction's event if one is set.
TTransEdit::TTransEdit(TComponent* AOwner) : TRichEdit(AOwner)
{
    // Calling the base setter directly leaves repaints_ at 0 after construction.
    TRichEdit::SetTransparent(true);
}

void TTransEdit::SetTransparent(bool value)
{
    if (value == transparent_) return;
    TRichEdit::SetTransparent(value);
    ++repaints_;
    Invalidate();
}

int TTransEdit::FindTextW(const UnicodeString& text, TFindOptions options)
{
    const bool down = options.Contains(frDown);
    UnicodeString all = GetText();
    const int selStart = GetSelStart(), selLength = GetSelLength();
    // Neither half includes the selection, so a match that is currently selected is not found
    // again.
    UnicodeString copy = down ? all.SubString(selStart + selLength + 1, all.Length()) : all.SubString(1, selStart);
    UnicodeString what = text;
    if (!options.Contains(frMatchCase)) {
        copy = UpperCase(copy);
        what = UpperCase(what);
    }
    if (down) {
        int p = copy.Pos(what);
        if (p == 0) return -1;
        // p is 1-based within the tail: in "abcabc" with the first letter selected, "a" is at 3 in
        // "bcabc", and 3 + 0 + 1 - 1 gives index 3.
        return p + selStart + selLength - 1;
    }
    const int len = what.Length();
    int p = copy.Pos(what);
    if (p == 0) return -1;
    // Stepping by the whole length makes "aa" in "aaa" yield index 0, not 1.
    for (int q = PosEx(what, copy, p + len); q != 0; q = PosEx(what, copy, q + len)) p = q;
    return p - 1;
}

TScrollAction GetScrollAction(bool horizontal, const TWMScroll& message)
{
    switch (message.ScrollCode) {
    case SB_LINEUP: return horizontal ? saLineLeft : saLineUp;
    case SB_LINEDOWN: return horizontal ? saLineRight : saLineDown;
    case SB_PAGEUP: return horizontal ? saPageLeft : saPageUp;
    case SB_PAGEDOWN: return horizontal ? saPageRight : saPageDown;
    case SB_THUMBPOSITION: return saThumbPos;
    case SB_THUMBTRACK: return saThumbTrack;
    case SB_TOP: return saTop;
    case SB_BOTTOM: return saBottom;
    default: return saEndScroll;
    }
}

void TScrollBoxEx::Scrolled(TScrollBarKind kind, int code)
{
    TScrollBox::Scrolled(kind, code);
    TWMScroll m;
    m.Msg = kind == sbHorizontal ? WM_HSCROLL : WM_VSCROLL;
    m.ScrollCode = short(code);
    m.Pos = short(kind == sbHorizontal ? HorzScrollBar()->Position() : VertScrollBar()->Position());
    if (kind == sbHorizontal) {
        if (OnScrollHorz) OnScrollHorz(this, GetScrollAction(true, m));
    } else if (OnScrollVert) {
        OnScrollVert(this, GetScrollAction(false, m));
    }
}
