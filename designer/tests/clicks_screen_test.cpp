// The designer's main road with real input on an X server (the
// designer_clicks test runs these under Xvfb): a field dragged from the
// field grid onto a blank page, the font size box and the property grid
// after it, right clicks after a grid edit, the first click on the save
// button after Undo and Redo, and a click that takes the focus from the
// font size box. Clicks, keys and focus go through the server
// (xdotool), so that what the window does with them is what a user meets.
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>

#include <string>
#include <vector>

#include "base/i18.h"
#include "model/stretch_handle.h"
#include "data/tests/data_window.h"
#include "testsupport/screen_input.h"
#include "designer/undo.h"
#include "model/mytrans.h"
#include "testsupport/x_window.h"
#include "vcl/dialogs.h"
#include "vcl/menus.h"
#include "vcl/valedit.h"

namespace {

using namespace screeninput;

class ClicksOnScreen : public datatest::DataWindow {
protected:
    void SetUp() override
    {
        if (!testsupport::onXServer()) GTEST_SKIP() << "needs a real X server (the designer_clicks test)";
        DataWindow::SetUp();
        // A menu that pops up is recorded instead of holding the test.
        vcl::SetPopupHook([this](TPopupMenu* m, int, int) { popups.push_back(m->Name().toStdString()); });
        QFile csv(dir.filePath("d.csv"));
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write("name,qty\r\nAlpha,12\r\nBeta,7\r\n");
        csv.close();
        ASSERT_TRUE(shownandactive(form.get()));
        connect(csv.fileName(), 0, true);
        pump(200);
        ASSERT_EQ(String(form->StringGrid1->Cells[0][1]), String("name"));
        boxes.clear();
    }
    void TearDown() override
    {
        if (!testsupport::onXServer()) return;
        xdo({"mouseup", "1"});
        vcl::SetPopupHook(nullptr);
        vcl::SetDialogHook(nullptr);
        DataWindow::TearDown();
    }

