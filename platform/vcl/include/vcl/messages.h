// Window messages: numbers, TMessage, and the calls that deliver them.
//
// A window is a TWinControl; its HWND is the control's address. Messages are
// delivered by the control's WndProc, which handles the messages the layer
// knows (rich-edit EM_ messages, WM_GETDLGCODE, ...) and hands the rest to
// Dispatch: a form looks the number up in its message map (TForm::MessageMap).
//
// PostMessage queues the message on the user-interface thread and returns at
// once. SendMessage delivers it synchronously: from the user-interface thread
// it calls WndProc directly; from any other thread it blocks until the window
// has handled it on the user-interface thread, and returns Result. A message
// to a window that no longer exists is dropped (Post returns false, Send
// returns 0), never delivered to freed memory.
#pragma once

#include <cstdint>

class TWinControl;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HWND = TWinControl*;
using UINT = unsigned int;
using WORD = unsigned short;
using DWORD = unsigned int;
using BOOL = int;

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

inline WORD LOWORD(std::uintptr_t v) { return WORD(v & 0xffff); }
inline WORD HIWORD(std::uintptr_t v) { return WORD((v >> 16) & 0xffff); }
inline LPARAM MAKELPARAM(int lo, int hi) { return LPARAM((unsigned(lo) & 0xffff) | ((unsigned(hi) & 0xffff) << 16)); }

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_WININICHANGE = 0x001A;
constexpr UINT WM_DEVMODECHANGE = 0x001B;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_USER = 0x0400;

constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;

// Scroll codes of WM_HSCROLL / WM_VSCROLL (low word of WParam).
constexpr int SB_LINEUP = 0, SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1, SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2, SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3, SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6, SB_LEFT = 6;
constexpr int SB_BOTTOM = 7, SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;
constexpr int SB_HORZ = 0, SB_VERT = 1;

// Rich-edit messages (WM_USER based, as the rich-edit control numbers them).
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SETRECT = 0x00B3;
constexpr UINT EM_SCROLL = 0x00B5;
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
constexpr UINT EM_SETPARAFORMAT = WM_USER + 71;
constexpr UINT EM_GETPARAFORMAT = WM_USER + 61;
constexpr UINT EM_EXLINEFROMCHAR = WM_USER + 54;
constexpr UINT EM_SETUNDOLIMIT = WM_USER + 82;
constexpr UINT EM_GETSCROLLPOS = WM_USER + 221;
constexpr UINT EM_SETSCROLLPOS = WM_USER + 222;
constexpr UINT EM_GETZOOM = WM_USER + 224;
constexpr UINT EM_SETZOOM = WM_USER + 225;

// EM_SETCHARFORMAT WParam.
constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_ALL = 0x0004;

// CHARFORMAT masks and effects.
constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFE_BOLD = 0x0001;
constexpr DWORD CFE_ITALIC = 0x0002;
constexpr DWORD CFE_UNDERLINE = 0x0004;
constexpr DWORD CFE_STRIKEOUT = 0x0008;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;

// The character format of EM_GETCHARFORMAT / EM_SETCHARFORMAT (LParam points
// to it). yHeight is in twips (1/20 point); crTextColor is 0x00BBGGRR.
struct CHARFORMATW {
    UINT cbSize = sizeof(CHARFORMATW);
    DWORD dwMask = 0;
    DWORD dwEffects = 0;
    int yHeight = 0;
    int yOffset = 0;
    unsigned int crTextColor = 0;
    unsigned char bCharSet = 0;
    unsigned char bPitchAndFamily = 0;
    wchar_t szFaceName[32] = {};
};
using CHARFORMAT = CHARFORMATW;

// PARAFORMAT2 masks and fields used.
constexpr DWORD PFM_ALIGNMENT = 0x00000008;
constexpr DWORD PFM_SPACEBEFORE = 0x00000040;
constexpr DWORD PFM_SPACEAFTER = 0x00000080;
constexpr DWORD PFM_LINESPACING = 0x00000100;
constexpr WORD PFA_LEFT = 1;
constexpr WORD PFA_RIGHT = 2;
constexpr WORD PFA_CENTER = 3;
constexpr WORD PFA_JUSTIFY = 4;

// The paragraph format of EM_SETPARAFORMAT. Spacing is in twips.
// bLineSpacingRule: 0 single, 1 one and a half, 2 double, 3 at least
// dyLineSpacing, 4 exactly dyLineSpacing, 5 dyLineSpacing/20 lines.
struct PARAFORMAT2 {
    UINT cbSize = sizeof(PARAFORMAT2);
    DWORD dwMask = 0;
    WORD wNumbering = 0;
    WORD wEffects = 0;
    int dxStartIndent = 0;
    int dxRightIndent = 0;
    int dxOffset = 0;
    WORD wAlignment = 0;
    short cTabCount = 0;
    int rgxTabs[32] = {};
    int dySpaceBefore = 0;
    int dySpaceAfter = 0;
    int dyLineSpacing = 0;
    short sStyle = 0;
    unsigned char bLineSpacingRule = 0;
    unsigned char bOutlineLevel = 0;
};

struct RECT {
    int left = 0, top = 0, right = 0, bottom = 0;
};
struct POINT {
    int x = 0, y = 0;
};

// Delivery. See the top of this file.
bool PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Dropped files: WM_DROPFILES, posted to the window, carries an HDROP in
// WParam, valid until DragFinish. Index 0xFFFFFFFF asks for the count; a null
// buffer asks for the length of one name (without the terminating zero).
using HDROP = void*;
UINT DragQueryFileW(HDROP drop, UINT index, wchar_t* buffer, UINT size);
// Where the files were dropped, in the window's client coordinates; false
// when that was outside its client area (on its menu bar, say).
bool DragQueryPoint(HDROP drop, POINT* point);
void DragFinish(HDROP drop);
// Marks a window as accepting dropped files: local files dropped on it or on
// any of its children arrive as WM_DROPFILES, taken as a copy (the source
// never deletes them). A disabled window takes none.
void DragAcceptFiles(HWND wnd, bool accept);
