// Random anti-counterfeit QR elements drawn by the job: the symbol reads at
// every angle, the trace statement's packed colours are the colours printed,
// the grid head is the grid printed, a fixed seed repeats the job, codes
// that cannot be traced or encoded are left out with the reason, and each
// record's trace line holds that record's own value.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <QImage>
#include <QRegularExpression>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "pdf/tests/code_fixture.h"
#include "symbols/qr_encode.h"

namespace {

using texttests::Cell;
using texttests::Job;

const TColor kGroup[3] = {0x0000c0, 0x008000, 0xc00000};  // red, green, blue (0xBBGGRR)

void placerq(hrandqr& q, const String& data, int type, int degree = 0)
{
    q.classname = "randqr";
    q.caption = data;
    q.l = 30;
    q.t = 10;
    q.w = 40;
    q.h = 40;
    q.degree = degree;
    q.level = 1;
    q.qrtype = type;
    q.randomnum = 3;
    for (int k = 0; k < 3; ++k) q.ramdomcolorarr[k] = kGroup[k];
    q.rows = q.cols = 2;
    q.crosscolor = "192_0_0:0_128_0:0_0_192:128_0_128";
    q.crosscolorarr[0] = 0x0000c0;
    q.crosscolorarr[1] = 0x008000;
    q.crosscolorarr[2] = 0xc00000;
    q.crosscolorarr[3] = 0x800080;
}

// A job that traces into a file of its own, over the records given.
struct TraceJob : Job {
    std::string path = texttests::tempfile("trace.sql");
    explicit TraceJob(bool trace = true, const std::vector<String>& columns = {},
                      const std::vector<std::vector<String>>& rows = {})
        : Job(columns, rows)
    {
        settings.outsql = trace ? 1 : 0;
        settings.loctype = 1;
        settings.pmaskno = -1;
        job.pfile = std::fopen(path.c_str(), "wb");
        job.batchid = "42";
        job.corpid = "7";
        job.packno = "P1";
        job.token = "tok";
        job.spid = "sp";
        job.qrurl = "https://t.example";
    }
    ~TraceJob() { close(); }
    void close()
    {
        if (job.pfile) std::fclose(job.pfile);
        job.pfile = nullptr;
    }
    std::string statements()
    {
        close();
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Ten digit pictures for digit mode, each a dark bar in the middle of a
// white square, lent to the job.
std::vector<std::unique_ptr<TBitmap>> digitpictures(PDFThread& job)
{
    std::vector<std::unique_ptr<TBitmap>> pictures;
    for (int k = 0; k < 10; ++k) {
        pictures.push_back(std::make_unique<TBitmap>());
        pictures.back()->SetSize(100, 100);
        QImage& img = pictures.back()->image();
        img.fill(Qt::white);
        for (int y = 30; y < 70; ++y)
            for (int x = 40; x < 60; ++x) img.setPixel(x, y, qRgb(0, 0, 0));
        job.bmpmap[k] = pictures.back().get();
    }
    return pictures;
}

std::vector<int> packed(const std::string& sql)
{
    std::vector<int> v;
    static const QRegularExpression re("char\\((\\d+)\\)");
    auto it = re.globalMatch(QString::fromStdString(sql));
    while (it.hasNext()) v.push_back(it.next().captured(1).toInt());
    return v;
}

TEST(DrawRandQr, GroupColoursDecodeAndTheTraceHoldsEveryModulesColour)
{
    for (int degree : {0, 90, 180, 270}) {
        SCOPED_TRACE(degree);
        TraceJob j;
        Cell cell("randqr.pdf");
        hrandqr q;
        placerq(q, "https://t.example/CODE-0001", 2, degree);
        RandSeed = 5;
        j.job.DrawRandQr(cell.p, 0, 0, &q);
        cell.finish();
        ASSERT_TRUE(j.job.errors.empty()) << j.job.errors[0].toStdString();
        const auto d = testsupport::decode(testsupport::renderPdfPageGray(cell.path, 0, 300), "QRCode");
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.bytes, "https://t.example/CODE-0001");
        const std::string sql = j.statements();
        ASSERT_EQ(std::count(sql.begin(), sql.end(), '\n'), 1) << sql;
        EXPECT_NE(sql.find("values (0,42,'CODE-0001','P1','tok','sp',7,'"), std::string::npos) << sql;
        EXPECT_NE(sql.find(",concat(char("), std::string::npos) << sql;
        if (degree != 0) continue;
        // Unpack: base randomnum + 2, three modules a value, in the module
        // walk's order; each digit against the colour printed.
        CQR_Encode enc;
        const std::string data = "https://t.example/CODE-0001";
        ASSERT_TRUE(enc.EncodeData(1, 0, true, -1, data.data(), int(data.size())));
        const int n = enc.m_nSymbleSize;
        const std::vector<int> values = packed(sql);
        ASSERT_EQ(int(values.size()), (n * n + 2) / 3);
        const auto rgb = testsupport::renderPdfPageRgb(cell.path, 0, 200);
        const double px = 200 / 25.4, m = 40.0 / n;
        int idx = 0, mismatched = 0;
        for (int i = 0; i < n; ++i)
            for (int jj = 0; jj < n; ++jj, ++idx) {
                int v = values[size_t(idx / 3)];
                for (int k = 0; k < idx % 3; ++k) v /= 5;
                const int digit = v % 5;
                const uint8_t* c = rgb.at(int((30 + (i + 0.5) * m) * px), int((10 + (jj + 0.5) * m) * px));
                int seen;
                if (c[0] > 200 && c[1] > 200 && c[2] > 200) seen = 4;               // light
                else if (c[0] < 60 && c[1] < 60 && c[2] < 60) seen = 3;             // black finder
                else seen = c[0] > c[1] && c[0] > c[2] ? 0 : c[1] > c[2] ? 1 : 2;   // red, green, blue
                mismatched += seen != digit;
            }
        EXPECT_EQ(mismatched, 0);
    }
}

TEST(DrawRandQr, GridHeadIsTheGridPrinted)
{
    TraceJob j;
    Cell cell("randqr-grid.pdf");
    hrandqr q;
    placerq(q, "GRID-42", 3);
    RandSeed = 9;
    j.job.DrawRandQr(cell.p, 0, 0, &q);
    cell.finish();
    const std::string sql = j.statements();
    const QRegularExpression re("'([0-9a-f]{24})'");
    const auto m = re.match(QString::fromStdString(sql));
    ASSERT_TRUE(m.hasMatch()) << sql;
    const std::string head = m.captured(1).toStdString();
    const auto rgb = testsupport::renderPdfPageRgb(cell.path, 0, 200);
    const double px = 200 / 25.4;
    // The darkest coloured pixel next to the symbol's centre in each
    // quarter (the finder areas, black, lie in the outer corners).
    for (int k = 0; k < 4; ++k) {
        const double x0 = k % 2 ? 51 : 44, y0 = k / 2 ? 31 : 24;
        unsigned r = 0, g = 0, b = 0, best = 766;
        bool found = false;
        for (double yy = y0; yy < y0 + 5; yy += 0.2)
            for (double xx = x0; xx < x0 + 5; xx += 0.2) {
                const uint8_t* c = rgb.at(int(xx * px), int(yy * px));
                const unsigned sum = c[0] + c[1] + c[2];
                if (sum < best && !(c[0] < 60 && c[1] < 60 && c[2] < 60)) r = c[0], g = c[1], b = c[2], best = sum, found = true;
            }
        ASSERT_TRUE(found) << k;
        unsigned hr, hg, hb;
        std::sscanf(head.substr(size_t(k) * 6, 6).c_str(), "%2x%2x%2x", &hr, &hg, &hb);
        EXPECT_NEAR(int(r), int(hr), 40) << k;
        EXPECT_NEAR(int(g), int(hg), 40) << k;
        EXPECT_NEAR(int(b), int(hb), 40) << k;
    }
    EXPECT_NE(sql.find(",21022);"), std::string::npos) << sql;  // n x 1000 + cols x 10 + rows
}

TEST(DrawRandQr, FixedSeedRepeatsTheJob)
{
    std::string first;
    for (int run = 0; run < 2; ++run) {
        TraceJob j;
        Cell cell("randqr-seed.pdf");
        RandSeed = 1234;
        for (int type : {2, 3}) {
            hrandqr q;
            placerq(q, "SEED-" + IntToStr(type), type);
            j.job.DrawRandQr(cell.p, 0, 0, &q);
        }
        cell.finish();
        const auto img = testsupport::renderPdfPageRgb(cell.path, 0, 100);
        const std::string all = j.statements() + std::string(img.pixels.begin(), img.pixels.end());
        if (run == 0) first = all;
        else EXPECT_TRUE(all == first);
    }
}

// A code that cannot be traced or encoded is an error of the job, never a
// blank left without a word.
TEST(DrawRandQr, CodesThatCannotBeTracedOrEncodedAreLeftOutWithTheReason)
{
    struct Row {
        const char* name;
        const char* caption;
        const char* batchid;
        int randomnum;
    };
    const Row rows[] = {
        {"backslash", "C\\1", "42", 3},
        {"control character", "C\x01" "1", "42", 3},
        {"batch is no number", "C1", "4 2", 3},
        {"batch is empty", "C1", "", 3},
        {"batch is a lone minus", "C1", "-", 3},
        {"batch of 19 digits", "C1", "1234567890123456789", 3},
        {"batch of full-width digits", "C1", "\xEF\xBC\x94\xEF\xBC\x92", 3},
        {"packed numbers overflow", "C1", "42", 9},
        {"data that fits no symbol", nullptr, "42", 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TraceJob j;
        j.job.batchid = r.batchid;
        Cell cell("randqr-refused.pdf");
        hrandqr q;
        placerq(q, r.caption ? String(r.caption) : String(std::string(3000, 'Q')), 2);
        q.randomnum = r.randomnum;
        j.job.DrawRandQr(cell.p, 0, 0, &q);
        cell.finish();
        EXPECT_EQ(j.job.errors.size(), 1u);
        EXPECT_EQ(j.statements(), "");
        EXPECT_FALSE(texttests::inkof(testsupport::renderPdfPageGray(cell.path, 0, 50), 50).any);
    }
    // A quote is traced, doubled.
    TraceJob j;
    Cell cell("randqr-quote.pdf");
    hrandqr q;
    placerq(q, "O'Neil", 2);
    j.job.DrawRandQr(cell.p, 0, 0, &q);
    cell.finish();
    EXPECT_NE(j.statements().find("'O''Neil'"), std::string::npos);
}

// Whole numbers of up to 18 digits are traced as they stand; a statement
// with Chinese text is written in the code page (GBK), one of ASCII alone
// byte for byte.
TEST(DrawRandQr, TraceTakesLongNumbersAndWritesChineseInTheCodePage)
{
    TraceJob j;
    j.job.batchid = "-123456789012345678";
    for (const char* caption : {"C1", "\xE4\xBA\xA7\xE5\x93\x81" "1"}) {  // "产品1"
        Cell cell("randqr-gbk.pdf");
        hrandqr q;
        placerq(q, caption, 2);
        j.job.DrawRandQr(cell.p, 0, 0, &q);
        cell.finish();
    }
    EXPECT_TRUE(j.job.errors.empty());
    const std::string all = j.statements();
    EXPECT_NE(all.find("values (0,-123456789012345678,'C1',"), std::string::npos) << all;
    EXPECT_NE(all.find("'\xB2\xFA\xC6\xB7" "1'"), std::string::npos);  // 产品 in GBK
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 2);
}

TEST(DrawRandQr, DigitModeMarksThePictureAndTracesIt)
{
    TraceJob j;
    const auto pictures = digitpictures(j.job);
    j.job.shwu = 1;
    j.job.digittoken = "abcdef0123456789";
    Cell cell("randqr-digit.pdf");
    hrandqr q;
    placerq(q, "https://t.example/12345678901234567890", 2);
    j.job.DrawRandQr(cell.p, 0, 0, &q);
    cell.finish();
    const auto d = testsupport::decode(testsupport::renderPdfPageGray(cell.path, 0, 300), "QRCode");
    ASSERT_TRUE(d.ok) << d.error;
    const std::string sql = j.statements();
    EXPECT_NE(sql.find("values ('12345678901234567890','abcdef0123456789','"), std::string::npos) << sql;
    EXPECT_NE(sql.find("'0000004d4d4d'"), std::string::npos);
    CQR_Encode enc;
    const std::string data = "https://t.example/12345678901234567890";
    ASSERT_TRUE(enc.EncodeData(1, 0, true, -1, data.data(), int(data.size())));
    const int n = enc.m_nSymbleSize;
    EXPECT_NE(sql.find("," + std::to_string(n * 1000 + 4) + ");"), std::string::npos) << sql;
    // Modules over the picture print 70 % black: grey in the middle.
    const auto g = testsupport::renderPdfPageGray(cell.path, 0, 100);
    int grey = 0;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) grey += g.at(x, y) > 40 && g.at(x, y) < 160;
    EXPECT_GT(grey, 20);
}

TEST(DrawRandQr, SecondDocumentAndPlatesGetTheSameSymbol)
{
    TraceJob j(false);
    j.settings.xz = 1;
    Cell cell("randqr-1.pdf");
    Cell twin("randqr-2.pdf");
    j.job.PDFlib2 = twin.p;
    hrandqr q;
    placerq(q, "BOTH DOCUMENTS", 2, 90);
    j.job.DrawRandQr(cell.p, 0, 0, &q);
    cell.finish();
    twin.finish();
    for (const std::string& path : {cell.path, twin.path}) {
        const auto d = testsupport::decode(testsupport::renderPdfPageGray(path, 0, 300), "QRCode");
        ASSERT_TRUE(d.ok) << path << ": " << d.error;
        EXPECT_EQ(d.bytes, "BOTH DOCUMENTS");
    }
    Job r;
    codetests::JobPlates plates(r, 4);
    hrandqr onplates;
    placerq(onplates, "ON THE PLATES", 2);
    r.job.DrawRandQr(nullptr, 0, 0, &onplates);
    // The finders are process black: the K plate shows them, and with the
    // group colours on the other plates the code reads from their sum.
    QImage sum(plates.bitmap[0].image().size(), QImage::Format_RGB32);
    for (int y = 0; y < sum.height(); ++y)
        for (int x = 0; x < sum.width(); ++x) {
            int v = 255;
            for (int k = 0; k < 4; ++k) v = std::min(v, qGray(plates.bitmap[k].image().pixel(x, y)));
            sum.setPixel(x, y, qRgb(v, v, v));
        }
    const auto d = testsupport::decode(codetests::grayof(sum), "QRCode");
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.bytes, "ON THE PLATES");
}

