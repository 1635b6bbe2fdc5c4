// The barcode renderers of the property dialog on real element controls: the
// bitmap twins paint the element's picture (and a job's plates), the PDF twins
// take the job's MyCode records; ZXing reads both back.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "barcodes/encode/element.h"
#include "dialogs/bardatabind.h"
#include "model/elements.h"
#include "model/mycode.h"
#include "testsupport/mupdf_render.h"
#include "testsupport/zxing_decode.h"
#include "dialogs/tests/gray_of.h"
#include "vcl/forms.h"
#include "testsupport/qt_app.h"

namespace {

struct AppEnvironment : ::testing::Environment {
    void SetUp() override
    {
        testsupport::ensureQtApplication("dialogs_tests");
        if (!BardataBind) BardataBind = new TBardataBind(nullptr);
    }
};
[[maybe_unused]] ::testing::Environment* const appEnv = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

struct Element {
    int type;
    const char* data;
    const char* format;
    const char* decoded;
    int degree;
};

const Element kElements[] = {
    {barcodes::kEan13, "400638133393", "EAN13", "4006381333931", 0},
    {barcodes::kEan8, "9638507", "EAN8", "96385074", 90},
    {barcodes::kUpcA, "03600029145", "UPCA", "036000291452", 180},
    {barcodes::kUpcE, "0123456", "UPCE", "01234565", 270},
    {barcodes::kCode39, "ABC-123", "Code39", "ABC-123", 0},
    {barcodes::kCode93, "TEST93", "Code93", "TEST93", 0},
    {barcodes::kCodabar, "40156", "Codabar", "40156", 90},
    {barcodes::kItf14, "1540014128876", "ITF", "15400141288763", 0},
    {barcodes::kItf, "12345678", "ITF", "12345678", 180},
    {barcodes::kCode128Auto, "abc123456", "Code128", "abc123456", 0},
    {barcodes::kCode128A, "HELLO", "Code128", "HELLO", 270},
    {barcodes::kCode128B, "Hello", "Code128", "Hello", 0},
    {barcodes::kCode128C, "123456", "Code128", "123456", 0},
    {barcodes::kUccEan128, "(10)ABC(21)XYZ", "Code128", "10ABC\x1d" "21XYZ", 0},
    {barcodes::kGs1_128, "(01)09501101530003(10)A1", "Code128", "0109501101530003" "10A1", 90},
    {barcodes::kEan13, "590123412345", "EAN13", "5901234123457", 180},
    {barcodes::kCode128C, "1234567", "Code128", "1234567", 90},  // the odd digit after a switch to set B
    // Separators: typed "<gs>", and after a variable field before a fixed one.
    {barcodes::kGs1_128, "10ABC<gs>21XYZ", "Code128", "10ABC\x1d" "21XYZ", 270},
    {barcodes::kGs1_128, "(10)AB12(17)140704(21)7", "Code128", "10AB12\x1d" "17140704" "217", 0},
};

// An element 80 x 20 mm on a design page of 0.1 mm a pixel.
TMyCode* makeElement(const Element& e)
{
    BardataBind->environment = [] {
        BarcodeEnvironment env;
        env.screenX = 0.1;
        return env;
    };
    auto* code = new TMyCode(nullptr);
    code->thin = 0.3;
    code->autothin = 1;
    const bool turned = e.degree == 90 || e.degree == 270;
    code->w = turned ? 20 : 80;
    code->h = turned ? 80 : 20;
    code->Width = turned ? 200 : 800;
    code->Height = turned ? 800 : 200;
    code->Fdegree = e.degree;
    code->FBarcodeType = e.type;
    code->fontsize = 9;
    code->FFont->Size = 9;
    return code;
}

TEST(BardataBindBitmap, EveryTwinPaintsAReadablePicture)
{
    for (const Element& e : kElements) {
        SCOPED_TRACE(std::string(kBarcodeTypeNames[e.type]) + " " + e.data + " at " + std::to_string(e.degree));
        std::unique_ptr<TMyCode> code(makeElement(e));
        code->Caption = String(e.data);  // repaints through PaintCode
        EXPECT_TRUE(code->Visible);
        TBitmap* picture = code->Picture()->Bitmap;
        ASSERT_EQ(picture->Width, code->Width);
        ASSERT_EQ(picture->Height, code->Height);
        if (const char* dir = std::getenv("TAVIK_KEEP_PICTURES"))
            picture->image().save(QString::fromStdString(std::string(dir) + "/" + std::to_string(e.type) + ".png"));
        const auto d = testsupport::decode(grayOf(picture->image()), e.format);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.bytes, e.decoded);
    }
}

