// The main window shown, with elements placed on its first page as a
// creator leaves them (pixel box, remembered pixel box and millimetre box in
// agreement), and the mouse on the selection handle.
#pragma once

#include <QFile>
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "base/i18.h"
#include "model/stretch_handle.h"
#include "data/tests/data_window.h"
#include "designer/undo.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "testsupport/gui_test_app.h"

namespace canvastest {

// Millimetres of a pixel count at 96 dpi and zoom 1, rounded to 0.01.
inline double mm(int px) { return std::round(px * 25.4 / 96 * 100) / 100; }

class CanvasWindow : public datatest::DataWindow {
protected:
    void SetUp() override
    {
        DataWindow::SetUp();
        bl = 1;
        // The rows of these tests are worked out for a page origin of (50, 5)
        // mm; the window's first zoom pass moves the origin to fit its width.
        form->OriginX = 50;
        form->OriginY = 5;
        // Room for every element of the sample's pages: the handle keeps a
        // drag inside the page's client area.
        form->SetBounds(0, 0, 1900, 1400);
        form->PageControl1->SetBounds(form->PageControl1->Left, form->PageControl1->Top, 1500, 1200);
        form->Show();
        QApplication::processEvents();
        undolist->ClearUndo();
        for (const char* k : {"100", "101", "89", "90", "102"}) form->ValueListEditor1->Values[geti18(k)] = "0";
    }
    void TearDown() override
    {
        guitest::grabbed() = nullptr;
        ReleaseCapture();
        DataWindow::TearDown();
    }

    template <class E>
    E* place(int x, int y, int w = 60, int h = 40)
    {
        auto* e = new E(form.get());
        e->Name = e->ClassName().SubString(2, 20) + IntToStr(++made);
        e->Parent = form->Scroll0;
        e->SetBounds(x, y, w, h);
        e->oldx = x, e->oldy = y, e->oldw = w, e->oldh = h;
        if constexpr (std::is_same_v<E, TMyShape>) {
            e->x = mm(x) - form->OriginX, e->y = mm(y) - form->OriginY, e->w = mm(w), e->h = mm(h);
        } else {
            e->l = mm(x) - form->OriginX, e->t = mm(y) - form->OriginY, e->w = mm(w), e->h = mm(h);
        }
        form->wireelement(e);
        return e;
    }

    // A text element as its creator leaves it: the hidden editor and its picture.
    TRichImage* placetext(int x, int y)
    {
        auto* e = new TMyTrans(form.get());
        e->Name = "sedit" + IntToStr(++made);
        e->Parent = form->Scroll0;
        e->SetBounds(x, y, 120, 30);
        e->Text = "Text";
        e->Visible = false;
        auto* p = new TRichImage(form.get());
        p->Name = "seditimage" + IntToStr(made);
        p->Parent = form->Scroll0;
        p->SetBounds(x, y, 120, 30);
        p->oldx = e->oldx = x, p->oldy = e->oldy = y, p->oldw = e->oldw = 120, p->oldh = e->oldh = 30;
        p->l = e->l = mm(x) - form->OriginX, p->t = e->t = mm(y) - form->OriginY;
        p->w = e->w = mm(120), p->h = e->h = mm(30);
        p->myedit = e;
        e->Image = p;
        form->wireelement(p);
        return p;
    }

    // A press and release on an element, as the user clicks it.
    void click(TControl* c, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        guitest::press(c, 5, 5, mods, b);
        guitest::release(c, 5, 5, mods, b);
    }

    // A click that ends with no control holding the mouse: a command that
    // attaches the handle again (or a shape's press) gives it the capture,
    // which a real release would end before the next press.
    void pick(TControl* c, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        ReleaseCapture();
        click(c, mods);
        ReleaseCapture();
    }

    // Drags the selection handle from the point (x, y) of the handle by
    // (dx, dy), through a point half way.
    void draghandle(int x, int y, int dx, int dy, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        TStretchHandle* h = form->StretchHandle1;
        guitest::press(h, x, y, mods);
        guitest::drag(h, x + dx / 2, y + dy / 2, mods);
        guitest::drag(h, x + dx, y + dy, mods);
        guitest::release(h, x + dx, y + dy, mods);
    }
    // Moves the selection by (dx, dy), pressed inside its first member.
    void moveselection(int dx, int dy)
    {
        TControl* first = form->StretchHandle1->GetChildControl(0);
        const int x = first->Left - form->StretchHandle1->Left + std::min(5, first->Width / 2);
        const int y = first->Top - form->StretchHandle1->Top + std::min(5, first->Height / 2);
        draghandle(x, y, dx, dy);
    }

    std::vector<CResizeUndo*> records() const
    {
        std::vector<CResizeUndo*> out;
        for (auto& r : undolist->undostack()) out.push_back(dynamic_cast<CResizeUndo*>(r.get()));
        return out;
    }
    String row(const char* key) const { return form->ValueListEditor1->Values[geti18(key)]; }
    // The micro-dot code's settings in the program folder's design.ini.
    void microdotsettings()
    {
        QFile ini(folder.path("design.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("\r\n[WECODE]\r\nd=4\r\nc=30\r\n");
    }

    int made = 0;
};

}  // namespace canvastest
