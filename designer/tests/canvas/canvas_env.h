// The program's windows made once for the canvas tests, in a program folder
// of their own, with message boxes answered at once and remembered, and a
// design reset to one empty A4 page at 100 % before each test.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/smartform.h"
#include "app/startup.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "testsupport/main_window_env.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"

namespace canvastest {

inline std::vector<std::string>& boxes()
{
    static std::vector<std::string> b;
    return b;
}

struct Windows : ::testing::Environment {
    std::unique_ptr<testsupport::ProgramFolder> folder;
    void SetUp() override
    {
        testsupport::ensureQtApplication("designer_tests");
        vcl::EnsureGlobals();
        folder = std::make_unique<testsupport::ProgramFolder>();
        vcl::SetMessageBoxHook([](const String& text, const String&, int) {
            boxes().push_back(text.toStdString());
            return IDOK;
        });
        vcl::SetDialogHook([](TCommonDialog*) { return false; });
        before = vcl::AllForms();
        Application->SetMainForm(nullptr);
        createforms(Application);
    }
    void TearDown() override
    {
        testsupport::freewindowssince(before);
        vcl::SetMessageBoxHook(nullptr);
        vcl::SetDialogHook(nullptr);
        folder.reset();
    }
    std::vector<TForm*> before;
};
inline ::testing::Environment* const windows = ::testing::AddGlobalTestEnvironment(new Windows);

// Millimetres per pixel of the tests' 96-dpi screen.
constexpr double kMm96 = 25.39999968 / 96;
// Pixels of mm millimetres (already zoomed) at 96 dpi, halves up: the
// conversion worked out here, not by the program.
inline int px96(double mm) { return int(mm / kMm96 + 0.5); }

inline TColor pixel(const QImage& img, int x, int y)
{
    const QRgb c = img.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

class Canvas : public ::testing::Test {
protected:
    TSmartForm* f = nullptr;
    void SetUp() override
    {
        f = SmartForm;
        ASSERT_NE(f, nullptr);
        boxes().clear();
        f->delpages();
        f->screenX = f->screenY = kMm96;
        f->PageWidth = 210;
        f->PageHeight = 297;
        f->TMargin = f->BMargin = f->LMargin = f->RMargin = 5;
        f->pdfname = "";
        f->overprint = 0;
        f->grid = 1;
        if (f->ruler != 20) f->NrulerClick(nullptr);
        // The page control of the layout's worked examples: a client width
        // of 1051 pixels.
        f->PageControl1->Width = 1051;
        f->PageControl1->Width = 1051 + (1051 - f->PageControl1->ClientWidth);
        f->PageControl1->Height = 700;
        zoom(3);
    }
    void zoom(int index)
    {
        f->ComboBox3->ItemIndex = index;
        f->ComboBox3Change(f->ComboBox3);
    }
    TScrollBoxEx* box(int i) const
    {
        return dynamic_cast<TScrollBoxEx*>(f->FindComponent("Scroll" + IntToStr(i)));
    }
    template <class C>
    C* put(TWinControl* page, const String& name)
    {
        auto* c = new C(f);
        c->Name = name;
        c->Parent = page;
        return c;
    }
};

}  // namespace canvastest
