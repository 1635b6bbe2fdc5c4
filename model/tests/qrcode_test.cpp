// The QR element controls on a design page: their previews decode to the
// element's data in every colour effect and rotation, they square themselves
// to the smaller side, colour the finder patterns by loctype, and keep their
// data text across redraws.
#include "model/tests/code_controls_support.h"

#include <cmath>
#include <memory>

#include "base/i18.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "model/mycode.h"
#include "model/qrcode.h"
#include "symbols/qr_encode.h"
#include "testsupport/element_page.h"
#include "testsupport/program_folder.h"
#include "vcl/valedit.h"

namespace {

using testsupport::ElementPage;

// Draws QR controls on a test page, grabs the picture and decodes it, so that the checks rest on
// what a scanner would read. Settings such as the text encoding and loctype come from
// codetest::Host and have to be set before setdata, which encodes and draws; it returns 0 when a
// new symbol was drawn and 1 when not. TQrCode is given its text as an argument, while TRandQr
// takes it from caption and url. Other tests cover refused sizes, grids and data, where the old
// picture must stay, and the link to the property grid and selection handle.
struct QrEnvironment : ::testing::Environment {
    void SetUp() override { codetest::ensureApp(); }
};
// Registration happens while globals are initialised, before the tests run, so the application
// exists when the first control is built. GoogleTest owns the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const qrEnv = ::testing::AddGlobalTestEnvironment(new QrEnvironment);

// All four are dark, so a decoder still sees coloured modules as dark ones on a light ground.
constexpr TColor kNavy = RGB(0, 0, 128), kMaroon = RGB(110, 0, 0), kForest = RGB(0, 80, 0), kPlum = RGB(90, 0, 90);

enum Kind { qr, randqr };

// Sets the colour members that the given qrtype needs, and must run before setdata draws. For
// qrnormal the colours stay as the control has them.
void effect(TQrCode& c, int qrtype)
{
    c.qrtype = qrtype;
    const TColor cells[4] = {kNavy, kMaroon, kForest, kPlum};
    switch (qrtype) {
    case qrgradient:
        c.GradientColor = kNavy;
        c.GradientDirect = 2;
        break;
    case qrrandom:
        // The count matches the three colours copied below; the fourth of the table is left out.
        c.randomnum = 3;
        std::copy(cells, cells + 3, c.randomcolorarr);
        break;
    case qrcross:
        std::copy(cells, cells + 4, c.crosscolorarr);
        break;
    case qrrandomcross:
        c.randomnum = 3;
        // Here the candidates are a text: colours separated by colons, their components by
        // underscores. They are the same first three colours as in the table above.
        c.randomcolor = "0_0_128:110_0_0:0_80_0";
        break;
    }
}

void effect(TRandQr& c, int qrtype)
{
    c.qrtype = qrtype;
    const TColor cells[4] = {kNavy, kMaroon, kForest, kPlum};
    if (qrtype == qrrandom) {
        c.randomnum = 3;
        std::copy(cells, cells + 3, c.ramdomcolorarr);
    } else if (qrtype == qrcross) {
        std::copy(cells, cells + 4, c.crosscolorarr);
        // Called when all four cross colours are in place.
        c.frandomcolor();
    }
}

TEST(QrPreview, DecodesInEveryEffectRotationAndZoom)
{
    struct Row {
        const char* name;
        Kind kind;
        int qrtype;
        int utf8;
        const char* text;
    } rows[] = {
        {"normal, UTF-8", qr, qrnormal, 1, "Tavik 测试 0001"},
        {"normal, GBK", qr, qrnormal, 0, "批号 A-17"},
        {"gradient", qr, qrgradient, 1, "GRADIENT-42"},
        {"random colours", qr, qrrandom, 1, "random colours 7"},
        {"cross colours", qr, qrcross, 0, "交叉颜色"},
        {"random cross colours", qr, qrrandomcross, 1, "https://example.cn/v?c=981"},
        {"anti-counterfeit, black", randqr, qrnormal, 0, "R-0001"},
        {"anti-counterfeit, random colours", randqr, qrrandom, 0, "防伪码 5521"},
        {"anti-counterfeit, cross colours", randqr, qrcross, 0, "CROSS-9"},
    };
    codetest::Host host;
    for (double zoom : {1.0, 2.0}) {
        ElementPage page(zoom, 700, 700);
        for (const Row& r : rows)
            for (int degree : {0, 90, 180, 270}) {
                SCOPED_TRACE(testing::Message() << r.name << " at " << degree << " degrees, zoom " << zoom);
                // Chooses the encoding of the next TQrCode text: 1 for UTF-8, 0 for the ANSI code
                // page. It must be set before setdata.
                host.settings.utf8 = r.utf8;
                QByteArray expected;
                // Holds either kind of control through the common base, so one grab serves both,
                // and deletes it at the end of the pass, before the next one is placed on the same
                // spot.
                std::unique_ptr<TControl> owner;
                if (r.kind == qr) {
                    auto* c = new TQrCode(nullptr);
                    owner.reset(c);
                    page.place(c, 10, 10, 40, 40);
                    effect(*c, r.qrtype);
                    // Writes the field and not the degree property, whose assignment redraws, as
                    // the hidden-window test below relies on. Rotation and colours are thus in
                    // place when setdata draws.
                    c->Fdegree = degree;
                    ASSERT_EQ(c->setdata(String(r.text)), 0);
                    expected = r.utf8 == 1 ? QString::fromUtf8(r.text).toUtf8() : vcl::toAnsi(QString::fromUtf8(r.text));
                } else {
                    auto* c = new TRandQr(nullptr);
                    owner.reset(c);
                    page.place(c, 10, 10, 40, 40);
                    effect(*c, r.qrtype);
                    c->degree = degree;
                    c->caption = String(r.text);
                    ASSERT_EQ(c->setdata(), 0);
                    expected = QString::fromUtf8(r.text).toUtf8();  // always UTF-8
                }
                const auto d = codetest::decode(page.grab(owner.get()), "QRCode");
                ASSERT_TRUE(d.ok) << d.error;
                // Compares raw bytes and not text, so a symbol in the wrong encoding fails even if
                // the decoder could guess the characters.
                EXPECT_EQ(d.bytes, expected.toStdString());
            }
    }
}

TEST(QrPreview, Gs1DataReadsAsGs1WithTypedSeparators)
{
    codetest::Host host;
    ElementPage page(1, 400, 400);
    TQrCode c(nullptr);
    page.place(&c, 5, 5, 40, 40);
    c.gs1 = 1;
    // The typed <gs> ends the batch number of application identifier 10, which has variable
    // length; without a separator the 21 after it would be read as part of the batch.
    ASSERT_EQ(c.setdata("0103453120000011" "10ABC123<gs>21XYZ"), 0);
    EXPECT_EQ(c.caption, String("0103453120000011" "10ABC123<gs>21XYZ"));  // the typed text is kept
    const auto d = codetest::decode(page.grab(&c), "QRCode");
    ASSERT_TRUE(d.ok) << d.error;
    // ]Q3 is the symbology identifier of a QR code with FNC1 in first position, the mark of GS1
    // data.
    EXPECT_EQ(d.symbologyIdentifier, "]Q3");
    // The literal is split after \x1d on purpose: a hex escape takes in all hex digits that
    // follow, so the 21 would become part of it.
    EXPECT_EQ(d.text, "0103453120000011" "10ABC123\x1d" "21XYZ");
}

// 120 x 80 pixels become 80 x 80, and the millimetre size is that of the 80
// pixels kept, at either zoom: the output prints what the page shows.
TEST(QrPreview, SquaresToTheSmallerSide)
{
    codetest::Host host;
    for (double zoom : {1.0, 2.0})
        for (bool wide : {true, false}) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << (wide ? " wide" : " tall"));
            ElementPage page(zoom, 400, 400);
            TQrCode c(nullptr);
            const QRect box = page.place(&c, 5, 5, 30, 20);
            // Keeps the placed position but sets the size in pixels, so the smaller side is 80 in
            // both directions and at both zooms.
            c.SetBounds(box.left(), box.top(), wide ? 120 : 80, wide ? 80 : 120);
            ASSERT_EQ(c.setdata("SQUARE"), 0);
            EXPECT_EQ(c.GetWidth(), 80);
            EXPECT_EQ(c.GetHeight(), 80);
            // The 80 pixels are turned into millimetres at the current zoom and rounded to two
            // decimals, so at zoom 2 the element is half as large as at zoom 1.
            const double mm = std::nearbyint(80 * testsupport::kScreenMm / zoom * 100) / 100;
            EXPECT_DOUBLE_EQ(c.w, mm);
            EXPECT_DOUBLE_EQ(c.h, mm);
            // Rounding to hundredths must not cost a pixel on the way back.
            EXPECT_EQ(page.px(c.w), 80);
            const auto d = codetest::decode(page.grab(&c), "QRCode");
            ASSERT_TRUE(d.ok) << d.error;
            EXPECT_EQ(d.text, "SQUARE");
        }
}

