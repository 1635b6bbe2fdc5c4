// A PDF as the design's page background, through the main window: the four
// ways in (tool button and menu, "更换PDF背景", a file drop, a template), files
// that cannot be rendered, the zoom levels the timer builds and draws, and the
// plates of the background pages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "app/smartform.h"
#include "dialogs/bardatabind.h"
#include "layout/imposition_form.h"
#include "layout/page_set_form.h"
#include "model/color_convert.h"
#include "model/myimage.h"
#include "model/mytrans.h"
#include "model/qrcode.h"
#include "model/pdf_levels.h"
#include "model/pdf_pages.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "testsupport/tool_run.h"
#include "model/trans_edit.h"
#include "vcl/buttons.h"
#include "vcl/dialogs.h"
#include "vcl/menus.h"
#include "vcl/messages.h"
#include "web/web_forms.h"

namespace {

class PdfImport : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ensureQtApplication("output_tests");
        vcl::EnsureGlobals();
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            messages.push_back(text.toStdString());
            return IDOK;
        });
        vcl::SetDialogHook([this](TCommonDialog* d) {
            auto* open = dynamic_cast<TOpenDialog*>(d);
            ++dialogs;
            if (!open || chosen.isEmpty()) return false;
            open->FileName = String(chosen);
            return true;
        });
        if (!BardataBind) BardataBind = new TBardataBind(nullptr);
        bl = 1.0;
        reset();
    }
    void TearDown() override {
        form.reset();
        bl = 1.0;
        vcl::SetDialogHook(nullptr);
        vcl::SetMessageBoxHook(nullptr);
    }
    // A fresh window with a 100 × 50 mm page and one fixed picture on it.
    void reset() {
        form.reset();
        form = std::make_unique<TSmartForm>(nullptr);
        form->PageWidth = 100;
        form->PageHeight = 50;
        auto* img = new TMyImage(form.get());
        img->Name = "SIMAGE1";
        img->Parent = form->Scroll0;
        messages.clear();
        dialogs = 0;
    }
    QString pdf(const char* ps, const char* name) const {
        std::string report;
        const std::string out = folder.path(name).toStdString();
        EXPECT_TRUE(testsupport::psToPdf(std::string(TAVIK_TEST_DIR) + "/fixtures/" + ps, out, &report)) << report;
        return folder.path(name);
    }
    std::vector<std::string> tabs() const {
        std::vector<std::string> t;
        for (int i = 0; i < form->PageControl1->PageCount(); ++i)
            t.push_back(form->PageControl1->Pages[i]->Caption().toStdString());
        return t;
    }
    QRgb pixel(int x, int y) const { return form->Image1->BackingImage().pixel(x, y) & 0xffffff; }

    testsupport::ProgramFolder folder;
    std::unique_ptr<TSmartForm> form;
    std::vector<std::string> messages;
    QString chosen;
    int dialogs = 0;
};

