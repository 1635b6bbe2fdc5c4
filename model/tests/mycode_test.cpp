// Screen pixels to millimetres for the barcode element's geometry.
#include <gtest/gtest.h>

#include "model/mycode.h"

namespace {

TEST(ScreenToMm, RoundsToTwoDecimalsHalvesToEven)
{
    EXPECT_DOUBLE_EQ(screentomm(3, true, 0.2645, 0.5), 0.79);
    EXPECT_DOUBLE_EQ(screentomm(1, false, 0.3, 0.125), 0.12);
    EXPECT_DOUBLE_EQ(screentomm(10, true, 0.25, 0.5), 2.5);
}

}  // namespace
