// QR code elements drawn by the job: the text for the record, every colour
// mode and module shape at every angle read back by ZXing from MuPDF's
// rendering, the block colours where they belong, and the plates.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "app/job_globals.h"
#include "dialogs/dialog_forms.h"
#include "model/qrcode.h"
#include "pdf/qr_modules.h"
#include "pdf/tests/code_fixture.h"
#include "testsupport/ghostscript_plates.h"
#include "symbols/qr_encode.h"
#include "testsupport/element_page.h"
#include "testsupport/zxing_decode.h"
#include "vcl/graphics.h"

namespace {

using texttests::Cell;
using texttests::Job;
using codetests::grayof;

// A QR element of `size` mm at (l, t), black modules, level M.
void placeqr(hqrcode& q, const String& data, double l = 40, double t = 20, double size = 20, int degree = 0)
{
    codetests::placebox(q, "qrcode", l, t, size, size, degree);
    q.caption = data;
    q.level = 1;
    q.qrtype = -1;
    q.shapetype = 1;
    q.forecolor = "0_0_0_100";
    q.backcolor = "0_0_0_0";
    for (int i = 0; i < 11; ++i) q.p[i] = CvPoint(25.0f * i, 25.0f * i);
}

void qrsettings(Job& j)
{
    j.settings.qscale = 100;
    j.settings.pmaskno = -1;
    j.settings.pautoextent = true;
}

// The part of a rendered page under a box (mm) with a white margin.
testsupport::GrayImage crop(const testsupport::GrayImage& g, int dpi, double l, double t, double w, double h)
{
    const double px = dpi / 25.4;
    const int margin = int(3 * px);
    const int x0 = int(l * px), y0 = int(t * px), cw = int(w * px), ch = int(h * px);
    testsupport::GrayImage out(cw + 2 * margin, ch + 2 * margin);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            if (x0 + x < g.width && y0 + y < g.height) out.at(x + margin, y + margin) = g.at(x0 + x, y0 + y);
    return out;
}

// ZXing reads the code as a scanner would: at the rendering's resolution,
// or, where round or spaced modules defeat its finder search at 600 dpi,
// from the same pixels averaged down (a scanner's optics do the same).
testsupport::Decoded readqr(const testsupport::GrayImage& g)
{
    testsupport::Decoded d = testsupport::decode(g, "QRCode");
    for (int f = 2; !d.ok && f <= 8; f *= 2) {
        testsupport::GrayImage s(g.width / f, g.height / f);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                int sum = 0;
                for (int dy = 0; dy < f; ++dy)
                    for (int dx = 0; dx < f; ++dx) sum += g.at(x * f + dx, y * f + dy);
                s.at(x, y) = uint8_t(sum / (f * f));
            }
        d = testsupport::decode(s, "QRCode");
    }
    return d;
}

struct Mode {
    int qrtype;
    void (*setup)(hqrcode&);
};

const Mode kModes[] = {
    {-1, [](hqrcode&) {}},
    {1,
     [](hqrcode& q) {
         q.forecolor = "0_0_0_100";
         q.gradientcolor = "100_60_0_40";
     }},
    {2,
     [](hqrcode& q) {
         q.randomnum = 3;
         q.randomcolor = "0_0_0_100:100_0_0_60:0_100_60_30";
         q.squarecolor = "0_0_0_100";
     }},
    {3,
     [](hqrcode& q) {
         q.rows = q.cols = 2;
         q.crosscolor = "0_0_0_100:100_0_0_60:0_100_0_50:60_60_0_40";
     }},
    {4,
     [](hqrcode& q) {
         q.rows = q.cols = 2;
         q.randomnum = 3;
         q.randomcolor = "0_0_0_100:100_0_0_60:0_100_60_30";
     }},
};

