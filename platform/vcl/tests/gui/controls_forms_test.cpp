// Modal results, page switching with its veto, button groups, the value
// rules of the standard controls, and a rendered form.
#include <QCloseEvent>
#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <malloc.h>

#include <map>
#include <random>
#include <set>

#include "testsupport/gui_test_app.h"
#include "testsupport/x_window.h"
#include "vcl/buttons.h"
#include "vcl/comctrls.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/grids.h"
#include "vcl/stdctrls.h"
#include "vcl/valedit.h"
#include "testsupport/modal_guard.h"

namespace {

using guitest::press;
using guitest::release;

void click(TControl* c)
{
    press(c, 2, 2);
    release(c, 2, 2);
}

TEST(Modal, OkButtonGivesOneCloseBoxGivesTwoAndTheDialogKeepsItsState)
{
    testsupport::ModalExpected modal;
    TForm dialog(nullptr);
    auto* ok = new TButton(&dialog);
    ok->Parent = &dialog;
    ok->ModalResult = mrOk;
    auto* edit = new TEdit(&dialog);
    edit->Parent = &dialog;
    edit->Top = 40;

    QTimer::singleShot(0, [&] {
        edit->Text = "typed";
        click(ok);
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_FALSE(dialog.Visible());

    QTimer::singleShot(0, [&] { dialog.Widget()->close(); });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_EQ(edit->Text(), "typed");

    // OnCloseQuery can refuse the close box.
    bool refuse = true;
    dialog.OnCloseQuery = [&](TObject*, bool& can) { can = !refuse; };
    QTimer::singleShot(0, [&] {
        dialog.Widget()->close();
        EXPECT_TRUE(dialog.Visible());
        dialog.ModalResult = mrYes;
    });
    EXPECT_EQ(dialog.ShowModal(), mrYes);
}

TEST(Modal, MessageBoxesGoThroughTheHook)
{
    std::vector<std::string> seen;
    vcl::SetMessageBoxHook([&](const String& text, const String& caption, int flags) {
        seen.push_back(text.toStdString() + "|" + caption.toStdString() + "|" + std::to_string(flags));
        return IDNO;
    });
    EXPECT_EQ(Application->MessageBox("保存吗?", "提示", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageDlg("sure?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}), mrNo);
    vcl::SetMessageBoxHook(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "保存吗?|提示|" + std::to_string(MB_YESNO | MB_ICONQUESTION));
    // Captioned with the program's name, as its other boxes: no English word
    // in a translated interface.
    EXPECT_EQ(seen[1], "sure?|" + Application->Title.toStdString() + "|" + std::to_string(MB_YESNO | MB_ICONQUESTION));
}

// The real box: what is typed is masked only in password mode; OK gives the
// typed text, Cancel leaves the value as it was.
TEST(Modal, InputQueryMasksInPasswordModeAndCancelKeepsTheValue)
{
    testsupport::ModalExpected modal;  // each box is answered by a timer
    struct Row {
        bool password;
        bool accept;
        const char* after;
    } rows[] = {{true, true, "s3cr3t"}, {false, true, "s3cr3t"}, {true, false, "before"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.password) + std::to_string(r.accept));
        QLineEdit::EchoMode echo = QLineEdit::NoEcho;
        bool found = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!box) return;
            auto* line = box->findChild<QLineEdit*>();
            if (!line) return;
            found = true;
            echo = line->echoMode();
            line->setText("s3cr3t");
            if (r.accept) box->accept();
            else box->reject();
        });
        String value = "before";
        EXPECT_EQ(InputQuery("数据库", "密码：", value, r.password), r.accept);
        ASSERT_TRUE(found);
        EXPECT_EQ(echo, r.password ? QLineEdit::Password : QLineEdit::Normal);
        EXPECT_EQ(value.toStdString(), r.after);
    }
}

// A test answers the box through the hook, which learns whether it masks.
TEST(Modal, InputQueryGoesThroughItsHook)
{
    std::vector<std::string> seen;
    vcl::SetInputQueryHook([&](const String& caption, const String& prompt, String& value, bool password) {
        seen.push_back(caption.toStdString() + "|" + prompt.toStdString() + "|" + value.toStdString() + "|" +
                       (password ? "masked" : "plain"));
        value = "typed";
        return seen.size() == 1;
    });
    String a = "x", b = "y";
    EXPECT_TRUE(InputQuery("c", "p", a, true));
    EXPECT_FALSE(InputQuery("c2", "p2", b));
    vcl::SetInputQueryHook(nullptr);
    EXPECT_EQ(a.toStdString(), "typed");
    EXPECT_EQ(b.toStdString(), "y");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "c|p|x|masked");
    EXPECT_EQ(seen[1], "c2|p2|y|plain");
}

TEST(Modal, AnErrorInAnEventHandlerIsShownAndTheProgramGoesOn)
{
    TForm form(nullptr);
    auto* b = new TButton(&form);
    b->Parent = &form;
    b->OnClick = [](TObject*) { StrToInt("12a"); };
    std::vector<String> shown;
    vcl::SetMessageBoxHook([&](const String& text, const String&, int flags) {
        shown.push_back(text);
        EXPECT_TRUE(flags & MB_ICONERROR);
        return IDOK;
    });
    click(b);
    click(b);
    vcl::SetMessageBoxHook(nullptr);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].Pos("12a") > 0) << shown[0].toStdString();
}