TEST_F(PdfImport, TheSenderChoosesWhatTheImportKeeps) {
    const QString two = pdf("two_a4.ps", "two.pdf");
    // The page-setup and imposition dialogs show the new size.
    struct Dialogs {
        std::unique_ptr<TImposition> imposition{Imposition = new TImposition(nullptr)};
        std::unique_ptr<TPageSetForm> pageset{PageSetForm = new TPageSetForm(nullptr)};
        ~Dialogs() { Imposition = nullptr, PageSetForm = nullptr; }
    } dialogforms;
    enum Way { button, menu, replace, drop, templ };
    const struct {
        Way way;
        bool asks;
        std::vector<std::string> tabs;
        bool keeps;  // the picture that was on the page
        float w, h;
    } cases[] = {
        {button, true, {"page0", "Page1"}, false, 209.9f, 297.04f},
        {menu, true, {"page0", "Page1"}, false, 209.9f, 297.04f},
        {replace, true, {"page0"}, true, 209.9f, 297.04f},
        {drop, false, {"page0", "Page1"}, false, 209.9f, 297.04f},
        {templ, false, {"page0"}, true, 100.0f, 50.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.way));
        reset();
        folder.writeBytes("1big.bmp", "left over");
        chosen = c.asks ? two : QString();
        if (!c.asks) form->pdfname = two;
        switch (c.way) {
            case button: form->SpeedButton1->Click(); break;
            case menu: form->PDF1->Click(); break;
            case replace: form->Npdfback->Click(); break;
            case drop: form->PDF1Click(form.get()); break;
            case templ: form->PDF1Click(nullptr); break;
        }
        EXPECT_EQ(dialogs, c.asks ? 1 : 0);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(form->pdfname, String(two));
        EXPECT_EQ(tabs(), c.tabs);
        EXPECT_EQ(form->FindComponent("SIMAGE1") != nullptr, c.keeps);
        EXPECT_FLOAT_EQ(form->PageWidth, c.w);
        EXPECT_FLOAT_EQ(form->PageHeight, c.h);
        if (c.way != templ) {
            for (TEdit* e : {PageSetForm->WidthEdt, Imposition->WidthEdt}) EXPECT_EQ(e->Text, String("209.9"));
            for (TEdit* e : {PageSetForm->HeightEdt, Imposition->HeightEdt}) EXPECT_EQ(e->Text, String("297.04"));
        }
        EXPECT_TRUE(form->event.IsEmpty());
        EXPECT_EQ(form->pdfpagecnt, 2);
        EXPECT_EQ(form->pagecnt, 2);
        EXPECT_EQ(form->print, 4);
        EXPECT_FALSE(form->Ninputp->Enabled);
        EXPECT_FALSE(QFile::exists(folder.path("1big.bmp")));
        // Only level 0 so far, and the window waits for the timer.
        EXPECT_EQ(form->PDFImage->Count(), 2);
        EXPECT_FALSE(form->Enabled);
        ASSERT_TRUE(form->Timer1->Enabled);
        form->Timer1->Fire();
        EXPECT_TRUE(form->Enabled);
        EXPECT_FALSE(form->Timer1->Enabled);
        EXPECT_EQ(form->PDFImage->Count(), 14);
        // Page 1 is red, page 2 blue, at every level.
        const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 0, 255)};
        for (int k = 0; k < 7; ++k)
            for (int p = 0; p < 2; ++p) {
                auto* b = static_cast<TBitmap*>(static_cast<void*>(form->PDFImage->Items[k * 2 + p]));
                // A level too large for the design page (A4 at 5 and 6) shows
                // the last one rendered.
                int shown = k;
                while (!TPdfLevels::renderedat(shown, double(c.w) * c.h)) --shown;
                const int dpi = TPdfLevels::levelscales[shown];
                EXPECT_EQ(b, static_cast<void*>(form->PDFImage->Items[shown * 2 + p]));
                EXPECT_EQ(b->image().pixel(200 * dpi / 72, b->Height - 250 * dpi / 72) & 0xffffff, colours[p] & 0xffffff)
                    << k << " " << p;
            }
    }
}