// Module sizes that are not whole pixels (a 13 mm version-1 symbol is 7/3
// pixels a module at 100 %, 14/3 at 200 %): the modules tile with no white
// seam, so the finder patterns stay whole and the preview scans.
TEST(QrPreview, FractionalModulesTileAndScan)
{
    codetest::Host host;
    for (double zoom : {1.0, 2.0})
        for (double mm : {13.0, 17.5, 23.0}) {
            SCOPED_TRACE(testing::Message() << mm << " mm at zoom " << zoom);
            ElementPage page(zoom, 400, 400);
            TQrCode c(nullptr);
            page.place(&c, 5, 5, mm, mm);
            ASSERT_EQ(c.setdata("QR13"), 0);
            const QImage img = page.grab(&c);
            // The top-left finder's top row is one dark run of 7 modules.
            const int m7 = int(7 * double(img.width()) / 21);
            // Stops short of the end of the run, which need not fall on a whole pixel: at 49
            // pixels for 21 modules it ends at 16.33, m7 is 16, and x runs from 0 to 14. Row 1
            // still lies inside the top row of modules.
            for (int x = 0; x < m7 - 1; ++x)
                ASSERT_LT(qGray(img.pixel(x, 1)), 128) << "white seam at x = " << x;
            const auto d = codetest::decode(img, "QRCode");
            ASSERT_TRUE(d.ok) << d.error;
            EXPECT_EQ(d.text, "QR13");
        }
}