// Shapes 1 to 6 in every colour mode, each at all four angles; eight codes
// of 20 mm to a page. Shape 5 is drawn over a black fill: its dark modules
// are holes, its light ones white.
TEST(DrawQrCode, EveryShapeAndModeDecodesAtEveryAngle)
{
    Job j;
    qrsettings(j);
    Cell cell("qr-shapes.pdf");
    struct Drawn {
        int page;
        double l, t;
        std::string data;
        int shape, degree;
    };
    std::vector<Drawn> drawn;
    int page = 0, slot = 0;
    for (int shape = 1; shape <= 6; ++shape)
        for (const Mode& mode : kModes)
            for (int degree : {0, 90, 180, 270}) {
                if (slot == 8) {
                    cell.nextpage();
                    ++page;
                    slot = 0;
                }
                const double l = 4 + (slot % 4) * 24, t = 4 + (slot / 4) * 28;
                ++slot;
                const std::string data = "https://tavik.test/s" + std::to_string(shape) + "m" +
                                         std::to_string(mode.qrtype) + "d" + std::to_string(degree);
                if (shape == 5) {
                    PDF_setcolor(cell.p, "fill", "cmyk", 0, 0, 0, 1);
                    PDF_rect(cell.p, l - 50 - 1, 30 - t - 21, 22, 22);
                    PDF_fill(cell.p);
                }
                hqrcode q;
                placeqr(q, String(data), l, t, 20, degree);
                q.qrtype = mode.qrtype;
                q.shapetype = shape;
                mode.setup(q);
                ASSERT_EQ(j.job.DrawQrCode(cell.p, 0, 0, &q), 0) << data;
                drawn.push_back({page, l, t, data, shape, degree});
            }
    cell.finish();
    EXPECT_TRUE(j.job.errors.empty());
    int rendered = -1;
    testsupport::GrayImage img;
    for (const Drawn& d : drawn) {
        SCOPED_TRACE(d.data);
        if (d.page != rendered) {
            img = testsupport::renderPdfPageGray(cell.path, d.page, 600);
            rendered = d.page;
        }
        const testsupport::GrayImage part = crop(img, 600, d.l, d.t, 20, 20);
        const auto r = readqr(part);
        if (r.ok) {
            EXPECT_EQ(r.bytes, d.data);
            continue;
        }
        // ZXing 1.4 misses some symbols of touching round modules that it
        // reads drawn square: then every module centre of the rendering must
        // show the encoder's module, turned with the element.
        ASSERT_TRUE(d.shape == 2 || d.shape == 3) << r.error;
        CQR_Encode enc;
        ASSERT_TRUE(enc.EncodeData(1, 0, true, -1, d.data.data(), int(d.data.size())));
        const int n = enc.m_nSymbleSize;
        const double px = 600 / 25.4, m = 20.0 / n, margin = int(3 * px);
        int wrong = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                int c = i, rr = j;
                if (d.degree == 90) c = j, rr = n - 1 - i;
                else if (d.degree == 180) c = n - 1 - i, rr = n - 1 - j;
                else if (d.degree == 270) c = n - 1 - j, rr = i;
                const bool dark = part.at(int(margin + (c + 0.5) * m * px), int(margin + (rr + 0.5) * m * px)) < 128;
                wrong += dark != (enc.m_byModuleData[i][j] != 0);
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Square modules are written in module units under one matrix and joined
// into blocks: drawn beside the plain module squares (each dark module its
// own square in millimetres, as the frame of the element places it), the
// two renderings differ at most in anti-aliased edge pixels, by at most
// one step of the rasteriser's coverage, and ZXing reads both alike at 150
// to 600 dpi. Sizes that make the module a long decimal, every angle, and a
// symbol larger than 64 modules a side.
TEST(DrawQrCode, SquaresInModuleUnitsRenderAsThePlainModules)
{
    struct Row {
        std::string data;
        double size;
        int degree;
    };
    const std::string big(320, 'x');  // version 12 or above at level M: more than 64 modules
    const Row rows[] = {
        {"https://trace.example.org/q?id=1234", 17, 0},
        {"https://trace.example.org/q?id=98765", 17.3, 90},
        {"HELLO 123", 11.1, 180},
        {"https://tavik.test/a/b/c?d=e&f=g", 20.7, 270},
        {big, 40, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.data.substr(0, 40) + " " + std::to_string(r.size) + " mm at " + std::to_string(r.degree));
        Job j;
        qrsettings(j);
        j.job.PageWidth = 100;
        j.job.PageHeight = 60;
        Cell cell("qr-units.pdf");
        const double l = 30, t = 15;
        hqrcode q;
        placeqr(q, String(r.data), l, t, r.size, r.degree);
        ASSERT_EQ(j.job.DrawQrCode(cell.p, 0, 0, &q), 0);
        // The same symbol as plain squares in the element's frame.
        cell.nextpage();
        CQR_Encode enc;
        ASSERT_TRUE(enc.EncodeData(1, 0, true, -1, r.data.data(), int(r.data.size())));
        const int n = enc.m_nSymbleSize;
        if (r.data == big) {
            ASSERT_GT(n, 64);
        }
        const double m = float(r.size / n);
        PDF_translate(cell.p, l - 50 + r.size / 2, 30 - t - r.size / 2);
        PDF_rotate(cell.p, r.degree);
        PDF_setcolor(cell.p, "fill", "cmyk", 0, 0, 0, 1);
        for (int i = 0; i < n; ++i)
            for (int jj = 0; jj < n; ++jj)
                if (enc.m_byModuleData[i][jj]) PDF_rect(cell.p, i * m - r.size / 2, r.size / 2 - (jj + 1) * m, m, m);
        PDF_fill(cell.p);
        cell.finish();
        for (int dpi : {150, 300, 600}) {
            SCOPED_TRACE(std::to_string(dpi) + " dpi");
            const auto ours = testsupport::renderPdfPageGray(cell.path, 0, dpi);
            const auto plain = testsupport::renderPdfPageGray(cell.path, 1, dpi);
            ASSERT_EQ(ours.width, plain.width);
            ASSERT_EQ(ours.height, plain.height);
            int differ = 0, inner = 0, largest = 0;
            for (int y = 0; y < ours.height; ++y)
                for (int x = 0; x < ours.width; ++x) {
                    const int a = ours.at(x, y), b = plain.at(x, y);
                    if (a == b) continue;
                    ++differ;
                    largest = std::max(largest, std::abs(a - b));
                    inner += (a == 0 || a == 255) && (b == 0 || b == 255);
                }
            EXPECT_EQ(inner, 0) << differ << " pixels differ";
            EXPECT_LE(largest, 17);  // a step of the coverage: 255 / 15
            const auto read = readqr(crop(ours, dpi, l, t, r.size, r.size));
            const auto readplain = readqr(crop(plain, dpi, l, t, r.size, r.size));
            ASSERT_TRUE(read.ok) << read.error;
            ASSERT_TRUE(readplain.ok) << readplain.error;
            EXPECT_EQ(read.bytes, r.data);
            EXPECT_EQ(readplain.bytes, r.data);
        }
    }
}

// The blocks cover every dark module once and no light one, and are no more
// than the column runs joined side by side would be.
TEST(QrModules, BlocksCoverTheDarkModulesExactlyOnce)
{
    Job j;
    qrsettings(j);
    std::mt19937 rng(7);
    for (int k = 0; k < 60; ++k) {
        std::string data(size_t(1 + rng() % (k < 55 ? 200 : 400)), ' ');
        for (char& ch : data) ch = char(32 + rng() % 95);
        CQR_Encode enc;
        ASSERT_TRUE(enc.EncodeData(int(rng() % 4), 0, true, -1, data.data(), int(data.size())));
        hqrcode q;
        placeqr(q, String(data));
        coderender::QrModules modules(j.job, q, enc, String());
        const int n = modules.size();
        std::vector<int> cover(size_t(n) * n, 0);
        std::vector<coderender::MarkWriter::Mark> blocks;
        modules.blocks(blocks);
        for (const auto& b : blocks) {
            ASSERT_EQ(b.x, std::floor(b.x));
            ASSERT_EQ(b.y, std::floor(b.y));
            ASSERT_GT(b.w, 0);
            ASSERT_GT(b.h, 0);
            for (int i = int(b.x); i < int(b.x + b.w); ++i)
                for (int y = int(b.y); y < int(b.y + b.h); ++y) {
                    ASSERT_TRUE(i >= 0 && i < n && y >= 0 && y < n) << i << ", " << y;
                    ++cover[size_t(i) * n + size_t(n - 1 - y)];
                }
        }
        // The column runs joined with identical runs in the next column.
        int columnblocks = 0;
        for (int i = 0; i < n; ++i)
            for (int jj = 0; jj < n; ++jj) {
                const bool dark = enc.m_byModuleData[i][jj] != 0;
                ASSERT_EQ(cover[size_t(i) * n + jj], dark ? 1 : 0) << "module " << i << ", " << jj << " of " << n;
                if (!dark || (jj > 0 && enc.m_byModuleData[i][jj - 1])) continue;
                int end = jj;
                while (end < n && enc.m_byModuleData[i][end]) ++end;
                const auto samerun = [&](int c) {
                    if (c < 0 || c >= n) return false;
                    for (int y = jj; y < end; ++y)
                        if (!enc.m_byModuleData[c][y]) return false;
                    return (jj == 0 || !enc.m_byModuleData[c][jj - 1]) && (end == n || !enc.m_byModuleData[c][end]);
                };
                columnblocks += !samerun(i - 1);
            }
        // Larger symbols get the column runs alone.
        if (n <= 64) {
            EXPECT_LE(int(blocks.size()), columnblocks) << "size " << n;
        }
    }
}


TEST(DrawQrCode, TextForTheRecord)
{
    struct Row {
        const char* name;
        const char* colname;
        const char* caption;
        const char* expstr;
        int gs1;
        int utf8;  // design.ini [QRCODE] utf8
        const char* decoded;
    };
    const Row rows[] = {
        {"caption", "", "A1/B2/ABC123", "", 0, 0, "A1/B2/ABC123"},
        {"a column's name", "Code", "x", "", 0, 0, "K-7"},
        {"placeholders", "[Code]-【名称】", "x", "", 0, 1, "K-7-二维码 ü"},
        {"utf8 1: UTF-8", "", "二维码 ü €", "", 0, 1, "二维码 ü €"},
        // as the design page encodes it
        {"utf8 0: the system code page", "", "二维码 ü", "", 0, 0, "\xB6\xFE\xCE\xAC\xC2\xEB \xA8\xB9"},
        {"a record's value in the system code page", "名称", "x", "", 0, 0, "\xB6\xFE\xCE\xAC\xC2\xEB \xA8\xB9"},
        {"counter", "", "x", "COUNT(1,999,1,6)", 0, 0, "000012"},
        {"no quote: the text as it stands", "", "x", "[Code]+1", 0, 0, "K-7+1"},
        {"script with data as data", "", "x", "'<' + [Code] + '>'", 0, 0, "<K-7>"},
        {"zero is data", "", "0", "", 0, 0, "0"},
        {"GS1 separators", "", "01095011015300031714070410AB<gs>21XYZ", "", 1, 0,
         "01095011015300031714070410AB\x1d" "21XYZ"},
        {"GS1 separators in UTF-8", "", "10AB<gs>21XYZ", "", 1, 1, "10AB\x1d" "21XYZ"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Job j({"Code", "名称"}, {{"K-7", "二维码 ü"}});
        qrsettings(j);
        PAGENO = 12;
        Cell cell("qr-text.pdf");
        hqrcode q;
        placeqr(q, r.caption);
        q.colname = r.colname;
        q.expstr = r.expstr;
        q.gs1 = r.gs1;
        j.settings.utf8 = r.utf8;
        ASSERT_EQ(j.job.DrawQrCode(cell.p, 0, 0, &q), 0);
        cell.finish();
        const auto d = testsupport::decode(testsupport::renderPdfPageGray(cell.path, 0, 300), "QRCode");
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.bytes, r.decoded);
    }
    PAGENO = 1;
}

TEST(DrawQrCode, NothingToEncodeDrawsNothingAndErrorsRestoreTheFrame)
{
    Job j;
    qrsettings(j);
    Cell cell("qr-fail.pdf");
    hqrcode blank;
    placeqr(blank, "  ");
    EXPECT_EQ(j.job.DrawQrCode(cell.p, 0, 0, &blank), 1);
    hqrcode badcount;
    placeqr(badcount, "x", 10, 10, 20, 90);
    badcount.expstr = "COUNT(a,9)";
    EXPECT_THROW(j.job.DrawQrCode(cell.p, 0, 0, &badcount), EConvertError);
    j.settings.colorstart = 1;
    j.job.numcolor = "0_0_0_100:100_0_0_0";
    hqrcode badcolour;
    placeqr(badcolour, "x", 10, 10, 20, 180);
    badcolour.expstr = "'01'";  // too short a colour code
    EXPECT_THROW(j.job.DrawQrCode(cell.p, 0, 0, &badcolour), EConvertError);
    j.settings.colorstart = 0;
    // Data the element cannot carry is its error: a character the system
    // code page lacks would print as another one; level H holds no more
    // than 3057 digits.
    struct Refused {
        std::string text;
        const char* why;
    };
    for (const Refused& r : {Refused{"码 😀", kQrNotInCodePage}, Refused{std::string(4000, '7'), kQrTooLong}}) {
        hqrcode q;
        placeqr(q, String(r.text), 10, 10, 20, 270);
        q.level = 3;
        try {
            j.job.DrawQrCode(cell.p, 0, 0, &q);
            ADD_FAILURE() << r.why << " drawn";
        } catch (const Exception& e) {
            EXPECT_EQ(String(e.what()), String(r.why) + String(r.text));
        }
    }
    // A mode whose colours are missing draws in the element's colour, not
    // in its white background colour.
    hqrcode nocolours;
    placeqr(nocolours, "after the failures", 5, 10, 30);
    nocolours.qrtype = 2;
    nocolours.randomnum = 0;
    EXPECT_EQ(j.job.DrawQrCode(cell.p, 0, 0, &nocolours), 0);
    cell.finish();
    const auto img = testsupport::renderPdfPageGray(cell.path, 0, 300);
    const auto ink = texttests::inkof(img, 300);
    ASSERT_TRUE(ink.any);
    EXPECT_NEAR(ink.left, 5, 0.3);
    EXPECT_NEAR(ink.top, 10, 0.3);
    EXPECT_NEAR(ink.right, 35, 0.3);
    const auto d = testsupport::decode(img, "QRCode");
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.bytes, "after the failures");
    // Process black is black ink alone.
    const auto cover = testsupport::inkCoverage(cell.path);
    EXPECT_EQ(cover.c + cover.m + cover.y, 0);
    EXPECT_GT(cover.k, 0);
}

// Mode 3 with a 2 x 2 block grid: each quarter of the symbol in its colour.
TEST(DrawQrCode, BlockColoursFallInTheirQuarters)
{
    Job j;
    qrsettings(j);
    Cell cell("qr-blocks.pdf");
    hqrcode q;
    placeqr(q, "quarters", 30, 10, 40);
    q.qrtype = 3;
    q.rows = q.cols = 2;
    q.crosscolor = "0_0_0_100:100_0_0_0:0_100_0_0:0_0_100_0";
    ASSERT_EQ(j.job.DrawQrCode(cell.p, 0, 0, &q), 0);
    cell.finish();
    const auto rgb = testsupport::renderPdfPageRgb(cell.path, 0, 100);
    // The finder patterns' outer rings are dark in every symbol: sample
    // them (module 0 of rows 1..5), in the top-left, top-right and
    // bottom-left quarters.
    const double px = 100 / 25.4;
    auto at = [&](double xmm, double ymm) {
        const uint8_t* c = rgb.at(int(xmm * px), int(ymm * px));
        return std::array<int, 3>{c[0], c[1], c[2]};
    };
    const double m = 40.0 / 21;  // "quarters" fits version 1
    const auto tl = at(30 + m / 2, 10 + 3.5 * m), tr = at(70 - m / 2, 10 + 3.5 * m), bl = at(30 + m / 2, 50 - 3.5 * m);
    EXPECT_LT(tl[0] + tl[1] + tl[2], 150);           // black
    EXPECT_TRUE(tr[0] < 80 && tr[1] > 120 && tr[2] > 120) << tr[0] << " " << tr[1] << " " << tr[2];  // cyan
    EXPECT_TRUE(bl[0] > 120 && bl[1] < 80 && bl[2] > 80) << bl[0] << " " << bl[1] << " " << bl[2];   // magenta
}

TEST(GradientCurve, TheDefaultDiagonalGivesFiveHundredTenPointsOnIt)
{
    CvPoint pts[11];
    for (int i = 0; i < 11; ++i) pts[i] = CvPoint(25.0f * i, 25.0f * i);
    std::vector<CvPoint> out;
    TGradientCurve::createCurve(pts, 11, out);
    ASSERT_EQ(out.size(), 510u);
    for (const CvPoint& c : out) EXPECT_NEAR(c.x, c.y, 1e-3);
    EXPECT_NEAR(out.front().y, 0, 1e-4);
    EXPECT_NEAR(out.back().y, 250, 1e-3);
    std::vector<CvPoint> one;
    TGradientCurve::createCurve(pts, 1, one);
    EXPECT_EQ(one.size(), 1u);
}


// Plates: four plates take each ink on its own plate, the rotation carried;
// one plate takes the colour.
TEST(DrawQrCodePlates, InksGoToTheirPlatesTurnedWithTheElement)
{
    for (int planes : {4, 1}) {
        SCOPED_TRACE(planes);
        Job j;
        qrsettings(j);
        codetests::JobPlates plates(j, planes);
        TBitmap* plate = plates.bitmap;
        hqrcode q;
        placeqr(q, "plates", 10, 10, 25, 90);
        q.forecolor = planes == 4 ? "100_0_0_0" : "0_0_255";
        q.shapetype = 2;  // circles
        ASSERT_EQ(j.job.DrawQrCode(nullptr, 0, 0, &q), 0);
        const QImage& first = plate[0].image();
        const auto d = readqr(grayof(first));
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.bytes, "plates");
        const QRect box = testsupport::inkBoxExcept(first, qRgb(255, 255, 255), 60);
        const double mm = 25.4 / 300;
        EXPECT_NEAR(box.left() * mm, 10, 0.3);
        EXPECT_NEAR(box.top() * mm, 10, 0.3);
        EXPECT_NEAR((box.right() + 1) * mm, 35, 0.3);
        // Turned by 90 degrees: the finder patterns are no longer at the
        // top-left, top-right and bottom-left. The unturned symbol has its
        // top-right finder at the right; turned counter-clockwise it goes to
        // the top-left, and its bottom-left one to the bottom-right.
        const int m = int(25.0 / 21 / mm);
        auto darkat = [&](int mx, int my) {
            return qGray(first.pixel(box.left() + mx * m + m / 2, box.top() + my * m + m / 2)) < 200;
        };
        EXPECT_TRUE(darkat(0, 0));
        EXPECT_TRUE(darkat(20, 20));
        EXPECT_FALSE(darkat(20, 0) && darkat(20, 6) && darkat(14, 0));  // no finder top-right
        if (planes == 4) {
            int other = 0;
            for (int k = 1; k < 4; ++k) other += testsupport::countColor(plate[k].image(), qRgb(255, 255, 255), 0);
            EXPECT_EQ(other, 3 * plate[1].Width * plate[1].Height);
        } else {
            EXPECT_GT(testsupport::countColor(first, qRgb(0, 0, 255), 30), 1000);
        }
    }
}

}  // namespace

