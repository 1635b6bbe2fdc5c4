// Outside-library code elements drawn by the job through the stand-in
// library: the text from the expression, every angle, and a library that
// could not be prepared reported once with nothing drawn.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <filesystem>
#include <fstream>

#include "pdf/tests/code_fixture.h"
#include "win/wecode.h"

namespace {

using texttests::Cell;
using texttests::Job;

std::string ini(const std::string& body)
{
    // The temporary stream closes at the end of this statement, so the settings are on disk before
    // a caller hands the path to WeCode.
    const std::string path = texttests::tempfile("design.ini");
    std::ofstream(path) << body;
    return path;
}

void placewe(hwecode& e, const String& expstr, double l = 35, double t = 15, int degree = 0)
{
    codetests::placebox(e, "wecode", l, t, 30, 30, degree);
    e.expstr = expstr;
}

TEST(DrawWeCode, ExpressionTextDecodesAtEveryAngle)
{
    // One prepared library serves all four angles, so each pass also checks that it can be used
    // again.
    WeCode code(WECODE_STANDIN, String(ini("[WECODE]\nwdatapath=/d\nd=4\nc=4\ndpi=300\n")));
    ASSERT_TRUE(code.ready()) << code.error().toStdString();
    for (int degree : {0, 90, 180, 270}) {
        SCOPED_TRACE(degree);
        Job j({"Code"}, {{"WE-1234"}});
        Cell cell("wecode.pdf");
        hwecode e;
        placewe(e, "【Code】", 35, 15, degree);
        j.job.DrawWeCode(cell.p, 0, 0, &e, &code);
        hwecode blank;
        // Three quoted blanks must draw nothing and report nothing: ink from this box at 0, 0
        // would pull the left and top edges measured below away from 35 and 15.
        placewe(blank, "\"   \"", 0, 0);
        j.job.DrawWeCode(cell.p, 0, 0, &blank, &code);
        cell.finish();
        EXPECT_TRUE(j.job.errors.empty());
        const auto img = testsupport::renderPdfPageGray(cell.path, 0, 300);
        const auto d = testsupport::decode(img, "QRCode");
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.bytes, "WE-1234");
        const auto ink = texttests::inkof(img, 300);
        // The box's left and top corner stays at 35, 15 whatever the angle.
        EXPECT_NEAR(ink.left, 35, 0.3);
        EXPECT_NEAR(ink.top, 15, 0.3);
    }
}

TEST(DrawWeCode, UnpreparedLibraryDrawsNothingAndSaysSoOnce)
{
    WeCode code("/nonexistent/libwecode_encoder.so", String(ini("[WECODE]\nd=4\nc=4\ndpi=300\n")));
    Job j;
    Cell cell("wecode-missing.pdf");
    hwecode a, b;
    placewe(a, "\"one\"");
    // Turned and placed elsewhere, so a move or rotation left behind would shift the rectangle
    // drawn next.
    placewe(b, "\"two\"", 5, 5, 90);
    j.job.DrawWeCode(cell.p, 0, 0, &a, &code);
    j.job.DrawWeCode(cell.p, 0, 0, &b, &code);
    PDF_setcolor(cell.p, "fill", "cmyk", 0, 0, 0, 1);
    // The origin is the label's centre with y up, so on the 100 x 60 mm label left is -50 + 50 = 0
    // and top is 30 - (20 + 10) = 0.
    PDF_rect(cell.p, -50, 20, 10, 10);  // the frame is the cell's again
    PDF_fill(cell.p);
    cell.finish();
    // Two elements failed on the same library, yet one error is kept.
    ASSERT_EQ(j.job.errors.size(), 1u);
    EXPECT_EQ(j.job.errors[0], code.error());
    const auto ink = texttests::inkof(testsupport::renderPdfPageGray(cell.path, 0, 100), 100);
    ASSERT_TRUE(ink.any);
    EXPECT_NEAR(ink.left, 0, 0.5);
    EXPECT_NEAR(ink.top, 0, 0.5);
    // Ink from either element would reach past 10 mm.
    EXPECT_NEAR(ink.right, 10, 0.5);
    EXPECT_NEAR(ink.bottom, 10, 0.5);
}

}  // namespace
