// What the code and pattern element controls hold when they are made, what
// they answer as their class, and their colour setters and readers.
#include "model/tests/code_controls_support.h"

#include <sstream>

#include "model/stretch_handle.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "symbols/datamatrix.h"
#include "symbols/pdf417.h"
#include "testsupport/program_folder.h"

namespace {

// Sets up the application once before the first test, since the tests make widgets, and Qt needs
// its application object before any widget.
struct ControlsEnvironment : ::testing::Environment {
    void SetUp() override { codetest::ensureApp(); }
};
// Registered while the program's static objects are built, before the tests run; googletest takes
// over the pointer and deletes it, so nothing else may.
[[maybe_unused]] ::testing::Environment* const controlsEnv =
    ::testing::AddGlobalTestEnvironment(new ControlsEnvironment);

// "name=value" joined by blanks, in the order given.
struct Fields {
    std::ostringstream out;
    template <class T>
    Fields& operator()(const char* name, const T& v)
    {
        // Each field ends in a blank, so the expected texts do too. Stream formatting applies: a
        // bool or a comparison prints as 1 or 0.
        out << name << '=' << v << ' ';
        return *this;
    }
    Fields& operator()(const char* name, const String& v) { return (*this)(name, v.toStdString()); }
    std::string str() const { return out.str(); }
};

TEST(CodeControls, StartValues)
{
    testsupport::ProgramFolder folder;
    // Has to be written before the controls are made. The texts below expect rows 3 and cols 5 in
    // both TRandLine and TRandGrid, count 7 in TRandLine, and the one c=30 as both cx and cy in
    // TWeCode.
    folder.write("design.ini", "[RANDLINE]\nrows=3\ncols=5\ncount=7\n[WECODE]\nappid_id=site-7\nd=4\nc=30\n");
    TMyCode code(nullptr);
    TQrCode qr(nullptr);
    TRandQr rq(nullptr);
    TMonCode mon(nullptr);
    TMatrxCode dm(nullptr);
    TRandLine line(nullptr);
    TRandGrid grid(nullptr);
    TWeCode we(nullptr);
    TPDF417 pdf417;
    std::ostringstream points;
    for (const CvPoint& p : qr.p) points << p.x << ',' << p.y << ';';
    std::ostringstream gridColours;
    // The hex switch stays on for the stream, which is why the colours have one of their own.
    for (TColor c : grid.randomcolorarr) gridColours << std::hex << c << ',';

    // One text per class, so a failure shows the whole set of values. Pointers appear as tests:
    // image=1 and RandLines=1 mean null, encoder=1 means not null. The imghandle field folds two
    // values into one number: -1 and -1 give -10 - 1 = -11. The gid=0 fields, read after the
    // controls are made, show that making one doesn't count it.
    const struct Row {
        const char* cls;
        std::string actual, expected;
    } rows[] = {
        {"TMyCode", Fields()("gid", TMyCode::gid)("id", code.id)("type", code.type).str(), "gid=0 id=0 type=1 "},
        {"TQrCode",
         Fields()("gid", TQrCode::gid)("id", qr.id)("colname", qr.colname)("forecolor", qr.forecolor)(
             "backcolor", qr.backcolor)("randomcolor", qr.randomcolor)("crosscolor", qr.crosscolor)(
             "squarecolor", qr.squarecolor)("gradientcolor", qr.gradientcolor)("FColorType", qr.FColorType)(
             "FSquareColorType", qr.FSquareColorType)("Level", qr.Level)("qrtype", qr.qrtype)("shapetype", qr.shapetype)(
             "randomnum", qr.randomnum)("rows", qr.rows)("cols", qr.cols)("degree", qr.Fdegree)("ForeColor", qr.ForeColor)(
             "BackColor", qr.BackColor)("GradientColor", qr.GradientColor)("SquareColor", qr.SquareColor)(
             "overfillprint", qr.overfillprint1 + qr.overfillprint2)("gs1", qr.gs1)("p", points.str())
             .str(),
         "gid=0 id=0 colname= forecolor=0_0_0_100 backcolor=0_0_0_0 randomcolor=0_0_0_100 "
         "crosscolor=0_0_0_100:0_0_0_100:0_0_0_100:0_0_0_100 squarecolor=0_0_0_100 gradientcolor=255_0_0 "
         "FColorType=2 FSquareColorType=2 Level=0 qrtype=-1 shapetype=1 randomnum=1 rows=2 cols=2 degree=0 "
         "ForeColor=0 BackColor=16777215 GradientColor=255 SquareColor=0 overfillprint=0 gs1=0 "
         "p=0,0;25,25;50,50;75,75;100,100;125,125;150,150;175,175;200,200;225,225;250,250; "},
        {"TRandQr",
         Fields()("gid", TRandQr::gid)("colname", rq.colname)("forecolor", rq.forecolor)("crosscolor", rq.crosscolor)(
             "FColorType", rq.FColorType)("Level", rq.Level)("rows", rq.rows)("cols", rq.cols)("qrtype", rq.qrtype)(
             "randomnum", rq.randomnum)("url", rq.url)("caption", rq.caption)("image", rq.image == nullptr)
             .str(),
         "gid=0 colname= forecolor=0_0_0_100 crosscolor=0_0_255:255_0_0:255_0_255:0_0_0 FColorType=1 Level=0 "
         "rows=2 cols=2 qrtype=0 randomnum=0 url= caption= image=1 "},
        {"TMonCode",
         Fields()("gid", TMonCode::gid)("colname", mon.colname)("caption", mon.caption)("fontsize", mon.fontsize)(
             "thin", mon.thin)("degree", mon.degree)
             .str(),
         "gid=0 colname= caption= fontsize= thin=0 degree=0 "},
        {"TMatrxCode",
         Fields()("gid", TMatrxCode::gid)("forecolor", dm.forecolor)("ForeColor", dm.ForeColor)("colname", dm.colname)(
             "gs1", dm.gs1)("ver", dm.ver)("degree", dm.degree)("encoder", dm.datamatrx != nullptr)
             .str(),
         "gid=0 forecolor=0_0_0_100 ForeColor=0 colname= gs1=0 ver=0 degree=0 encoder=1 "},
        {"TRandLine",
         Fields()("gid", TRandLine::gid)("rows", line.rows)("cols", line.cols)("count", line.count)("thick", line.thick)(
             "len", line.len)("color", line.color)("type", line.type)("checked", line.checked)("colornum", line.colornum)
             .str(),
         "gid=0 rows=3 cols=5 count=7 thick=0.2 len=1 color=0_0_0_100 type=2 checked=0 colornum=0 "},
        {"TRandGrid",
         Fields()("gid", TRandGrid::gid)("rows", grid.rows)("cols", grid.cols)("randomcolor", grid.randomcolor)(
             "randomcolorarr", gridColours.str())("imghandle", grid.imghandle1 * 10 + grid.imghandle2)(
             "RandLines", grid.RandLines == nullptr)
             .str(),
         "gid=0 rows=3 cols=5 randomcolor=0_0_0:255_0_0:0_255_0:0_0_255:255_255_0:0_255_255:255_0_255 "
         "randomcolorarr=ffffff,ffffff,0,0,0,0,0,0,0,0, imghandle=-11 RandLines=1 "},
        {"TWeCode",
         Fields()("gid", TWeCode::gid)("app_id", we.app_id)("app_secret", we.app_secret)("d", we.d)("cx", we.cx)(
             "cy", we.cy)("bit_per_point", we.bit_per_point)("wdatapath", we.wdatapath)
             .str(),
         "gid=0 app_id=site-7 app_secret= d=4 cx=30 cy=30 bit_per_point=8 wdatapath=wecode/wecode.wdata "},
        {"TPDF417",
         Fields()("FValue", pdf417.FValue)("FDrawCode", pdf417.FDrawCode)("FDrawColumns", pdf417.FDrawColumns)(
             "FDrawRows", pdf417.FDrawRows)("FDrawPix", pdf417.FDrawPix)("FDrawRowHeightPix", pdf417.FDrawRowHeightPix)(
             "FWidth", pdf417.FWidth)("FHeight", pdf417.FHeight)
             .str(),
         "FValue= FDrawCode= FDrawColumns=0 FDrawRows=0 FDrawPix=0 FDrawRowHeightPix=0 FWidth=0 FHeight=0 "},
        {"class names",
         Fields()("", code.ClassName())("", qr.ClassName())("", rq.ClassName())("", mon.ClassName())("", dm.ClassName())(
             "", line.ClassName())("", grid.ClassName())("", we.ClassName())
             .str(),
         "=TMyCode =TQrCode =TRandQr =TMonCode =TMatrxCode =TRandLine =TRandGrid =TWeCode "},
    };
    for (const Row& r : rows) EXPECT_EQ(r.actual, r.expected) << r.cls;
}

// Each class counts its own elements.
TEST(CodeControls, CountersAreKeptPerClass)
{
    const int qr = TQrCode::gid, dm = TMatrxCode::gid, code = TMyCode::gid;
    ++TQrCode::gid;
    ++TQrCode::gid;
    ++TMatrxCode::gid;
    EXPECT_EQ(TQrCode::gid, qr + 2);
    EXPECT_EQ(TMatrxCode::gid, dm + 1);
    EXPECT_EQ(TMyCode::gid, code);
    EXPECT_EQ(TRandQr::gid, 0);
    // The counters are static and outlive the test; StartValues expects them at 0 and would fail
    // after this one if they stayed raised.
    TQrCode::gid = qr;
    TMatrxCode::gid = dm;
}

TEST(CodeControls, ColourSettersAndReaders)
{
    TQrCode qr(nullptr);
    // The type follows the last setter: 1 after rgb and 2 after cmyk. Fore and square colours are
    // set in opposite kinds and then swapped, so a square setter that also changed FColorType
    // would show.
    qr.setrgb(255, 0, 0);
    qr.setcmyksquare(0, 100, 100, 0);
    EXPECT_EQ(qr.forecolor, String("255_0_0"));
    EXPECT_EQ(qr.FColorType, 1);
    EXPECT_EQ(qr.squarecolor, String("0_100_100_0"));
    EXPECT_EQ(qr.FSquareColorType, 2);
    qr.setcmyk(0, 0, 0, 100);
    qr.setrgbsquare(0, 0, 255);
    EXPECT_EQ(qr.forecolor, String("0_0_0_100"));
    EXPECT_EQ(qr.FColorType, 2);
    EXPECT_EQ(qr.squarecolor, String("0_0_255"));
    EXPECT_EQ(qr.FSquareColorType, 1);
    // Cmyk parts are percentages, so 100 is written as 1.
    EXPECT_EQ(qr.getcolor(), String("fillcolor={cmyk 0 0 0 1}"));
    TRandQr rq(nullptr);
    rq.setrgb(128, 0, 255);
    // Rgb parts are divided by 255: 128 / 255 = 0.501960784313725 to fifteen digits, and 255 gives
    // 1.
    EXPECT_EQ(rq.getcolor(), String("fillcolor={rgb 0.501960784313725 0 1}"));
    EXPECT_EQ(rq.FColorType, 1);
}

// The colours of the current record: a random order of the cross colours
// (rows x cols of them) or of the random colours (randomnum of them).
TEST(CodeControls, RandomQrShufflesTheTableOfItsEffect)
{
    TRandQr rq(nullptr);
    for (int i = 0; i < 256; ++i) {
        // Each table gets its own run of consecutive values, so a result tells which table and
        // which entry it came from.
        rq.crosscolorarr[i] = TColor(0x100 + i);
        rq.ramdomcolorarr[i] = TColor(0x10000 + i);
    }
    // The total is how many colours to expect: 3 x 4 gives 12 for the crosses whatever randomnum
    // says, randomnum 5 gives 5 for the random colours whatever the grid, and 40 x 40 = 1600 is
    // cut to the 256 entries of the table.
    struct Row {
        int qrtype, rows, cols, randomnum;
        TColor base;
        int total;
    } rows[] = {{qrcross, 1, 1, 9, 0x100, 1}, {qrcross, 3, 4, 2, 0x100, 12}, {qrrandom, 3, 4, 5, 0x10000, 5},
                {qrcross, 40, 40, 0, 0x100, 256}};  // larger grids stop at the table
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.qrtype << ": " << r.rows << " x " << r.cols << ", " << r.randomnum);
        rq.qrtype = r.qrtype;
        rq.rows = r.rows;
        rq.cols = r.cols;
        rq.randomnum = r.randomnum;
        rq.frandomcolor();
        // The order is random, so the copy is sorted before it is compared. The 3 x 4 cross grid
        // must then read 0x100 to 0x10b without a gap; a colour used twice, or one from the other
        // table, would break the run.
        std::vector<TColor> got(rq.currentcolorarr, rq.currentcolorarr + r.total);
        std::sort(got.begin(), got.end());
        for (int i = 0; i < r.total; ++i) EXPECT_EQ(got[size_t(i)], r.base + TColor(i));
    }
}

// The handle keeps plain pointers: a control freed while selected leaves it.
TEST(CodeControls, FreedControlsLeaveTheSelection)
{
    TForm form(nullptr);
    TStretchHandle handle(&form);
    auto* a = new TQrCode(&form);
    auto* b = new TMatrxCode(&form);
    auto* c = new TMyCode(&form);
    // All three share the form as parent, so each Attach extends the selection; a different parent
    // would start a new one and the count of 3 would fail.
    for (TControl* x : std::initializer_list<TControl*>{a, b, c}) {
        x->Parent = &form;
        x->SetBounds(10, 10, 40, 40);
        handle.Attach(x);
    }
    ASSERT_EQ(handle.GetChildCount(), 3);
    // Deletes from the middle of the list first, so the entries on both sides of b must survive;
    // the last two deletions then empty it.
    delete b;
    EXPECT_EQ(handle.GetChildCount(), 2);
    // The pointer b is dangling by now; IndexOf compares its value and doesn't follow it.
    EXPECT_EQ(handle.IndexOf(b), -1);
    delete a;
    delete c;
    EXPECT_FALSE(handle.IsAttached());
    handle.SetBounds(0, 0, 50, 50);  // would move freed controls
}

}  // namespace