namespace {

// With TIFF modules the symbol is one image of a pixel per module, laid out
// as the vector symbol and dark where it is dark; without them the job draws
// vectors.
TEST(DrawQrCodeTiff, ModuleImageMatchesTheVectorSymbol)
{
    testsupport::GrayImage pages[3];
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        Job j;
        qrsettings(j);
        j.settings.tiff = mode == 0 ? 0 : 1;
        j.settings.qtiff = mode == 2 ? 1 : 0;
        Cell cell("qr-tiff.pdf");
        hqrcode q;
        placeqr(q, "ABC123 module image", 30, 10, 40, 90);
        ASSERT_EQ(j.job.DrawQrCode(cell.p, 0, 0, &q), 0);
        cell.finish();
        pages[mode] = testsupport::renderPdfPageGray(cell.path, 0, 150);
        const auto d = testsupport::decode(pages[mode], "QRCode");
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.bytes, "ABC123 module image");
        const auto list = testsupport::runTool({"pdfimages", "-list", cell.path});
        const bool image = list.output.find("image") != std::string::npos;
        EXPECT_EQ(image, mode == 2) << list.output;
    }
    // Module centres agree between the vector symbol and the image.
    CQR_Encode enc;
    const std::string data = "ABC123 module image";
    ASSERT_TRUE(enc.EncodeData(1, 0, true, -1, data.data(), int(data.size())));
    const int n = enc.m_nSymbleSize;
    const double px = 150 / 25.4, m = 40.0 / n;
    int differ = 0;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            const int x = int((30 + (i + 0.5) * m) * px), y = int((10 + (k + 0.5) * m) * px);
            differ += (pages[0].at(x, y) < 128) != (pages[2].at(x, y) < 128);
        }
    EXPECT_EQ(differ, 0);
}

}  // namespace

