// Forms, scroll boxes, the application and the screen.
#pragma once

#include <map>

#include "vcl/controls.h"

class TMainMenu;
class QScrollBar;

// ------------------------------------------------------------ scroll boxes

enum TScrollBarKind { sbHorizontal, sbVertical };

// One scroll bar of a scroll box. Position moves the box's children (their
// Left/Top change); Range is the extent of the content. Changing the position
// from code scrolls at once.
class TControlScrollBar {
public:
    TControlScrollBar(class TScrollingWinControl* box, TScrollBarKind kind);
    int GetPosition() const;
    void SetPosition(int v);
    VCL_PROP(int, Position, GetPosition, SetPosition);
    int GetRange() const { return range_; }
    void SetRange(int v);
    VCL_PROP(int, Range, GetRange, SetRange);
    bool GetVisible() const { return visible_; }
    void SetVisible(bool v);
    VCL_PROP(bool, Visible, GetVisible, SetVisible);
    bool Tracking = false;
    int Increment = 8;
    bool Smooth = false;
    int Size = 0;
    int Margin = 0;
    TColor Color = clBtnHighlight;
    bool ParentColor = true;
    int ButtonSize = 0;
    TScrollBarKind Kind() const { return kind_; }
    // The largest position (range minus the visible extent, at least 0).
    int MaxPosition() const;
    QScrollBar* Bar() const { return bar_; }

private:
    friend class TScrollingWinControl;
    TScrollingWinControl* box_;
    TScrollBarKind kind_;
    QScrollBar* bar_ = nullptr;
    int range_ = 0;
    bool visible_ = true;
};

class TScrollingWinControl : public TWinControl {
public:
    ~TScrollingWinControl() override;
    String ClassName() const override { return "TScrollingWinControl"; }
    TControlScrollBar* HorzScrollBar() const { return horz_; }
    TControlScrollBar* VertScrollBar() const { return vert_; }
    // Ranges follow the children when on.
    bool GetAutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool v);
    VCL_PROP(bool, AutoScroll, GetAutoScroll, SetAutoScroll);
    // Moves every child by (-dx, -dy), as the platform's scroll does.
    void ScrollBy(int dx, int dy);
    void ScrollInView(TControl* c);
    QWidget* ClientWidget() const override;
    int GetClientWidth() const override;
    int GetClientHeight() const override;

    // A scroll bar action reached the box (code as WM_HSCROLL/WM_VSCROLL:
    // SB_LINEUP ... SB_ENDSCROLL). The default scrolls (already done by the
    // bar) and nothing else.
    virtual void Scrolled(TScrollBarKind kind, int code);
    // WM_HSCROLL / WM_VSCROLL (SB_ code in the low word of WParam, the thumb
    // position in the high word) scroll, then call Scrolled.
    void DefaultHandler(TMessage& m) override;

protected:
    TScrollingWinControl(TComponent* AOwner, QWidget* frame);
    void BoundsChanged() override;
    void ChildrenChanged() override;
    void UpdateBars();
    void OnBarValue(TScrollBarKind kind, int value);
    friend class TControlScrollBar;

    QWidget* viewport_ = nullptr;
    TControlScrollBar* horz_ = nullptr;
    TControlScrollBar* vert_ = nullptr;
    int posX_ = 0, posY_ = 0;
    bool autoScroll_ = true;
    bool updatingBars_ = false;
};

class TScrollBox : public TScrollingWinControl {
public:
    explicit TScrollBox(TComponent* AOwner);
    String ClassName() const override { return "TScrollBox"; }
};

// ------------------------------------------------------------ forms

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormBorderStyle { fbsNone, fbsSingle, fbsSizeable, fbsDialog, fbsToolWindow, fbsSizeToolWin };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
                 poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
typedef SetOf<TBorderIcon> TBorderIcons;
typedef Closure<void(TObject* Sender, TCloseAction& Action)> TCloseEvent;
typedef Closure<void(TObject* Sender, bool& CanClose)> TCloseQueryEvent;
typedef Closure<void(TMessage& Message)> TMessageHandler;

// A top-level window. Its children live in the client area below the menu
// bar. A form is hidden until Show/ShowModal; Close hides it (the main form's
// Close ends the application), so a dialog keeps its state between uses.
// Caption is the window's title. BorderStyle fbsSingle, fbsDialog,
// fbsToolWindow and fbsNone give a window of fixed size; BorderIcons choose
// the minimise and maximise buttons (a dialog has neither); a form shows
// in its WindowState. Escape in a modal form presses its Cancel button, or
// closes the form (mrCancel) when it has none.
//
// Every form but the main form is owned by a window while it shows, as on
// the platform: a modal form by the active window (the form or dialog it was
// opened from), any other by the main form while that shows. The window
// manager keeps it above its owner. A form whose Position centres nothing and whose Left/Top
// the program never set opens centred over the main form (on the screen while
// that is hidden), its title bar on the screen; from then on it opens where
// it was last, moved by the user or not.
//
// The message map: MessageMap[WM_USER + 807] = [this](TMessage& m) { ... };
// messages without an entry go to the base handling.
class TForm : public TScrollingWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;
    String ClassName() const override { return "TForm"; }

    void Show();
    void Close();
    // Shows the form modal and runs events until ModalResult is set; hides it
    // and answers ModalResult (the close box gives mrCancel).
    virtual int ShowModal();
    bool Modal() const { return modal_; }
    TModalResult GetModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r);
    VCL_PROP(TModalResult, ModalResult, GetModalResult, SetModalResult);
    void SetVisible(bool v) override;

    TWinControl* GetActiveControl() const;
    void SetActiveControl(TWinControl* c);
    VCL_PROP(TWinControl*, ActiveControl, GetActiveControl, SetActiveControl);
    TMainMenu* GetMenu() const { return menu_; }
    void SetMenu(TMainMenu* m);
    VCL_PROP(TMainMenu*, Menu, GetMenu, SetMenu);
    TFormBorderStyle BorderStyle = fbsSizeable;
    TBorderIcons BorderIcons{biSystemMenu, biMinimize, biMaximize};
    TPosition Position = poDesigned;
    TFormStyle FormStyle = fsNormal;
    TWindowState GetWindowState() const;
    void SetWindowState(TWindowState s);
    VCL_PROP(TWindowState, WindowState, GetWindowState, SetWindowState);
    bool KeyPreview = false;
    // A menu shortcut of this form's menus for the key, handled: true.
    bool IsShortCut(TShortCut sc);

    std::map<UINT, TMessageHandler> MessageMap;
    void Dispatch(TMessage& m) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    // Not fired by the destructor (a derived form is already gone by then):
    // a form that needs it calls it from its own destructor.
    TNotifyEvent OnDestroy;
    // Draws on the form's client area during OnPaint.
    TCanvas* Canvas() const { return canvas_; }
    TNotifyEvent OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    void SetClientWidth(int v) override;
    void SetClientHeight(int v) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    // From Qt.
    bool HandleClose();
    void HandleActivate(bool active);
    void HandleWindowResize(int w, int h);
    void HandleWindowMove(int x, int y);
    void HandlePaint();
    void HandleWindowState();
    // Escape reached the form unhandled.
    void HandleEscape();

