// Mouse capture, the click order, key state, menu shortcuts before the focused
// rich edit, the in-process drag and drop, the wheel.
#include <QClipboard>
#include <QTextEdit>

#include "testsupport/gui_test_app.h"
#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

namespace {

using guitest::drag;
using guitest::press;
using guitest::release;

// Keeps the events in the order they fire, so one comparison checks the order, the coordinates and
// the absence of extra events together.
struct Log {
    std::vector<std::string> lines;
    void add(const std::string& s) { lines.push_back(s); }
};

std::string at(const char* what, int x, int y) { return std::string(what) + " " + std::to_string(x) + "," + std::to_string(y); }

// Replaces the control's four mouse handlers with ones that write to log. They hold log by
// reference, so it has to be alive whenever the control gets an event; the name is copied into
// each handler.
void watch(TControl* c, const char* name, Log& log)
{
    std::string n = name;
    c->OnMouseDown = [&log, n](TObject*, TMouseButton, TShiftState, int x, int y) { log.add(at((n + " down").c_str(), x, y)); };
    c->OnMouseMove = [&log, n](TObject*, TShiftState, int x, int y) { log.add(at((n + " move").c_str(), x, y)); };
    c->OnMouseUp = [&log, n](TObject*, TMouseButton, TShiftState, int x, int y) { log.add(at((n + " up").c_str(), x, y)); };
    c->OnClick = [&log, n](TObject*) { log.add(n + " click"); };
}

TEST(Mouse, AClickFiresDownThenClickThenUp)
{
    TForm form(nullptr);
    auto* p = new TPanel(&form);
    p->Parent = &form;
    p->SetBounds(10, 10, 100, 100);
    Log log;
    watch(p, "p", log);
    press(p, 5, 6);
    release(p, 5, 6);
    // The click comes before the up: OnClick runs while the release is being handled, ahead of
    // OnMouseUp.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"p down 5,6", "p click", "p up 5,6"}));
}

TEST(Mouse, CaptureHandedToAnotherControlMidPressTakesTheRestOfThePress)
{
    TForm form(nullptr);
    auto* a = new TImage(&form);
    a->Parent = &form;
    a->SetBounds(0, 0, 100, 100);
    auto* b = new TPanel(&form);
    b->Parent = &form;
    b->SetBounds(200, 50, 50, 50);
    Log log;
    watch(a, "a", log);
    watch(b, "b", log);
    // Assigned after watch, because it replaces the down handler that watch gave to a. It logs
    // first and then hands the capture to b while the button is still held.
    a->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        log.add(at("a down", x, y));
        SetCaptureControl(b);
    };
    press(a, 10, 20);
    drag(a, 30, 40);      // Qt still delivers to the pressed widget
    release(a, 35, 45);
    // The calls give positions relative to a, but b must see them relative to itself. With a at
    // 0,0 and b at 200,50, the move to 30,40 becomes 30-200, 40-50 = -170,-10, and the release at
    // 35,45 becomes -165,-5. No click is expected on either control.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a down 10,20", "b move -170,-10", "b up -165,-5"}));
    // The release ends the capture.
    EXPECT_EQ(GetCaptureControl(), nullptr);
    log.lines.clear();
    // A move with no button held goes to a again, which shows that b no longer takes its input.
    drag(a, 1, 1, Qt::NoModifier, Qt::NoButton);
    EXPECT_EQ(log.lines, std::vector<std::string>{"a move 1,1"});
}

TEST(Mouse, KeyStateFollowsTheLastInput)
{
    TForm form(nullptr);
    auto* p = new TPanel(&form);
    p->Parent = &form;
    TShiftState seen;
    p->OnMouseDown = [&](TObject*, TMouseButton, TShiftState s, int, int) { seen = s; };
    press(p, 1, 1, Qt::ShiftModifier);
    // The 0x8000 bit says that the key is down at the moment of the call. No real key is pressed:
    // the state has to come from the modifiers and the button of the simulated press.
    EXPECT_TRUE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
    EXPECT_TRUE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    EXPECT_EQ(seen, (TShiftState{ssShift, ssLeft}));
    release(p, 1, 1);
    // The release names no Shift, so Shift must read as up although no key release was sent for
    // it.
    EXPECT_FALSE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
    EXPECT_FALSE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
}