// Every dark module checked at its centre: SquareColor in the finder area
// that loctype gives, ForeColor elsewhere.
TEST(QrPreview, FinderColoursFollowLoctypeModuleByModule)
{
    codetest::Host host;
    const char* text = "FINDER";
    CQR_Encode ref;
    // Encodes the same six characters with the settings the control uses, which gives a reference
    // for where dark modules belong.
    ASSERT_TRUE(ref.EncodeData(0, host.settings.pversion, host.settings.pautoextent, host.settings.pmaskno, text, 6));
    const int n = ref.m_nSymbleSize;
    ASSERT_EQ(n, 21);
    constexpr int kModule = 6;
    for (int loctype : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "loctype " << loctype);
        host.settings.loctype = loctype;
        ElementPage page(1, 300, 300);
        TQrCode c(nullptr);
        const QRect box = page.place(&c, 2, 2, 30, 30);
        // A whole 6 pixels a module, 126 for the 21 modules, so that each module's centre falls on
        // a known pixel.
        c.SetBounds(box.left(), box.top(), n * kModule, n * kModule);
        c.SquareColor = clRed;
        ASSERT_EQ(c.setdata(text), 0);
        const QImage img = page.grab(&c);
        int finders = 0;
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y) {
                // Light modules are skipped, as just the dark ones take SquareColor or ForeColor.
                // The first index runs across, the second down.
                if (!ref.m_byModuleData[x][y]) continue;
                // Position within its finder, or -1 outside all three.
                const int fx = x < 7 ? x : x >= n - 7 ? x - (n - 7) : -1;
                const int fy = y < 7 ? y : y >= n - 7 ? y - (n - 7) : -1;
                // A QR symbol has finders in three corners; the bottom-right one holds ordinary
                // data and must be excluded.
                const bool finder = fx >= 0 && fy >= 0 && !(x >= n - 7 && y >= n - 7);
                // loctype 1: all 7 x 7 modules; 0: the 3 x 3 centre.
                const bool square = finder && (loctype == 1 || (fx >= 2 && fx <= 4 && fy >= 2 && fy <= 4));
                finders += square;
                // The centre of a module: module 2 covers pixels 12 to 17 and is sampled at 15,
                // away from its edges.
                const QRgb px = img.pixel(x * kModule + kModule / 2, y * kModule + kModule / 2);
                EXPECT_TRUE(testsupport::sameColor(px, square ? qRgb(255, 0, 0) : qRgb(0, 0, 0)))
                    << "module " << x << "," << y;
            }
        EXPECT_EQ(finders, loctype == 1 ? 3 * 33 : 3 * 9);  // dark modules of a finder: 24 ring + 9 centre
    }
}