TEST(Dialogs, FilterSyntaxAndDefaultExtension)
{
    EXPECT_EQ(TOpenDialog::QtFilters("模板文件|*.vdp|Pictures|*.jpg;*.png|All|*.*"),
              (QStringList{"模板文件 (*.vdp)", "Pictures (*.jpg *.png)", "All (*.*)"}));
    TSaveDialog save(nullptr);
    save.DefaultExt = "vdp";
    vcl::SetDialogHook([](TCommonDialog* d) {
        static_cast<TSaveDialog*>(d)->FileName = "/tmp/label";
        return true;
    });
    EXPECT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, "/tmp/label.vdp");
    vcl::SetDialogHook([](TCommonDialog* d) {
        static_cast<TSaveDialog*>(d)->FileName = "/tmp/label.pdf";
        return true;
    });
    EXPECT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, "/tmp/label.pdf");
    vcl::SetDialogHook(nullptr);
}

struct Pages {
    TForm form{nullptr};
    TPageControl* pc = new TPageControl(&form);
    std::vector<std::string> log;
    bool allow = true;
    Pages()
    {
        pc->Parent = &form;
        pc->SetBounds(0, 0, 300, 200);
        for (const char* c : {"page0", "Page1", "Page2"}) {
            auto* s = new TTabSheet(&form);
            s->PageControl = pc;
            s->Caption = c;
        }
        pc->OnChanging = [this](TObject*, bool& a) {
            log.push_back("changing " + std::to_string(pc->ActivePageIndex()));
            a = allow;
        };
        pc->OnChange = [this](TObject*) { log.push_back("change " + std::to_string(pc->ActivePageIndex())); };
    }
};

TEST(PageControl, TabClicksAskOnChangingFirstAndAVetoKeepsThePage)
{
    Pages p;
    EXPECT_EQ(p.pc->ActivePageIndex(), 0);
    p.pc->TabClicked(1);
    EXPECT_EQ(p.log, (std::vector<std::string>{"changing 0", "change 1"}));
    p.allow = false;
    p.pc->TabClicked(2);
    EXPECT_EQ(p.pc->ActivePageIndex(), 1);
    EXPECT_TRUE(p.pc->Pages[1]->Widget()->isVisibleTo(p.pc->Widget()));
    EXPECT_FALSE(p.pc->Pages[2]->Widget()->isVisibleTo(p.pc->Widget()));
    p.allow = true;
    p.log.clear();
    p.pc->SelectNextPage(true);
    p.pc->SelectNextPage(true);   // wraps to the first page
    EXPECT_EQ(p.log, (std::vector<std::string>{"changing 1", "change 2", "changing 2", "change 0"}));
    p.log.clear();
    p.pc->ActivePageIndex = 2;   // from code: no events
    EXPECT_TRUE(p.log.empty());
    // A hidden tab is skipped; freeing a sheet takes it out.
    p.pc->Pages[0]->TabVisible = false;
    p.pc->SelectNextPage(true);
    EXPECT_EQ(p.pc->ActivePageIndex(), 1);
    delete p.pc->Pages[1];
    EXPECT_EQ(p.pc->PageCount(), 2);
    EXPECT_EQ(p.pc->ActivePage()->Caption(), "Page2");
}

TEST(SpeedButtons, GroupIndexAndAllowAllUp)
{
    TForm form(nullptr);
    std::vector<TSpeedButton*> b;
    for (int i = 0; i < 3; ++i) {
        auto* s = new TSpeedButton(&form);
        s->Parent = &form;
        s->Left = i * 30;
        s->GroupIndex = i < 2 ? 1 : 0;
        b.push_back(s);
    }
    int clicks = 0;
    b[0]->OnClick = [&](TObject*) { ++clicks; };
    click(b[0]);
    EXPECT_TRUE(b[0]->Down());
    click(b[1]);
    EXPECT_FALSE(b[0]->Down());
    EXPECT_TRUE(b[1]->Down());
    click(b[1]);   // without AllowAllUp a down button stays down
    EXPECT_TRUE(b[1]->Down());
    b[1]->AllowAllUp = true;
    click(b[1]);
    EXPECT_FALSE(b[1]->Down());
    b[0]->Down = true;   // from code: the group rule, no OnClick
    EXPECT_EQ(clicks, 1);
    click(b[2]);
    EXPECT_FALSE(b[2]->Down());   // group 0 springs back
}

