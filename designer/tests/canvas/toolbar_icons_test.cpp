// Tool-bar and palette buttons show an icon and keep their caption as the
// tooltip; a button without a picture shows its caption.
#include "designer/tests/canvas/canvas_env.h"

#include "vcl/buttons.h"

namespace {

using canvastest::Canvas;

TEST_F(Canvas, EveryToolButtonShowsAnIconWithItsCaptionAsTooltip)
{
    // Theme icons and the program's own, on both tool bars and the palette.
    for (const char* name : {"SButtonnew", "SButtonzoomout", "SButtonzoomin", "BoldButton", "SalignLeft",
                             "SButtonselect", "LineButton", "RectButton", "EllipseButton", "CRectButton",
                             "VTextButton", "VImageButton", "SpeedButton1", "CodeButton", "QrBtn", "RandLine",
                             "MonBtn", "RandQr", "CurveT", "VerticalBtn", "TransButton1", "SalignSpace"}) {
        auto* b = dynamic_cast<TSpeedButton*>(f->FindComponent(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_FALSE(b->Glyph()->Empty()) << name;
        EXPECT_FALSE(b->Hint().IsEmpty()) << name;
        EXPECT_TRUE(b->ShowHint) << name;
        // The picture is not a blank square: it has the icon's ink.
        const QImage g = b->Glyph()->ToImage();
        const QRgb face = g.pixel(0, g.height() - 1);
        int ink = 0;
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < g.width(); ++x) ink += g.pixel(x, y) != face;
        EXPECT_GT(ink, 10) << name;
    }
    EXPECT_EQ(f->SButtonzoomout->Hint, f->SButtonzoomout->Caption) << "the caption as the tooltip";

    // An icon that cannot be found leaves the caption to show.
    TSpeedButton spare(nullptr);
    spare.Caption = "剪切";
    EXPECT_FALSE(f->seticon(&spare, "no-such-icon-anywhere"));
    EXPECT_FALSE(f->seticon(&spare, "missing.svg"));
    EXPECT_TRUE(spare.Glyph()->Empty());
    EXPECT_EQ(spare.Hint, String("剪切"));
}

}  // namespace
