// What the barcode renderers read at each call: the settings of design.ini,
// the zoom of the design page, the resolution of a raster job's plates and
// the page of the job that draws; and the drug-supervision code's preview,
// which the renderer paints from the element's own fields.
#include "model/tests/code_controls_support.h"

#include <QFile>
#include <filesystem>
#include <thread>

#include "base/settings.h"
#include "app/smartform.h"
#include <QRegularExpression>
#include "barcodes/encode/element.h"
#include "model/datamatrix_code.h"
#include "model/elements.h"
#include "model/mycode.h"
#include "testsupport/element_page.h"
#include "testsupport/mupdf_render.h"
#include "testsupport/program_folder.h"

namespace {

using testsupport::ElementPage;

struct EnvEnvironment : ::testing::Environment {
    void SetUp() override { codetest::ensureApp(); }
};
[[maybe_unused]] ::testing::Environment* const envEnv = ::testing::AddGlobalTestEnvironment(new EnvEnvironment);

// The main window on a program folder of its own: its design.ini readers
// publish what the barcode renderers read.
struct MainWindow {
    testsupport::ProgramFolder folder;
    codetest::Boxes boxes;
    std::unique_ptr<TSmartForm> form;
    QString shipped;
    MainWindow()
    {
        QFile f(folder.path("design.ini"));
        f.open(QIODevice::ReadOnly);
        shipped = vcl::fromAnsi(f.readAll());
        BardataBind->environment = nullptr;
        form = std::make_unique<TSmartForm>(nullptr);
    }
    // The shipped design.ini with `key=value` lines changed, read as before
    // an output run.
    void design(const std::vector<std::pair<QString, QString>>& values)
    {
        QString text = shipped;
        for (const auto& [key, value] : values) {
            const QRegularExpression line("^" + key + "=.*$", QRegularExpression::MultilineOption);
            ASSERT_TRUE(text.contains(line)) << key.toStdString();
            text.replace(line, key + "=" + value);
        }
        folder.write("design.ini", text, true);
        form->getinidata1();
    }
};

std::unique_ptr<TMyCode> code128(const char* data)
{
    auto c = std::make_unique<TMyCode>(nullptr);
    c->FBarcodeType = barcodes::kCode128B;
    c->autothin = 1;
    c->thin = 0.3;
    c->hasText = false;
    c->w = 60;
    c->h = 20;
    c->FCaption = String(data);
    return c;
}

// Left edge and width of the bars: the first and last dark column.
std::pair<int, int> bars(const QImage& img)
{
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 128) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last - first + 1};
}

TEST(BarcodeEnvironment, QuietZoneFromDesignIniAndBarsFromTheZoom)
{
    MainWindow main;
    std::map<std::pair<int, double>, std::pair<int, int>> found;  // (barspace, zoom) -> bars
    for (int barspace : {5, 10})
        for (double zoom : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << "barspace " << barspace << ", zoom " << zoom);
            main.design({{"barspace", QString::number(barspace)}});
            ElementPage page(zoom, 700, 300);
            auto c = code128("QUIET1");
            page.place(c.get(), 5, 5, c->w, c->h);
            c->PaintCode();
            const QImage img = page.grab(c.get());
            const auto d = codetest::decode(img, "Code128");
            ASSERT_TRUE(d.ok) << d.error;
            EXPECT_EQ(d.text, "QUIET1");
            found[{barspace, zoom}] = bars(img);
        }
    // The wider quiet zone leaves more space on the left and narrower bars.
    for (double zoom : {1.0, 2.0}) {
        const auto narrow = found[std::make_pair(5, zoom)], wide = found[std::make_pair(10, zoom)];
        EXPECT_GT(wide.first, narrow.first + 4) << "zoom " << zoom;
        EXPECT_LT(wide.second, narrow.second) << "zoom " << zoom;
    }
    // Zoom 2 doubles the bars (within the pixel rounding of a module).
    for (int barspace : {5, 10}) {
        const int one = found[std::make_pair(barspace, 1.0)].second, two = found[std::make_pair(barspace, 2.0)].second;
        EXPECT_NEAR(two, 2 * one, 6) << "barspace " << barspace;
    }
}

TEST(BarcodeEnvironment, RasterJobPlatesAtTheirResolution)
{
    MainWindow main;
    main.design({{"xDPI", "300"}, {"colorPlane", "1"}, {"gray", "0"}});
    TBitmap plate(900, 400);
    plate.Canvas()->Brush->Color = clWhite;
    plate.Canvas()->FillRect(TRect(0, 0, 900, 400));
    BardataBind->bitmap[0] = &plate;
    auto c = code128("PLATE300");
    c->l = 2.54;  // 30 dots at 300 dpi
    c->t = 2.54;
    std::thread job([&] { c->PaintCode(); });
    job.join();
    BardataBind->bitmap[0] = nullptr;
    const auto [left, width] = bars(plate.image());
    const auto d = codetest::decode(plate.image(), "Code128");
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.text, "PLATE300");
    // The element's 60 mm are 709 dots at 300 dpi (1417 at the default 600).
    EXPECT_GE(left, 30);
    EXPECT_LE(left + width, 30 + 709);
    EXPECT_GT(width, 709 / 2);
}