TEST(StandardControls, WhichChangesFromCodeFireEvents)
{
    TForm form(nullptr);
    auto* combo = new TComboBox(&form);
    combo->Parent = &form;
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    for (const char* s : {"8", "10", "12"}) combo->Items()->Add(s);
    combo->ItemIndex = 1;
    EXPECT_EQ(combo->Text(), "10");
    combo->ItemIndex = 7;
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(changes, 0);

    auto* check = new TCheckBox(&form);
    check->Parent = &form;
    int checkClicks = 0;
    check->OnClick = [&](TObject*) { ++checkClicks; };
    check->Checked = true;
    check->Checked = true;
    EXPECT_EQ(checkClicks, 1);

    std::vector<TRadioButton*> radios;
    for (int i = 0; i < 3; ++i) {
        auto* r = new TRadioButton(&form);
        r->Parent = &form;
        radios.push_back(r);
    }
    radios[0]->Checked = true;
    radios[2]->Checked = true;
    EXPECT_FALSE(radios[0]->Checked());
    EXPECT_TRUE(radios[2]->Checked());

    auto* edit = new TEdit(&form);
    edit->Parent = &form;
    int editChanges = 0;
    edit->OnChange = [&](TObject*) { ++editChanges; };
    edit->Text = "x";
    EXPECT_EQ(editChanges, 1);
}

// A sorted combo box or list box puts each added item in place, without
// case, after the items equal to it; Add answers where it went.
TEST(StandardControls, SortedItemsGoInPlaceWithoutCase)
{
    TForm form(nullptr);
    auto* combo = new TComboBox(&form);
    combo->Parent = &form;
    combo->Sorted = true;
    auto* list = new TListBox(&form);
    list->Parent = &form;
    list->Sorted = true;
    for (TStrings* items : {combo->Items(), list->Items()}) {
        SCOPED_TRACE(items == combo->Items() ? "combo box" : "list box");
        std::vector<int> at;
        for (const char* s : {"b", "A", "c", "a", "B"}) at.push_back(items->Add(s));
        EXPECT_EQ(at, (std::vector<int>{0, 0, 2, 1, 3}));
        std::vector<std::string> order;
        for (int i = 0; i < items->Count(); ++i) order.push_back(items->Get(i).toStdString());
        EXPECT_EQ(order, (std::vector<std::string>{"A", "a", "b", "B", "c"}));
        EXPECT_THROW(items->Get(5), EStringListError);
    }
}

TEST(Grids, CellsAndValueListRows)
{
    TForm form(nullptr);
    auto* grid = new TStringGrid(&form);
    grid->Parent = &form;
    grid->ColCount = 3;
    grid->RowCount = 4;
    grid->Cells[2][3] = "last";
    EXPECT_EQ(String(grid->Cells[2][3]), "last");
    EXPECT_EQ(String(grid->Cells[5][1]), "");   // never written
    grid->Cells[5][1] = "kept";                  // outside: kept, the grid does not grow
    EXPECT_EQ(grid->ColCount(), 3);
    EXPECT_EQ(String(grid->Cells[5][1]), "kept");

    auto* vle = new TValueListEditor(&form);
    vle->Parent = &form;
    vle->Strings()->Add("left=1.5");
    vle->Strings()->Add("top=2");
    vle->Values["top"] = "7.25";
    EXPECT_EQ(vle->Values["top"](), "7.25");
    EXPECT_EQ(String(vle->Cells[1][2]), "7.25");
    EXPECT_EQ(vle->Keys[1](), "left");
    std::string validated;
    vle->OnValidate = [&](TObject*, int, int row, const String& key, const String& value) {
        validated = std::to_string(row) + key.toStdString() + "=" + value.toStdString();
    };
    vle->Cells[1][1] = "3";
    vle->ValidateCell(1, 1);
    EXPECT_EQ(validated, "1left=1.5");   // code writes to the cells do not edit Strings
    vle->RowHeights[2] = 0;
    EXPECT_EQ(vle->RowHeights[2](), 0);
}

TEST(Grids, AnErrorInOnDrawCellIsShownAndThePaintEnds)
{
    TForm form(nullptr);
    auto* grid = new TStringGrid(&form);
    grid->Parent = &form;
    grid->ColCount = 2;
    grid->RowCount = 2;
    grid->OnDrawCell = [](TObject*, int c, int r, TRect, TGridDrawState) {
        if (c == 1 && r == 1) throw Exception("bad cell");
    };
    std::vector<String> shown;
    vcl::SetMessageBoxHook([&](const String& text, const String&, int) {
        shown.push_back(text);
        return IDOK;
    });
    form.Show();
    QImage shot = grid->Widget()->grab().toImage();
    vcl::SetMessageBoxHook(nullptr);
    EXPECT_FALSE(shot.isNull());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "bad cell.");
    form.Hide();
}

