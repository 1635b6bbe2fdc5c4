// What a form's properties make of its window: the title, a fixed or sizeable
// border, the maximised state, Escape in a modal form, and how disabled
// buttons look. The OnXServer cases read the window as the X server holds it
// (the vcl_gui_screen test runs them under Xvfb; offscreen they are skipped).
#include <functional>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "testsupport/gui_test_app.h"
#include "testsupport/tool_run.h"
#include "testsupport/x_window.h"
#include "vcl/buttons.h"
#include "vcl/comctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "testsupport/modal_guard.h"

namespace {

TEST(FormWindow, CaptionIsTheTitleBeforeAndWhileShown)
{
    TForm form(nullptr);
    form.Caption = "关于Tavik";
    form.Show();
    EXPECT_EQ(form.Widget()->windowTitle(), QString::fromUtf8("关于Tavik"));
    form.Caption = "Tavik";
    EXPECT_EQ(form.Widget()->windowTitle(), "Tavik");
    form.Hide();
}

TEST(FormWindow, BorderStyleDecidesSizeAndButtons)
{
    struct Case {
        TFormBorderStyle style;
        bool fixed, minimise, maximise;
    } cases[] = {
        {fbsSizeable, false, true, true},
        {fbsSingle, true, true, false},
        {fbsDialog, true, false, false},
        {fbsToolWindow, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.style));
        TForm form(nullptr);
        form.BorderStyle = c.style;
        form.ClientWidth = 400;
        form.ClientHeight = 231;
        form.Show();
        QWidget* w = form.Widget();
        EXPECT_EQ(w->minimumSize() == w->maximumSize(), c.fixed);
        if (c.fixed) {
            EXPECT_EQ(w->maximumSize(), QSize(400, 231));
        }
        EXPECT_EQ(w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint), c.minimise);
        EXPECT_EQ(w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint), c.maximise);
        // The program still sizes a fixed window.
        form.Width = 300;
        EXPECT_EQ(w->width(), 300);
        form.Hide();
    }
    // Without biMaximize a sizeable window has no maximise button either.
    TForm form(nullptr);
    form.BorderIcons = TBorderIcons{biSystemMenu};
    form.Show();
    EXPECT_FALSE(form.Widget()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(form.Widget()->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    form.Hide();
}

TEST(FormWindow, AMaximisedFormShowsMaximisedAndFollowsTheWindow)
{
    TForm form(nullptr);
    form.WindowState = wsMaximized;
    EXPECT_FALSE(form.Widget()->isVisible());
    form.Show();
    EXPECT_TRUE(form.Widget()->isMaximized());
    EXPECT_EQ(form.WindowState, wsMaximized);
    form.WindowState = wsNormal;
    EXPECT_FALSE(form.Widget()->isMaximized());
    form.Widget()->showMaximized();   // as the window manager's button does
    EXPECT_EQ(form.WindowState, wsMaximized);
    form.Hide();
}

// Shows the dialog modal with `input` given once it runs; a dialog still open
// after two seconds ends with mrIgnore, so that a key that is lost fails the
// test instead of hanging it.
int modalWith(TForm& dialog, std::function<void()> input)
{
    testsupport::ModalExpected modal;
    QTimer::singleShot(0, input);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] { dialog.ModalResult = mrIgnore; });
    guard.start(2000);
    return dialog.ShowModal();
}

TEST(FormWindow, EscapeClosesAModalFormOrPressesItsCancelButton)
{
    TForm dialog(nullptr);
    auto* edit = new TEdit(&dialog);
    edit->Parent = &dialog;
    EXPECT_EQ(modalWith(dialog,
                        [&] {
                            edit->SetFocus();
                            guitest::key(edit, Qt::Key_Escape);
                        }),
              mrCancel);

    auto* cancel = new TButton(&dialog);
    cancel->Parent = &dialog;
    cancel->Top = 40;
    cancel->Cancel = true;
    cancel->ModalResult = mrAbort;
    int clicks = 0;
    cancel->OnClick = [&](TObject*) { ++clicks; };
    EXPECT_EQ(modalWith(dialog, [&] { guitest::key(edit, Qt::Key_Escape); }), mrAbort);
    EXPECT_EQ(clicks, 1);

    // A form's own key handler sees Escape first and may keep it.
    dialog.OnKeyDown = [&](TObject*, WORD& k, TShiftState) {
        if (k == VK_ESCAPE) k = 0;
    };
    EXPECT_EQ(modalWith(dialog,
                        [&] {
                            guitest::key(edit, Qt::Key_Escape);
                            EXPECT_TRUE(dialog.Visible());
                            dialog.ModalResult = mrOk;
                        }),
              mrOk);

    // A form that is not modal stays.
    TForm plain(nullptr);
    plain.Show();
    guitest::key(&plain, Qt::Key_Escape);
    EXPECT_TRUE(plain.Visible());
    plain.Hide();
}

