// Selecting elements with the mouse: presses with and without Shift, clicks,
// the handle's own press, click and double-click, clicks beside the page, the
// format bar a press sets, and the handlers loaded templates get.
#include <functional>
#include <set>

#include "designer/tests/canvas_window.h"
#include "model/trans_edit.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/mytrans.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"

namespace {

using canvastest::CanvasWindow;

std::vector<TControl*> members(TStretchHandle* h)
{
    std::vector<TControl*> out;
    for (int i = 0; i < h->GetChildCount(); ++i) out.push_back(h->GetChildControl(i));
    return out;
}

TEST_F(CanvasWindow, PressesReplaceOrAppendTheSelection)
{
    auto* a = place<TMyImage>(100, 80);
    auto* b = place<TQrCode>(300, 80);
    auto* c = place<TMyCode>(100, 300, 120, 50);
    TStretchHandle* h = form->StretchHandle1;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    struct Step {
        TControl* pressed;
        Qt::KeyboardModifiers mods;
        std::vector<TControl*> after;
    } steps[] = {
        {a, Qt::NoModifier, {a}},
        {b, shift, {a, b}},
        {c, shift, {a, b, c}},
        {b, shift, {a, b, c}},  // a member pressed with Shift: nothing changes
        {c, Qt::NoModifier, {c}},
        {a, Qt::NoModifier, {a}},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(n++));
        form->mouseflag = 1;
        click(s.pressed, s.mods);
        EXPECT_EQ(members(h), s.after);
        EXPECT_EQ(h->GetParent(), form->Scroll0);
        EXPECT_TRUE(h->Visible);
        EXPECT_EQ(form->mouseflag, 1) << "the value found at the press";
        EXPECT_EQ(form->handleflag, 0);
    }
    // The frame reaches 2 pixels beyond the left and top, 3 beyond the right and bottom.
    EXPECT_EQ(h->BoundsRect(), Rect(98, 78, 163, 123));
    EXPECT_TRUE(undolist->IsUndoEmpty()) << "presses without a move record nothing";
}

TEST_F(CanvasWindow, APressCommitsWithThePropertyGridShieldedFromIt)
{
    auto* a = place<TMyImage>(100, 80);
    std::vector<int> seen;
    form->ValueListEditor1->OnStringsChange = [&](TObject*) { seen.push_back(form->handleflag); };
    click(a);
    ASSERT_FALSE(seen.empty()) << "the commit shows the box";
    for (int f : seen) EXPECT_EQ(f, -100);
    EXPECT_EQ(form->handleflag, 0);
    EXPECT_EQ(row("100"), FloatToStr(canvastest::mm(100) - 50));
    EXPECT_EQ(row("89"), FloatToStr(canvastest::mm(60)));

    // With the select tool off presses select nothing.
    form->StretchHandle1->Detach();
    form->selarrow = false;
    click(a);
    EXPECT_EQ(form->StretchHandle1->GetChildCount(), 0);
    EXPECT_EQ(form->handleflag, 0);
}

TEST_F(CanvasWindow, AClickMakesTheElementTheOnlyMemberOnItsPage)
{
    auto* a = place<TMyImage>(100, 80);
    auto* b = place<TMatrxCode>(300, 80);
    TStretchHandle* h = form->StretchHandle1;
    h->Attach(a);
    h->Attach(b);
    struct Case {
        const char* what;
        bool shift;
        TControl* clicked;
    } cases[] = {{"another element", false, a}, {"a member with Shift", true, b}, {"an element with Shift", true, a}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h->Detach();
        h->Attach(a);
        h->Attach(b);
        // The Shift state as the last input left it.
        guitest::drag(form->Scroll0, 1, 1, c.shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoButton);
        form->ImageClick(c.clicked);
        EXPECT_EQ(members(h), std::vector<TControl*>{c.clicked});
        EXPECT_EQ(h->GetParent(), form->Scroll0);
        EXPECT_EQ(h->BoundsRect(), Rect(c.clicked->Left - 2, c.clicked->Top - 2, c.clicked->Left + c.clicked->Width + 3,
                                        c.clicked->Top + c.clicked->Height + 3));
        EXPECT_EQ(GetCaptureControl(), h);
        ReleaseCapture();
    }
}