// Cells written outside the grid, or cut off by shrinking it, are
// kept and show again (in the table itself) once the grid covers them.
TEST(Grids, CellsOutsideTheGridAreKeptUntilItGrowsOverThem)
{
    TForm form(nullptr);
    auto* grid = new TStringGrid(&form);
    grid->Parent = &form;
    grid->ColCount = 3;
    grid->RowCount = 3;
    grid->Cells[1][1] = "inside";
    grid->Cells[2][2] = "corner";
    grid->Cells[6][1] = "far right";
    grid->Cells[1][7] = "far down";
    grid->Cells[-1][0] = "dropped";

    grid->ColCount = 2;   // cuts column 2
    grid->RowCount = 2;   // cuts row 2
    EXPECT_EQ(String(grid->Cells[2][2]), "corner");

    struct Case {
        int cols, rows;
    } sizes[] = {{2, 2}, {7, 2}, {2, 8}, {8, 8}, {3, 3}, {1, 1}, {8, 8}};
    for (const Case& sz : sizes) {
        grid->ColCount = sz.cols;
        grid->RowCount = sz.rows;
        SCOPED_TRACE(std::to_string(sz.cols) + "x" + std::to_string(sz.rows));
        EXPECT_EQ(String(grid->Cells[1][1]), "inside");
        EXPECT_EQ(String(grid->Cells[2][2]), "corner");
        EXPECT_EQ(String(grid->Cells[6][1]), "far right");
        EXPECT_EQ(String(grid->Cells[1][7]), "far down");
        EXPECT_EQ(String(grid->Cells[-1][0]), "");
        // What the table shows agrees with Cells for every cell inside.
        for (int r = 0; r < grid->RowCount(); ++r)
            for (int col = 0; col < grid->ColCount(); ++col) {
                const QModelIndex at = grid->Table()->model()->index(r, col);
                EXPECT_EQ(String(at.data().toString()), String(grid->Cells[col][r])) << col << "," << r;
            }
    }

    // A cut-off cell cleared stays cleared; an overwritten one keeps the new value.
    grid->RowCount = 2;
    grid->Cells[1][7] = "";
    grid->Cells[6][1] = "moved on";
    grid->RowCount = 8;
    EXPECT_EQ(String(grid->Cells[1][7]), "");
    EXPECT_EQ(String(grid->Cells[6][1]), "moved on");
}

// Cells are kept back to back per column: every rewrite, longer or shorter,
// empty, across the store's length boundaries (127/128 and 16383/16384 UTF-8
// bytes), with non-ASCII text, a NUL or a surrogate pair, must read back as
// written, also while the grid shrinks and grows under the cells.
TEST(Grids, RewrittenCellsReadBackAsWrittenWhileTheGridShrinksAndGrows)
{
    TForm form(nullptr);
    auto* grid = new TStringGrid(&form);
    grid->Parent = &form;
    const QString texts[] = {
        QString(), "a", "1", "0", QString(127, 'x'), QString(128, 'y'), QString(16383, 'z'), QString(16384, 'w'),
        QString::fromUtf8("名称 12, \"特\""), QString::fromUtf8("a\0b", 3), QString::fromUtf8("\xF0\x9F\x98\x80 smile"),
        QString(43, QChar(0x4e2d)),   // 129 UTF-8 bytes
    };
    const int ntexts = int(sizeof texts / sizeof texts[0]);
    std::map<std::pair<int, int>, QString> want;
    std::mt19937 rnd(27);
    int cols = 6, rows = 40;
    grid->ColCount = cols;
    grid->RowCount = rows;
    for (int step = 0; step < 20000; ++step) {
        if (step % 997 == 0) {
            cols = 1 + int(rnd() % 9);
            rows = 1 + int(rnd() % 60);
            grid->ColCount = cols;
            grid->RowCount = rows;
        }
        const int c = int(rnd() % 10), r = int(rnd() % 70);
        const QString& t = texts[rnd() % unsigned(ntexts)];
        grid->Cells[c][r] = String(t);
        if (t.isEmpty()) want.erase({c, r});
        else want[{c, r}] = t;
    }
    grid->ColCount = 10;
    grid->RowCount = 70;
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 70; ++r) {
            auto w = want.find({c, r});
            const QString expect = w == want.end() ? QString() : w->second;
            ASSERT_EQ(String(grid->Cells[c][r]).qt(), expect) << c << "," << r;
            ASSERT_EQ(grid->Table()->model()->index(r, c).data().toString(), expect) << c << "," << r;
        }
}

