// The element menu by kind (a right-click on the selection handle), the
// in-place text command, justification and the stacking order.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "designer/tests/canvas_window.h"
#include "designer/tests/wecode_settings.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "vcl/buttons.h"
#include "vcl/clipbrd.h"
#include "vcl/menus.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Tests place an element, select it by a click and then either open the menu through rightclick()
// or click a command directly, and check the state of the items, the handle and the element.
class ElementMenu : public canvastest::CanvasWindow {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes the test framework skip the test body, so no test runs
        // without these settings.
        ASSERT_TRUE(addwecodesettings(folder));
        CanvasWindow::SetUp();
    }
    // A right-click in the middle of the handle, as the user gives it: the
    // menu that pops up, or null.
    TPopupMenu* rightclick()
    {
        // The hook writes into this local by reference, so it has to be removed before the
        // function returns. If no menu pops up, the null set here is what the caller gets.
        TPopupMenu* shown = nullptr;
        vcl::SetPopupHook([&](TPopupMenu* m, int, int) { shown = m; });
        TStretchHandle* h = form->StretchHandle1;
        const int x = h->Width / 2, y = h->Height / 2;
        guitest::press(h, x, y, Qt::NoModifier, Qt::RightButton);
        guitest::release(h, x, y, Qt::NoModifier, Qt::RightButton);
        guitest::contextmenu(h->Widget(), guitest::at(h, x, y));
        vcl::SetPopupHook(nullptr);
        return shown;
    }
    // A variable text: its editor named as one and taking dropped fields.
    TRichImage* placevariable(int x, int y)
    {
        TRichImage* p = placetext(x, y);
        // The counter goes up once, here, and the picture's name below reuses the value, so both
        // get the same number, such as vedit5 and veditimage5. Swapping the two lines would break
        // the pairing.
        p->myedit->Name = "vedit" + IntToStr(++made);
        p->myedit->OnDragOver = MethodEvent(form.get(), &TSmartForm::StringGrid1DragOver);
        p->Name = "veditimage" + IntToStr(made);
        return p;
    }
    void previewon(bool on)
    {
        // Only the two commands' enabled states change; no preview is opened. Open disabled with
        // Close enabled stands for a record on show.
        form->OpenPreview->Enabled = !on;
        form->ClosePreview->Enabled = on;
    }
};

// The first three flags say whether an item is visible, while clipboard says whether its item is
// enabled, since that item shows for each kind.
struct KindRow {
    const char* kind;
    bool text, property, expression, clipboard;
};

TEST_F(ElementMenu, TheItemsFollowTheKindOfTheOneElement)
{
    // For TMyShape, all four flags are false: text, property and expression are hidden, the
    // clipboard item shows greyed, and only front and back can be used. Only the two QR kinds
    // enable the clipboard item.
    const KindRow rows[] = {
        {"TMyCode", false, true, true, false},     {"TQrCode", false, true, true, true},
        {"TRandQr", false, true, true, true},      {"TMonCode", false, true, true, false},
        {"TMatrxCode", false, true, true, false},  {"TRandLine", false, true, false, false},
        {"TCurveImage", false, true, true, false}, {"TRandGrid", false, true, false, false},
        {"TMyImage", false, true, true, false},    {"TMyShape", false, false, false, false},
        {"TWeCode", false, false, true, false},    {"static", true, true, false, false},
        {"variable", true, true, true, false},
    };
    // Keyed by the same strings as the rows; at() throws for a row without a maker. The elements
    // are made only when their row runs, not when the map is built.
    const std::map<std::string, std::function<TControl*()>> makers = {
        {"TMyCode", [this] { return place<TMyCode>(100, 100); }},
        {"TQrCode", [this] { return place<TQrCode>(100, 100); }},
        {"TRandQr", [this] { return place<TRandQr>(100, 100); }},
        {"TMonCode", [this] { return place<TMonCode>(100, 100); }},
        {"TMatrxCode", [this] { return place<TMatrxCode>(100, 100); }},
        {"TRandLine", [this] { return place<TRandLine>(100, 100); }},
        {"TCurveImage", [this] { return place<TCurveImage>(100, 100); }},
        {"TRandGrid", [this] { return place<TRandGrid>(100, 100); }},
        {"TMyImage", [this] { return place<TMyImage>(100, 100); }},
        {"TMyShape", [this] { return place<TMyShape>(100, 100); }},
        {"TWeCode", [this] { return place<TWeCode>(100, 100); }},
        {"static", [this] { return placetext(100, 100); }},
        {"variable", [this] { return placevariable(100, 100); }},
    };
    for (const KindRow& r : rows) {
        SCOPED_TRACE(r.kind);
        TControl* e = makers.at(r.kind)();
        click(e);
        ASSERT_EQ(form->StretchHandle1->GetChildCount(), 1);
        EXPECT_EQ(rightclick(), form->CodeMenu);
        EXPECT_EQ(form->control, e);
        // The property item is captioned differently for the two text kinds than for the rest.
        const bool text = std::string(r.kind) == "static" || std::string(r.kind) == "variable";
        EXPECT_EQ(bool(form->NText->Visible), r.text);
        EXPECT_EQ(bool(form->CodeProperty->Visible), r.property);
        // Holds for kinds that hide the item too: TMyShape and TWeCode have it invisible but
        // enabled.
        EXPECT_TRUE(bool(form->CodeProperty->Enabled));
        EXPECT_EQ(form->CodeProperty->Caption().toStdString(), geti18(text ? "129" : "163").toStdString());
        EXPECT_EQ(bool(form->NExp->Visible), r.expression);
        EXPECT_TRUE(bool(form->NClipBoard->Visible));
        EXPECT_EQ(bool(form->NClipBoard->Enabled), r.clipboard);
        for (TMenuItem* i : {form->Nfront, form->Nback}) {
            EXPECT_TRUE(bool(i->Visible));
            EXPECT_TRUE(bool(i->Enabled));
        }
        // Every kind is placed at 100, 100, so the last one is let go and hidden before the next
        // takes the spot.
        form->StretchHandle1->Detach();
        form->releaseelement(e);
        e->Visible = false;
    }
}