TEST(QrPreview, RandomCrossListStaysWithinItsCandidates)
{
    codetest::Host host;
    ElementPage page(1, 300, 300);
    // Columns give the number of colours to use, the grid and the candidate text. With 5 asked and
    // 2 listed both are used; with 2 asked and 3 listed the third must not turn up, even in a grid
    // of 16 cells.
    struct Row {
        const char* name;
        int randomnum, rows, cols;
        const char* randomcolor;
        std::vector<TColor> allowed;  // empty: no list
    } rows[] = {
        {"no random colours: no list", 0, 2, 2, "0_0_128:110_0_0", {}},
        {"more colours asked than listed", 5, 2, 2, "0_0_128:110_0_0", {kNavy, kMaroon}},
        {"more cells than colours", 2, 4, 4, "0_0_128:110_0_0:0_80_0", {kNavy, kMaroon}},
        {"one colour", 1, 3, 3, "0_80_0", {kForest}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TQrCode c(nullptr);
        page.place(&c, 2, 2, 30, 30);
        c.qrtype = qrrandomcross;
        c.randomnum = r.randomnum;
        c.rows = r.rows;
        c.cols = r.cols;
        c.randomcolor = r.randomcolor;
        ASSERT_EQ(c.setdata("CROSS LIST"), 0);
        const auto& list = c.crosslist();
        if (r.allowed.empty()) {
            EXPECT_TRUE(list.empty());
        } else {
            // One entry for each grid cell, however few colours there are. The choice is random,
            // so the test checks membership and not order.
            ASSERT_EQ(int(list.size()), r.rows * r.cols);
            for (TColor colour : list) EXPECT_NE(std::find(r.allowed.begin(), r.allowed.end(), colour), r.allowed.end());
        }
        // Without a list the modules take ForeColor (black): the code reads.
        const auto d = codetest::decode(page.grab(&c), "QRCode");
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.text, "CROSS LIST");
    }
}

TEST(QrPreview, RefusesCrossGridsAboveTheTable)
{
    codetest::Host host;
    codetest::Boxes boxes;
    ElementPage page(1, 300, 300);
    for (int qrtype : {qrcross, qrrandomcross}) {
        TQrCode c(nullptr);
        page.place(&c, 2, 2, 30, 30);
        // Gives the control a picture first, so that the refusal below can be seen to keep it.
        ASSERT_EQ(c.setdata("FIRST"), 0);
        const QImage before = page.grab(&c);
        c.qrtype = qrtype;
        c.rows = 17;
        c.cols = 16;  // 272 cells
        // The list gathers messages across the whole loop, so it is emptied before counting those
        // of one call.
        boxes.texts.clear();
        EXPECT_EQ(c.setdata("SECOND"), 1);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(page.grab(&c), before);
        c.rows = 16;  // 256 cells are fine
        EXPECT_EQ(c.setdata("SECOND"), 0);
    }
    TRandQr r(nullptr);
    page.place(&r, 2, 2, 30, 30);
    r.caption = "RANDOM";
    r.qrtype = qrcross;
    // 17 x 17 makes 289 cells, above the same limit of 256.
    r.rows = r.cols = 17;
    boxes.texts.clear();
    EXPECT_EQ(r.setdata(), 1);
    EXPECT_EQ(boxes.texts.size(), 1u);
}

TEST(QrPreview, StoresOnlyWhileTheMainWindowIsHiddenAndIgnoresEmptyText)
{
    codetest::Host host;
    ElementPage page(1, 300, 300);
    TQrCode c(nullptr);
    page.place(&c, 2, 2, 30, 30);
    ASSERT_EQ(c.setdata("SHOWN"), 0);
    const QImage shown = page.grab(&c);
    // The hook is shared by all code controls, so it has to be cleared again right after use, or
    // later tests would draw nothing. The check in between is an EXPECT, which goes on after a
    // failure and so reaches that reset.
    TMyCode::mainWindowVisible = [] { return false; };
    // The return value 1 means here that nothing was drawn; the text has been stored all the same.
    EXPECT_EQ(c.setdata("HIDDEN"), 1);
    TMyCode::mainWindowVisible = nullptr;
    EXPECT_EQ(c.caption, String("HIDDEN"));
    EXPECT_EQ(page.grab(&c), shown);
    // An empty text is refused before it is stored, so the caption keeps its last value.
    EXPECT_EQ(c.setdata(""), 1);
    EXPECT_EQ(c.caption, String("HIDDEN"));
    // The next visible redraw (a rotation) draws the stored text.
    c.degree = 90;
    const auto d = codetest::decode(page.grab(&c), "QRCode");
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.text, "HIDDEN");
}

TEST(RandQr, RedrawsKeepTheDataTextAndPutTheUrlInFrontOnce)
{
    codetest::Host host;
    ElementPage page(1, 300, 300);
    TRandQr c(nullptr);
    page.place(&c, 2, 2, 35, 35);
    c.url = "https://v.example.cn/?c=";
    c.caption = "A1B2C3";
    // Repeated redraws show whether the address is joined to the data afresh or written back into
    // caption; in the second case it would pile up in front of the data.
    for (int degree : {0, 90, 180}) {
        c.degree = degree;
        ASSERT_EQ(c.setdata(), 0);
    }
    EXPECT_EQ(c.caption, String("A1B2C3"));
    const auto d = codetest::decode(page.grab(&c), "QRCode");
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.text, "https://v.example.cn/?c=A1B2C3");
    c.caption = "";
    c.url = "";
    // With neither data nor address there is nothing to encode.
    EXPECT_EQ(c.setdata(), 1);
}

}  // namespace

