// The main window with the sample template, as the X server shows it (the
// designer_screen test runs this under Xvfb): sheet, grid, rulers, each
// element's ink inside its box, and the QR and DataMatrix symbols read back
// with ZXing from the screenshot, which stays in the build folder.
#include "designer/tests/canvas/canvas_env.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "testsupport/x_window.h"
#include "testsupport/zxing_decode.h"

namespace {

using canvastest::Canvas;
using canvastest::pixel;
using canvastest::px96;

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents();
}

QRect onscreen(TControl* c)
{
    return QRect(c->Widget()->mapToGlobal(QPoint(0, 0)), QSize(c->Width, c->Height));
}

bool dark(QRgb c) { return qGray(c) < 128; }

// Ink: any colour the bare sheet does not have (white, the grid's greys).
int inkin(const QImage& shot, const QRect& r)
{
    int n = 0;
    const QRect in = r.intersected(shot.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) {
            const TColor c = pixel(shot, x, y);
            if (c != clWhite && c != RGB(240, 240, 240) && c != RGB(224, 224, 224) && c != RGB(208, 208, 208)) ++n;
        }
    return n;
}

testsupport::GrayImage grey(const QImage& img)
{
    testsupport::GrayImage g(img.width(), img.height());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) g.at(x, y) = uint8_t(qGray(img.pixel(x, y)));
    return g;
}

using CanvasOnScreen = Canvas;

TEST_F(CanvasOnScreen, TheSampleShowsSheetGridRulersAndReadableSymbols)
{
    if (!testsupport::onXServer()) GTEST_SKIP() << "needs an X server (the designer_screen test)";
    f->openxml(String(TAVIK_SOURCE_DIR) + "/resources/sample/sample.vdp");
    // The window's own layout: the pages between the palette and the side panel.
    f->PageControl1->Width = f->ClientWidth - f->PageControl1->Left - f->PageControl2->Width;
    f->PageControl1->Height = f->ClientHeight - f->PageControl1->Top - 80;
    // Code pictures are drawn only while the window shows, as at a user's open.
    f->Show();
    settle(300);
    f->ComboBox3->ItemIndex = 3;
    f->ComboBox3Change(f->ComboBox3);
    settle(300);

    struct Symbol {
        int page;
        const char* name;
        const char* format;
        const char* text;
    };
    const Symbol symbols[] = {
        {0, "QRCODE1", "QRCode", "https://tavik.example/中文"},
        {1, "MATRIXCODE1", "DataMatrix", "DM-中文-001"},
    };
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        f->PageControl1->ActivePageIndex = page;
        f->PageControl1Change(f->PageControl1);
        settle(400);
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        shot.save(QString(CANVAS_SCREENSHOT_DIR) + QString("/canvas-page%1.png").arg(page));
        TScrollBoxEx* box = f->getscrollbox();
        ASSERT_NE(box, nullptr);

        // The sheet: silver beside it, white inside between grid lines, the
        // margin's first grid line in the darkest grey.
        const QPoint o = f->Image1->Widget()->mapToGlobal(QPoint(0, 0));
        const int sx = o.x() + px96(f->OriginX), sy = o.y() + px96(f->OriginY);
        const int low = o.y() + px96(f->OriginY + f->PageHeight - f->BMargin - 3);
        EXPECT_EQ(pixel(shot, sx - 2, low), clSilver);
        EXPECT_EQ(pixel(shot, sx + 2, low), clWhite);
        EXPECT_EQ(pixel(shot, o.x() + px96(f->OriginX + f->LMargin), low), RGB(208, 208, 208));
        EXPECT_EQ(pixel(shot, o.x() + px96(f->OriginX + f->LMargin) + px96(8), low), RGB(224, 224, 224));
        EXPECT_EQ(pixel(shot, sx + 2, sy - 2), clSilver);

        // The rulers: the 0 marks stand at the sheet's edges.
        const QPoint h = f->Image2->Widget()->mapToGlobal(QPoint(0, 0));
        EXPECT_TRUE(dark(shot.pixel(h.x() + px96(f->OriginX), h.y() + 18)));
        EXPECT_EQ(pixel(shot, h.x() + px96(f->OriginX) - 3, h.y() + 18), RGB(238, 238, 238));
        // Ruler and page line up: the ruler's 0 sits above the sheet's edge.
        EXPECT_LE(std::abs(h.x() + px96(f->OriginX) - sx), 1);
        const QPoint v = f->Image3->Widget()->mapToGlobal(QPoint(0, 0));
        EXPECT_TRUE(dark(shot.pixel(v.x() + 18, v.y() + px96(f->OriginY))));

        // Every element that draws shows ink inside its own box.
        for (int i = 0; i < box->ControlCount(); ++i) {
            TControl* c = box->GetControl(i);
            const String kind = c->ClassName();
            // A random grid draws only in the output; curve text and the
            // supervision code of the sample show no design picture yet.
            if (!c->Visible || kind == "TPaintBox" || kind == "TStretchHandle" || kind == "TRandGrid" ||
                kind == "TMyTrans" || kind == "TTransEdit" || kind == "TCurveImage" || kind == "TMonCode")
                continue;
            EXPECT_GT(inkin(shot, onscreen(c)), 0) << c->Name().toStdString() << " " << kind.toStdString();
        }
        for (const Symbol& s : symbols) {
            if (s.page != page) continue;
            auto* c = dynamic_cast<TControl*>(f->FindComponent(s.name));
            ASSERT_NE(c, nullptr) << s.name;
            const QRect r = onscreen(c).adjusted(-12, -12, 12, 12);
            const testsupport::Decoded d = testsupport::decode(grey(shot.copy(r)), s.format);
            EXPECT_TRUE(d.ok) << s.name << ": " << d.error;
            // The symbols carry their text in the system code page (GBK).
            const QByteArray want = vcl::toAnsi(QString::fromUtf8(s.text));
            EXPECT_EQ(QByteArray::fromStdString(d.bytes), want) << s.name;
        }
    }
    f->Hide();
    f->delpages();
}

}  // namespace