    // The tab of the side panel, clicked as the user chooses it.
    void sidetab(TTabSheet* sheet)
    {
        QTabBar* bar = form->PageControl2->TabBar();
        int index = -1;
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == String(sheet->Caption).qt()) index = i;
        ASSERT_GE(index, 0);
        ASSERT_TRUE(click(bar->mapToGlobal(bar->tabRect(index).center())));
        ASSERT_EQ(form->PageControl2->ActivePage(), sheet);
    }
    QPoint onpage(double xmm, double ymm) const
    {
        return form->getscrollbox()->ClientWidget()->mapToGlobal(
            QPoint(form->mmtoscreen(form->OriginX + xmm, true), form->mmtoscreen(form->OriginY + ymm, false)));
    }
    QPoint cell(TStringGrid* g, int c, int r) const
    {
        const TRect b = g->CellRect(c, r);
        return g->ClientWidget()->mapToGlobal(QPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
    }
    // Drags the field of row 1 of the field grid onto the page at (x, y) mm
    // with the pointer, and answers the text picture it made.
    TRichImage* dragfield(double xmm, double ymm)
    {
        sidetab(form->TabSheet3);
        const QPoint from = cell(form->StringGrid1, 0, 1), to = onpage(xmm, ymm);
        const int before = form->ComponentCount();
        xdo({"mousemove", QString::number(from.x()), QString::number(from.y())});
        xdo({"mousedown", "1"});
        pump(100);
        for (int i = 1; i <= 10; ++i) {
            const QPoint p = from + (to - from) * i / 10;
            xdo({"mousemove", QString::number(p.x()), QString::number(p.y())});
            pump(20);
        }
        xdo({"mouseup", "1"});
        pumpuntil([&] { return form->ComponentCount() > before; }, 3000);
        pump(200);
        if (form->StretchHandle1->GetChildCount() != 1) return nullptr;
        return dynamic_cast<TRichImage*>(form->StretchHandle1->GetChildControl(0));
    }
    // Types a value into a row of the property grid and presses Return.
    void typeinto(const char* rowkey, const QString& text, bool enter = true)
    {
        TValueListEditor* grid = form->ValueListEditor1;
        int row = -1;
        for (int r = 1; r < grid->RowCount; ++r)
            if (String(grid->Cells[0][r]) == geti18(rowkey)) row = r;
        ASSERT_GT(row, 0) << rowkey;
        ASSERT_TRUE(click(cell(grid, 1, row)));
        ASSERT_TRUE(key("ctrl+a"));
        ASSERT_TRUE(type(text));
        if (enter) {
            ASSERT_TRUE(key("Return"));
        }
    }
    String row(const char* key) const { return form->ValueListEditor1->Values[geti18(key)]; }
    // The property grid shows the box of l, t, w, h mm (to its 0.01 mm).
    ::testing::AssertionResult gridshows(double l, double t, double w, double h) const
    {
        const double want[] = {l, t, w, h};
        const char* keys[] = {"100", "101", "89", "90"};
        for (int i = 0; i < 4; ++i) {
            double v = 0;
            if (!TryStrToFloat(row(keys[i]), v) || std::abs(v - want[i]) > 0.006)
                return ::testing::AssertionFailure() << "row " << keys[i] << " shows \"" << row(keys[i]).toStdString()
                                                     << "\", the element has " << want[i];
        }
        return ::testing::AssertionSuccess();
    }
    std::string messages() const
    {
        std::string all;
        for (const std::string& b : boxes) all += "[" + b + "]";
        return all;
    }

    std::vector<std::string> popups;
};

// A blank page: the font size box starts at 9 pt, the field becomes a text
// of that size without any message, the property grid shows it from the
// drop on, and the size box reads the same size after a click, a save and
// a reopen.
TEST_F(ClicksOnScreen, AFieldDroppedOnABlankPageTakesTheSizeBoxAndShowsItsBox)
{
    EXPECT_EQ(form->ComboBox2->Text(), String("9 pt"));
    TRichImage* p = dragfield(60, 40);
    ASSERT_NE(p, nullptr) << messages();
    TMyTrans* e = p->myedit;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(String(e->Text), String("[name]"));
    EXPECT_TRUE(boxes.empty()) << messages();
    EXPECT_EQ(e->fontsize, String("9"));
    EXPECT_NE(e->rtf.Pos("\\fs18"), 0) << e->rtf.toStdString();
    EXPECT_EQ(form->ComboBox2->Text(), String("9 pt"));
    // The drop point in page millimetres; nothing to undo.
    EXPECT_NEAR(p->l, 60, 0.3);
    EXPECT_NEAR(p->t, 40, 0.3);
    EXPECT_TRUE(undolist->IsUndoEmpty());

    sidetab(form->TabSheet2);
    EXPECT_TRUE(gridshows(p->l, p->t, p->w, p->h));
    EXPECT_EQ(form->ValueListEditor1->RowHeights[5], 0);  // no arc width for a text
    // The first click on the new text, and one after a click beside it.
    ASSERT_TRUE(click(centre(p)));
    EXPECT_TRUE(gridshows(p->l, p->t, p->w, p->h));
    EXPECT_EQ(form->ComboBox2->Text(), String("9 pt"));
    ASSERT_TRUE(click(onpage(150, 120)));
    EXPECT_EQ(form->StretchHandle1->GetChildCount(), 0);
    pump(600);
    ASSERT_TRUE(click(centre(p)));
    ASSERT_EQ(form->StretchHandle1->GetChildCount(), 1);
    EXPECT_EQ(form->ComboBox2->Text(), String("9 pt"));
    EXPECT_TRUE(gridshows(p->l, p->t, p->w, p->h));
    // A click that selects is no move: still nothing to undo.
    EXPECT_TRUE(undolist->IsUndoEmpty());
    EXPECT_TRUE(boxes.empty()) << messages();

    // Saved and opened again: the same size, in the text and in the box.
    const String file = String(dir.filePath("drop.vdp"));
    const String name = p->Name();
    form->vdpfilename = file;
    form->NsaveClick(nullptr);
    ASSERT_TRUE(form->lastsaveok);
    vcl::SetDialogHook([&](TCommonDialog* d) {
        auto* open = dynamic_cast<TOpenDialog*>(d);
        if (open) open->FileName = file;
        return open != nullptr;
    });
    form->NmodelnewClick(nullptr);
    pump(300);
    auto* again = dynamic_cast<TRichImage*>(form->FindComponent(name));
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->myedit, nullptr);
    EXPECT_EQ(again->myedit->fontsize, String("9"));
    ASSERT_TRUE(click(centre(again)));
    ASSERT_EQ(form->StretchHandle1->GetChildCount(), 1);
    EXPECT_EQ(form->ComboBox2->Text(), String("9 pt"));
    EXPECT_TRUE(gridshows(again->l, again->t, again->w, again->h));
}

// After a value typed into the property grid, a right click on the element
// opens its menu at once, and again.
TEST_F(ClicksOnScreen, ARightClickAfterAGridEditOpensTheElementMenu)
{
    TRichImage* p = dragfield(60, 40);
    ASSERT_NE(p, nullptr) << messages();
    sidetab(form->TabSheet2);
    pump(600);
    typeinto("100", "30");
    EXPECT_NEAR(p->l, 30, 0.001);
    EXPECT_EQ(undolist->undostack().size(), 1u);
    for (int i = 0; i < 2; ++i) {
        popups.clear();
        ASSERT_TRUE(click(centre(p), 3));
        EXPECT_EQ(popups, std::vector<std::string>{"CodeMenu"}) << i;
    }
    EXPECT_TRUE(boxes.empty()) << messages();
}

