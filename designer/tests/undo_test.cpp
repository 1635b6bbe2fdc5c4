// The undo list: ownership, the redo stack emptied by a new record, the four
// controls following the stacks, and steps taken back and forward whole.
#include <gtest/gtest.h>

#include "designer/undo.h"
#include "vcl/sysutils.h"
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

// Records that note their applications; one may fail or record anew.
struct Noted : CUndoData {
    Noted(std::string* seen, char id, int group, int* alive = nullptr) : seen_(seen), id_(id), alive_(alive)
    {
        next = group;
        if (alive_) ++*alive_;
    }
    ~Noted() override
    {
        if (alive_) --*alive_;
    }
    void UndoAction() override
    {
        *seen_ += id_;
        if (id_ == '!') throw Exception("broken record");
        if (id_ == '+') undolist->AddUndo(new Noted(seen_, '?', 0, alive_));
    }
    std::string* seen_;
    char id_;
    int* alive_;
};

TEST(UndoList, UndoAndRedoTakeWholeStepsInOrder)
{
    testsupport::ensureQtApplication("designer_tests");
    vcl::EnsureGlobals();
    TSpeedButton undoButton(nullptr), redoButton(nullptr);
    TMenuItem undoItem(nullptr), redoItem(nullptr);
    CUndoList list(&undoButton, &redoButton, &undoItem, &redoItem);
    CUndoList* keep = undolist;
    undolist = &list;
    std::string seen;
    int alive = 0;
    // Three steps: a b c, d e, f (first records with next 0).
    const std::pair<char, int> records[] = {{'a', 0}, {'b', 1}, {'c', 1}, {'d', 0}, {'e', 1}, {'f', 0}};
    for (auto [id, group] : records) list.AddUndo(new Noted(&seen, id, group, &alive));
    struct Move {
        bool undo;
        const char* applied;  // in this order
        size_t undos, redos;
    } moves[] = {
        {true, "f", 5, 1},   {true, "ed", 3, 3},  {true, "cba", 0, 6}, {true, "", 0, 6},
        {false, "abc", 3, 3}, {false, "de", 5, 1}, {true, "ed", 3, 3}, {false, "de", 5, 1},
        {false, "f", 6, 0},  {false, "", 6, 0},
    };
    int n = 0;
    for (const Move& m : moves) {
        SCOPED_TRACE(n++);
        seen.clear();
        m.undo ? list.Undo() : list.Redo();
        EXPECT_EQ(seen, m.applied);
        EXPECT_EQ(list.undostack().size(), m.undos);
        EXPECT_EQ(list.redostack().size(), m.redos);
        EXPECT_EQ(undoButton.Enabled && undoItem.Enabled, m.undos > 0);
        EXPECT_EQ(redoButton.Enabled || redoItem.Enabled, m.redos > 0);
    }
    EXPECT_EQ(alive, 6);

    // A record that fails is logged and moves with its step; one whose
    // application records anew adds nothing and keeps Redo.
    list.ClearUndo();
    list.AddUndo(new Noted(&seen, 'x', 0, &alive));
    list.AddUndo(new Noted(&seen, '!', 1, &alive));
    list.AddUndo(new Noted(&seen, '+', 1, &alive));
    seen.clear();
    list.Undo();
    EXPECT_EQ(seen, "+!x");
    EXPECT_TRUE(list.IsUndoEmpty());
    EXPECT_EQ(list.redostack().size(), 3u);
    EXPECT_EQ(alive, 3);
    seen.clear();
    list.Redo();
    EXPECT_EQ(seen, "x!+");
    EXPECT_EQ(list.undostack().size(), 3u);
    EXPECT_EQ(alive, 3);
    list.ClearUndo();
    list.ClearRedo();
    EXPECT_EQ(alive, 0);
    undolist = keep;
}

}  // namespace
