// Message delivery between threads, dropped files, key state and shortcuts.
#include "vcl/messages.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <atomic>
#include <deque>
#include <mutex>
#include <set>

#include "vcl/controls.h"
#include "widgets.h"

// ------------------------------------------------------------ live windows

namespace {

std::mutex& windowsMutex()
{
    static std::mutex m;
    return m;
}

std::set<TWinControl*>& windows()
{
    static std::set<TWinControl*> w;
    return w;
}

bool alive(HWND wnd)
{
    std::lock_guard<std::mutex> lock(windowsMutex());
    return windows().count(wnd) != 0;
}

}  // namespace

namespace vcl {

void RegisterWindow(TWinControl* w)
{
    std::lock_guard<std::mutex> lock(windowsMutex());
    windows().insert(w);
}

void UnregisterWindow(TWinControl* w)
{
    std::lock_guard<std::mutex> lock(windowsMutex());
    windows().erase(w);
}

}  // namespace vcl

namespace {

// Posted messages wait here, in order, under a lock of our own: the event
// Qt queues for each carries nothing, so that what the poster wrote reaches
// the window through this lock (which the thread checker sees), not through
// Qt's internal one.
struct Posted {
    HWND wnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
std::mutex postedMutex;
std::deque<Posted> posted;

void deliverposted()
{
    Posted p;
    {
        std::lock_guard<std::mutex> lock(postedMutex);
        if (posted.empty()) return;
        p = posted.front();
        posted.pop_front();
    }
    if (alive(p.wnd)) vcl::Safely(p.wnd, [&] { p.wnd->Perform(p.msg, p.wParam, p.lParam); });
}

}  // namespace

bool PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!wnd || !alive(wnd) || !QCoreApplication::instance()) return false;
    {
        std::lock_guard<std::mutex> lock(postedMutex);
        posted.push_back({wnd, msg, wParam, lParam});
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { deliverposted(); }, Qt::QueuedConnection);
    return true;
}

LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!wnd || !alive(wnd)) return 0;
    if (vcl::InMainThread()) return wnd->Perform(msg, wParam, lParam);
    // Through the threads' hand-over queue rather than a blocking Qt call: a
    // window thread that waits for this worker (TThread::WaitFor) handles the
    // message while it waits, as the platform does with sent messages.
    LRESULT result = 0;
    TThread::Synchronize(nullptr, [&result, wnd, msg, wParam, lParam] {
        if (alive(wnd)) vcl::Safely(wnd, [&] { result = wnd->Perform(msg, wParam, lParam); });
    });
    return result;
}

// ------------------------------------------------------------ dropped files

namespace {

struct DropList {
    QStringList files;
    POINT point;          // in the client area of the window that took the drop
    bool inclient = true;
};

// The local files a drag carries; empty when it carries none.
QStringList localfiles(const QMimeData* mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls()) return files;
    for (const QUrl& u : mime->urls())
        if (u.isLocalFile()) files << u.toLocalFile();
    return files;
}

// A drop never moves what it carries: a source told "moved" deletes its
// files once the drop is done. Copy where the source allows it, else link.
bool takeascopy(QDropEvent* d)
{
    if (d->possibleActions() & Qt::CopyAction) d->setDropAction(Qt::CopyAction);
    else if (d->possibleActions() & Qt::LinkAction) d->setDropAction(Qt::LinkAction);
    else return false;
    d->accept();
    return true;
}

const char* const kAcceptsFiles = "vclAcceptsFiles";