// A new design's import removes the element kinds it knows on the first tab
// and every further tab; with a downloaded template open the elements stay
// and only the further tabs go.
TEST_F(PdfImport, ANewBackgroundRemovesElementsAndFurtherTabs) {
    const QString a4 = pdf("a4_red.ps", "a4.pdf");
    std::unique_ptr<TUploadfrm> upload;
    if (!Uploadfrm) {
        upload = std::make_unique<TUploadfrm>(nullptr);
        Uploadfrm = upload.get();
    }
    for (const char* templateid : {"", "T-42"}) {
        SCOPED_TRACE(templateid);
        reset();
        Uploadfrm->templateid = templateid;
        auto* qr = new TRandQr(form.get());
        qr->Name = "RANDQR1";
        qr->Parent = form->Scroll0;
        // The QR code's picture goes with its kind; the code lets go of it.
        auto* linked = new TRichImage(form.get());
        linked->Parent = *templateid ? static_cast<TWinControl*>(nullptr) : form->Scroll0;
        qr->image = linked;
        auto* tab = new TTabSheet(form.get());
        tab->PageControl = form->PageControl1;
        tab->Caption = "Page1";
        auto* box = new TScrollBoxEx(form.get());
        box->Name = "Scroll1";
        box->Parent = tab;
        auto* other = new TMyImage(form.get());
        other->Name = "SIMAGE2";
        other->Parent = box;
        if (*templateid) linked->Parent = box;  // on the tab that goes
        chosen = a4;
        form->SpeedButton1->Click();
        form->Timer1->Fire();
        EXPECT_EQ(tabs(), std::vector<std::string>{"page0"});
        EXPECT_EQ(form->FindComponent("Scroll1"), nullptr);
        EXPECT_EQ(form->FindComponent("SIMAGE2"), nullptr);
        EXPECT_EQ(form->FindComponent("SIMAGE1") != nullptr, *templateid != 0);
        EXPECT_NE(form->FindComponent("RANDQR1"), nullptr);
        EXPECT_EQ(qr->image, nullptr);
        EXPECT_EQ(form->Image1->Parent, form->Scroll0);
        EXPECT_TRUE(form->Enabled);
    }
    Uploadfrm->templateid = "";
    if (upload) Uploadfrm = nullptr;
}

TEST_F(PdfImport, TheTemplatesImportCropsTheBackgroundUnderPicturesWithAnExpression) {
    const QString a4 = pdf("a4_red.ps", "a4.pdf");
    form->PageWidth = 209.9f;
    form->PageHeight = 297.04f;
    auto make = [&](const char* name, const char* exp, double l, double t) {
        auto* img = new TMyImage(form.get());
        img->Name = name;
        img->Parent = form->Scroll0;
        img->expstr = exp;
        img->l = l, img->t = t, img->w = 20, img->h = 10;
        img->Picture()->Bitmap->SetSize(8, 8);
        img->Picture()->Bitmap->image().fill(qRgb(0, 255, 0));
        return img;
    };
    // Over the red rectangle (35 to 106 mm across, 156 to 262 mm down).
    // (Not named as a variable picture: the zoom pass redraws those as their
    // placeholder.)
    TMyImage* varying = make("PICTURE1", "[name]", 50, 180);
    TMyImage* fixed = make("SIMAGE2", "", 50, 180);
    auto* text = new TMyTrans(form.get());
    text->Parent = form->Scroll0;
    auto* rich = new TRichImage(form.get());
    rich->Parent = form->Scroll0;
    rich->myedit = text;
    rich->l = 40, rich->t = 160, rich->w = 80, rich->h = 40;
    text->Image = rich;

    form->pdfname = a4;
    form->PDF1Click(nullptr);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(tabs(), std::vector<std::string>{"page0"});

    const QImage v = varying->Picture()->Bitmap->image();
    EXPECT_EQ(v.width(), form->mmtoscreen(80, true));
    EXPECT_EQ(v.height(), form->mmtoscreen(40, false));
    for (QPoint p : {QPoint(0, 0), QPoint(v.width() - 1, v.height() - 1), QPoint(v.width() / 2, v.height() / 2)})
        EXPECT_EQ(v.pixel(p) & 0xffffff, 0xff0000u) << p.x() << "," << p.y();
    EXPECT_EQ(fixed->Picture()->Bitmap->image().pixel(4, 4) & 0xffffff, 0x00ff00u);
    // The text's crop: 80 × 40 mm at 100 %, red where the rectangle is.
    ASSERT_NE(text->pdfimg[0], nullptr);
    const QImage t = text->pdfimg[0]->image();
    EXPECT_EQ(t.width(), form->mmtoscreen(80, true));
    EXPECT_EQ(t.height(), form->mmtoscreen(40, false));
    EXPECT_EQ(t.pixel(t.width() / 4, t.height() / 2) & 0xffffff, 0xff0000u);
    // 106 mm is the rectangle's right edge: the crop's right part is white.
    EXPECT_EQ(t.pixel(t.width() - 2, t.height() / 2) & 0xffffff, 0xffffffu);
    form->Timer1->Fire();
    EXPECT_TRUE(form->Enabled);
}

