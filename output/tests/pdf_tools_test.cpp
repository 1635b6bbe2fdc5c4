// The grey copy checked with qpdf and Ghostscript's ink coverage, and the
// main window's PDF tools driven as a user drives them.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <sstream>

#include <sys/stat.h>

#include "app/smartform.h"
#include "output/pdf_tools.h"
#include "testsupport/ghostscript_plates.h"
#include "testsupport/gui_test_app.h"
#include "testsupport/program_folder.h"
#include "testsupport/tool_run.h"
#include "vcl/dialogs.h"

namespace {

using testsupport::runTool;

std::string fixture(const char* name) { return std::string(TAVIK_TEST_DIR) + "/fixtures/" + name; }

QByteArray md5(const QString& file) {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5);
}

// C, M, Y, K coverage of every page, from Ghostscript's inkcov device.
std::vector<std::vector<double>> inkcov(const std::string& pdf) {
    auto r = runTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=inkcov", "-o", "-", pdf});
    std::vector<std::vector<double>> pages;
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::vector<double> v(4);
        std::string tag;
        if (l >> v[0] >> v[1] >> v[2] >> v[3] >> tag && tag == "CMYK") pages.push_back(v);
    }
    return pages;
}

TEST(GreyCopy, Names) {
    const struct {
        const char* in;
        const char* out;
    } rows[] = {
        {"D:\\scans\\label.pdf", "D:/scans/label_单黑.pdf"},
        {"/jobs/a.PDF", "/jobs/a_单黑.pdf"},
        {"/jobs/b.Pdf", "/jobs/b_单黑.pdf"},
        {"/jobs/x.pdf/label.pdf", "/jobs/x.pdf/label_单黑.pdf"},
        {"/jobs/中文/标签.pdf", "/jobs/中文/标签_单黑.pdf"},
        {"/jobs/noext", "/jobs/noext_单黑.pdf"},
    };
    for (const auto& r : rows) EXPECT_EQ(greycopyname(QString::fromUtf8(r.in)).qt(), QString::fromUtf8(r.out)) << r.in;
}

class GreyCopyFiles : public ::testing::Test {
protected:
    testsupport::ProgramFolder folder{false};
    QString make(const QString& rel) {
        QDir().mkpath(QFileInfo(folder.path(rel)).path());
        std::string report;
        EXPECT_TRUE(testsupport::psToPdf(fixture("colour.ps"), folder.path(rel).toStdString(), &report)) << report;
        return folder.path(rel);
    }
};