// Turns file drops anywhere on a window that accepts files into WM_DROPFILES
// to that window, the drops on its children included (an edit box inside
// the window takes text drags, not files), as the platform hands a drop to
// the nearest window that registered for files. Installed on the application,
// one filter for each such window; it ends with the window's widget.
class DropFilter : public QObject {
public:
    DropFilter(QWidget* widget, TWinControl* wnd) : QObject(widget), widget_(widget), wnd_(wnd) {}

protected:
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
        auto* w = qobject_cast<QWidget*>(receiver);
        if (!w || !takes(w) || !alive(wnd_)) return false;
        auto* d = static_cast<QDropEvent*>(e);
        // Reading a drag's files asks its source for them: once when the
        // drag comes in, and again for the drop, not at every move.
        if (type != QEvent::DragMove || d->mimeData() != mime_) {
            mime_ = d->mimeData();
            files_ = localfiles(mime_);
        }
        const QStringList files = files_;
        if (type == QEvent::Drop) {
            mime_ = nullptr;
            files_.clear();
        }
        // A disabled window (busy with a background, say) takes nothing.
        if (files.isEmpty() || !widget_->isEnabled() || !takeascopy(d)) {
            if (w != widget_) return false;  // the child's own drags go on
            d->ignore();
            return true;
        }
        if (type != QEvent::Drop) return true;
        auto* list = new DropList;
        list->files = files;
        QWidget* client = wnd_->ClientWidget();
        const QPoint at = client->mapFromGlobal(w->mapToGlobal(d->position().toPoint()));
        list->point.x = at.x();
        list->point.y = at.y();
        list->inclient = client->rect().contains(at);
        // Posted, as the platform posts it: the source is told the drop is
        // done before the handler opens anything or asks anything. The
        // handler calls DragFinish, which frees the list.
        if (!PostMessage(wnd_, WM_DROPFILES, WPARAM(static_cast<HDROP>(list)), 0)) delete list;
        return true;
    }

private:
    // True when this window is the nearest one around w that takes files.
    bool takes(QWidget* w) const
    {
        for (QWidget* p = w; p; p = p->parentWidget()) {
            if (p == widget_) return true;
            if (p->property(kAcceptsFiles).toBool()) return false;
            if (p->isWindow()) return false;
        }
        return false;
    }

    QWidget* widget_;
    TWinControl* wnd_;
    const QMimeData* mime_ = nullptr;  // the drag under way, and its files
    QStringList files_;
};

}  // namespace

UINT DragQueryFileW(HDROP drop, UINT index, wchar_t* buffer, UINT size)
{
    auto* list = static_cast<DropList*>(drop);
    if (!list) return 0;
    if (index == 0xFFFFFFFFu) return UINT(list->files.size());
    if (index >= UINT(list->files.size())) return 0;
    std::wstring w = list->files[int(index)].toStdWString();
    if (!buffer) return UINT(w.size());
    if (size == 0) return 0;
    UINT n = std::min<UINT>(UINT(w.size()), size - 1);
    std::copy(w.begin(), w.begin() + n, buffer);
    buffer[n] = 0;
    return n;
}

bool DragQueryPoint(HDROP drop, POINT* point)
{
    auto* list = static_cast<DropList*>(drop);
    if (!list) return false;
    if (point) *point = list->point;
    return list->inclient;
}

void DragFinish(HDROP drop) { delete static_cast<DropList*>(drop); }

void DragAcceptFiles(HWND wnd, bool accept)
{
    if (!wnd || !wnd->Widget() || !QCoreApplication::instance()) return;
    QWidget* w = wnd->Widget();
    w->setAcceptDrops(accept);
    w->setProperty(kAcceptsFiles, accept);
    auto* existing = w->findChild<QObject*>("vclDropFilter", Qt::FindDirectChildrenOnly);
    if (accept && !existing) {
        auto* f = new DropFilter(w, wnd);
        f->setObjectName("vclDropFilter");
        QCoreApplication::instance()->installEventFilter(f);
    } else if (!accept && existing) {
        delete existing;
    }
}

// ------------------------------------------------------------ key state

namespace {
std::atomic<unsigned> gMods{0};
std::atomic<unsigned> gButtons{0};
}  // namespace

namespace vcl {

void NoteInput(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    gMods = unsigned(mods);
    gButtons = unsigned(buttons);
}

WORD VirtualKeyOf(const QKeyEvent* e)
{
    int k = e->key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return WORD('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9) {
        if (e->modifiers() & Qt::KeypadModifier) return WORD(VK_NUMPAD0 + (k - Qt::Key_0));
        return WORD('0' + (k - Qt::Key_0));
    }
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return WORD(VK_F1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return (e->modifiers() & Qt::KeypadModifier) ? VK_SUBTRACT : WORD(0xBD);
    case Qt::Key_Period: return (e->modifiers() & Qt::KeypadModifier) ? VK_DECIMAL : WORD(0xBE);
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Equal: return 0xBB;
    default: return 0;
    }
}

}  // namespace vcl