// A form whose main menu has Delete and Ctrl+C, with a focused rich edit.
struct MenuForm {
    // Declared first because the initialisers below take its address as their owner, and members
    // are initialised in declaration order.
    TForm form{nullptr};
    TMainMenu* menu = new TMainMenu(&form);
    TMenuItem* edit = new TMenuItem(&form);
    TMenuItem* del = new TMenuItem(&form);
    TMenuItem* copy = new TMenuItem(&form);
    TRichEdit* rich = new TRichEdit(&form);
    std::vector<std::string> clicks;
    MenuForm()
    {
        edit->Caption = "Edit";
        del->Caption = "Delete";
        del->ShortCut = TShortCut(VK_DELETE);
        copy->Caption = "Copy";
        copy->ShortCut = ShortCut('C', TShiftState{ssCtrl});
        del->OnClick = [this](TObject*) { clicks.push_back("delete"); };
        copy->OnClick = [this](TObject*) { clicks.push_back("copy"); };
        menu->Items()->Add(edit);
        edit->Add(del);
        edit->Add(copy);
        form.Menu = menu;
        rich->Parent = &form;
        rich->SetBounds(10, 10, 200, 100);
        form.Show();
        // Qt gives keyboard focus to a widget in the active window, so the form is shown and
        // activated before SetFocus is called.
        QApplication::setActiveWindow(form.Widget());
        rich->Text = "abc";
        // Selects the "b" of "abc". If Delete reached the edit the text would become "ac", and a
        // copy would put "b" on the clipboard, so a key that slips past the menu is noticed.
        rich->SelStart = 1;
        rich->SelLength = 1;
        rich->SetFocus();
    }
};