TEST_F(GreyCopyFiles, ColourPagesBecomeGreyBesideAnUnchangedInput) {
    for (const char* rel : {"中文目录/彩色.pdf", "caps/LABEL.PDF"}) {
        SCOPED_TRACE(rel);
        QString in = make(QString::fromUtf8(rel));
        auto colour = inkcov(in.toStdString());
        ASSERT_EQ(colour.size(), 2u);
        ASSERT_GT(colour[0][0], 0.001);  // the fixture has colour
        QByteArray before = md5(in);
        String error;
        ASSERT_TRUE(pdfgray(in, &error)) << error.toStdString();
        QString out = greycopyname(in).qt();
        EXPECT_NE(out, in);
        std::string report;
        EXPECT_TRUE(testsupport::qpdfCheck(out.toStdString(), &report)) << report;
        auto pages = inkcov(out.toStdString());
        ASSERT_EQ(pages.size(), 2u);
        for (const auto& p : pages) {
            EXPECT_EQ(p[0], 0);
            EXPECT_EQ(p[1], 0);
            EXPECT_EQ(p[2], 0);
            EXPECT_GT(p[3], 0);
        }
        EXPECT_EQ(md5(in), before);
        // Only the input and its copy are in the folder: no temporary left.
        EXPECT_EQ(QDir(QFileInfo(in).path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

// Share of a tiffsep plate's pixels that carry ink (0 is full ink, 255 none).
double inked(const std::filesystem::path& plate) {
    QImage image(QString::fromStdString(plate.string()));
    if (image.isNull()) return -1;
    image = image.convertToFormat(QImage::Format_Grayscale8);
    long n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 250;
    return double(n) / (image.width() * image.height());
}

// Spot colours, alone (Separation) and together (DeviceN), end on the black
// plate like the process colours: separated, the copy inks no spot plate.
TEST_F(GreyCopyFiles, SpotColoursGoToTheBlackPlate) {
    QDir().mkpath(folder.path("s"));
    const std::string in = folder.path("s/spot.pdf").toStdString();
    std::string report;
    ASSERT_TRUE(testsupport::psToPdf(fixture("spot.ps"), in, &report)) << report;
    const auto names = testsupport::separationNames(in);
    ASSERT_NE(std::find(names.begin(), names.end(), "Gold"), names.end());  // the fixture has spot plates
    ASSERT_NE(std::find(names.begin(), names.end(), "Silver"), names.end());
    ASSERT_GT(inked(testsupport::writeSeparations(in, 36) / "p(Gold).tif"), 0.1);

    String error;
    ASSERT_TRUE(pdfgray(QString::fromStdString(in), &error)) << error.toStdString();
    const std::string out = greycopyname(QString::fromStdString(in)).qt().toStdString();
    EXPECT_TRUE(testsupport::qpdfCheck(out, &report)) << report;
    const auto dir = testsupport::writeSeparations(out, 36);
    ASSERT_FALSE(dir.empty());
    for (const char* plate : {"Cyan", "Magenta", "Yellow", "Gold", "Silver"}) {
        const auto file = dir / (std::string("p(") + plate + ").tif");
        if (std::filesystem::exists(file)) {
            EXPECT_EQ(inked(file), 0) << plate;
        }
    }
    // The two spot boxes, the DeviceN band and the cyan box, all on black.
    EXPECT_GT(inked(dir / "p(Black).tif"), 0.4);
    // Only the input, its copy and the plate folders are left.
    EXPECT_EQ(QDir(folder.path("s")).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// The copy is an ordinary new file: what the umask leaves of 0666, whatever
// the private temporary it was written into.
TEST_F(GreyCopyFiles, TheCopyTakesTheUsersUmask) {
    QString in = make("m/in.pdf");
    const mode_t old = ::umask(0);
    for (mode_t mask : {mode_t(022), mode_t(002), mode_t(027)}) {
        ::umask(mask);
        ASSERT_TRUE(pdfgray(in));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(greycopyname(in).qt()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
    }
    ::umask(old);
}

TEST_F(GreyCopyFiles, FailuresAreReportedAndLeaveNoHalfFile) {
    String error;
    EXPECT_FALSE(pdfgray(folder.path("nope.pdf"), &error));
    EXPECT_FALSE(QFile::exists(greycopyname(folder.path("nope.pdf")).qt()));

    // A damaged file: an earlier good copy stays, nothing else is left.
    QString in = make("d/a.pdf");
    ASSERT_TRUE(pdfgray(in));
    QByteArray good = md5(greycopyname(in).qt());
    folder.writeBytes("d/a.pdf", "this is not a PDF file");
    EXPECT_FALSE(pdfgray(in, &error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(md5(greycopyname(in).qt()), good);
    EXPECT_EQ(QDir(folder.path("d")).entryList(QDir::Files | QDir::Hidden).size(), 2);
    QFile log(folder.path("log/tavik.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QString::fromUtf8("转单黑失败")));
}

// The menu command and pdf2bmp on the main window.
class PdfToolsWindow : public ::testing::Test {
protected:
    PdfToolsWindow() {
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            messages.push_back(text);
            return IDOK;
        });
    }
    ~PdfToolsWindow() override {
        vcl::SetMessageBoxHook(nullptr);
        vcl::SetDialogHook(nullptr);
    }
    testsupport::ProgramFolder folder;
    std::vector<String> messages;
};

TEST_F(PdfToolsWindow, GreyCopyCommandAndPageImages) {
    TSmartForm form(nullptr);
    std::string report;
    QDir().mkpath(folder.path("in"));
    ASSERT_TRUE(testsupport::psToPdf(fixture("colour.ps"), folder.path("in/c.pdf").toStdString(), &report));

    // Cancelled: nothing happens. Chosen: the copy appears, no message.
    vcl::SetDialogHook([](TCommonDialog*) { return false; });
    form.NPdfgray->Click();
    EXPECT_FALSE(QFile::exists(folder.path("in/c_单黑.pdf")));
    QString chosen = folder.path("in/c.pdf");
    vcl::SetDialogHook([&](TCommonDialog* d) {
        auto* od = static_cast<TOpenDialog*>(d);
        EXPECT_EQ(od->Filter, "PDF files (*.pdf)|*.pdf");
        od->FileName = chosen;
        return true;
    });
    form.NPdfgray->Click();
    EXPECT_TRUE(QFile::exists(folder.path("in/c_单黑.pdf")));
    EXPECT_TRUE(messages.empty());
    chosen = folder.path("in/missing.pdf");
    form.NPdfgray->Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].qt().startsWith(QString::fromUtf8("转单黑失败")));

    // pdf2bmp: no back.pdf gives one message and true; with it, the images.
    messages.clear();
    folder.writeBytes("1back.Png", "old");
    EXPECT_TRUE(form.pdf2bmp("", 72, 0));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], ProgramDir() + "back.pdf文件不存在！");
    EXPECT_FALSE(QFile::exists(folder.path("1back.Png")));
    ASSERT_TRUE(testsupport::psToPdf(fixture("two_pages.ps"), folder.path("back.pdf").toStdString(), &report));
    EXPECT_FALSE(form.pdf2bmp("ignored", 72, 99));
    EXPECT_TRUE(QFile::exists(folder.path("1back.Png")));
    EXPECT_TRUE(QFile::exists(folder.path("2back.Png")));
}

}  // namespace
