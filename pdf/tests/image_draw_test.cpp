// Picture elements drawn by the job: where the picture lands for each way of
// choosing its file, PDF pages as pictures, what is refused and reported,
// handles across output documents, and plate TIFFs read back from
// Ghostscript's separations.
#include <QDir>
#include <QFile>
#include <QImage>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>

#include "pdf/tests/code_fixture.h"
#include "testsupport/deadline.h"
#include "testsupport/http_server.h"
#include "testsupport/tool_run.h"
#include "vcl/graphics.h"

namespace {

using texttests::Cell;
using texttests::Job;

// The box (mm from the label's top-left corner) of the page's red pixels.
texttests::Ink redof(const std::string& pdf, int page = 0)
{
    // At 150 dpi a pixel is 25.4 / 150 = 0.17 mm, so an edge lost to smoothing stays well inside
    // the 0.5 mm the callers allow.
    const auto rgb = testsupport::renderPdfPageRgb(pdf, page, 150);
    testsupport::GrayImage g(rgb.width, rgb.height);
    for (int y = 0; y < rgb.height; ++y)
        for (int x = 0; x < rgb.width; ++x) {
            const uint8_t* p = rgb.at(x, y);
            // Red turns to black and the rest to white, so the ink finder sees the picture alone.
            // A half-covered edge pixel, about (255, 128, 128), counts as paper.
            g.at(x, y) = p[0] > 200 && p[1] < 60 && p[2] < 60 ? 0 : 255;
        }
    return texttests::inkof(g, 150, 128);
}

// A folder of pictures: red.png (60 x 30 pixels), red.pdf (a 2:1 red page
// made by Ghostscript), b.pdf as its twin.
struct Pictures {
    QString dir;
    Pictures()
    {
        dir = QString::fromStdString(texttests::tempfile("pictures"));
        QDir().mkpath(dir);
        // Twice as wide as high, so a picture that keeps its proportions can be told from one
        // stretched to a square box.
        QImage red(60, 30, QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        EXPECT_TRUE(red.save(dir + "/red.png"));
        const QString ps = dir + "/red.ps";
        QFile f(ps);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The page is 72 x 36 points and the rectangle fills it to the edges, so the red box on
        // the drawn label is also the box of the placed page.
        f.write("%!PS\n<< /PageSize [72 36] >> setpagedevice 1 0 0 setrgbcolor 0 0 72 36 rectfill showpage\n");
        // Closing flushes QFile's buffer; Ghostscript, a separate reader of the file, could
        // otherwise find it empty or cut short.
        f.close();
        std::string report;
        EXPECT_TRUE(testsupport::psToPdf(ps.toStdString(), (dir + "/red.pdf").toStdString(), &report)) << report;
        QFile::copy(dir + "/red.pdf", dir + "/b.pdf");
        // The same bytes under a name in capitals: when this one is refused, the spelling of the
        // name is the cause and not the content.
        QFile::copy(dir + "/red.pdf", dir + "/UP.PDF");
        // A folder whose name holds a "$", and a picture of 300 x 150 pixels.
        QDir().mkpath(dir + "/a$b");
        QFile::copy(dir + "/red.png", dir + "/a$b/red.png");
        QImage wide(300, 150, QImage::Format_RGB32);
        wide.fill(qRgb(255, 0, 0));
        EXPECT_TRUE(wide.save(dir + "/wide.png"));
        // Opening a pipe that has no writer blocks the reader. The .png ending keeps the name from
        // giving it away.
        EXPECT_EQ(::mkfifo((dir + "/pipe.png").toLocal8Bit().constData(), 0600), 0);
        // The link itself looks like an ordinary name; what it leads to is a device that delivers
        // bytes without end.
        EXPECT_TRUE(QFile::link("/dev/urandom", dir + "/noise.png"));
    }
    // The file need not exist: the rows also use this for names that are missing and for
    // wildcards.
    String path(const QString& name) const { return String(dir + "/" + name); }
};

bool anyerror(const PDFThread& job, const char* text)
{
    // Pos counts from 1 and gives 0 when the text is absent, so a match at the very start still
    // counts.
    for (const String& e : job.errors)
        if (e.Pos(text) > 0) return true;
    return false;
}

TEST(DrawImage, EachWayOfChoosingTheFilePlacesThePictureInItsBox)
{
    Pictures pics;
    struct Row {
        const char* name;
        // Each row fills exactly one of these three, so the picture can come from one source only:
        // a column of the record, an expression or a fixed path.
        String colname, expstr, pathname;
        // As the rows use it, option 1 stretches to the box, 0 keeps the proportions and 2 takes
        // the picture's own size.
        int option, degree;
        double l, t, w, h;
        // Where the red lands; an empty box: nothing drawn, `error` listed.
        double left, top, right, bottom;
        const char* error;
    };
    const String dir = String(pics.dir);
    // The expected boxes follow from centring. Kept proportions: a 2:1 picture in a 20 x 20 box is
    // 20 x 10, so its top is 10 + (20 - 10) / 2 = 15. Own size: 300 x 150 pixels at 300 dpi are
    // 25.4 x 12.7 mm about the centre (40, 20), so the left edge is 40 - 12.7 = 27.3. The row of
    // pages ends at 10 + 30 + 20 = 60, the second page starting 30 mm after the first.
    const Row rows[] = {
        {"static, stretched", "", "", pics.path("red.png"), 1, 0, 20, 10, 40, 20, 20, 10, 60, 30, nullptr},
        {"kept proportions", "", "", pics.path("red.png"), 0, 0, 20, 10, 20, 20, 20, 15, 40, 25, nullptr},
        {"a quarter turn keeps the box", "", "", pics.path("red.png"), 1, 90, 20, 10, 40, 20, 20, 10, 60, 30, nullptr},
        {"bound column", "pic", "", "", 1, 0, 10, 10, 30, 20, 10, 10, 40, 30, nullptr},
        {"expression without quotes", "", "[folder]/red.png", "", 1, 0, 10, 10, 30, 20, 10, 10, 40, 30, nullptr},
        {"evaluated expression", "", "[folder] + \"/red.png\"", "", 1, 0, 10, 10, 30, 20, 10, 10, 40, 30, nullptr},
        {"a \"$\" of the data stays a \"$\"", "", "[dollar] + \"/red.png\"", "", 1, 0, 10, 10, 30, 20, 10, 10, 40, 30,
         nullptr},
        {"its own size at 300 dpi", "", "", pics.path("wide.png"), 2, 0, 20, 10, 40, 20, 27.3, 13.65, 52.7, 26.35,
         nullptr},
        {"wildcard in its own folder", "", "", pics.path("r*.png"), 1, 0, 10, 10, 30, 20, 10, 10, 40, 30, nullptr},
        {"a PDF page", "", "", pics.path("red.pdf"), 1, 0, 30, 20, 40, 10, 30, 20, 70, 30, nullptr},
        {"a PDF page at a quarter turn keeps w by h", "", "", pics.path("red.pdf"), 0, 90, 30, 10, 40, 20, 40, 0, 60, 40,
         nullptr},
        {"a row of PDF pages", "", "mpic=[folder] + \"|red#b:30:0\"", "", 1, 0, 10, 10, 20, 10, 10, 10, 60, 20, nullptr},
        {"missing file", "", "", pics.path("none.png"), 1, 0, 10, 10, 30, 20, 0, 0, 0, 0, "图片文件不存在"},
        {"a pipe is no picture", "", "", pics.path("pipe.png"), 1, 0, 10, 10, 30, 20, 0, 0, 0, 0, "图片文件不存在"},
        {"a device is no picture", "", "", "/dev/zero", 1, 0, 10, 10, 30, 20, 0, 0, 0, 0, "图片文件不存在"},
        {"a link to a device is no picture", "", "", pics.path("noise.png"), 1, 0, 10, 10, 30, 20, 0, 0, 0, 0,
         "图片文件不存在"},
        {"a record that names a device", "device", "", "", 1, 0, 10, 10, 30, 20, 0, 0, 0, 0, "图片文件不存在"},
        {"wildcard without a match", "", "", pics.path("q*.png"), 1, 0, 10, 10, 30, 20, 0, 0, 0, 0, "图片文件不存在"},
        {"capital PDF is no page", "", "", pics.path("UP.PDF"), 1, 0, 10, 10, 30, 20, 0, 0, 0, 0, "无法载入图片"},
        {"a web address nobody answers", "", "", "http://127.0.0.1:9/x.png", 1, 0, 10, 10, 30, 20, 0, 0, 0, 0,
         "网络图片"},
        {"bad expression", "", "nosuchfunction(\"x\")", "", 1, 0, 10, 10, 30, 20, 0, 0, 0, 0, "图片表达式错误"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new job for each row, so an error reported by one row cannot satisfy or spoil the
        // next.
        Job j({"pic", "folder", "dollar", "device"}, {{pics.path("red.png"), dir, dir + "/a$b", "/dev/zero"}});
        j.settings.dpi = 300;
        Cell cell("image.pdf");
        himage im;
        codetests::placebox(im, "image", r.l, r.t, r.w, r.h, r.degree);
        im.colname = r.colname;
        im.expstr = r.expstr;
        im.pathname = r.pathname;
        im.option = r.option;
        im.imghandle = -1;
        {
            // A reader held by a pipe or a device would never come back.
            testsupport::Deadline bound(std::string("drawing the picture: ") + r.name);
            j.job.DrawImage(cell.p, 0, 0, &im);
        }
        cell.finish();
        const auto red = redof(cell.path);
        if (!r.error) {
            // The message after << is evaluated only when the check fails, that is when the list
            // has an entry, so front() is never called on an empty list here.
            EXPECT_TRUE(j.job.errors.empty()) << j.job.errors.front().toStdString();
            // The box has no meaning without red pixels, so the test stops here before comparing
            // its edges.
            ASSERT_TRUE(red.any);
            EXPECT_NEAR(red.left, r.left, 0.5);
            EXPECT_NEAR(red.top, r.top, 0.5);
            EXPECT_NEAR(red.right, r.right, 0.5);
            EXPECT_NEAR(red.bottom, r.bottom, 0.5);
        } else {
            EXPECT_FALSE(red.any);
            EXPECT_TRUE(anyerror(j.job, r.error)) << (j.job.errors.empty() ? "" : j.job.errors.front().toStdString());
        }
    }
}

TEST(DrawImage, HandlesStayInTheirDocumentAndFailedOpensAreTriedAgain)
{
    Pictures pics;
    Job j({"pic"}, {{pics.path("red.png")}});
    // One PDF object writes both documents. Its address stays the same, so it cannot tell the job
    // that picture handles from the first document have expired.
    PDF* p = PDF_new();
    // The elements live outside the loops, so whatever the job stores in them during the first
    // document is still there when the second begins.
    himage fixed, bound, page;
    codetests::placebox(fixed, "image", 10, 10, 20, 10);
    fixed.pathname = pics.path("red.png");
    fixed.option = 1;
    fixed.imghandle = -1;
    codetests::placebox(bound, "image", 40, 10, 20, 10);
    bound.colname = "pic";
    bound.option = 1;
    // A PDF picture that is no PDF yet: refused, and read again once it is one.
    const QString late = pics.dir + "/late.pdf";
    QFile bad(late);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a pdf");
    bad.close();
    codetests::placebox(page, "image", 70, 10, 20, 10);
    page.pathname = String(late);
    page.option = 1;
    std::vector<std::string> files;
    for (int doc = 0; doc < 2; ++doc) {
        // The first file is rendered after the second is written, so the two calls must give
        // different paths.
        files.push_back(texttests::tempfile("doc.pdf"));
        ASSERT_EQ(PDF_begin_document(p, files.back().c_str(), 0, ""), 1);
        // The number changes before the first draw into the new document; a later change would let
        // that draw meet the old document's state.
        ++j.job.docno;
        j.job.begin = 1;
        for (int sheet = 0; sheet < 2; ++sheet) {
            PDF_begin_page_ext(p, 100 * 2.83465, 60 * 2.83465, "");
            // 2.83465 is 72 / 25.4, points to a millimetre. Scaling comes before the translation
            // so that 50 and 30 are millimetres and the origin lands at the label's centre; the
            // other way round they would be points.
            PDF_scale(p, 2.83465, 2.83465);
            PDF_translate(p, 50, 30);
            j.job.pageno = doc * 2 + sheet + 1;
            for (himage* e : {&fixed, &bound, &page}) j.job.DrawImage(p, 0, 0, e);
            PDF_end_page_ext(p, "");
        }
        PDF_end_document(p, "");
        if (doc == 0) {
            // QFile::copy does not overwrite, so the bad file has to go first. The exchange
            // happens between the documents, which leaves both sheets of the first one with the
            // bad file.
            QFile::remove(late);
            QFile::copy(pics.dir + "/red.pdf", late);
        }
    }
    PDF_delete(p);
    // The late file is drawn four times: twice bad in the first document, twice good in the
    // second. A single error means that the second failure was not reported again.
    ASSERT_EQ(j.job.errors.size(), 1u) << "the bad PDF once";
    EXPECT_GT(j.job.errors[0].Pos("无法打开PDF图片"), 0);
    for (int doc = 0; doc < 2; ++doc)
        for (int sheet = 0; sheet < 2; ++sheet) {
            SCOPED_TRACE(doc * 2 + sheet);
            EXPECT_TRUE(testsupport::qpdfCheck(files[size_t(doc)]));
            const auto rgb = testsupport::renderPdfPageRgb(files[size_t(doc)], sheet, 100);
            // The three points probed below are the centres of the 20 x 10 mm boxes, for example
            // 10 + 20 / 2 = 20 across and 10 + 10 / 2 = 15 down. Low green tells red from white
            // paper.
            auto redat = [&](double xmm, double ymm) {
                const uint8_t* px = rgb.at(int(xmm / 25.4 * 100), int(ymm / 25.4 * 100));
                return px[0] > 200 && px[1] < 60;
            };
            EXPECT_TRUE(redat(20, 15));
            EXPECT_TRUE(redat(50, 15));
            EXPECT_EQ(redat(80, 15), doc == 1);
        }
}

TEST(DrawImage, OnlyTheFilesTheJobDownloadedAreDeleted)
{
    Pictures pics;
    Job j;
    // A downloader that leaves its file in the work folder and says so.
    const String got = pics.path("got.png");
    // Replacing the download keeps the network out of this test. Entering the path in downloaded_
    // is what marks the file as the job's own; the local picture below is never entered there.
    j.job.download = [&](const String&, himage* obj) {
        QFile::copy(pics.dir + "/red.png", got.qt());
        obj->pathname = got;
        j.job.downloaded_.insert(got.toStdString());
        return true;
    };
    Cell cell("download.pdf");
    himage web, local;
    codetests::placebox(web, "image", 10, 10, 20, 10);
    web.pathname = "https://pictures.example/get?id=7";
    web.option = 1;
    codetests::placebox(local, "image", 40, 10, 20, 10);
    local.pathname = pics.path("red.png");
    local.option = 1;
    local.imghandle = -1;
    j.job.DrawImage(cell.p, 0, 0, &web);
    j.job.DrawImage(cell.p, 0, 0, &local);
    cell.finish();
    EXPECT_TRUE(j.job.errors.empty());
    EXPECT_FALSE(QFile::exists(got.qt())) << "used once, then deleted";
    EXPECT_TRUE(QFile::exists(pics.dir + "/red.png")) << "the user's picture stays";
    // The box spans both pictures: its left edge is the web picture's, its right edge 40 + 20 = 60
    // the local one's, so both were drawn.
    const auto red = redof(cell.path);
    EXPECT_NEAR(red.left, 10, 0.5);
    EXPECT_NEAR(red.right, 60, 0.5);
}

TEST(DrawImage, AWebPictureIsFetchedForEachUseAndDeletedAfterDrawing)
{
    Pictures pics;
    QFile png(pics.dir + "/red.png");
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    testsupport::HttpServer server;
    server.route("/get?id=123", {200, png.readAll().toStdString(), 0});
    server.route("/gone?id=9", {404, "no", 0});
    Job j({"url"}, {{String(server.url("/get?id=123"))}});
    j.job.tempdir = String(pics.dir + "/work/");
    Cell cell("web.pdf");
    himage im;
    codetests::placebox(im, "image", 10, 10, 30, 20);
    im.colname = "url";
    im.option = 1;
    // The address comes from the record's column on both uses, so the local path that the first
    // use leaves in pathname does not replace it.
    for (int use = 0; use < 2; ++use) j.job.DrawImage(cell.p, 0, 0, &im);
    EXPECT_EQ(server.requests(), 2);
    // The name is built from the address and ends in .jpg although the server sent PNG bytes, so
    // the picture has to be recognised by its content.
    EXPECT_EQ(im.pathname, String(pics.dir + "/work/123.jpg"));
    EXPECT_FALSE(QFile::exists(im.pathname.qt())) << "deleted after drawing";
    himage gone;
    codetests::placebox(gone, "image", 50, 10, 30, 20);
    gone.pathname = String(server.url("/gone?id=9"));
    j.job.DrawImage(cell.p, 0, 0, &gone);
    cell.finish();
    EXPECT_TRUE(anyerror(j.job, "网络图片下载失败"));
    const auto red = redof(cell.path);
    EXPECT_NEAR(red.left, 10, 0.5);
    // The refused picture's box begins at 50, so a right edge of 40 also shows that nothing of it
    // was drawn.
    EXPECT_NEAR(red.right, 40, 0.5);

    // The names the downloads take in the work folder.
    const std::pair<const char*, const char*> names[] = {
        {"https://a.example/get?id=123", "123.jpg"},
        {"https://a.example/p.png", "https___a.example_p.png.jpg"},
        {"https://a.example/q?x=../../etc/passwd", ".._.._etc_passwd.jpg"},
        {"https://a.example/q?x=", "_.jpg"},
    };
    // With an "=", what follows it is the name; without one, the whole address is. Slashes and
    // colons become underscores, so "../../etc/passwd" turns into ".._.._etc_passwd" and cannot
    // lead out of the work folder. An empty value still yields a name.
    for (const auto& [url, name] : names) EXPECT_EQ(downloadname(url), String(name)) << url;
    EXPECT_LE(downloadname(String(std::string(500, 'a'))).Length(), 110);
}

// A server that sends fast enough for the low-speed bound but would take
// long in all is cut off at the download time limit: that record's picture
// fails with the reason, no part of it stays, and the job goes on.
TEST(DrawImage, AWebPictureThatTakesLongerThanTheLimitIsThatRecordsError)
{
    Pictures pics;
    testsupport::HttpServer server;
    // 2,000 bytes a second, 100,000 bytes: 50 s.
    server.route("/slow?id=7", {200, std::string(100000, 'x'), 0, 200, 100});
    Job j({"url"}, {{String(server.url("/slow?id=7"))}});
    j.settings.downloadseconds = 1;
    j.job.tempdir = String(pics.dir + "/work/");
    Cell cell("slow.pdf");
    himage im;
    codetests::placebox(im, "image", 10, 10, 30, 20);
    im.colname = "url";
    im.option = 1;
    j.job.DrawImage(cell.p, 0, 0, &im);
    cell.finish();
    EXPECT_TRUE(anyerror(j.job, "网络图片下载失败")) << (j.job.errors.empty() ? "" : j.job.errors.front().toStdString());
    EXPECT_TRUE(anyerror(j.job, "longer than 1 s")) << (j.job.errors.empty() ? "" : j.job.errors.front().toStdString());
    // Hidden files are listed too, so a partial download kept under a dot name would be noticed.
    EXPECT_TRUE(QDir(pics.dir + "/work").entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(ReadTiff, GhostscriptPlatesArriveRowByRowAndOtherImagesAreRefused)
{
    Pictures pics;
    // A cyan square on the left half of a small page.
    const QString ps = pics.dir + "/cyan.ps";
    QFile f(ps);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Pure cyan over x from 0 to 36 of a page 72 points wide: the cyan plate has one inked half
    // and one empty half.
    f.write("%!PS\n<< /PageSize [72 36] >> setpagedevice 1 0 0 0 setcmykcolor 0 0 36 36 rectfill showpage\n");
    f.close();
    const std::string pdf = (pics.dir + "/cyan.pdf").toStdString();
    ASSERT_TRUE(testsupport::psToPdf(ps.toStdString(), pdf));
    struct Row {
        const char* device;
        TPixelFormat format;
    } rows[] = {{"tiffsep", pf8bit}, {"tiffsep1", pf1bit}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.device);
        const std::string out = (pics.dir + "/" + r.device + ".tif").toStdString();
        // At 72 dpi a point is one pixel, so the plate is 72 x 36 pixels and the ink ends at
        // column 36. The tool has finished before ReadTiff is called, so no wait for the plate is
        // involved.
        const auto gs = testsupport::runTool({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", std::string("-sDEVICE=") + r.device,
                                              "-r72", "-sOutputFile=" + out, pdf});
        ASSERT_EQ(gs.exitCode, 0) << gs.output;
        const std::string cyan = (pics.dir + "/" + r.device + "(Cyan).tif").toStdString();
        ASSERT_TRUE(std::filesystem::exists(cyan));
        Job j;
        TBitmap bmp;
        // With a bitmap given, each failing way out of ReadTiff adds an error first, so front()
        // has something to show.
        ASSERT_TRUE(j.job.ReadTiff(String(cyan), &bmp)) << j.job.errors.front().toStdString();
        EXPECT_EQ(bmp.PixelFormat, r.format);
        ASSERT_EQ(bmp.Width, 72);
        ASSERT_EQ(bmp.Height, 36);
        // Ink on the left half, none on the right, whatever way round the
        // device writes darkness: the two halves differ, each is even.
        auto sample = [&](int x, int y) {
            const auto* row = static_cast<const unsigned char*>(bmp.ScanLine[y]);
            // One-bit rows hold the leftmost pixel in the highest bit: x = 10 is in byte 1,
            // shifted right by 7 - 2 = 5. These are stored values, read without the colour table.
            return r.format == pf8bit ? int(row[x]) : (row[x / 8] >> (7 - x % 8)) & 1;
        };
        EXPECT_NE(sample(10, 18), sample(60, 18));
        // The paired points lie in different rows, so a row that was skipped or filled wrongly can
        // show up as a difference within one half.
        EXPECT_EQ(sample(10, 5), sample(30, 30));
        EXPECT_EQ(sample(40, 5), sample(70, 30));
    }
    // An RGB TIFF is no plate; a plate that never appears, or a pipe, ends
    // the wait.
    QImage rgb(8, 8, QImage::Format_RGB32);
    rgb.fill(Qt::red);
    ASSERT_TRUE(rgb.save(pics.dir + "/rgb.tif", "TIFF"));
    Job j;
    // ReadTiff looks every 200 ms until the limit has passed, so 400 ms means about three looks,
    // at 0, 200 and 400.
    j.job.tiffwaitms = 400;
    TBitmap bmp;
    // This file opens at the first look and is refused for its samples per pixel, before the
    // bitmap is touched.
    EXPECT_FALSE(j.job.ReadTiff(pics.path("rgb.tif"), &bmp));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(j.job.ReadTiff(pics.path("never.tif"), &bmp));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    ASSERT_EQ(::mkfifo((pics.dir + "/pipe.tif").toLocal8Bit().constData(), 0600), 0);
    // The pipe exists, so it counts as seen, but it is not a regular file and TIFFOpen is never
    // called on it. That is why its error says it cannot be opened, while the absent plate is
    // reported as not produced.
    EXPECT_FALSE(j.job.ReadTiff(pics.path("pipe.tif"), &bmp));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Checked before the indexing below; the errors stand in the order of the three calls.
    ASSERT_EQ(j.job.errors.size(), 3u);
    EXPECT_GT(j.job.errors[0].Pos("1位或8位"), 0);
    EXPECT_GT(j.job.errors[1].Pos("未生成"), 0) << "a plate that never appeared";
    EXPECT_GT(j.job.errors[2].Pos("无法打开"), 0);
}

}  // namespace