TEST(BarcodeEnvironment, JobPageReachesTheTwinsOfItsThread)
{
    const std::string path = (std::filesystem::temp_directory_path() / "tavik_jobpage.pdf").string();
    BardataBind->environment = [] { return BarcodeEnvironment{}; };  // A4 unless the job says otherwise
    PDF* p = PDF_new();
    ASSERT_GE(PDF_begin_document(p, path.c_str(), 0, ""), 0) << PDF_get_errmsg(p);
    std::thread job([&] {
        const BarcodeJobPage page(100, 60);
        PDF_begin_page_ext(p, 100 / 25.4 * 72, 60 / 25.4 * 72, "");
        PDF_translate(p, 50 / 25.4 * 72, 30 / 25.4 * 72);
        PDF_scale(p, 72 / 25.4, 72 / 25.4);
        MyCode rec;
        rec.Caption = String("JOBPAGE");
        rec.l = 10;
        rec.t = 35;  // near the bottom of a 60 mm page, far above the middle of A4
        rec.w = 80;
        rec.h = 20;
        rec.autothin = 1;
        rec.fontsize = 9;
        rec.rows = rec.cols = 1;
        BardataBind->Drawcode128B(p, 0, 0, &rec);
        PDF_end_page_ext(p, "");
    });
    job.join();
    PDF_end_document(p, "");
    PDF_delete(p);
    BardataBind->environment = nullptr;
    const auto img = testsupport::renderPdfPageGray(path, 0, 300);
    const auto d = testsupport::decode(img, "Code128");
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.text, "JOBPAGE");
    int top = -1;  // the bars begin 35 mm from the top: 413 dots
    for (int y = 0; y < img.height && top < 0; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.at(x, y) < 128) {
                top = y;
                break;
            }
    EXPECT_NEAR(top, 413, 4);
}

TEST(BarcodeEnvironment, HiddenMainWindowOnlyStoresTheCaption)
{
    ElementPage page(1, 500, 200);
    auto c = code128("FIRST");
    page.place(c.get(), 5, 5, c->w, c->h);
    c->PaintCode();
    const QImage first = page.grab(c.get());
    TMyCode::mainWindowVisible = [] { return false; };
    c->Caption = String("SECOND");
    c->degree = 0;
    TMyCode::mainWindowVisible = nullptr;
    EXPECT_EQ(c->FCaption, String("SECOND"));
    EXPECT_EQ(page.grab(c.get()), first);
    c->degree = 0;  // the next visible repaint draws the stored caption
    const auto d = codetest::decode(page.grab(c.get()), "Code128");
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.text, "SECOND");
}

TEST(DrugCodePreview, DecodesAtEveryRotationAndZoom)
{
    const char* digits = "81234567890123456789";
    for (double zoom : {1.0, 2.0}) {
        ElementPage page(zoom, 900, 900);
        for (int degree : {0, 90, 180, 270}) {
            SCOPED_TRACE(testing::Message() << degree << " degrees, zoom " << zoom);
            TMonCode c(nullptr);
            const bool turned = degree == 90 || degree == 270;
            // 167 modules in 110 - 2 x 5 mm: over two pixels a module at zoom 1.
            c.w = turned ? 25 : 110;
            c.h = turned ? 110 : 25;
            page.place(&c, 5, 5, c.w, c.h);
            c.degree = degree;
            c.thin = 0.2;
            c.autothin = 1;
            c.fontsize = "8";
            c.fontname = "DejaVu Sans";
            c.caption = digits;
            BardataBind->DrawMon128(&c);
            const auto d = codetest::decode(page.grab(&c), "Code128");
            ASSERT_TRUE(d.ok) << d.error;
            EXPECT_EQ(d.symbologyIdentifier, "]C1");
            EXPECT_EQ(d.text, std::string("21") + digits);
        }
    }
}

// A drug code without a narrow-bar width has no bars to show: the element
// shows an empty box, not the picture of its earlier data. The automatic
// width needs none.
TEST(DrugCodePreview, NoBarWidthShowsAnEmptyBox)
{
    ElementPage page(1, 600, 300);
    TMonCode c(nullptr);
    c.w = 110;
    c.h = 25;
    page.place(&c, 5, 5, c.w, c.h);
    c.fontsize = "8";
    c.fontname = "DejaVu Sans";
    c.caption = "81234567890123456789";
    c.thin = 0.6;
    BardataBind->DrawMon128(&c);
    ASSERT_TRUE(codetest::decode(page.grab(&c), "Code128").ok) << "the earlier picture";
    c.caption = "81234567890123456780";
    c.thin = 0;
    BardataBind->DrawMon128(&c);
    const QImage blank = page.grab(&c);
    bool white = !blank.isNull();
    for (int y = 0; white && y < blank.height(); ++y)
        for (int x = 0; white && x < blank.width(); ++x) white = (blank.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_TRUE(white);
    c.autothin = 1;
    BardataBind->DrawMon128(&c);
    const auto d = codetest::decode(page.grab(&c), "Code128");
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.text, "2181234567890123456780");
}

}  // namespace