// The colours a button shows: enabled, its red picture or dark text;
// disabled, neither.
TEST(FormWindow, DisabledButtonsLookDisabled)
{
    TForm form(nullptr);
    form.Show();
    using Mark = bool (*)(QRgb);
    auto shows = [](TControl* c, Mark mark) {
        QImage img = c->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (mark(img.pixel(x, y))) return true;
        return false;
    };
    Mark red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; };
    Mark dark = [](QRgb p) { return qRed(p) < 90 && qGreen(p) < 90 && qBlue(p) < 90; };

    auto* glyph = new TSpeedButton(&form);
    glyph->Parent = &form;
    glyph->Glyph()->SetSize(16, 16);
    glyph->Glyph()->Canvas()->Brush->Color = clRed;
    glyph->Glyph()->Canvas()->FillRect(Rect(0, 0, 16, 16));
    glyph->Glyph()->Canvas()->Pixels[0][15] = clWhite;   // the transparent colour
    auto* text = new TSpeedButton(&form);
    text->Parent = &form;
    text->Left = 30;
    text->Width = 40;
    text->Caption = "B";
    auto* bar = new TToolBar(&form);
    bar->Parent = &form;
    bar->Top = 40;
    auto* images = new TImageList(&form);
    images->Width = 16;
    images->Height = 16;
    {
        TBitmap b(16, 16);
        b.Canvas()->Brush->Color = clRed;
        b.Canvas()->FillRect(Rect(0, 0, 16, 16));
        images->Add(&b, nullptr);
    }
    bar->Images = images;
    auto* tool = new TToolButton(&form);
    tool->Parent = bar;
    tool->ImageIndex = 0;

    struct Case {
        TControl* button;
        Mark mark;
    } cases[] = {{glyph, red}, {text, dark}, {tool, red}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->ClassName().toStdString() + " " + c.button->Caption().toStdString());
        EXPECT_TRUE(shows(c.button, c.mark));
        c.button->Enabled = false;
        EXPECT_FALSE(shows(c.button, c.mark));
        c.button->Enabled = true;
        EXPECT_TRUE(shows(c.button, c.mark));
    }
    form.Hide();
}