// Rewriting cells must not pile up dead text: the heap stays near the live
// texts however often the same cells change length.
TEST(Grids, RewritingCellsKeepsTheMemoryNearTheLiveTexts)
{
    TForm form(nullptr);
    auto* grid = new TStringGrid(&form);
    grid->ColCount = 2;
    grid->RowCount = 1001;
    // Big buffers are mapped apart from the heap: both count.
    auto held = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    const size_t before = held();
    for (int pass = 0; pass < 300; ++pass)
        for (int r = 1; r <= 1000; ++r) grid->Cells[1][r] = String(QString(100 + (pass * 37 + r) % 400, 'q'));
    const size_t grown = held() - before;
    // 1,000 live texts of at most 500 bytes; 300 passes without reuse would be 90 MB.
    EXPECT_LT(grown, size_t(4) << 20);
    EXPECT_EQ(String(grid->Cells[1][1000]).Length(), 100 + (299 * 37 + 1000) % 400);
}

// A grid of many records draws only the rows in view, at the top and after
// a jump to the last row.
TEST(Grids, ABigGridDrawsOnlyTheRowsInView)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* grid = new TStringGrid(&form);
    grid->Parent = &form;
    grid->SetBounds(0, 0, 380, 280);
    const int records = 200000;
    grid->ColCount = 3;
    grid->RowCount = records + 1;
    for (int r = 1; r <= records; ++r) {
        grid->Cells[0][r] = IntToStr(r);
        grid->Cells[1][r] = "1";
        grid->Cells[2][r] = "value " + IntToStr(r);
    }
    std::set<int> drawn;
    grid->OnDrawCell = [&](TObject*, int, int r, TRect, TGridDrawState) { drawn.insert(r); };
    form.Show();
    grid->Widget()->grab();
    ASSERT_FALSE(drawn.empty());
    EXPECT_LT(drawn.size(), 20u);   // 280 px of 24 px rows
    EXPECT_EQ(*drawn.begin(), 0);
    drawn.clear();
    grid->Row = records;
    grid->Widget()->grab();
    ASSERT_FALSE(drawn.empty());
    EXPECT_LT(drawn.size(), 20u);
    EXPECT_EQ(*drawn.rbegin(), records);
    EXPECT_EQ(String(grid->Cells[2][records]), "value 200000");
    form.Hide();
}

// The in-place editor: which cells it may open on, and that its commit (not
// a write to Cells) fires OnSetEditText.
TEST(Grids, TheEditorOpensOnEditableCellsAndItsCommitIsReported)
{
    TForm form(nullptr);
    auto* grid = new TStringGrid(&form);
    grid->ColCount = 3;
    grid->RowCount = 3;
    std::vector<std::string> edits;
    grid->OnSetEditText = [&](TObject*, int c, int r, const String& v) {
        edits.push_back(std::to_string(c) + "," + std::to_string(r) + "=" + v.toStdString());
    };
    QAbstractItemModel* m = grid->Table()->model();
    auto editable = [&](int c, int r) { return bool(m->flags(m->index(r, c)) & Qt::ItemIsEditable); };
    EXPECT_FALSE(editable(1, 1));   // goEditing is off
    TGridOptions o = grid->Options;
    o << goEditing;
    grid->Options = o;
    struct Case {
        int c, r;
        bool editable;
    } cases[] = {{0, 0, false}, {0, 2, false}, {2, 0, false}, {1, 1, true}, {2, 2, true}};
    for (const Case& k : cases) EXPECT_EQ(editable(k.c, k.r), k.editable) << k.c << "," << k.r;
    grid->FixedCols = 0;
    EXPECT_TRUE(editable(0, 2));
    grid->Cells[1][1] = "by code";
    EXPECT_TRUE(edits.empty());
    ASSERT_TRUE(m->setData(m->index(2, 1), "typed"));
    EXPECT_EQ(String(grid->Cells[1][2]), "typed");
    EXPECT_EQ(edits, std::vector<std::string>{"1,2=typed"});

    auto* vle = new TValueListEditor(&form);
    vle->Strings()->Add("left=1");
    QAbstractItemModel* vm = vle->Table()->model();
    EXPECT_FALSE(vm->flags(vm->index(1, 0)) & Qt::ItemIsEditable);   // the key
    EXPECT_TRUE(vm->flags(vm->index(1, 1)) & Qt::ItemIsEditable);    // its value
    EXPECT_FALSE(vm->flags(vm->index(0, 1)) & Qt::ItemIsEditable);   // the title
}

// OnSelectCell may refuse a cell: the current cell stays where it was.
TEST(Grids, ACellRefusedByOnSelectCellIsNotEntered)
{
    TForm form(nullptr);
    auto* grid = new TStringGrid(&form);
    grid->ColCount = 4;
    grid->RowCount = 4;
    grid->Row = 1;
    grid->Col = 1;
    std::vector<std::pair<int, int>> asked;
    grid->OnSelectCell = [&](TObject*, int c, int r, bool& can) {
        asked.push_back({c, r});
        can = c != 3;
    };
    QTableView* t = grid->Table();
    t->setCurrentIndex(t->model()->index(2, 2));   // as a click does
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 2);
    t->setCurrentIndex(t->model()->index(1, 3));
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{2, 2}, {3, 1}}));
}