protected:
    void BoundsChanged() override;
    void TextChanged() override;
    // True when BorderStyle gives a window the user cannot resize.
    bool FixedSize() const;
    // Window flags and size limits from BorderStyle, BorderIcons and FormStyle.
    void ApplyWindowStyle();
    void SetParent(TWinControl* p) override;
    // The window that owns this form's window while it shows (nullptr for
    // the main form, or while there is none).
    QWidget* OwnerWindow() const;
    // Left/Top for a showing: centred as Position says, or as a form that
    // has no place yet gets it; kept on the screen.
    void PlaceWindow(QWidget* owner);

    TMainMenu* menu_ = nullptr;
    TCanvas* canvas_ = nullptr;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    bool inClose_ = false;
    TWinControl* activeControl_ = nullptr;
    class QEventLoop* modalLoop_ = nullptr;
    bool placing_ = false;
    // Left/Top were set by the program, or the form has shown once.
    bool placed_ = false;
    TWindowState windowState_ = wsNormal;
};
typedef TForm TCustomForm;

// ------------------------------------------------------------ message boxes

constexpr int MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
              MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_ICONERROR = 0x10, MB_ICONHAND = 0x10,
              MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
              MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40, MB_ICONASTERISK = 0x40,
              MB_DEFBUTTON2 = 0x100, MB_SYSTEMMODAL = 0x1000, MB_TOPMOST = 0x40000;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

namespace vcl {
// Every message box, message dialog and ShowMessage goes through this
// function when it is set (tests answer without a window): it gets the text,
// the caption and the MB_ flags and answers an ID value.
using MessageBoxHook = std::function<int(const String& text, const String& caption, int flags)>;
void SetMessageBoxHook(MessageBoxHook hook);
int ShowMessageBox(const String& text, const String& caption, int flags);
}  // namespace vcl

// ------------------------------------------------------------ application

typedef Closure<void(TObject* Sender, Exception& E)> TExceptionEvent;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;
    String ClassName() const override { return "TApplication"; }

    void Initialize() {}
    // Creates a form owned by the application; the first one is the main form.
    template <class F>
    void CreateForm(F*& ref) {
        ref = new F(this);
        if (!mainForm_) mainForm_ = ref;
    }
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    void ProcessMessages();
    // Text, caption, MB_ flags; answers IDOK, IDCANCEL, IDYES, ...
    int MessageBox(const String& text, const String& caption, int flags = MB_OK);
    void ShowException(const Exception& e);
    // Shows the message of an exception caught at an event boundary.
    void HandleException(TObject* sender);
    TForm* MainForm() const { return mainForm_; }
    void SetMainForm(TForm* f) { mainForm_ = f; }
    String ExeName() const;
    HWND Handle() { return nullptr; }
    String Title;
    bool MainFormOnTaskBar = true;
    bool ShowMainForm = true;
    bool ShowHint = true;
    TExceptionEvent OnException;
    TNotifyEvent OnIdle;

private:
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool running_ = false;  // inside Run's message loop
};

// ------------------------------------------------------------ screen

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* AOwner);
    ~TScreen() override;
    String ClassName() const override { return "TScreen"; }
    TCursor GetCursor() const { return cursor_; }
    void SetCursor(TCursor c);
    VCL_PROP(TCursor, Cursor, GetCursor, SetCursor);
    int Width() const;
    int Height() const;
    // 96 unless vcl::SetScreenPixelsPerInch or the TAVIK_SCREEN_DPI setting says otherwise.
    int PixelsPerInch() const;
    int FormCount() const;
    TForm* GetForm(int i) const;
    VCL_IRPROP(TForm*, int, Forms, GetForm);
    TForm* ActiveForm() const;
    TWinControl* ActiveControl() const;
    // The font families the system has, sorted.
    TStrings* Fonts();

private:
    TCursor cursor_ = crDefault;
    TStringList* fonts_ = nullptr;
};

namespace vcl {
void SetScreenPixelsPerInch(int dpi);
// All forms alive, in creation order.
std::vector<TForm*> AllForms();
// Makes Application and Screen if they do not exist yet (a QApplication must).
void EnsureGlobals();
}  // namespace vcl

extern TApplication* Application;
extern TScreen* Screen;

// The top-level form of a control (nullptr when it has none).
TForm* GetParentForm(TControl* c);