TEST_F(PdfImport, AFileThatCannotBeRenderedChangesNothing) {
    const QString good = pdf("a4_red.ps", "good.pdf");
    chosen = good;
    form->SpeedButton1->Click();
    form->Timer1->Fire();
    ASSERT_EQ(form->PDFImage->Count(), 7);
    void* before = form->PDFImage->Items[0];
    auto* img = new TMyImage(form.get());
    img->Name = "SIMAGE9";
    img->Parent = form->Scroll0;

    folder.writeBytes("bad.pdf", "%PDF-1.4 nothing that parses");
    ASSERT_EQ(::mkfifo(folder.path("pipe.pdf").toLocal8Bit().constData(), 0600), 0);
    for (const char* file : {"bad.pdf", "pipe.pdf"}) {
        SCOPED_TRACE(file);
        chosen = folder.path(file);
        messages.clear();
        for (TObject* sender : {static_cast<TObject*>(form->SpeedButton1), static_cast<TObject*>(form->Npdfback),
                                static_cast<TObject*>(nullptr)}) {
            if (!sender) {
                // As the template reader leaves them before it calls the import.
                form->pdfname = chosen;
                form->SButtonzoomin->Enabled = false;
                form->ComboBox3->Enabled = false;
                form->Nnew->Enabled = false;
            }
            if (sender == form->Npdfback) form->NpdfbackClick(sender);
            else form->PDF1Click(sender);
            if (!sender) {
                EXPECT_TRUE(form->SButtonzoomin->Enabled);
                EXPECT_TRUE(form->ComboBox3->Enabled);
                EXPECT_TRUE(form->Nnew->Enabled);
                form->pdfname = good;
            }
        }
        EXPECT_EQ(messages.size(), 3u);
        for (const std::string& m : messages) EXPECT_NE(m.find(chosen.toStdString()), std::string::npos) << m;
        EXPECT_EQ(form->pdfname, String(good));
        EXPECT_NE(form->FindComponent("SIMAGE9"), nullptr);
        EXPECT_FLOAT_EQ(form->PageWidth, 209.9f);
        EXPECT_EQ(form->PDFImage->Count(), 7);
        EXPECT_EQ(form->PDFImage->Items[0], before);
        EXPECT_TRUE(form->Enabled);
        EXPECT_FALSE(form->Timer1->Enabled);
        EXPECT_TRUE(form->event.IsEmpty());
    }
    // A missing file and a cancelled dialog end quietly, also enabled.
    chosen = folder.path("missing.pdf");
    messages.clear();
    form->SpeedButton1->Click();
    chosen.clear();
    form->SpeedButton1->Click();
    form->Npdfback->Click();
    EXPECT_TRUE(form->event.IsEmpty());
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(form->Enabled);
    EXPECT_EQ(form->pdfname, String(good));
}