// One job over three records, one table row a kind of code: every trace
// line holds its own record's value, and the symbol printed holds the data
// the design page encodes (the element's fixed text and the record's value).
// Random codes lose the platform address in the code column (or keep the
// whole data when the job has none); digit-mode lines carry the digit
// token, and without one no code is printed and each is an error; a plain
// QR code bound to a field records the field's value, not its caption.
TEST(DrawRandQrTrace, EachLineHoldsItsRecordsOwnValue)
{
    struct Row {
        const char* name;
        bool plain;                // a plain QR code instead of a random one
        const char* url;           // the random code's fixed text
        const char* qrurl;         // the platform address of the job
        bool digits;
        const char* digittoken;
        const char* values[3];     // the bound field's values
        const char* codes[3];      // the code column; null: nothing printed
    };
    const Row rows[] = {
        {"random, platform address taken off", false, "https://t.example/", "https://t.example", false, "",
         {"A-0001", "A-0002", "A-0003"}, {"A-0001", "A-0002", "A-0003"}},
        {"random, no platform address", false, "https://t.example/", "", false, "",
         {"A-0001", "A-0002", "A-0003"}, {"https://t.example/A-0001", "https://t.example/A-0002", "https://t.example/A-0003"}},
        {"random, the address in the value", false, "", "https://t.example", false, "",
         {"https://t.example/B-1", "https://t.example/B-2", "https://t.example/B-3"}, {"B-1", "B-2", "B-3"}},
        {"digit mode with its token", false, "https://t.example/", "https://t.example", true, "abcdef0123456789",
         {"10000000000000000001", "10000000000000000002", "10000000000000000003"},
         {"10000000000000000001", "10000000000000000002", "10000000000000000003"}},
        {"digit mode without a token", false, "https://t.example/", "https://t.example", true, "",
         {"10000000000000000001", "10000000000000000002", "10000000000000000003"}, {nullptr, nullptr, nullptr}},
        {"plain QR bound to a field", true, "", "", false, "",
         {"https://t.example/C-1", "https://t.example/x/C-2", "C-3"}, {"C-1", "C-2", "C-3"}},
    };
    // A row's failed assertion ends that row only.
    auto check = [](const Row& r) {
        SCOPED_TRACE(r.name);
        std::vector<std::vector<String>> records;
        for (const char* v : r.values) records.push_back({String(v)});
        TraceJob j(true, {"code"}, records);
        j.settings.qscale = 100;
        j.settings.pautoextent = true;
        j.job.qrurl = r.qrurl;
        j.job.shwu = r.digits ? 1 : 0;
        j.job.digittoken = r.digittoken;
        const auto pictures = digitpictures(j.job);
        hrandqr rq;
        placerq(rq, "DESIGN", 2);
        rq.colname = "code";
        rq.url = r.url;
        hqrcode qr;
        codetests::placebox(qr, "qrcode", 30, 10, 40, 40);
        qr.caption = "https://t.example/DESIGN";
        qr.colname = "code";
        qr.level = 1;
        qr.qrtype = -1;
        qr.shapetype = 1;
        qr.forecolor = "0_0_0_100";
        qr.backcolor = "0_0_0_0";
        Cell cell("trace-records.pdf");
        for (int k = 0; k < 3; ++k) {
            if (k) cell.nextpage();
            j.job.recno = k + 1;
            if (r.plain) j.job.DrawQrCode(cell.p, 0, 0, &qr);
            else j.job.DrawRandQr(cell.p, 0, 0, &rq);
        }
        cell.finish();
        std::vector<std::string> lines;
        std::istringstream in(j.statements());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        if (!r.codes[0]) {
            EXPECT_TRUE(lines.empty()) << lines[0];
            ASSERT_EQ(j.job.errors.size(), 3u);
            for (const String& e : j.job.errors) EXPECT_GT(e.Pos("digittoken"), 0) << e.toStdString();
        } else {
            EXPECT_TRUE(j.job.errors.empty()) << j.job.errors[0].toStdString();
            ASSERT_EQ(lines.size(), 3u);
        }
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k + 1);
            const auto page = testsupport::renderPdfPageGray(cell.path, k, 200);
            if (!r.codes[k]) {
                EXPECT_FALSE(texttests::inkof(page, 200).any) << "no code without its trace";
                continue;
            }
            const std::string code = r.codes[k];
            const std::string head = r.plain    ? "values (42,'" + code + "','P1',"
                                     : r.digits ? "values ('" + code + "','" + r.digittoken + "',"
                                                : "values (0,42,'" + code + "','P1',";
            EXPECT_NE(lines[size_t(k)].find(head), std::string::npos) << lines[size_t(k)];
            const auto d = testsupport::decode(page, "QRCode");
            ASSERT_TRUE(d.ok) << d.error;
            EXPECT_EQ(d.bytes, std::string(r.plain ? "" : r.url) + r.values[k]);
        }
    };
    for (const Row& r : rows) check(r);
}

}  // namespace
