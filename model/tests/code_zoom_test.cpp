// The two-dimensional code elements as the design page shows them at each
// zoom of the window: the element's own paint, grabbed from its widget and
// set in light space as the page sets it, reads with ZXing to the element's data for
// several symbol sizes, data lengths, shapes and rotations.
#include "model/tests/code_controls_support.h"

#include <QApplication>

#include <memory>

#include "model/datamatrix_code.h"
#include "model/qrcode.h"
#include "symbols/datamatrix.h"
#include "testsupport/element_page.h"

namespace {

using testsupport::ElementPage;

// Widgets need a QApplication, and gtest runs an environment's SetUp before the first test, so the
// application exists by the time a test creates a control.
struct ZoomEnvironment : ::testing::Environment {
    void SetUp() override { codetest::ensureApp(); }
};
// The initializer registers the environment during static initialization, ahead of the test run.
// gtest takes ownership of the object, so nothing here may delete it; the pointer itself is never
// read.
[[maybe_unused]] ::testing::Environment* const zoomEnv = ::testing::AddGlobalTestEnvironment(new ZoomEnvironment);

// What the control's widget paints, and only that.
QImage ownpaint(TControl* c)
{
    // Handles the events still queued for the widget, so that the grab does not miss pending work.
    QApplication::processEvents();
    // RGB32 has no alpha channel, so the later grey conversion gets opaque pixels.
    return c->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

enum Kind { datamatrix, qrcode };

TEST(CodePaintAtZoom, TheElementsOwnPaintReadsAtEveryZoom)
{
    // One symbol and the way it is set up. The sizes are those of the unturned symbol, and the
    // test swaps them for quarter turns.
    struct Row {
        Kind kind;
        const char* name;
        double w, h;  // mm, upright
        int degree;
        int ver;  // Data Matrix size number, 0 automatic
        bool gs1;
        const char* text;
        // The GS1 row needs its own value because its text spells the separator as <gs> while the
        // reader returns the byte 0x1D. That literal is split after \x1d, or the hex escape would
        // swallow the digits 2110.
        const char* data;  // what the reader gives back; null: the text
    } rows[] = {
        {datamatrix, "10 x 10, one letter", 8, 8, 0, 0, false, "A", nullptr},
        {datamatrix, "12 x 12", 10, 10, 0, 0, false, "DM-0001", nullptr},
        {datamatrix, "the sample's element", 25, 25, 0, 0, false, "DM-中文-001", nullptr},
        {datamatrix, "24 x 24, a web address", 20, 20, 90, 0, false, "https://example.com/abc?x=1234567890", nullptr},
        {datamatrix, "32 x 32", 30, 30, 180, 0, false,
         "0123456789012345678901234567890123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", nullptr},
        {datamatrix, "44 x 44, GBK text", 42, 42, 270, 0, false,
         "批号 A-17 有效期 2026-12-31 生产企业 某某制药有限公司 产品名称 阿莫西林胶囊 规格 0.25g×24粒", nullptr},
        {datamatrix, "144 x 144, fixed", 100, 100, 0, 24, false, "LARGEST SQUARE", nullptr},
        {datamatrix, "16 x 48, fixed", 63.5, 21.1667, 0, 30, false, "rectangular 16x48", nullptr},
        {datamatrix, "8 x 18 turned", 36, 16, 90, 25, false, "AB12", nullptr},
        {datamatrix, "automatic rectangle", 48, 12, 270, 0, false, "RECT123", nullptr},
        {datamatrix, "GS1", 30, 30, 0, 0, true, "01034531200000111719112510ABCD1234<gs>2110",
         "01034531200000111719112510ABCD1234\x1d" "2110"},
        {qrcode, "version 1", 12, 12, 0, 0, false, "QR-1", nullptr},
        {qrcode, "a web address", 25, 25, 90, 0, false, "https://tavik.example/", nullptr},
        {qrcode, "long text", 45, 45, 180, 0, false,
         "0123456789012345678901234567890123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 测试", nullptr},
    };
    codetest::Host host;
    host.settings.utf8 = 1;
    for (double zoom : {1.0, 1.5, 2.0, 4.0}) {
        ElementPage page(zoom, 1600, 1600);
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << r.name << " at " << r.degree << " degrees, zoom " << zoom);
            // A quarter turn swaps the box's sides: the row of 36 x 16 mm at 90 degrees is placed
            // 16 wide and 36 high.
            const bool turned = r.degree == 90 || r.degree == 270;
            const double w = turned ? r.h : r.w, h = turned ? r.w : r.h;
            // Lives for one row only, so each control is destroyed before the next is placed and
            // before the page itself goes.
            std::unique_ptr<TControl> owner;
            std::string expected;
            if (r.kind == datamatrix) {
                auto* c = new TMatrxCode(nullptr);
                owner.reset(c);
                page.place(c, 5, 5, w, h);
                // Rotation, size number and GS1 mode are set ahead of setdata, because no separate
                // paint call follows it.
                c->degree = r.degree;
                c->ver = r.ver;
                c->gs1 = r.gs1 ? "1" : "0";
                c->setdata(String(r.text));
                ASSERT_EQ(c->caption, String(r.text));
                // Data Matrix rows expect the text in the ANSI encoding of vcl::toAnsi, whereas QR
                // rows expect the UTF-8 bytes of the literal.
                expected = r.data ? r.data : vcl::toAnsi(QString::fromUtf8(r.text)).toStdString();
            } else {
                auto* c = new TQrCode(nullptr);
                owner.reset(c);
                page.place(c, 5, 5, w, h);
                c->Fdegree = r.degree;
                ASSERT_EQ(c->setdata(String(r.text)), 0);
                expected = r.data ? r.data : r.text;
            }
            const QImage img = ownpaint(owner.get());
            // A grab scaled by a device pixel ratio would differ in size here, and the decoding
            // would no longer judge the pixels of the element at this zoom.
            ASSERT_EQ(img.size(), QSize(owner->GetWidth(), owner->GetHeight()));
            const auto d = testsupport::decode(codetest::gray(img), r.kind == datamatrix ? "DataMatrix" : "QRCode");
            ASSERT_TRUE(d.ok) << d.error;
            // Plain rows compare raw bytes, which keeps the reader's choice of character set out
            // of the result.
            if (r.gs1) EXPECT_EQ(d.text, expected);
            else EXPECT_EQ(d.bytes, expected);
        }
    }
}

}  // namespace