// Dark pixels of a picture, or of its rows [top, bottom).
int darkPixels(const QImage& image, int top = 0, int bottom = -1)
{
    if (bottom < 0) bottom = image.height();
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 128;
    return n;
}

// Runs draw as a raster job does, on another thread with a white plate set:
// the job must be told the data is refused, and the plate must take no ink.
void expectJobRefusedWithCleanPlate(const std::function<void()>& draw)
{
    TBitmap plate(1200, 600);
    plate.Canvas()->Brush->Color = clWhite;
    plate.Canvas()->FillRect(TRect(0, 0, 1200, 600));
    BardataBind->bitmap[0] = &plate;
    bool refused = false;
    std::thread job([&] {
        try {
            draw();
        } catch (const barcodes::InvalidData&) {
            refused = true;
        }
    });
    job.join();
    BardataBind->bitmap[0] = nullptr;
    EXPECT_TRUE(refused);
    EXPECT_EQ(darkPixels(plate.image()), 0);
}

TEST(BardataBindBitmap, RefusedDataLeavesNoSymbolOfOtherDataAndSaysWhy)
{
    std::vector<std::string> messages;
    vcl::SetMessageBoxHook([&](const String& text, const String&, int) {
        messages.push_back(text.toStdString());
        return IDOK;
    });
    struct Row {
        Element element;
        const char* good;
        const char* bad;
        bool message;  // EAN/UPC say why
    };
    const Row rows[] = {
        {kElements[0], "590123412345", "59012341234X", true},
        {kElements[3], "0123456", "2123456", true},
        {kElements[4], "ABC", "abc", false},
        {kElements[8], "123456", "12345", false},
        {kElements[14], "(01)09501101530003", "(01)09501101530004", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bad);
        messages.clear();
        std::unique_ptr<TMyCode> code(makeElement(r.element));
        code->Caption = String(r.good);
        ASSERT_GT(darkPixels(code->Picture()->Bitmap()->image()), 0);
        // A record whose value the symbology cannot carry: the picture of the
        // previous value must not stand for it.
        code->Caption = String(r.bad);
        const QImage after = code->Picture()->Bitmap()->image();
        EXPECT_EQ(after.width(), int(code->Width));
        EXPECT_EQ(after.height(), int(code->Height));
        EXPECT_EQ(darkPixels(after), 0);
        EXPECT_TRUE(code->Visible);  // still there to be selected and mended
        EXPECT_EQ(code->FCaption.toStdString(), r.bad);
        ASSERT_EQ(messages.size(), r.message ? 1u : 0u);
        if (r.message) {
            EXPECT_EQ(messages[0], barcodes::kInvalidDataMessage);
        }
    }
    vcl::SetMessageBoxHook({});
}

TEST(BardataBindBitmap, RasterJobIsToldOfRefusedDataAndItsPlatesStayClean)
{
    std::unique_ptr<TMyCode> code(makeElement(kElements[4]));  // Code 39
    code->l = code->t = 2.54;
    code->w = 45;
    code->h = 15;
    code->FCaption = String("lower case");
    expectJobRefusedWithCleanPlate([&] { code->PaintCode(); });
}

