// The element page places controls at their millimetre boxes at its zoom and
// shows them in its grabbed pixels.
#include <gtest/gtest.h>

#include "app/smartform.h"
#include "testsupport/element_page.h"
#include "vcl/extctrls.h"

namespace {

TEST(ElementPage, PlacesAtTheMillimetreBoxAndGrabsWhatIsShown)
{
    for (double zoom : {1.0, 2.0}) {
        testsupport::ElementPage page(zoom);
        EXPECT_DOUBLE_EQ(bl, zoom);
        auto* panel = new TPanel(page.form());
        QRect r = page.place(panel, 10, 5, 20, 8);
        // 10 mm at 96 dpi is 37.8 pixels: 38 at zoom 1, 76 at zoom 2.
        EXPECT_EQ(r, QRect(page.px(10), page.px(5), page.px(20), page.px(8)));
        EXPECT_EQ(page.px(10), zoom == 1.0 ? 38 : 76);
        panel->BevelOuter = bvNone;
        panel->Color = clRed;
        QImage shown = page.grab();
        EXPECT_EQ(testsupport::inkBox(shown, qRgb(255, 0, 0)), r) << zoom;
        EXPECT_EQ(testsupport::inkBoxExcept(shown, qRgb(255, 255, 255)), r) << zoom;
        EXPECT_EQ(testsupport::countColor(page.grab(panel), qRgb(255, 0, 0)), r.width() * r.height());
    }
    EXPECT_DOUBLE_EQ(bl, 1.0);
}

TEST(ElementPage, InkBoxesOfNothingAreEmpty)
{
    QImage white(10, 10, QImage::Format_RGB32);
    white.fill(qRgb(255, 255, 255));
    EXPECT_TRUE(testsupport::inkBox(white, qRgb(0, 0, 0)).isEmpty());
    EXPECT_TRUE(testsupport::inkBoxExcept(white, qRgb(250, 250, 250), 5).isEmpty());
    white.setPixel(3, 4, qRgb(2, 0, 0));
    EXPECT_EQ(testsupport::inkBox(white, qRgb(0, 0, 0), 2), QRect(3, 4, 1, 1));
    EXPECT_TRUE(testsupport::inkBox(white, qRgb(0, 0, 0), 1).isEmpty());
}

}  // namespace