// The main window gives the property grid its own OnExit; a value typed and
// then left by clicking elsewhere must still be validated (and so applied).
TEST(Grids, LeavingTheValueListAfterAnEditValidatesItBeforeTheProgramsOnExit)
{
    TForm form(nullptr);
    auto* vle = new TValueListEditor(&form);
    vle->Parent = &form;
    vle->Strings()->Add("width=10");
    auto* other = new TEdit(&form);
    other->Parent = &form;
    other->SetBounds(0, 200, 80, 21);
    std::vector<std::string> seen;
    vle->OnValidate = [&](TObject*, int, int row, const String& key, const String& value) {
        seen.push_back("validate " + std::to_string(row) + " " + key.toStdString() + "=" + value.toStdString());
    };
    vle->OnExit = [&](TObject*) { seen.push_back("exit"); };
    form.Show();
    QApplication::setActiveWindow(form.Widget());
    vle->SetFocus();
    vle->Table()->model()->setData(vle->Table()->model()->index(1, 1), "12");   // what the cell editor commits
    other->SetFocus();
    EXPECT_EQ(seen, (std::vector<std::string>{"validate 1 width=12", "exit"}));
    EXPECT_EQ(vle->Values["width"](), "12");
    // Leaving again without an edit validates nothing.
    seen.clear();
    vle->SetFocus();
    other->SetFocus();
    EXPECT_EQ(seen, std::vector<std::string>{"exit"});
    form.Hide();
}

TEST(PaintBox, DrawingOutsidePaintEventsLastsAndAnInvertingBandDrawnTwiceLeavesThePageAsItWas)
{
    TForm form(nullptr);
    auto* page = new TPaintBox(&form);
    page->Parent = &form;
    page->SetBounds(0, 0, 120, 90);
    page->OnPaint = [&](TObject*) {
        TCanvas* c = page->Canvas();
        c->Brush->Color = clSilver;
        c->FillRect(Rect(0, 0, 120, 90));
        c->Brush->Color = clWhite;
        c->FillRect(Rect(10, 10, 110, 80));
        c->Pen->Color = clBlue;
        c->MoveTo(0, 45);
        c->LineTo(120, 45);
    };
    form.Show();
    QImage before = page->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    TCanvas* c = page->Canvas();
    c->Pen->Mode = pmNotXor;
    c->Pen->Style = psDot;
    c->Brush->Style = bsClear;
    c->Rectangle(5, 5, 60, 70);
    // The band is in the shown image at once (a repaint would run OnPaint and
    // draw the page over it, as on the platform).
    EXPECT_NE(page->BackingImage().convertToFormat(QImage::Format_RGB32), before);
    c->Rectangle(5, 5, 60, 70);
    c->Pen->Mode = pmCopy;
    EXPECT_EQ(page->BackingImage().convertToFormat(QImage::Format_RGB32), before);
    EXPECT_EQ(page->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32), before);
    form.Hide();
}

// A box nothing has drawn on makes its image when it is drawn on, read or
// shown, at its size then: a canvas kept from before a change of size draws
// on the whole box, and the image is the parent's colour where nothing drew.
TEST(PaintBox, AnUndrawnBoxMakesItsImageWhenNeededAtItsSize)
{
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->Parent = &form;
    panel->Color = clGray;
    panel->SetBounds(0, 0, 400, 400);
    auto* box = new TPaintBox(&form);
    box->Parent = panel;
    TCanvas* kept = box->Canvas();
    for (int size : {300, 50, 350}) box->SetBounds(0, 0, size, size);
    kept->Brush->Color = clRed;
    kept->FillRect(Rect(330, 330, 340, 340));
    const QImage img = box->BackingImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(img.size(), QSize(350, 350));
    EXPECT_EQ(QColorToTColor(img.pixelColor(335, 335)), clRed);
    EXPECT_EQ(QColorToTColor(img.pixelColor(10, 10)), clGray);
    // Read before anything drew: the box's size, in the parent's colour.
    auto* other = new TPaintBox(&form);
    other->Parent = panel;
    other->SetBounds(0, 0, 200, 120);
    EXPECT_EQ(other->BackingImage().size(), QSize(200, 120));
    EXPECT_EQ(other->Canvas()->ClipRect().Right, 200);
    EXPECT_EQ(QColorToTColor(other->BackingImage().pixelColor(150, 100)), clGray);
}

