// The undo list's recording side: ownership, the redo stack emptied by a new
// record, and the four controls following the stacks.
#include <gtest/gtest.h>

#include "designer/undo.h"
#include "testsupport/qt_app.h"
#include "vcl/buttons.h"
#include "vcl/forms.h"
#include "vcl/menus.h"

namespace {

struct Counted : CUndoData {
    explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
    ~Counted() override { --*alive_; }
    int* alive_;
};

TEST(UndoList, RecordsAreOwnedAndTheControlsFollowTheStacks)
{
    testsupport::ensureQtApplication("designer_tests");
    vcl::EnsureGlobals();
    TSpeedButton undoButton(nullptr), redoButton(nullptr);
    TMenuItem undoItem(nullptr), redoItem(nullptr);
    CUndoList list(&undoButton, &redoButton, &undoItem, &redoItem);
    list.showstate();
    EXPECT_FALSE(undoButton.Enabled || undoItem.Enabled || redoButton.Enabled || redoItem.Enabled);
    EXPECT_TRUE(list.IsUndoEmpty() && list.IsRedoEmpty());

    int alive = 0;
    list.AddUndo(nullptr);  // nothing
    EXPECT_TRUE(list.IsUndoEmpty());
    list.AddUndo(new Counted(&alive));
    EXPECT_TRUE(undoButton.Enabled && undoItem.Enabled);
    EXPECT_FALSE(redoButton.Enabled || redoItem.Enabled);

    // A record on the redo stack goes when a new record is added.
    list.redostack().emplace_back(new Counted(&alive));
    list.showstate();
    EXPECT_TRUE(redoButton.Enabled);
    EXPECT_EQ(alive, 2);
    list.AddUndo(std::make_unique<Counted>(&alive));
    EXPECT_TRUE(list.IsRedoEmpty());
    EXPECT_FALSE(redoButton.Enabled || redoItem.Enabled);
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(list.undostack().size(), 2u);

    list.redostack().emplace_back(new Counted(&alive));
    list.ClearRedo();
    EXPECT_EQ(alive, 2);
    list.ClearUndo();
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(undoButton.Enabled || undoItem.Enabled);

}

}  // namespace
