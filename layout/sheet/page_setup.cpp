/*
 * Matches page sizes with paper presets, converts between millimetre and inch texts, and computes
 * how many groups and sheets a one-to-n job takes. Presets are looked up in constant tables whose
 * row number is the preset index, so reordering a table changes what an index means. The functions
 * keep no state; results go back as return values or through reference parameters.
 */
#include "layout/sheet/page_setup.h"

#include <cfenv>
#include <cmath>

namespace layout {

namespace {

struct PresetTexts {
    const char *mmW, *mmH, *inW, *inH;
};
constexpr PresetTexts kPage[] = {
    {"297", "420", "11.693", "16.535"}, {"210", "297", "8.268", "11.693"}, {"148", "210", "5.827", "8.268"},
    {"105", "148", "4.134", "5.827"},   {"54", "90", "2.126", "3.543"},     {"50", "90", "1.9685", "3.543"},
};
// 名片2's short side is written with four decimals but recognised with three.
constexpr const char* kCard2Recognised = "1.969";

constexpr const char* kSheet[][2] = {{"297", "420"}, {"210", "297"}, {"148", "210"}, {"105", "148"}};

}  // namespace

void pagePresetTexts(int index, bool inches, String& width, String& height)
{
    // Custom and out-of-range indexes leave both texts as the caller had them.
    if (index < 0 || index >= kPageCustom) return;
    width = inches ? kPage[index].inW : kPage[index].mmW;
    height = inches ? kPage[index].inH : kPage[index].mmH;
}

// landscape is set only on a match; for a custom size it keeps the caller's value.
int pagePresetOf(bool inches, const String& width, const String& height, bool& landscape)
{
    for (int i = 0; i < kPageCustom; ++i) {
        String w = inches ? kPage[i].inW : kPage[i].mmW;
        String h = inches ? kPage[i].inH : kPage[i].mmH;
        // The same text mmToInchText gives for 50 mm: 1.96850 rounds to 1.969.
        if (inches && i == 5) w = kCard2Recognised;
        if (width == w && height == h) {
            landscape = false;
            return i;
        }
        if (width == h && height == w) {
            landscape = true;
            return i;
        }
    }
    return kPageCustom;
}

String mmToInchText(double mm)
{
    const int old = std::fegetround();
    // nearbyint follows the thread's current rounding mode, so it is set here and put back right
    // after.
    std::fesetround(FE_TONEAREST);   // halves to the even neighbour
    const double v = std::nearbyint(mm / 25.4 * 1000.0) / 1000.0;
    std::fesetround(old);
    return FloatToStr(v);
}

// 11.811 inches are 299.9994 mm and become "300", undoing the rounding of mmToInchText.
String inchToMmText(double inches) { return IntToStr(int(std::lround(inches * 25.4))); }

int sheetPresetOf(const String& width, const String& height)
{
    for (int i = 0; i < 4; ++i) {
        if ((width == kSheet[i][0] && height == kSheet[i][1]) || (width == kSheet[i][1] && height == kSheet[i][0]))
            return i;
    }
    return 4;
}

void sheetPresetTexts(int index, String& width, String& height)
{
    if (index < 0 || index > 3) return;
    width = kSheet[index][0];
    height = kSheet[index][1];
}

bool o2nCounts(int num, int rows, int cols, int colsPerSheet, int rowsPerSheet, long records, O2nCounts& out,
               String& message)
{
    out = O2nCounts{};
    if (num <= 0) {
        message = "一拖几设置错误：小包标签数量不能为0！";
        return false;
    }
    if (rows < 0 || cols < 0 || colsPerSheet <= 0 || rowsPerSheet <= 0) {
        message = "一拖几设置错误：大包标签的行数和列数无效！";
        return false;
    }
    // In 64 bits: a big label of 65536 x 65536 cells wraps an int to 0.
    // A group with more cells than the sheet never fits on it.
    const long long group = (long long)rows * cols + num;
    const long long sheetCells = (long long)colsPerSheet * rowsPerSheet;
    if (group <= sheetCells) {
        out.cellsPerGroup = int(group);
        // A group smaller than one sheet row gives 0 here; the next line then avoids the division
        // and the settings are refused.
        out.rowsPerGroup = out.cellsPerGroup / colsPerSheet;
        out.groupsPerSheet = out.rowsPerGroup > 0 ? rowsPerSheet / out.rowsPerGroup : 0;
    }
    if (out.groupsPerSheet <= 0) {
        // Clears the counts already filled in, so a failure leaves only zeros.
        out = O2nCounts{};
        message = "一拖几设置错误：一个大版放不下一组大包和小包标签！";
        return false;
    }
    const long perSheet = long(out.groupsPerSheet) * num;
    // Rounds up. With num 6, a 2 x 3 big label and 4 x 10 cells per sheet, a group has 12 cells in
    // 3 rows, 3 groups fit, and 40 records at 18 per sheet need 3 sheets. Without records the
    // result is 0 sheets, still a success.
    out.sheets = records > 0 ? (records + perSheet - 1) / perSheet : 0;
    out.cells = out.sheets * rowsPerSheet * colsPerSheet;
    if (out.cells < 0) out.cells = 0;
    return true;
}

}  // namespace layout