TEST_F(ElementMenu, TheMenuHoldsItsSixItemsAndTheEditMenuNoLongerCopiesToTheClipboard)
{
    TMenuItem* items = form->CodeMenu->Items();
    // An ASSERT, because the loop below indexes six entries and must not run past a shorter menu.
    ASSERT_EQ(items->Count(), 6);
    const TMenuItem* expected[] = {form->NText, form->CodeProperty, form->NExp, form->NClipBoard, form->Nfront, form->Nback};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(items->Items[i], expected[i]) << i;
    // IndexOf gives -1 for an item that is not in the menu.
    EXPECT_LT(form->Nedit->IndexOf(form->NClipBoard), 0);
}

TEST_F(ElementMenu, SelectionSizeAndOtherControlsChooseTheNextMenu)
{
    TQrCode* qr = place<TQrCode>(100, 100);
    TMyCode* bar = place<TMyCode>(300, 100);
    click(qr);
    EXPECT_EQ(rightclick(), form->CodeMenu);
    EXPECT_TRUE(bool(form->NClipBoard->Enabled));
    TRichImage* text = placetext(100, 300);
    // The item was enabled for the QR code a moment ago; a text has to switch it off again, so the
    // state is worked out anew at each popup.
    click(text);
    rightclick();
    EXPECT_FALSE(bool(form->NClipBoard->Enabled));

    // Two members: the menu that pops now hands the next right-click to the
    // alignment menu.
    click(qr);
    click(bar, Qt::ShiftModifier);
    ASSERT_EQ(form->StretchHandle1->GetChildCount(), 2);
    vcl::SetPopupHook([](TPopupMenu*, int, int) {});
    // Popping up the element menu directly runs its handling with two members selected. That
    // handling swaps the handle's menu, so the change is seen from the next right-click on.
    form->CodeMenu->Popup(0, 0);
    vcl::SetPopupHook(nullptr);
    EXPECT_EQ(form->StretchHandle1->PopupMenu(), form->AlignMenu);
    EXPECT_EQ(rightclick(), form->AlignMenu);

    // A text editor that stands on the page takes no menu.
    form->StretchHandle1->Detach();
    // Attaches the editor itself rather than its picture, which is what the handle holds when the
    // editor stands on the page.
    form->StretchHandle1->Attach(text->myedit);
    vcl::SetPopupHook([](TPopupMenu*, int, int) {});
    form->CodeMenu->Popup(0, 0);
    vcl::SetPopupHook(nullptr);
    EXPECT_EQ(form->StretchHandle1->PopupMenu(), nullptr);
}