TEST(PaintBox, OnlyTheFirstPaintAResizeANewParentAndAnInvalidationRunOnPaint)
{
    TForm form(nullptr);
    auto* page = new TPaintBox(&form);
    page->Parent = &form;
    page->SetBounds(0, 0, 80, 60);
    auto* above = new TPanel(&form);  // a control over the page that goes away
    above->Parent = &form;
    above->SetBounds(10, 10, 20, 20);
    int paints = 0;
    page->OnPaint = [&](TObject*) {
        ++paints;
        page->Canvas()->Brush->Color = clWhite;
        page->Canvas()->FillRect(Rect(0, 0, 80, 60));
    };
    form.Show();
    QApplication::processEvents();
    ASSERT_EQ(paints, 1);
    TCanvas* c = page->Canvas();
    c->Pen->Color = clRed;
    c->MoveTo(0, 30);
    c->LineTo(80, 30);
    above->Visible = false;
    QApplication::processEvents();
    EXPECT_EQ(paints, 1);
    QImage shot = page->Widget()->grab().toImage();
    EXPECT_EQ(QColorToTColor(shot.pixelColor(40, 30)), clRed);
    EXPECT_EQ(paints, 1);
    // An invalidation runs OnPaint, which paints over the line; so do
    // Repaint and a new size.
    page->Invalidate();
    QApplication::processEvents();
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(QColorToTColor(page->BackingImage().pixelColor(40, 30)), clWhite);
    page->Repaint();
    EXPECT_EQ(paints, 3);
    page->SetBounds(0, 0, 90, 60);
    QApplication::processEvents();
    EXPECT_EQ(paints, 4);
    // Moved onto another parent (the next design page), it paints again there.
    auto* other = new TPanel(&form);
    other->Parent = &form;
    other->SetBounds(100, 0, 100, 100);
    page->Parent = other;
    QApplication::processEvents();
    EXPECT_EQ(paints, 5);
    page->Parent = other;  // the same parent again changes nothing
    QApplication::processEvents();
    EXPECT_EQ(paints, 5);
    form.Hide();
}

TEST(PaintBox, UndrawnAreasShowTheParentAndDrawnOnesStayWhenTheBoxGrows)
{
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->Parent = &form;
    panel->BevelOuter = bvNone;
    panel->Color = clGray;
    panel->SetBounds(0, 0, 300, 300);
    auto* fresh = new TPaintBox(&form);   // made before it has a parent
    fresh->Parent = panel;
    fresh->SetBounds(0, 0, 250, 250);
    form.Show();
    QImage shot = fresh->Widget()->grab().toImage();
    for (QPoint p : {QPoint(10, 10), QPoint(100, 100), QPoint(200, 200)})
        EXPECT_EQ(QColorToTColor(shot.pixelColor(p)), clGray) << p.x() << "," << p.y();

    fresh->Canvas()->Brush->Color = clRed;
    fresh->Canvas()->FillRect(Rect(0, 0, 20, 20));
    fresh->SetBounds(0, 0, 280, 280);
    shot = fresh->Widget()->grab().toImage();
    EXPECT_EQ(QColorToTColor(shot.pixelColor(5, 5)), clRed);
    EXPECT_EQ(QColorToTColor(shot.pixelColor(270, 270)), clGray);
    form.Hide();
}

TEST(Image, CanvasDrawsIntoThePictureAndAutoSizeFollowsIt)
{
    TForm form(nullptr);
    auto* img = new TImage(&form);
    img->Parent = &form;
    img->SetBounds(0, 0, 40, 30);
    ASSERT_EQ(img->Picture()->Graphic(), nullptr);
    img->Canvas()->Brush->Color = clRed;
    img->Canvas()->FillRect(Rect(0, 0, 10, 10));
    ASSERT_NE(img->Picture()->Graphic(), nullptr);
    EXPECT_EQ(img->Picture()->Width(), 40);
    EXPECT_EQ(img->Picture()->Bitmap()->Canvas()->Pixels[5][5], clRed);
    EXPECT_EQ(img->Picture()->Bitmap()->Canvas()->Pixels[20][20], clWhite);
    form.Show();
    QImage shot = img->Widget()->grab().toImage();
    EXPECT_EQ(QColorToTColor(shot.pixelColor(5, 5)), clRed);

    TBitmap big(64, 48);
    img->AutoSize = true;
    img->Picture()->Bitmap = &big;
    EXPECT_EQ(img->BoundsRect(), Bounds(0, 0, 64, 48));
    form.Hide();
}