TEST_F(CanvasWindow, TheHandleTellsQuickClicksAndOffersTheMenuForTheSelection)
{
    auto* a = place<TMyImage>(100, 80);
    auto* b = place<TMyImage>(300, 80);
    TStretchHandle* h = form->StretchHandle1;
    click(a);
    // A real click on the handle, released at once.
    guitest::press(h, 10, 10);
    guitest::release(h, 10, 10);
    EXPECT_EQ(form->mouseflag, 2);
    struct Case {
        double seconds;
        int flag;
    } cases[] = {{0.3, 2}, {0.49, 2}, {0.7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        datetime = Now();
        datetime.Val -= c.seconds / (24 * 60 * 60);
        h->OnClick(h);
        EXPECT_EQ(form->mouseflag, c.flag);
    }
    h->OnDblClick(h);
    EXPECT_EQ(form->mouseflag, 2);

    // The right button: the element menu for one member, the alignment menu for more.
    guitest::press(h, 10, 10, Qt::NoModifier, Qt::RightButton);
    guitest::release(h, 10, 10, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(h->GetPopupMenu(), form->CodeMenu);
    click(b, Qt::ShiftModifier);
    ASSERT_EQ(h->GetChildCount(), 2);
    guitest::press(h, 10, 10, Qt::NoModifier, Qt::RightButton);
    guitest::release(h, 10, 10, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(h->GetPopupMenu(), form->AlignMenu);
    // A left press changes no menu.
    form->StretchHandle1MouseDown(h, mbLeft, TShiftState() << ssLeft, 10, 10);
    EXPECT_EQ(h->GetPopupMenu(), form->AlignMenu);
}

TEST_F(CanvasWindow, AClickBesideThePageKeepsTheSelectionOnlyWhileTheTimerRuns)
{
    auto* a = place<TMyImage>(100, 80);
    click(a);
    ASSERT_EQ(form->Timer1->GetInterval(), 100u);
    ASSERT_FALSE(form->Timer1->Enabled);
    form->Timer1->Enabled = true;
    form->Scroll0->OnClick(form->Scroll0);
    EXPECT_EQ(form->StretchHandle1->GetChildCount(), 1);
    form->Timer1->Enabled = false;
    form->Scroll0->OnClick(form->Scroll0);
    EXPECT_EQ(form->StretchHandle1->GetChildCount(), 0);
    EXPECT_FALSE(form->StretchHandle1->Visible);
}

void setheight(TMyTrans* e, int twips)
{
    e->SelectAll();
    CHARFORMAT cf;
    cf.dwMask = CFM_SIZE;
    cf.yHeight = twips;
    e->Perform(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
}

TEST_F(CanvasWindow, APressOnATextSetsTheFormatBarFromItsEditor)
{
    TRichImage* p = placetext(100, 80);
    TMyTrans* e = p->myedit;
    struct Case {
        const char* fontname;
        int twips;
        const char* fontsize;
        const char* sizebox;
    } cases[] = {{"SimSun", 210, "", "10.5 pt"}, {"SimSun", 206, "", "10.3 pt"}, {"SimSun", 210, "12", "12 pt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sizebox);
        e->fontname = c.fontname;
        e->fontsize = c.fontsize;
        setheight(e, c.twips);
        click(p);
        EXPECT_EQ(form->ComboBox2->Text().toStdString(), c.sizebox);
        EXPECT_EQ(form->ComboBox1->Text(), String(c.fontname));
    }
    EXPECT_EQ(form->transource, e);
    EXPECT_FALSE(e->HideSelection);
    // Without a font name the box takes the face of the selection.
    e->fontname = "";
    e->SelectAll();
    e->SelAttributes()->Name = "DejaVu Sans";
    click(p);
    EXPECT_EQ(form->ComboBox1->Text(), String("DejaVu Sans"));

    // Bold, italic and underline follow the editor; another kind turns them up
    // and leaves the font boxes alone.
    e->stroke = 1, e->italic = 0, e->underline = 1;
    p->pathwidth = 0.5;
    click(p);
    EXPECT_TRUE(form->BoldButton->Down);
    EXPECT_FALSE(form->ItalicButton->Down);
    EXPECT_TRUE(form->UnderlineButton->Down);
    EXPECT_EQ(form->LineStyle->Text(), String("0.5 pt"));
    auto* curve = place<TCurveImage>(300, 300);
    curve->fontsize = 10.5;
    curve->fontname = "Arial";
    click(curve);
    EXPECT_EQ(form->ComboBox2->Text(), String("10.5 pt"));
    EXPECT_EQ(form->ComboBox1->Text(), String("Arial"));
    EXPECT_FALSE(form->BoldButton->Down || form->UnderlineButton->Down);
    form->ComboBox2->Text = "7 pt";
    click(place<TRandLine>(300, 400));
    EXPECT_EQ(form->ComboBox2->Text(), String("7 pt"));
}

TEST_F(CanvasWindow, EmptyFontBoxesAreFilledOnceAtAPress)
{
    auto* a = place<TMyImage>(100, 80);
    form->ComboBox2->Items()->Clear();
    click(a);
    ASSERT_EQ(form->ComboBox2->Items()->Count(), 19);
    EXPECT_EQ(form->ComboBox2->Items()->Get(0), String("2 pt"));
    EXPECT_EQ(form->ComboBox2->Items()->Get(18), String("72 pt"));
    form->ComboBox2->Items()->Clear();
    form->ComboBox2->Items()->Add("9 pt");
    click(a);
    EXPECT_EQ(form->ComboBox2->Items()->Count(), 1) << "a box with items stays as it is";
}

TEST_F(CanvasWindow, APressEndsInPlaceEditingOfTheCurrentPage)
{
    TRichImage* p = placetext(100, 80);
    TMyTrans* e = p->myedit;
    e->Visible = true;  // being edited in place
    auto* a = place<TMyImage>(300, 300);
    form->mouseflag = 3;
    click(a);
    EXPECT_FALSE(e->Visible);
    EXPECT_EQ(form->StretchHandle1->GetChildControl(0), a);
    EXPECT_EQ(form->mouseflag, 3) << "restored after the press";
}

TEST_F(CanvasWindow, APageClickEndsTheFocusedEditingAndFocusesThePage)
{
    TRichImage* p = placetext(100, 80);
    TMyTrans* e = p->myedit;
    e->Visible = true;
    form->SetActiveControl(e);
    ASSERT_EQ(form->GetActiveControl(), e);
    form->control = nullptr;
    form->Image1->OnClick(form->Image1);
    EXPECT_FALSE(e->Visible);
    EXPECT_EQ(form->control, e) << "the editor whose editing was ended";
    EXPECT_EQ(form->mouseflag, 0);
    EXPECT_EQ(form->GetActiveControl(), form->Scroll0);
}

TEST_F(CanvasWindow, AnEditorOnThePageIsSelectedAndTheLastEditorIsAlwaysAnEditor)
{
    auto* a = place<TMyImage>(100, 80);
    auto* e = new TMyTrans(form.get());
    e->Name = "richedit1";
    e->Parent = form->Scroll0;
    e->SetBounds(300, 80, 120, 40);
    e->OnMouseDown = MethodEvent(form.get(), &TSmartForm::TransEditClick);
    click(a);
    form->transource = nullptr;
    // Added with Shift behind a picture: control 0 is the picture, which is
    // never taken for an editor.
    form->TransEditClick(e, mbLeft, TShiftState() << ssShift, 5, 5);
    EXPECT_EQ(members(form->StretchHandle1), (std::vector<TControl*>{a, e}));
    EXPECT_EQ(form->transource, e);
    // Without Shift the editor alone; the right button or a context-menu edit select nothing.
    form->TransEditClick(e, mbLeft, TShiftState(), 5, 5);
    EXPECT_EQ(members(form->StretchHandle1), std::vector<TControl*>{e});
    form->StretchHandle1->Detach();
    form->TransEditClick(e, mbRight, TShiftState(), 5, 5);
    form->mouseflag = -1;
    form->TransEditClick(e, mbLeft, TShiftState(), 5, 5);
    EXPECT_EQ(form->StretchHandle1->GetChildCount(), 0);
    EXPECT_EQ(form->mouseflag, -1);
}

TEST_F(CanvasWindow, AFreedElementLeavesTheSelectionAndTheCurrentFields)
{
    auto* a = place<TMyImage>(100, 80);
    auto* b = place<TMyImage>(300, 80);
    TRichImage* p = placetext(100, 300);
    click(a);
    click(b, Qt::ShiftModifier);
    click(p, Qt::ShiftModifier);
    form->control = b;
    ASSERT_EQ(form->transource, p->myedit);
    form->releaseelement(b);
    delete b;
    form->releaseelement(p->myedit);
    delete p->myedit;
    p->myedit = nullptr;
    EXPECT_EQ(members(form->StretchHandle1), (std::vector<TControl*>{a, p}));
    EXPECT_EQ(form->control, nullptr);
    EXPECT_EQ(form->transource, nullptr);
}

TEST_F(CanvasWindow, TheSelectToolAbandonsAShapeDrag)
{
    form->m_bDraw = 1;
    form->selarrow = false;
    form->shape = 2;
    form->SButtonselect->Down = false;
    form->SButtonselect->OnClick(form->SButtonselect);
    EXPECT_EQ(form->m_bDraw, 0);
    EXPECT_EQ(form->shape, -1);
    EXPECT_TRUE(form->selarrow && form->SButtonselect->Down);
    EXPECT_EQ(form->line, nullptr);
}

TEST_F(CanvasWindow, LoadedTemplatesAnswerTheMouseWithTheCanvasHandlers)
{
    form->openxml(String(TAVIK_SOURCE_DIR) + "/resources/sample/sample.vdp");
    ASSERT_EQ(form->PageControl1->PageCount(), 2);
    const auto imagedown = MethodEvent(form.get(), &TSmartForm::ImageDown);
    const auto shapedown = MethodEvent(form.get(), &TSmartForm::ShapeDown);
    int pictures = 0, shapes = 0;
    const std::set<std::string> pictures_ = {"TRichImage", "TMyImage", "TCurveImage", "TMyCode", "TQrCode",
                                             "TRandQr",    "TMatrxCode", "TMonCode", "TRandLine", "TRandGrid",
                                             "TWeCode"};
    for (int i = 0; i < form->PageControl1->PageCount(); ++i) {
        form->PageControl1->ActivePageIndex = i;
        TScrollBoxEx* box = form->getscrollbox();
        ASSERT_EQ(box->GetParent(), form->PageControl1->GetPage(i));
        // A click beside the page empties the selection there.
        form->StretchHandle1->Attach(box->GetControl(box->ControlCount() - 1));
        ASSERT_TRUE(box->OnClick);
        box->OnClick(box);
        EXPECT_EQ(form->StretchHandle1->GetChildCount(), 0) << i;
        for (int k = 0; k < box->ControlCount(); ++k) {
            TControl* c = box->GetControl(k);
            const std::string cls = c->ClassName().toStdString();
            if (cls == "TMyShape") {
                EXPECT_TRUE(c->OnMouseDown == shapedown) << c->Name().toStdString();
                ++shapes;
            } else if (pictures_.count(cls)) {
                EXPECT_TRUE(c->OnMouseDown == imagedown) << c->Name().toStdString();
                ++pictures;
            }
        }
    }
    EXPECT_EQ(shapes, 5);
    EXPECT_GE(pictures, 12);
}

}  // namespace

namespace {

// A command that selects again (undo, redo, a new element) leaves the mouse
// free: the next click on another element selects that one.
TEST_F(CanvasWindow, AfterACommandSelectsTheNextClickSelects)
{
    TMyShape* a = place<TMyShape>(100, 100);
    TMyShape* b = place<TMyShape>(400, 300);
    struct Row {
        const char* name;
        std::function<void()> command;
    } rows[] = {
        {"undo button", [&] { form->Sundo->Click(); }},
        {"redo button", [&] { form->Sredo->Click(); }},
        {"undo menu item", [&] { form->NUndo->Click(); }},
        {"a new element", [&] { form->QrBtn->Click(); }},
    };
    click(a);
    moveselection(20, 10);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        click(a);
        ASSERT_EQ(members(form->StretchHandle1), std::vector<TControl*>{a});
        r.command();
        ASSERT_EQ(form->StretchHandle1->GetChildCount(), 1);
        EXPECT_EQ(GetCaptureControl(), nullptr);
        click(b);
        EXPECT_EQ(members(form->StretchHandle1), std::vector<TControl*>{b});
    }
}

}  // namespace