TEST_F(ElementMenu, TheTextCommandFollowsTheRecordPreview)
{
    TRichImage* variable = placevariable(100, 100);
    TRichImage* fixed = placetext(300, 100);
    previewon(true);
    click(variable);
    rightclick();
    EXPECT_FALSE(bool(form->NText->Enabled));
    // A static text's command keeps the state it had.
    click(fixed);
    rightclick();
    EXPECT_FALSE(bool(form->NText->Enabled));
    // Flipped by hand: the static text left it false above and must now leave it true, which shows
    // that neither value is forced.
    form->NText->Enabled = true;
    rightclick();
    EXPECT_TRUE(bool(form->NText->Enabled));
    previewon(false);
    click(variable);
    rightclick();
    EXPECT_TRUE(bool(form->NText->Enabled));
}

TEST_F(ElementMenu, TheTextCommandOpensTheEditorOnThePage)
{
    struct Row {
        String text, opened;
    };
    // The two translated texts count as empty and open a blank editor; real content such as
    // "Hello" opens unchanged.
    const Row rows[] = {{geti18("127"), ""}, {geti18("152"), ""}, {"Hello", "Hello"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        TRichImage* p = placetext(100, 100);
        TMyTrans* e = p->myedit;
        e->Text = r.text;
        click(p);
        form->NText->Click();
        EXPECT_EQ(e->Text().toStdString(), r.opened.toStdString());
        // Opening swaps the picture for its editor: the handle lets go and hides, the editor shows
        // in the picture's place, transource names it and mouseflag becomes -1.
        EXPECT_EQ(form->StretchHandle1->GetChildCount(), 0);
        EXPECT_FALSE(bool(form->StretchHandle1->Visible));
        EXPECT_TRUE(bool(e->Visible));
        EXPECT_FALSE(bool(p->Visible));
        EXPECT_EQ(form->transource, e);
        EXPECT_EQ(form->mouseflag, -1);
        EXPECT_EQ(e->SelLength, 0);
        // Undone by hand for the next row. The mouseflag check after the loop also relies on this,
        // since a leftover -1 would look as if the command had run for the QR code.
        e->Visible = false;
        form->mouseflag = 1;
    }
    // Without a text picture selected nothing happens.
    TQrCode* qr = place<TQrCode>(300, 300);
    click(qr);
    form->NText->Click();
    EXPECT_EQ(form->StretchHandle1->GetChildCount(), 1);
    EXPECT_NE(form->mouseflag, -1);
}

TEST_F(ElementMenu, JustifyingCentresTheTextAndItsTemplate)
{
    // Nothing selected and no editor on show: nothing but transource.
    TRichImage* p = placetext(100, 100);
    TMyTrans* e = p->myedit;
    // Set on purpose so that its clearing can be seen, while the alignment has to stay 0.
    form->transource = e;
    form->JustifyButton->Click();
    EXPECT_EQ(form->transource, nullptr);
    EXPECT_EQ(e->alignment, 0);

    // A selected text: the editor, alignment 3 and the stored text centred.
    click(p);
    form->JustifyButton->Click();
    EXPECT_EQ(e->alignment, 3);
    EXPECT_EQ(TAlignment(e->Paragraph()->Alignment), taCenter);
    // \qc is the RTF control word for a centred paragraph. Pos counts from 1 and gives 0 when
    // nothing is found, so nonzero means present.
    EXPECT_NE(e->rtf.Pos("\\qc"), 0) << e->rtf.toStdString();
    for (TBitmap* b : e->pdfimg) EXPECT_EQ(b, nullptr);

    // While a record shows, the template's own text takes the change and the
    // record stays on show.
    TRichImage* q = placevariable(600, 400);
    TMyTrans* v = q->myedit;
    // Makes the shown and stored texts differ: "Template" is typed and its RTF kept in rtf, then
    // "Record" replaces it in the editor only. The order matters, as rtf must be taken before the
    // second assignment.
    v->Text = "Template";
    v->rtf = AnsiString::FromBytes(v->Rtf()).toUnicode();
    v->Text = "Record";
    previewon(true);
    q->OnMouseDown(q, mbLeft, TShiftState() << ssLeft, 2, 2);
    // The handler is called directly with no mouse-up to follow, so the capture is released here.
    ReleaseCapture();
    ASSERT_EQ(form->StretchHandle1->GetChildControl(0), q);
    form->JustifyButton->Click();
    EXPECT_EQ(v->Text().toStdString(), "Record");
    // Storing the editor's current content would put "Record" into rtf; the stored text must still
    // be the template, now with the centring mark.
    EXPECT_NE(v->rtf.Pos("Template"), 0);
    EXPECT_EQ(v->rtf.Pos("Record"), 0);
    EXPECT_NE(v->rtf.Pos("\\qc"), 0);
    // With the preview off the stored text is what shows.
    previewon(false);
    // Only the editor gets this text, so finding it in rtf below shows that the button stored it.
    v->Text = "Shown";
    form->JustifyButton->Click();
    EXPECT_NE(v->rtf.Pos("Shown"), 0);

    // A picture whose name says it is no text editor's is left alone.
    TRichImage* r = placetext(100, 700);
    // The link to the editor stays intact; the name alone makes the command pass this picture by,
    // and the alignment stays 0.
    r->Name = "picture9";
    r->OnMouseDown(r, mbLeft, TShiftState() << ssLeft, 2, 2);
    ReleaseCapture();
    ASSERT_EQ(form->StretchHandle1->GetChildControl(0), r);
    form->JustifyButton->Click();
    EXPECT_EQ(r->myedit->alignment, 0);
}

TEST_F(ElementMenu, FrontAndBackMoveTheFirstMemberAndKeepTheSheetBehind)
{
    TQrCode* a = place<TQrCode>(100, 100);
    TQrCode* b = place<TQrCode>(120, 120);
    TScrollBoxEx* box = form->Scroll0;
    // Position among the box's children is the stacking order, a higher index lying further in
    // front; -1 means the control is not there.
    auto index = [box](TControl* c) {
        for (int i = 0; i < box->ControlCount(); ++i)
            if (box->GetControl(i) == c) return i;
        return -1;
    };
    form->StretchHandle1->Detach();
    form->Nfront->Click();  // nothing selected: nothing moves
    click(a);
    form->Nfront->Click();
    EXPECT_GT(index(a), index(b));
    form->Nback->Click();
    EXPECT_LT(index(a), index(b));
    // Back means behind the other elements but still in front of Image1, otherwise the sheet would
    // cover the element.
    EXPECT_LT(index(form->Image1), index(a));
}

}  // namespace