namespace {

// Data and boxes from a damaged template: refused at once, nothing allocated
// for them, the picture kept.
TEST(QrPreview, RefusesHugeDataAndBoxesQuickly)
{
    codetest::Host host;
    codetest::Boxes boxes;
    ElementPage page(1, 300, 300);
    TQrCode c(nullptr);
    page.place(&c, 2, 2, 30, 30);
    ASSERT_EQ(c.setdata("KEEP"), 0);
    const QImage kept = page.grab(&c);
    // 1 << 20 is 1,048,576 digits, while the largest QR version holds 7,089. The refusal must come
    // from the length and leave the picture as it was.
    EXPECT_EQ(c.setdata(String(QString(1 << 20, QChar('9')))), 1);  // no version holds a million digits
    EXPECT_EQ(page.grab(&c), kept);
    const QRect box = page.place(&c, 2, 2, 30, 30);
    c.SetBounds(box.left(), box.top(), 400000, 300000);
    EXPECT_EQ(c.setdata("HUGE"), 1);
    // The smaller side rules, so a width of 0 also brings the height down to 0, as checked below.
    c.SetBounds(box.left(), box.top(), 0, 80);  // no room for a module: the note only
    EXPECT_EQ(c.setdata("NONE"), 1);
    EXPECT_EQ(c.GetHeight(), 0);
    // The product is 2 to the 40th. In 32 bits it would wrap to 0 and slip under the limit of 256,
    // so the check must not rest on an int product.
    c.rows = c.cols = 1 << 20;  // a grid whose cell count overflows an int
    c.qrtype = qrcross;
    c.SetBounds(box.left(), box.top(), 120, 120);
    EXPECT_EQ(c.setdata("GRID"), 1);  // refused: more than 256 cells
    c.qrtype = qrnormal;
    EXPECT_EQ(c.setdata("GRID"), 0);  // the grid is not used
}

// The property grid shows the squared size of the one selected element;
// the random QR code takes the selection handle along.
TEST(QrPreview, ShowsItsNewSizeInThePropertyGrid)
{
    testsupport::ProgramFolder folder(false);  // the captions of the shipped i18.ini
    ASSERT_TRUE(QFile::copy(QString(TAVIK_SOURCE_DIR) + "/resources/i18.ini", folder.path("i18.ini")));
    // Makes sure that the two captions were loaded and differ; if they were equal, width and
    // height would be looked up in the same grid row.
    ASSERT_NE(geti18("89"), geti18("90"));
    codetest::Host host;
    ElementPage page(1, 400, 400);
    TStretchHandle handle(page.form());
    TValueListEditor grid(page.form());
    // Connects the handle, the grid and the main window, which the control updates after it has
    // drawn itself.
    host.host.handle = &handle;
    host.host.grid = &grid;
    host.host.mainWindow = page.form();
    TQrCode c(nullptr);
    // Wider than high, so squaring has to shrink the width to the height of 30, and the grid must
    // show the new value.
    const QRect box = page.place(&c, 2, 2, 40, 30);
    handle.Attach(&c);
    ASSERT_EQ(c.setdata("GRID SIZE"), 0);
    EXPECT_EQ(grid.Values[geti18("89")], FloatToStr(c.w));
    EXPECT_EQ(grid.Values[geti18("90")], FloatToStr(c.h));
    EXPECT_EQ(c.GetWidth(), box.height());

    TRandQr r(nullptr);
    page.place(&r, 50, 2, 30, 20);
    // Clears the selection first: the grid shows the size of a single selected element, so the
    // second control has to be attached alone.
    handle.Detach();
    handle.Attach(&r);
    r.caption = "R-7";
    ASSERT_EQ(r.setdata(), 0);
    EXPECT_EQ(grid.Values[geti18("89")], FloatToStr(r.w));
    ASSERT_EQ(handle.GetChildCount(), 1);
    EXPECT_EQ(handle.GetChildControl(0), &r);
    // The same margin of 5 as around any selection, measured from the new width, so the handle has
    // followed the shrunken control.
    EXPECT_EQ(handle.GetWidth(), r.GetWidth() + 5);  // around the squared control
}

}  // namespace
