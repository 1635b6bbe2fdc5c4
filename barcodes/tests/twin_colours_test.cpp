// The bitmap twins on real element controls: which colour each kind gives its
// bars and its text on the design page. EAN/UPC bars are black whatever the
// element's bar colour (UPC outlines them in it); the other kinds take it.
// Code 39 writes its text in black, the others in the element's colour grid.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "barcodes/encode/element.h"
#include "dialogs/bardatabind.h"
#include "model/mycode.h"
#include "testsupport/zxing_decode.h"
#include "testsupport/qt_app.h"

namespace barcodes {
namespace {

struct AppEnvironment : ::testing::Environment {
    void SetUp() override
    {
        testsupport::ensureQtApplication("barcodes_twin_tests");
        if (!BardataBind) BardataBind = new TBardataBind(nullptr);
    }
};
[[maybe_unused]] ::testing::Environment* const appEnv = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

constexpr TColor kRed = TColor(0x0000FF);  // red in the low byte

// Pixels of the picture's rows [top, bottom) by colour.
struct Census {
    int black = 0, red = 0;
};

Census census(const QImage& img, int top, int bottom)
{
    Census c;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60) ++c.black;
            else if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) ++c.red;
        }
    return c;
}

TEST(BitmapTwinColours, BarsAndTextTakeTheColoursOfTheirKind)
{
    struct Row {
        int index;
        const char* data;
        bool redBars;   // the bar rows hold red pixels
        bool blackBars; // ... and black ones
        bool redText;   // the text rows hold red pixels
    };
    const Row rows[] = {
        {kEan13, "400638133393", false, true, true},
        {kEan8, "9638507", false, true, true},
        {kUpcA, "03600029145", true, true, true},  // black bars in a red outline
        {kCode39, "ABC", true, false, false},
        {kCode93, "ABC", true, false, true},
        {kCodabar, "40156", true, false, true},
        {kItf, "123456", true, false, true},
        {kCode128B, "Hello", true, false, true},
    };
    BardataBind->environment = [] {
        BarcodeEnvironment env;
        env.screenX = 0.1;
        return env;
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.data);
        auto code = std::make_unique<TMyCode>(nullptr);
        code->autothin = 1;
        code->thin = 0.3;
        code->w = 80;
        code->h = 30;
        code->Width = 800;
        code->Height = 300;
        code->fontsize = 12;
        code->FFont->Size = 12;
        code->ForeColor = kRed;
        for (TColor& c : code->codecolorarr) c = kRed;
        code->FBarcodeType = r.index;
        code->Caption = String(r.data);
        const QImage img = code->Picture()->Bitmap()->image();
        ASSERT_EQ(img.height(), 300);
        // The text band: the rows under the bars, where ink covers far less
        // of a row than the bars do.
        int band = img.height();
        for (;;) {
            const Census row = census(img, band - 1, band);
            if (row.black + row.red > img.width() * 3 / 10) break;
            --band;
        }
        ASSERT_LT(band, img.height() - 5);
        ASSERT_GT(band, 150);
        const Census bars = census(img, 20, 150);  // the upper half: bars only
        const Census text = census(img, band, img.height());
        EXPECT_EQ(bars.red > 0, r.redBars) << bars.red;
        EXPECT_EQ(bars.black > 0, r.blackBars) << bars.black;
        EXPECT_EQ(text.red > 0, r.redText) << text.red;
        if (!r.redText) {
            EXPECT_GT(text.black, 0);
        }
    }
}

}  // namespace
}  // namespace barcodes