// Empty data is no symbol: the design page keeps the picture it had, and a
// raster job is told, as the PDF twin tells it, with its plates untouched.
TEST(BardataBindBitmap, EmptyDataDrawsNothing)
{
    for (const Element& e : {kElements[9], kElements[11], kElements[4]}) {  // Code 128 auto and B, Code 39
        SCOPED_TRACE(e.data);
        std::unique_ptr<TMyCode> code(makeElement(e));
        code->Caption = String(e.data);
        const QImage before = code->Picture()->Bitmap()->image();
        ASSERT_GT(darkPixels(before), 0);
        code->FCaption = String();
        BardataBind->drawBitmap(e.type, code.get());
        EXPECT_EQ(code->Picture()->Bitmap()->image(), before);

        expectJobRefusedWithCleanPlate([&] { BardataBind->drawBitmap(e.type, code.get()); });
    }
}

// gray 1 (design.ini [JET] gray) gives one-bit pictures on the plates: a
// 40 % ink is dithered into full ink and none, never a grey level.
TEST(BardataBindBitmap, OneBitPlatesHoldInkOrNone)
{
    int inked[2] = {0, 0};  // pixels with any ink, for gray 1 and 0
    for (const int gray : {1, 0}) {
        SCOPED_TRACE(gray);
        TBitmap plates[4];
        for (TBitmap& plate : plates) {
            plate.SetSize(1200, 600);
            plate.Canvas()->Brush->Color = clWhite;
            plate.Canvas()->FillRect(TRect(0, 0, 1200, 600));
        }
        for (int k = 0; k < 4; ++k) BardataBind->bitmap[k] = &plates[k];
        BardataBind->environment = [gray] {
            BarcodeEnvironment env;
            env.colorPlane = 4;
            env.gray = gray;
            return env;
        };
        std::unique_ptr<TMyCode> code(new TMyCode(nullptr));
        code->FBarcodeType = barcodes::kCode128B;
        code->thin = 0.3;
        code->autothin = 1;
        code->l = code->t = 2.54;
        code->w = 45;
        code->h = 15;
        code->forecolor = String("0_0_0_40");
        code->FCaption = String("Grey");
        std::thread job([&] { code->PaintCode(); });
        job.join();
        for (TBitmap*& b : BardataBind->bitmap) b = nullptr;
        std::set<int> levels;
        const QImage& k = plates[3].image();
        for (int y = 60; y < 300; ++y)
            for (int x = 0; x < k.width(); ++x) {
                levels.insert(qGray(k.pixel(x, y)));
                inked[gray == 1 ? 0 : 1] += qGray(k.pixel(x, y)) < 255;
            }
        if (gray == 1) {
            EXPECT_EQ(levels, (std::set<int>{0, 255}));
        } else {
            EXPECT_TRUE(levels.count(255 - 40 * 255 / 100)) << "the 40 % grey";
            EXPECT_FALSE(levels.count(0));
        }
    }
    // The dots cover about 40 % of the bars.
    EXPECT_NEAR(double(inked[0]) / inked[1], 0.4, 0.08);
}

TEST(BardataBindBitmap, ShortEanDataIsCompletedIntoTheElement)
{
    std::unique_ptr<TMyCode> code(makeElement(kElements[0]));
    code->Caption = String("12345");
    EXPECT_EQ(code->FCaption.toStdString(), "123450000000");
    const auto d = testsupport::decode(grayOf(code->Picture()->Bitmap()->image()), "EAN13");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, "1234500000003");
}

