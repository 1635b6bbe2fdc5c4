// Inserting code and pattern elements from the palette and the menu: names
// by the free-name rule, the millimetre box at several zooms on a scrolled
// page (a zoom pass leaves the element where it was put), the picture
// counter, the random QR's caption and the page the element lands on.
#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <string>

#include "designer/tests/canvas_window.h"
#include "designer/tests/wecode_settings.h"
#include "layout/cut_form.h"
#include "model/datamatrix_code.h"
#include "model/myimage.h"
#include "model/mycode.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "testsupport/program_folder.h"
#include "vcl/buttons.h"
#include "vcl/menus.h"
#include "win/wecode.h"

namespace {

using canvastest::mm;

class Insert : public canvastest::CanvasWindow {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(addwecodesettings(folder));
        CanvasWindow::SetUp();
        // The folder has no outside code library, and the user has been told so.
        if (wecode) wecode->takenotice();
        TQrCode::gid = TMonCode::gid = TMatrxCode::gid = TRandQr::gid = TRandLine::gid = 0;
        TRandGrid::gid = TCurveImage::gid = TWeCode::gid = TMyCode::gid = TMyTrans::gid = 0;
        form->picid = 0;
        if (!CutForm) CutForm = new TCutForm(nullptr);
    }
    TControl* selected() const
    {
        return form->StretchHandle1->GetChildCount() == 1 ? form->StretchHandle1->GetChildControl(0) : nullptr;
    }
    template <class T>
    T* named(const String& name) const
    {
        return dynamic_cast<T*>(form->FindComponent(name));
    }
    void zoom(const char* z)
    {
        form->ComboBox3->ItemIndex = form->ComboBox3->Items()->IndexOf(z);
        ASSERT_GE(form->ComboBox3->ItemIndex, 0);
        form->ComboBox3Change(form->ComboBox3);
    }
};

// A control's millimetre box, whatever its kind.
struct Box {
    double l, t, w, h;
};
bool boxof(TControl* c, Box& b)
{
    auto take = [&b](auto* e) {
        if (!e) return false;
        b = {e->l, e->t, e->w, e->h};
        return true;
    };
    return take(dynamic_cast<TQrCode*>(c)) || take(dynamic_cast<TMonCode*>(c)) || take(dynamic_cast<TMatrxCode*>(c)) ||
           take(dynamic_cast<TRandQr*>(c)) || take(dynamic_cast<TRandLine*>(c)) || take(dynamic_cast<TRandGrid*>(c)) ||
           take(dynamic_cast<TCurveImage*>(c)) || take(dynamic_cast<TWeCode*>(c)) || take(dynamic_cast<TRichImage*>(c));
}

struct Command {
    const char* name;  // the palette button
    const char* kind;  // the class of the selected control afterwards
};
const Command commands[] = {
    {"QrBtn", "TQrCode"},       {"MonBtn", "TMonCode"},       {"MatrxBtn", "TMatrxCode"}, {"RandQr", "TRichImage"},
    {"RandLine", "TRandLine"},  {"RandGrid", "TRandGrid"},    {"CurveT", "TCurveImage"},  {"MicroDot", "TWeCode"},
};

TEST_F(Insert, EveryKindStaysWhereItWasPutAtEveryZoomOnAScrolledPage)
{
    for (const char* z : {"50%", "100%", "200%"}) {
        zoom(z);
        for (const Command& c : commands) {
            SCOPED_TRACE(std::string(z) + " " + c.name);
            TScrollBoxEx* box = form->getscrollbox();
            box->HorzScrollBar()->Position = 37;
            box->VertScrollBar()->Position = 23;
            ASSERT_EQ(box->HorzScrollBar()->Position, 37);
            ASSERT_EQ(box->VertScrollBar()->Position, 23);
            undolist->ClearUndo();
            auto* button = dynamic_cast<TSpeedButton*>(form->FindComponent(c.name));
            ASSERT_TRUE(button);
            button->Click();
            ASSERT_TRUE(boxes.empty()) << boxes.front();
            TControl* e = selected();
            ASSERT_TRUE(e);
            EXPECT_EQ(e->ClassName(), c.kind);
            EXPECT_EQ(e->GetParent(), box);
            // Inserting records no undo step.
            EXPECT_TRUE(undolist->undostack().empty());
            // The box is what the mouse commit stores for these pixels.
            Box b;
            ASSERT_TRUE(boxof(e, b));
            const double pixel = mm(1) / bl + 0.0001;
            EXPECT_NEAR(b.l, mm(e->Left + 37) / bl - form->OriginX, pixel);
            EXPECT_NEAR(b.t, mm(e->Top + 23) / bl - form->OriginY, pixel);
            EXPECT_NEAR(b.w, mm(e->Width) / bl, pixel);
            EXPECT_NEAR(b.h, mm(e->Height) / bl, pixel);
            EXPECT_EQ(row("100").toStdString(), FloatToStr(RoundTo(b.l, -2)).toStdString());
            // The zoom pass puts the page back at scroll 0 and the element
            // where it stood on the page.
            const int x = e->Left + 37, y = e->Top + 23;
            form->ComboBox3Change(form->ComboBox3);
            EXPECT_NEAR(e->Left, x, 1);
            EXPECT_NEAR(e->Top, y, 1);
        }
    }
}