// Every form but the main form is owned while it shows, so that the window
// manager keeps it above its owner: a modal form by the window it was opened
// from, a message box by the form it stands over (whose controls then are
// not the box's). A form nothing places opens centred over the main form;
// one the program placed opens where it was placed.
TEST(FormWindow, FormsAndBoxesAreOwnedByTheWindowTheyOpenFrom)
{
    vcl::EnsureGlobals();
    TForm* oldMain = Application->MainForm();
    TForm main(nullptr), first(nullptr), second(nullptr);
    Application->SetMainForm(&main);
    main.SetBounds(60, 40, 700, 500);
    main.Show();
    second.SetBounds(20, 25, 200, 100);
    auto ownerOf = [](TForm& f) -> QWindow* {
        QWindow* w = f.Widget()->windowHandle();
        return w ? w->transientParent() : nullptr;
    };
    QWindow *firstOwner = nullptr, *secondOwner = nullptr;
    QWidget* boxOwner = nullptr;
    TControl* boxControl = &main;
    QRect firstShown, secondShown;
    testsupport::ModalExpected modal;
    QTimer::singleShot(0, [&] {
        firstOwner = ownerOf(first);
        firstShown = first.Widget()->geometry();
        QTimer::singleShot(0, [&] {
            secondOwner = ownerOf(second);
            secondShown = second.Widget()->geometry();
            QTimer::singleShot(0, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    boxOwner = box->parentWidget();
                    boxControl = TControl::FromWidget(box->findChild<QPushButton*>());
                    box->reject();
                }
            });
            vcl::ShowMessageBox("?", "Tavik", MB_OK);
            second.ModalResult = mrOk;
        });
        second.ShowModal();
        first.ModalResult = mrOk;
    });
    first.ShowModal();
    EXPECT_EQ(firstOwner, main.Widget()->windowHandle());
    EXPECT_EQ(secondOwner, first.Widget()->windowHandle());
    EXPECT_EQ(boxOwner, second.Widget());
    EXPECT_EQ(boxControl, nullptr);
    const QRect m = main.Widget()->geometry();
    EXPECT_NEAR(firstShown.center().x(), m.center().x(), 1);
    EXPECT_NEAR(firstShown.center().y(), m.center().y(), 1);
    EXPECT_EQ(secondShown.topLeft(), QPoint(20, 25));
    // The main form itself has no owner.
    EXPECT_EQ(ownerOf(main), nullptr);
    main.Hide();
    Application->SetMainForm(oldMain);
}

TEST(OnXServer, TitleFixedSizeAndMaximisedStateReachTheServer)
{
    using testsupport::waitForXProperty;
    if (!testsupport::onXServer()) GTEST_SKIP() << "needs an X server";
    TForm about(nullptr);
    about.Caption = "关于Tavik";
    about.BorderStyle = fbsSingle;
    about.ClientWidth = 400;
    about.ClientHeight = 231;
    about.Show();
    std::string name = waitForXProperty(about.Widget(), "_NET_WM_NAME", "关于Tavik");
    EXPECT_NE(name.find("\"关于Tavik\""), std::string::npos) << name;
    std::string hints = testsupport::xWindowProperty(about.Widget()->winId(), "WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("minimum size: 400 by 231"), std::string::npos) << hints;
    EXPECT_NE(hints.find("maximum size: 400 by 231"), std::string::npos) << hints;
    about.Hide();

    TForm main(nullptr);
    main.Caption = "Tavik";
    main.WindowState = wsMaximized;
    main.Show();
    std::string state = waitForXProperty(main.Widget(), "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT");
    EXPECT_NE(state.find("_NET_WM_STATE_MAXIMIZED_HORZ"), std::string::npos) << state;
    EXPECT_NE(testsupport::xWindowProperty(main.Widget()->winId(), "WM_NAME").find("\"Tavik\""), std::string::npos);
    main.Hide();
}

}  // namespace

namespace {

// Ending the message loop closes no window: the main form's close handler
// (which may ask questions of its own) runs only when the form is closed.
TEST(FormWindow, TerminateEndsTheLoopWithoutClosingTheMainForm)
{
    TApplication app(nullptr);
    TForm form(nullptr), other(nullptr);
    app.SetMainForm(&form);
    int closes = 0, queries = 0;
    for (TForm* f : {&form, &other}) {
        f->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
        f->OnCloseQuery = [&](TObject*, bool&) { ++queries; };
    }
    other.Show();
    bool returned = false;
    QObject scope;
    QTimer::singleShot(0, &scope, [&] { app.Terminate(); });
    // A loop that does not end is ended here, and the test fails.
    QTimer::singleShot(3000, &scope, [&] { QCoreApplication::exit(1); });
    app.Run();
    returned = true;
    EXPECT_TRUE(returned);
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(queries, 0);
    other.Hide();
    form.Hide();
}

// Outside the message loop Terminate only marks the end: a modal window
// shown later still waits for its answer.
TEST(FormWindow, TerminateOutsideTheLoopLeavesLaterModalWindowsWaiting)
{
    TApplication app(nullptr);
    app.Terminate();
    EXPECT_TRUE(app.Terminated());
    TForm dialog(nullptr);
    QObject scope;
    testsupport::ModalExpected modal;
    QTimer::singleShot(50, &scope, [&] { dialog.ModalResult = mrOk; });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
}

}  // namespace
