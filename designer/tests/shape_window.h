// The main window shown on the offscreen screen, with a program folder of its
// own and message boxes answered at once, for the page's mouse and Delete.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>

#include <memory>
#include <string>
#include <vector>

#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "designer/undo.h"
#include "testsupport/gui_test_app.h"
#include "testsupport/program_folder.h"

namespace shapetest {

class ShapeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureQtApplication("designer_tests");
        vcl::EnsureGlobals();
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            boxes.push_back(text.toStdString());
            return IDOK;
        });
        // The micro-dot element reads its code sizes from the settings.
        QFile ini(folder.path("design.ini"));
        if (ini.open(QIODevice::Append)) ini.write("\r\n[WECODE]\r\nd=4\r\nc=30\r\n");
        ini.close();
        form = std::make_unique<TSmartForm>(nullptr);
        form->Show();
        QApplication::setActiveWindow(form->Widget());
        QApplication::processEvents();
        page = form->Scroll0;
    }
    void TearDown() override
    {
        guitest::grabbed() = nullptr;
        form.reset();
        vcl::SetMessageBoxHook(nullptr);
    }
    // An element control of class C on the first page, at the given box.
    template <class C>
    C* element(const String& name, int left, int top, int width, int height)
    {
        auto* c = new C(form.get());
        c->Name = name;
        c->Parent = page;
        c->SetBounds(left, top, width, height);
        return c;
    }
    // The pointer comes to (x, y) over the page without a button, as it does
    // between a release and the next press: the selection handle, which
    // holds the mouse after it takes an element, lets it go on the way.
    void approach(int x, int y)
    {
        guitest::drag(form->Image1, x - 10, y - 10, Qt::NoModifier, Qt::NoButton);
        guitest::drag(form->Image1, x, y, Qt::NoModifier, Qt::NoButton);
    }
    // A press on the page after the pointer came there.
    void pressat(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        approach(x, y);
        guitest::press(form->Image1, x, y, mods);
    }
    std::vector<TControl*> selection() const
    {
        std::vector<TControl*> out;
        for (int i = 0; i < form->StretchHandle1->GetChildCount(); ++i)
            out.push_back(form->StretchHandle1->GetChildControl(i));
        return out;
    }

    testsupport::ProgramFolder folder;
    std::unique_ptr<TSmartForm> form;
    TScrollBoxEx* page = nullptr;
    std::vector<std::string> boxes;
};

}  // namespace shapetest