// Undo and Redo through each of their controls, given while the property
// grid holds the focus after an edit there: the first click on the save
// button saves.
TEST_F(ClicksOnScreen, TheFirstClickOnSaveAfterUndoOrRedoSaves)
{
    TRichImage* p = dragfield(60, 40);
    ASSERT_NE(p, nullptr) << messages();
    const double l = p->l;
    const String file = String(dir.filePath("steps.vdp"));
    form->vdpfilename = file;
    form->NsaveClick(nullptr);
    ASSERT_TRUE(form->lastsaveok);
    sidetab(form->TabSheet2);
    if (form->StretchHandle1->GetChildCount() == 0) {
        ASSERT_TRUE(click(centre(p)));
    }
    pump(600);
    typeinto("100", "30");
    ASSERT_NEAR(p->l, 30, 0.001);

    const struct {
        const char* how;
        bool undo;
    } steps[] = {
        {"tool bar", true}, {"tool bar", false}, {"keys", true}, {"keys", false}, {"menu", true}, {"menu", false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.how) + (s.undo ? " undo" : " redo"));
        const std::string how = s.how;
        if (how == "tool bar") {
            ASSERT_TRUE(click(centre(s.undo ? form->Sundo : form->Sredo)));
        } else if (how == "keys") {
            // The focus back in the grid, as after the edit.
            ASSERT_TRUE(click(cell(form->ValueListEditor1, 1, 1)));
            ASSERT_TRUE(key("Escape"));
            ASSERT_TRUE(key(s.undo ? "ctrl+z" : "ctrl+r"));
        } else {
            // 编辑 on the menu bar, then the item.
            auto* bar = form->Widget()->findChild<QMenuBar*>();
            ASSERT_NE(bar, nullptr);
            ASSERT_TRUE(click(bar->mapToGlobal(bar->actionGeometry(form->Nedit->Action()).center())));
            QMenu* menu = form->Nedit->SubMenu();
            ASSERT_TRUE(pumpuntil([&] { return menu->isVisible(); }, 3000));
            pump(200);
            QAction* item = (s.undo ? form->NUndo : form->NRedo)->Action();
            ASSERT_TRUE(click(menu->mapToGlobal(menu->actionGeometry(item).center())));
            ASSERT_FALSE(menu->isVisible());
        }
        EXPECT_NEAR(p->l, s.undo ? l : 30, 0.011);
        QFile::remove(file.qt());
        boxes.clear();
        ASSERT_TRUE(click(centre(form->SButtonsave)));
        EXPECT_TRUE(pumpuntil([&] { return QFile::exists(file.qt()); }, 2000)) << "the first click did not save";
        EXPECT_TRUE(form->lastsaveok);
    }
}

// A click on a tool bar button that takes the focus from the font size
// box, which applies its size to the selection as it is left: the click
// still reaches the button.
TEST_F(ClicksOnScreen, AClickThatTakesTheFocusFromTheSizeBoxReachesItsButton)
{
    TRichImage* p = dragfield(60, 40);
    ASSERT_NE(p, nullptr) << messages();
    const double l = p->l;
    const String file = String(dir.filePath("size.vdp"));
    form->vdpfilename = file;
    sidetab(form->TabSheet2);
    pump(600);
    typeinto("100", "30");
    ASSERT_NEAR(p->l, 30, 0.001);
    const struct {
        TSpeedButton* button;
        const char* what;
    } clicks[] = {{form->Sundo, "undo"}, {form->Sredo, "redo"}, {form->SButtonsave, "save"}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(click(centre(form->ComboBox2)));
        ASSERT_TRUE(form->ComboBox2->Focused());
        QFile::remove(file.qt());
        ASSERT_TRUE(click(centre(c.button)));
        const std::string what = c.what;
        if (what == "undo") {
            EXPECT_NEAR(p->l, l, 0.011);
        } else if (what == "redo") {
            EXPECT_NEAR(p->l, 30, 0.011);
        } else {
            EXPECT_TRUE(pumpuntil([&] { return QFile::exists(file.qt()); }, 2000));
        }
        EXPECT_EQ(GetCaptureControl(), nullptr);
    }
    EXPECT_EQ(p->myedit->fontsize, String("9"));
}

}  // namespace