TEST_F(Insert, ThePlacesOfTheKinds)
{
    zoom("200%");
    form->QrBtn->Click();
    EXPECT_EQ(selected()->Left, 250);
    EXPECT_EQ(selected()->Top, 250);
    form->MonBtn->Click();
    EXPECT_EQ(selected()->Width, 190);
    EXPECT_EQ(selected()->Height, 50);
    // Curve text: 50 pixels right of and below the origin and the ruler.
    form->CurveT->Click();
    EXPECT_EQ(selected()->Left, form->mmtoscreen(form->OriginX * bl, true) + form->ruler + 50);
    EXPECT_EQ(selected()->Top, form->mmtoscreen(form->OriginY * bl, false) + form->ruler + 50);
}

// The Insert menu's code items make what their tool buttons make.
TEST_F(Insert, MenuItemsInsertAsTheirButtons)
{
    struct Row {
        TMenuItem* item;
        const char* name;  // the element made, by its kind's first name
    } rows[] = {
        {form->NQRCode, "QRCODE1"},
        {form->N28, "BARCODE1"},
        {form->N2, "cqrimage1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(form->FindComponent(r.name));
        r.item->Click();
        EXPECT_TRUE(form->FindComponent(r.name));
    }
    EXPECT_TRUE(named<TMonCode>("BARCODE1"));
    EXPECT_TRUE(named<TRandQr>("cqrimage1"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Insert, NamesComeFromEachKindsCounterAndNeverClash)
{
    form->QrBtn->Click();
    form->MatrxBtn->Click();
    form->NQRCode->Click();
    EXPECT_TRUE(named<TQrCode>("QRCODE1"));
    EXPECT_TRUE(named<TQrCode>("QRCODE2"));
    EXPECT_TRUE(named<TMatrxCode>("MatrxCode1"));
    EXPECT_EQ(named<TQrCode>("QRCODE2")->id, 2);
    // A barcode and a drug code share their prefix.
    form->CodeButton->Click();
    form->MonBtn->Click();
    auto* bar = named<TMyCode>("BARCODE1");
    auto* drug = named<TMonCode>("BARCODE2");
    ASSERT_TRUE(bar);
    ASSERT_TRUE(drug);
    EXPECT_EQ(drug->caption.toStdString(), "00000000000000000000");
    EXPECT_EQ(drug->fontsize.toStdString(), "8");
    EXPECT_DOUBLE_EQ(drug->thin, 0.2);
    // Nothing unnamed was left on the page.
    for (int i = 0; i < form->Scroll0->ControlCount(); ++i)
        EXPECT_FALSE(form->Scroll0->GetControl(i)->Name().IsEmpty()) << i;
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Insert, ThePictureCounter)
{
    // A random grid takes picid for its name and raises it.
    form->picid = 4;
    form->RandGrid->Click();
    EXPECT_TRUE(named<TRandGrid>("RandGrid4"));
    EXPECT_EQ(form->picid, 5);

    // Random lines and micro-dots raise it past the ids of their kind on
    // every page first; ids of 1000 and more, and other kinds, do not count.
    struct Row {
        const char* button;
        std::function<void(int id)> existing;
        int picid, after;
    };
    auto line = [this](int id) { place<TRandLine>(20, 20)->id = id; };
    auto dot = [this](int id) { place<TWeCode>(20, 20)->id = id; };
    auto grid = [this](int) { place<TRandGrid>(20, 20); };
    const Row rows[] = {
        {"RandLine", line, 3, 6},  {"RandLine", line, 5, 5}, {"RandLine", line, 7, 7},
        {"MicroDot", dot, 3, 6},   {"MicroDot", line, 3, 3}, {"RandLine", [line](int) { line(1200); }, 3, 3},
        {"MicroDot", grid, 3, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.button) + " " + std::to_string(r.picid));
        // Each row on a page of its own making.
        form->StretchHandle1->Detach();
        for (int i = form->Scroll0->ControlCount() - 1; i >= 0; --i) {
            TControl* e = form->Scroll0->GetControl(i);
            const String kind = e->ClassName();
            if (kind != "TRandLine" && kind != "TWeCode" && kind != "TRandGrid") continue;
            form->releaseelement(e);
            delete e;
        }
        r.existing(5);
        form->picid = r.picid;
        dynamic_cast<TSpeedButton*>(form->FindComponent(r.button))->Click();
        EXPECT_EQ(form->picid, r.after);
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(Insert, OnlyAQrCodeClearsTheMergeFile)
{
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        form->mergefilename = "m.pdf";
        CutForm->mergefilename->Text = "m.pdf";
        dynamic_cast<TSpeedButton*>(form->FindComponent(c.name))->Click();
        const bool qr = std::string(c.name) == "QrBtn";
        EXPECT_EQ(form->mergefilename.IsEmpty(), qr);
        EXPECT_EQ(CutForm->mergefilename->Text().IsEmpty(), qr);
    }
}

TEST_F(Insert, ARandomQrComesWithItsCaptionSelected)
{
    form->RandQr->Click();
    auto* code = named<TRandQr>("cqrimage1");
    ASSERT_TRUE(code);
    auto* picture = dynamic_cast<TRichImage*>(selected());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Name().toStdString(), "ceditimage1");
    EXPECT_EQ(code->image, picture);
    TMyTrans* text = picture->myedit;
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Name().toStdString(), "cedit1");
    EXPECT_EQ(text->randqr, code);
    EXPECT_EQ(text->Text().toStdString(), geti18("206").toStdString());
    EXPECT_FALSE(text->Visible);
    EXPECT_EQ(form->transource, text);
    EXPECT_EQ(picture->Left, 230);
    EXPECT_EQ(picture->Top, 360);
    EXPECT_EQ(text->Left, 230);
    EXPECT_EQ(text->Width, 150);
    EXPECT_DOUBLE_EQ(picture->l, text->l);
    EXPECT_DOUBLE_EQ(picture->t, text->t);
    EXPECT_EQ(code->crosscolor.toStdString(), "0_0_0:0_0_0:0_0_0:0_0_0");
    // The next one: the caption's picture takes the code's number, the text
    // the text counter's.
    form->NvarytextClick(nullptr);
    form->RandQr->Click();
    EXPECT_TRUE(named<TRichImage>("ceditimage2"));
    EXPECT_TRUE(named<TMyTrans>("cedit3"));
}

TEST_F(Insert, ElementsLandOnThePageInView)
{
    form->Ninputp->Click();
    form->PageControl1->ActivePageIndex = 1;
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        dynamic_cast<TSpeedButton*>(form->FindComponent(c.name))->Click();
        ASSERT_TRUE(selected());
        EXPECT_EQ(selected()->GetParent()->Name().toStdString(), "Scroll1");
    }
}

TEST_F(Insert, AMicroDotWithoutItsSettingsIsRefusedWithAMessage)
{
    // The shipped settings with a malformed encoder number.
    QFile src(QString(TAVIK_SOURCE_DIR) + "/resources/design.ini");
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    QByteArray bytes = src.readAll() + "\r\n[WECODE]\r\nd=x\r\nc=40\r\n";
    ASSERT_TRUE(folder.writeBytes("design.ini", bytes));
    const int before = form->Scroll0->ControlCount();
    form->MicroDot->Click();
    EXPECT_EQ(form->Scroll0->ControlCount(), before);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(TWeCode::gid, 0);
}

}  // namespace