namespace {

// With tracing on, a drawn QR code appends one statement whose packed
// colours give every module's digit; a code that cannot be traced is left
// out with the reason.
TEST(DrawQrCodeTrace, OneStatementPerCodeWithEveryModulesDigit)
{
    const std::string path = texttests::tempfile("qr-trace.sql");
    Job j;
    qrsettings(j);
    j.settings.outsql = 1;
    j.job.pfile = std::fopen(path.c_str(), "wb");
    j.job.batchid = "42";
    j.job.corpid = "7";
    j.job.packno = "P'1";
    Cell cell("qr-trace.pdf");
    hqrcode q;
    placeqr(q, "A1/B2/ABC123");
    q.qrtype = 2;
    q.randomnum = 3;
    q.randomcolor = "0_0_0_100:100_0_0_60:0_100_60_30";
    ASSERT_EQ(j.job.DrawQrCode(cell.p, 0, 0, &q), 0);
    hqrcode refused;
    placeqr(refused, "A1/B\\2", 60, 20);
    EXPECT_EQ(j.job.DrawQrCode(cell.p, 0, 0, &refused), 1);
    EXPECT_EQ(j.job.errors.size(), 1u);
    cell.finish();
    std::fclose(j.job.pfile);
    j.job.pfile = nullptr;
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string sql = ss.str();
    ASSERT_EQ(std::count(sql.begin(), sql.end(), '\n'), 1) << sql;
    EXPECT_EQ(sql.rfind("insert into tp_trace_code (batchid,code,parentcode,token,spid,corpid,colorhead,colordesc,"
                        "colorcnt) values (42,'ABC123','P''1','','',7,'",
                        0),
              0u)
        << sql;
    std::vector<long long> values;
    for (size_t at = sql.find("char("); at != std::string::npos; at = sql.find("char(", at + 1))
        values.push_back(std::stoll(sql.substr(at + 5)));
    CQR_Encode enc;
    const std::string data = "A1/B2/ABC123";
    ASSERT_TRUE(enc.EncodeData(1, 0, true, -1, data.data(), int(data.size())));
    const int n = enc.m_nSymbleSize;
    ASSERT_EQ(int(values.size()), (n * n + 2) / 3);
    int idx = 0, wrong = 0;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k, ++idx) {
            long long v = values[size_t(idx / 3)];
            for (int e = 0; e < idx % 3; ++e) v /= 5;
            const int digit = int(v % 5);
            wrong += (digit == 4) != (enc.m_byModuleData[i][k] == 0);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_NE(sql.find("," + std::to_string(n) + ");"), std::string::npos);
    // The refused code left no ink.
    EXPECT_FALSE(texttests::inkof(testsupport::renderPdfPageGray(cell.path, 0, 100), 100, 160, 61, 15).any);
}

}  // namespace