TEST(Keys, FormMenuShortcutsComeBeforeTheFocusedRichEdit)
{
    MenuForm f;
    // A known text that differs from the selection, so a copy made by the edit itself would show.
    // The menu's copy handler just records the click.
    QGuiApplication::clipboard()->setText("before");
    guitest::key(f.rich, Qt::Key_Delete);
    // Ctrl+C arrives with the control character 3 as its text, as a keyboard would send it; that
    // character must not end up in the edit either.
    guitest::key(f.rich, Qt::Key_C, Qt::ControlModifier, "\x03");
    EXPECT_EQ(f.clicks, (std::vector<std::string>{"delete", "copy"}));
    EXPECT_EQ(f.rich->Text(), "abc");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");

    // Keys without a shortcut, and shortcuts of disabled items, reach the edit.
    f.del->Enabled = false;
    // With the item disabled the same key now deletes the selected "b", which leaves the caret
    // between "a" and "c". That is why the "x" typed next gives "axc".
    guitest::key(f.rich, Qt::Key_Delete);
    EXPECT_EQ(f.rich->Text(), "ac");
    guitest::key(f.rich, Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_EQ(f.rich->Text(), "axc");
    EXPECT_EQ(f.clicks.size(), 2u);
    f.form.Hide();
}

TEST(Keys, ShortCutTextsAndCodes)
{
    // The low byte of a code is the virtual key, and 16384 stands for Ctrl, 8192 for Shift. So
    // 16451 = 16384 + 67 is Ctrl with C, and 8237 = 8192 + 45 is Shift with Ins.
    const struct {
        TShortCut code;
        const char* text;
    } rows[] = {{16451, "Ctrl+C"}, {16470, "Ctrl+V"}, {46, "Del"}, {16429, "Ctrl+Ins"}, {8237, "Shift+Ins"},
                {16461, "Ctrl+M"}, {16474, "Ctrl+Z"}, {16466, "Ctrl+R"}};
    for (const auto& r : rows) {
        EXPECT_EQ(ShortCutToText(r.code), r.text) << r.text;
        EXPECT_EQ(TextToShortCut(r.text), r.code) << r.text;
    }
}

TEST(DragDrop, ADropOnAnAcceptingTargetPassesTheSourceObject)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* list = new TListBox(&form);
    list->Parent = &form;
    list->SetBounds(0, 0, 100, 100);
    list->Items()->Add("field");
    auto* target = new TPanel(&form);
    target->Parent = &form;
    target->SetBounds(200, 100, 80, 80);
    auto* refusing = new TPanel(&form);
    refusing->Parent = &form;
    refusing->SetBounds(300, 0, 80, 80);
    form.Show();

    // The drag starts inside the mouse down, while the button is held. The later moves and the
    // release are still sent to the list, and the drag finds the control under the pointer from
    // their positions.
    list->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { list->BeginDrag(true, -1); };
    std::vector<TDragState> states;
    target->OnDragOver = [&](TObject*, TObject* src, int, int, TDragState st, bool& accept) {
        states.push_back(st);
        accept = dynamic_cast<TListBox*>(src) != nullptr;
    };
    refusing->OnDragOver = [&](TObject*, TObject*, int, int, TDragState, bool& accept) { accept = false; };
    TObject* droppedSource = nullptr;
    TPoint droppedAt;
    target->OnDragDrop = [&](TObject*, TObject* src, int x, int y) {
        droppedSource = src;
        droppedAt = TPoint(x, y);
    };
    // A marker that is neither null nor a real control, so the first check proves that OnEndDrag
    // ran. It is compared but not dereferenced.
    TObject* endTarget = reinterpret_cast<TObject*>(1);
    list->OnEndDrag = [&](TObject*, TObject* t, int, int) { endTarget = t; };

    press(list, 10, 10);
    // The list is at 0,0 and the target at 200,100, so 210,110 is 10,10 inside the target and
    // enters it. The next move stays inside and gives dsDragMove. The release at 220,130 must be
    // reported as 20,30 in the target's own coordinates.
    drag(list, 210, 110);
    drag(list, 215, 115);
    release(list, 220, 130);
    EXPECT_EQ(droppedSource, list);
    EXPECT_EQ(droppedAt, TPoint(20, 30));
    EXPECT_EQ(endTarget, target);
    // An assertion that stops the test, since front and back must not be called on an empty
    // vector.
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states.front(), dsDragEnter);
    EXPECT_EQ(states.back(), dsDragMove);

    // Released over a target that refuses: no drop, the drag ends without a target.
    droppedSource = nullptr;
    press(list, 10, 10);
    // 310,10 lies inside the refusing panel at 300,0. endTarget still holds the target of the
    // first drag, so the null expected below shows that OnEndDrag ran again.
    drag(list, 310, 10);
    release(list, 310, 10);
    EXPECT_EQ(droppedSource, nullptr);
    EXPECT_EQ(endTarget, nullptr);
    EXPECT_EQ(GetCaptureControl(), nullptr);
    form.Hide();
}

TEST(Wheel, TheFormSeesTheWheelFirstAndCanKeepItFromTheControl)
{
    TForm form(nullptr);
    auto* p = new TPanel(&form);
    p->Parent = &form;
    int formDelta = 0, panelDelta = 0;
    bool handle = true;
    form.OnMouseWheel = [&](TObject*, TShiftState, int d, TPoint, bool& handled) {
        formDelta = d;
        // Reads the outer variable by reference, so changing handle later changes the answer of
        // this same handler.
        handled = handle;
    };
    p->OnMouseWheel = [&](TObject*, TShiftState, int d, TPoint, bool&) { panelDelta = d; };
    auto wheel = [&](int delta) {
        // The event goes to the panel's widget, not to the form, so a delta seen by the form shows
        // that the panel passed it up first. The turn is in the angle delta, where 120 is one
        // notch; the pixel delta stays empty.
        QWheelEvent e(QPointF(5, 5), QPointF(p->Widget()->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(p->Widget(), &e);
    };
    wheel(-120);
    EXPECT_EQ(formDelta, -120);
    EXPECT_EQ(panelDelta, 0);
    handle = false;
    wheel(120);
    EXPECT_EQ(panelDelta, 120);
}

}  // namespace