// A label-sized background in a large window: the import draws it once
// before the zoom centres the page; only the centred page may show it, the
// work area around is the plain silver of an empty sheet.
TEST_F(PdfImport, TheBackgroundLiesUnderThePageOnly) {
    chosen = pdf("label_red.ps", "label.pdf");
    form->SetBounds(0, 0, 1500, 950);
    form->ComboBox3Change(nullptr);
    for (TMenuItem* way : {form->PDF1, form->Npdfback}) {
        SCOPED_TRACE(way->Name().toStdString());
        way->Click();
        ASSERT_TRUE(messages.empty());
        const int left = form->mmtoscreen(form->OriginX * bl, true), top = form->mmtoscreen(form->OriginY * bl, false);
        const int right = form->mmtoscreen((form->OriginX + form->PageWidth) * bl, true);
        const int bottom = form->mmtoscreen((form->OriginY + form->PageHeight) * bl, false);
        // The page is centred, away from where the import first drew it.
        ASSERT_GT(left, form->mmtoscreen(5 * bl, true) + 20);
        EXPECT_EQ(pixel((left + right) / 2, (top + bottom) / 2), 0xff0000u);
        const QImage& shown = form->Image1->BackingImage();
        int red = 0;
        for (int y = 0; y < std::min(shown.height(), 900); y += 2)
            for (int x = 0; x < std::min(shown.width(), 1400); x += 2)
                if ((x < left - 1 || x > right || y < top - 1 || y > bottom) && pixel(x, y) == 0xff0000u) ++red;
        EXPECT_EQ(red, 0);
        EXPECT_EQ(pixel(left / 2, std::max(top, 2) / 2), 0xc0c0c0u);
    }
}

// An A4 background drawn at each zoom band: the level of the band, levels 5
// and 6 showing level 4, red inside the rectangle and white outside.
TEST_F(PdfImport, EachZoomDrawsItsLevelsBitmap) {
    chosen = pdf("a4_red.ps", "a4.pdf");
    form->SpeedButton1->Click();
    form->Image1->SetBounds(0, 0, 1000, 2600);
    // Before the timer every zoom shows the 100 % bitmap, stretched.
    bl = 2.0;
    form->PDF2image(0);
    EXPECT_EQ(bmpPDF, form->pdflevels->image(0));
    form->Timer1->Fire();
    ASSERT_EQ(form->PDFImage->Count(), 7);
    EXPECT_EQ(form->pdflevels->image(5), form->pdflevels->image(4));
    EXPECT_EQ(form->pdflevels->image(6), form->pdflevels->image(4));
    EXPECT_NE(form->pdflevels->image(4), form->pdflevels->image(3));

    const struct {
        double bl;
        int level;
    } bands[] = {{0.25, 1}, {0.5, 2}, {0.75, 3}, {1.0, 0}, {1.5, 4}, {2.0, 4}, {4.0, 4}};
    for (const auto& b : bands) {
        SCOPED_TRACE(b.bl);
        bl = b.bl;
        form->Image1->BackingImage().fill(Qt::black);
        form->PDF2image(0);
        EXPECT_EQ(bmpPDF, form->pdflevels->image(b.level));
        auto at = [&](double x, double y) {
            return pixel(form->mmtoscreen((form->OriginX + x) * bl, true),
                         form->mmtoscreen((form->OriginY + y) * bl, false));
        };
        EXPECT_EQ(at(40, 165), 0xff0000u);
        EXPECT_EQ(at(20, 20), 0xffffffu);
        // Left of the page nothing is drawn.
        EXPECT_EQ(pixel(form->mmtoscreen((form->OriginX - 2) * bl, true), 2), 0u);
    }
    // A zoom outside every band draws the last bitmap again.
    bl = 1.2;
    form->PDF2image(0);
    EXPECT_EQ(bmpPDF, form->pdflevels->image(4));
}

TEST_F(PdfImport, ThePlatesOfEachBackgroundPage) {
    setrepval(100);  // black text as the black plate
    chosen = pdf("plates.ps", "plates.pdf");
    form->tarnwell = 1;
    form->SpeedButton1->Click();
    EXPECT_EQ(form->colorlist, "");
    form->Timer1->Fire();
    // Black text left of a cyan area, then an all-white page.
    EXPECT_EQ(form->colorlist, "0_0_0_100:100_0_0_0;");
    EXPECT_EQ(form->scale, 400);
    setrepval(0);
}

}  // namespace