static short state(bool down) { return down ? short(0x8000) : short(0); }

short GetAsyncKeyState(int vkey)
{
    unsigned m = gMods.load();
    unsigned b = gButtons.load();
    switch (vkey) {
    case VK_SHIFT: return state(m & Qt::ShiftModifier);
    case VK_CONTROL: return state(m & Qt::ControlModifier);
    case VK_MENU: return state(m & Qt::AltModifier);
    case VK_LBUTTON: return state(b & Qt::LeftButton);
    case VK_RBUTTON: return state(b & Qt::RightButton);
    case VK_MBUTTON: return state(b & Qt::MiddleButton);
    default: return 0;
    }
}

short GetKeyState(int vkey) { return GetAsyncKeyState(vkey); }

TShiftState KeyboardStateToShiftState()
{
    return vcl::ShiftOf(Qt::KeyboardModifiers(gMods.load()), Qt::MouseButtons(gButtons.load()));
}

// MK_ flags of mouse messages: 1 left, 2 right, 4 shift, 8 control, 16 middle.
TShiftState KeysToShiftState(unsigned keys)
{
    TShiftState s;
    if (keys & 0x04) s << ssShift;
    if (keys & 0x08) s << ssCtrl;
    if (keys & 0x01) s << ssLeft;
    if (keys & 0x02) s << ssRight;
    if (keys & 0x10) s << ssMiddle;
    if (GetAsyncKeyState(VK_MENU)) s << ssAlt;
    return s;
}

// ------------------------------------------------------------ shortcuts

TShortCut ShortCut(WORD key, TShiftState shift)
{
    TShortCut sc = key;
    if (shift.Contains(ssShift)) sc |= scShift;
    if (shift.Contains(ssCtrl)) sc |= scCtrl;
    if (shift.Contains(ssAlt)) sc |= scAlt;
    return sc;
}

namespace {
struct KeyName {
    WORD key;
    const char* name;
};
const KeyName keyNames[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"}, {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},
    {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"},
    {VK_HOME, "Home"}, {VK_LEFT, "Left"}, {VK_UP, "Up"}, {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"}, {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};
}  // namespace

String ShortCutToText(TShortCut sc)
{
    WORD key = sc & 0x1FFF;
    String name;
    for (const KeyName& k : keyNames)
        if (k.key == key) name = k.name;
    if (name.IsEmpty()) {
        if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) name = String(char(key));
        else if (key >= VK_F1 && key < VK_F1 + 24) name = "F" + IntToStr(key - VK_F1 + 1);
        else return String();
    }
    String prefix;
    if (sc & scShift) prefix += "Shift+";
    if (sc & scCtrl) prefix += "Ctrl+";
    if (sc & scAlt) prefix += "Alt+";
    return prefix + name;
}

TShortCut TextToShortCut(const String& text)
{
    QString t = text.qt().trimmed();
    TShortCut mods = 0;
    for (;;) {
        if (t.startsWith("Shift+", Qt::CaseInsensitive)) { mods |= scShift; t = t.mid(6); }
        else if (t.startsWith("Ctrl+", Qt::CaseInsensitive)) { mods |= scCtrl; t = t.mid(5); }
        else if (t.startsWith("Alt+", Qt::CaseInsensitive)) { mods |= scAlt; t = t.mid(4); }
        else break;
    }
    for (const KeyName& k : keyNames)
        if (t.compare(k.name, Qt::CaseInsensitive) == 0) return TShortCut(mods | k.key);
    if (t.size() == 1 && t[0].isLetterOrNumber() && t[0].unicode() < 128) return TShortCut(mods | t[0].toUpper().unicode());
    if (t.size() >= 2 && (t[0] == u'F' || t[0] == u'f')) {
        bool ok = false;
        int n = t.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 24) return TShortCut(mods | (VK_F1 + n - 1));
    }
    return 0;
}