TEST(BardataBindBitmap, TypesWithoutRendererShowAnEmptyBoxAndHiddenMainWindowDrawsNothing)
{
    Element e = kElements[0];
    // "EAN-5", "Code11" and PDF417: stored with their data, no symbol on the
    // design page. The picture of earlier data goes: an empty white box.
    for (int type : {2, 26, kPdf417Type}) {
        std::unique_ptr<TMyCode> shown(makeElement(e));
        shown->Caption = String("400638133393");
        ASSERT_EQ(shown->Picture()->Bitmap()->Width, shown->Width);
        shown->FBarcodeType = type;
        shown->Caption = String("12345");
        EXPECT_EQ(shown->FBarcodeType, type);
        EXPECT_EQ(shown->FCaption, String("12345"));
        const QImage img = shown->Picture()->Bitmap()->image();
        EXPECT_EQ(img.width(), shown->Width) << type;
        EXPECT_EQ(img.height(), shown->Height) << type;
        bool white = !img.isNull();
        for (int y = 0; white && y < img.height(); ++y)
            for (int x = 0; white && x < img.width(); ++x) white = (img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        EXPECT_TRUE(white) << type;
    }
    std::unique_ptr<TMyCode> code(makeElement(e));
    TMyCode::mainWindowVisible = [] { return false; };
    code->Caption = String("400638133393");
    EXPECT_EQ(code->Picture()->Bitmap()->Width, 0);
    TMyCode::mainWindowVisible = {};
    code->PaintCode();
    EXPECT_EQ(code->Picture()->Bitmap()->Width, code->Width);
}

TEST(BardataBindBitmap, RasterJobPaintsIntoThePlatesAtTheElementsPlace)
{
    TBitmap plate(1200, 600);  // 50.8 x 25.4 mm at 600 dpi
    plate.Canvas()->Brush->Color = clWhite;
    plate.Canvas()->FillRect(TRect(0, 0, 1200, 600));
    BardataBind->bitmap[0] = &plate;
    std::unique_ptr<TMyCode> code(makeElement(kElements[10]));  // Code 128 A
    code->Fdegree = 0;
    code->l = 2.54;
    code->t = 2.54;
    code->w = 45;
    code->h = 15;
    code->FCaption = String("HELLO");
    // A repaint of the design page during the job stays on the design page.
    code->PaintCode();
    EXPECT_EQ(plate.image().pixel(700, 200), qRgb(255, 255, 255));
    std::thread job([&] { code->PaintCode(); });
    job.join();
    BardataBind->bitmap[0] = nullptr;
    const auto d = testsupport::decode(grayOf(plate.image()), "Code128");
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.text, "HELLO");
    // Nothing left of the element's place (60 pixels in at 600 dpi).
    for (int y = 0; y < 600; y += 7)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(plate.image().pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

TEST(BardataBindBitmap, FourPlatesCarryEachInkOnItsOwnPlate)
{
    TBitmap plates[4];
    for (TBitmap& plate : plates) {
        plate.SetSize(1200, 600);
        plate.Canvas()->Brush->Color = clWhite;
        plate.Canvas()->FillRect(TRect(0, 0, 1200, 600));
    }
    for (int k = 0; k < 4; ++k) BardataBind->bitmap[k] = &plates[k];
    BardataBind->environment = [] {
        BarcodeEnvironment env;
        env.colorPlane = 4;
        return env;
    };
    std::unique_ptr<TMyCode> code(new TMyCode(nullptr));
    code->FBarcodeType = barcodes::kCode128B;
    code->thin = 0.3;
    code->autothin = 1;
    code->l = 2.54;
    code->t = 2.54;
    code->w = 45;
    code->h = 15;
    code->fontsize = 9;
    code->FFont->Size = 9;
    code->forecolor = String("0_0_0_100");  // bars in black ink only
    code->codecolor = String("100_0_0_0");  // text in cyan only
    code->FCaption = String("Plate");
    std::thread job([&] { code->PaintCode(); });
    job.join();
    for (TBitmap*& b : BardataBind->bitmap) b = nullptr;

    const auto black = testsupport::decode(grayOf(plates[3].image()), "Code128");
    ASSERT_TRUE(black.ok) << black.error;
    EXPECT_EQ(black.text, "Plate");
    const int textTop = 60 + 280, textBottom = 60 + 354;  // the lower part of the element
    EXPECT_EQ(darkPixels(plates[0].image(), 0, textTop - 40), 0);  // no bars on the cyan plate
    EXPECT_GT(darkPixels(plates[0].image(), textTop, textBottom), 0);  // but the text
    EXPECT_EQ(darkPixels(plates[1].image()) + darkPixels(plates[2].image()), 0);
    EXPECT_EQ(darkPixels(plates[3].image(), textTop + 20, textBottom), 0);  // no text in black
}

TEST(BardataBindPdf, TwinsTakeTheJobsRecordAndWriteCompletedDataBack)
{
    const std::string path = (std::filesystem::temp_directory_path() / "tavik_bardatabind.pdf").string();
    PDF* p = PDF_new();
    ASSERT_GE(PDF_begin_document(p, path.c_str(), 0, ""), 0) << PDF_get_errmsg(p);
    PDF_begin_page_ext(p, 100 / 25.4 * 72, 60 / 25.4 * 72, "");
    PDF_translate(p, 50 / 25.4 * 72, 30 / 25.4 * 72);
    PDF_scale(p, 72 / 25.4, 72 / 25.4);
    BardataBind->environment = [] {
        BarcodeEnvironment env;
        env.pdf.pageWidth = 100;
        env.pdf.pageHeight = 60;
        return env;
    };
    MyCode rec;
    // Twelve characters or more reach the completion, which works on the
    // trimmed text; fewer are refused before anything is drawn.
    rec.Caption = String("12345       ");
    rec.l = 10;
    rec.t = 10;
    rec.w = 80;
    rec.h = 40;
    rec.autothin = 1;
    rec.hasText = true;
    rec.fontsize = 9;
    rec.codecolor = String("0_0_0_100");
    rec.rows = rec.cols = 1;
    BardataBind->draw_isbn(p, 0, 0, &rec);
    EXPECT_EQ(rec.Caption.toStdString(), "123450000000");
    rec.Caption = String("12345");
    EXPECT_THROW(BardataBind->draw_isbn(p, 0, 0, &rec), barcodes::InvalidData);
    EXPECT_EQ(rec.Caption.toStdString(), "12345");
    PDF_end_page_ext(p, "");
    PDF_end_document(p, "");
    PDF_delete(p);
    const auto d = testsupport::decode(testsupport::renderPdfPageGray(path, 0, 600), "EAN13");
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.text, "1234500000003");
}

TEST(BardataBindPdf, TransparentBarsHoldForJobsOnOtherThreads)
{
    const std::string path = (std::filesystem::temp_directory_path() / "tavik_bardatabind_trans.pdf").string();
    PDF* p = PDF_new();
    ASSERT_GE(PDF_begin_document(p, path.c_str(), 0, ""), 0) << PDF_get_errmsg(p);
    BardataBind->environment = [] {
        BarcodeEnvironment env;
        env.pdf.pageWidth = 100;
        env.pdf.pageHeight = 60;
        return env;
    };
    for (bool transparent : {false, true}) {
        BardataBind->TransChk->Checked = transparent;  // on the user-interface thread
        PDF_begin_page_ext(p, 100 / 25.4 * 72, 60 / 25.4 * 72, "");
        PDF_setcolor(p, "fill", "gray", 0.5, 0, 0, 0);  // a grey page under the symbol
        PDF_rect(p, 0, 0, 100 / 25.4 * 72, 60 / 25.4 * 72);
        PDF_fill(p);
        PDF_translate(p, 50 / 25.4 * 72, 30 / 25.4 * 72);
        PDF_scale(p, 72 / 25.4, 72 / 25.4);
        MyCode rec;
        rec.Caption = String("ABC");
        rec.BarcodeType = barcodes::kCode128B;
        rec.l = 10;
        rec.t = 10;
        rec.w = 80;
        rec.h = 40;
        rec.autothin = 1;
        rec.forecolor = String("0_0_0_100");
        std::thread job([&] { BardataBind->Drawcode128B(p, 0, 0, &rec); });
        job.join();
        PDF_end_page_ext(p, "");
    }
    BardataBind->TransChk->Checked = false;
    PDF_end_document(p, "");
    PDF_delete(p);
    for (int page = 0; page < 2; ++page) {
        const auto img = testsupport::renderPdfPageGray(path, page, 150);
        // Just inside the element's left edge: the quiet zone, white unless transparent.
        const int v = img.at(int(11 / 25.4 * 150), int(30 / 25.4 * 150));
        if (page == 0) EXPECT_GT(v, 240);
        else EXPECT_NEAR(v, 128, 20);
        int dark = 0;  // the bars are there either way
        for (int x = 0; x < img.width; ++x) dark += img.at(x, int(30 / 25.4 * 150)) < 60;
        EXPECT_GT(dark, 100);
    }
}

}  // namespace