namespace {

// "复制到剪贴板" puts a QR element's picture on the clipboard, as it shows;
// for other kinds it leaves the clipboard alone.
TEST_F(ElementMenu, CopyToClipboardTakesTheQrPicture)
{
    struct Row {
        const char* kind;
        // Makes the element, leaves it selected and returns it; null means that failed and stops
        // the test at the ASSERT below.
        std::function<TImage*()> select;
        bool copies;
    } rows[] = {
        {"QR code",
         [this] {
             form->QrBtn->Click();
             return dynamic_cast<TImage*>(form->StretchHandle1->GetChildControl(0));
         },
         true},
        {"random QR",
         [this]() -> TImage* {
             auto* rq = place<TRandQr>(300, 100, 80, 80);
             rq->caption = "R0001";
             if (rq->setdata() != 0) return nullptr;
             click(rq);
             return rq;
         },
         true},
        {"barcode",
         [this] {
             form->CodeButton->Click();
             return dynamic_cast<TImage*>(form->StretchHandle1->GetChildControl(0));
         },
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        // A known text goes in first: a command that does nothing leaves "before" and no image,
        // and a picture found later cannot come from an earlier row.
        Clipboard()->SetAsText("before");
        TImage* e = r.select();
        ASSERT_TRUE(e);
        ASSERT_EQ(form->StretchHandle1->GetChildCount(), 1);
        ASSERT_EQ(form->StretchHandle1->GetChildControl(0), e);
        form->NClipBoard->Click();
        const QImage got = QGuiApplication::clipboard()->image();
        if (!r.copies) {
            EXPECT_TRUE(got.isNull());
            EXPECT_EQ(Clipboard()->AsText, String("before"));
            continue;
        }
        ASSERT_FALSE(got.isNull());
        EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
        const QImage shown = e->Picture()->Graphic->ToImage();
        ASSERT_FALSE(shown.isNull());
        // Both sides are brought to one format, since QImage treats images of different formats as
        // unequal even when their pixels look the same.
        EXPECT_EQ(got.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
        // Empties the selection, so that the next row's count of one covers only its own element.
        form->StretchHandle1->Detach();
    }
}

}  // namespace