// The rendered form shows each control at its Left/Top/Width/Height. On a
// real X server (the vcl_gui_screen test runs this under Xvfb) the check is
// made a second time on the window's pixels as the server holds them. With
// TAVIK_SCREENSHOT set, the picture is also written there.
TEST(Rendering, ControlsAppearWhereTheirBoundsSay)
{
    TForm form(nullptr);
    form.Caption = "Layout";
    form.ClientWidth = 320;
    form.ClientHeight = 240;
    form.Color = clWhite;
    struct Box {
        TRect r;
        TColor c;
    };
    const Box boxes[] = {{Bounds(10, 10, 100, 50), clRed}, {Bounds(150, 20, 60, 120), clBlue},
                         {Bounds(40, 150, 200, 40), clLime}};
    for (const Box& b : boxes) {
        auto* p = new TPanel(&form);
        p->Parent = &form;
        p->BevelOuter = bvNone;
        p->Color = b.c;
        p->SetBoundsRect(b.r);
    }
    auto* box = new TScrollBox(&form);
    box->Parent = &form;
    box->SetBounds(245, 150, 70, 80);
    box->Color = clSilver;
    auto* inner = new TPanel(&form);
    inner->Parent = box;
    inner->BevelOuter = bvNone;
    inner->Color = clYellow;
    inner->SetBounds(20, 30, 20, 20);
    form.Show();
    const QPoint client = form.ClientWidget()->mapTo(form.Widget(), QPoint(0, 0));
    auto check = [&](const QImage& shot, const char* what) {
        auto colour = [&](int x, int y) { return QColorToTColor(shot.pixelColor(client + QPoint(x, y))); };
        for (const Box& b : boxes) {
            EXPECT_EQ(colour(b.r.Left, b.r.Top), b.c) << what;
            EXPECT_EQ(colour(b.r.Right - 1, b.r.Bottom - 1), b.c) << what;
            EXPECT_EQ(colour(b.r.Left - 1, b.r.Top), clWhite) << what;
            EXPECT_EQ(colour(b.r.Right, b.r.Bottom - 1), clWhite) << what;
        }
        EXPECT_EQ(colour(265, 180), clYellow) << what;
        EXPECT_EQ(colour(284, 199), clYellow) << what;
        EXPECT_EQ(colour(263, 178), clSilver) << what;
    };
    QImage shot = form.Widget()->grab().toImage();
    check(shot, "rendered");
    if (QGuiApplication::platformName() == "xcb") {
        // The window's pixels read back from the X server, once it has shown them.
        QWindow* win = form.Widget()->windowHandle();
        ASSERT_NE(win, nullptr);
        QElapsedTimer t;
        t.start();
        while (!win->isExposed() && t.elapsed() < 5000) Application->ProcessMessages();
        ASSERT_TRUE(win->isExposed());
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 200) Application->ProcessMessages();
        shot = win->screen()->grabWindow(form.Widget()->winId()).toImage();
        ASSERT_FALSE(shot.isNull());
        check(shot, "on the X server");
    }
    if (qEnvironmentVariableIsSet("TAVIK_SCREENSHOT")) shot.save(qEnvironmentVariable("TAVIK_SCREENSHOT"));
    form.Hide();
}

}  // namespace

namespace {

// Typing a value into a cell of the value list and pressing Return, as a
// user does: the grid's key press (character 13) sees the typed value.
void returnSeesTheTypedValue()
{
    TForm form(nullptr);
    auto* vle = new TValueListEditor(&form);
    vle->Parent = &form;
    vle->SetBounds(0, 0, 200, 100);
    vle->Strings()->Add("width=10");
    auto* other = new TEdit(&form);
    other->Parent = &form;
    other->SetBounds(0, 200, 80, 21);
    std::vector<std::string> seen;
    vle->OnKeyPress = [&](TObject*, WideChar& k) {
        seen.push_back(std::to_string(int(k)) + " width=" + vle->Values["width"]().toStdString());
    };
    vle->OnValidate = [&](TObject*, int, int, const String& key, const String& value) {
        seen.push_back("validate " + key.toStdString() + "=" + value.toStdString());
    };
    form.Show();
    QApplication::setActiveWindow(form.Widget());
    vle->SetFocus();
    QTableView* t = vle->Table();
    const QModelIndex cell = t->model()->index(1, 1);
    t->setCurrentIndex(cell);
    t->edit(cell);
    QApplication::processEvents();
    auto* editor = t->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    for (const char* c : {"2", "5"}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (c[0] - '0'), Qt::NoModifier, QString::fromLatin1(c));
        QApplication::sendEvent(editor, &press);
    }
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(editor, &ret);
    ASSERT_FALSE(seen.empty()) << "the grid never saw the Return";
    EXPECT_EQ(seen, (std::vector<std::string>{"13 width=25", "validate width=25"}));
    QApplication::processEvents();
    EXPECT_EQ(vle->Values["width"](), "25");
    // The edit ended with the Return: leaving the grid validates nothing more,
    // also after the program has written other values into it.
    seen.clear();
    vle->Values["width"] = "10";
    other->SetFocus();
    QApplication::processEvents();
    EXPECT_TRUE(seen.empty()) << seen.front();
    form.Hide();
}

TEST(Grids, ReturnInACellEditorReachesTheGridWithTheTypedValue) { returnSeesTheTypedValue(); }

TEST(OnXServer, ReturnInACellEditorReachesTheGridWithTheTypedValue)
{
    if (!testsupport::onXServer()) GTEST_SKIP() << "needs an X server";
    returnSeesTheTypedValue();
}

}  // namespace
