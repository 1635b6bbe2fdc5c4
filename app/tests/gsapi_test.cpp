// Rasterising a written PDF with Ghostscript: separation plates and BMPs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "app/gsapi.h"
#include "testsupport/program_folder.h"
#include "testsupport/tool_run.h"

namespace {

// A one-inch page with a cyan square on the left and a black one on the right.
QByteArray cmykPdf() {
    QByteArray content = "0.8 0 0 0 k 0 0 36 72 re f 0 0 0 1 k 36 0 36 72 re f\n";
    QList<QByteArray> objs = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objs.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
    }
    int xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objs.size() + 1) + "\n0000000000 65535 f \n";
    for (int o : offsets) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objs.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

class Ghostscript : public ::testing::Test {
protected:
    testsupport::ProgramFolder folder{false};
    QString pdf;
    void SetUp() override {
        pdf = folder.path("temp/page.pdf");
        ASSERT_TRUE(folder.writeBytes("temp/page.pdf", cmykPdf()));
    }
    static std::string tiffinfo(const QString& file) {
        return testsupport::runTool({"tiffinfo", file.toStdString()}).output;
    }
};

TEST_F(Ghostscript, SeparationPlatesUnderTheNamesTheJobReads) {
    struct Row {
        const char* prefix;
        const char* device;   // start_pageno
    } rows[] = {{"temp/back", "0"}, {"job/big0", "1"}};
    for (const Row& r : rows) {
        QDir().mkpath(folder.path("job"));
        String prefix = String(folder.path(r.prefix));
        EXPECT_EQ(gsapi(String(pdf), prefix, 4, r.device, "1", "72", "144"), "1");
        for (const char* plate : {"Cyan", "Magenta", "Yellow", "Black"}) {
            QString file = prefix.qt() + "_(" + plate + ").tif";
            ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
            std::string info = tiffinfo(file);
            EXPECT_NE(info.find("Image Width: 72 Image Length: 144"), std::string::npos) << info;
            EXPECT_NE(info.find(std::string("Bits/Sample: ") + (std::string(r.device) == "1" ? "1" : "8")),
                      std::string::npos)
                << info;
        }
        if (std::string(r.device) == "0") {
            // Ink where the page has it: cyan on the left, black on the right.
            auto halvesDiffer = [&](const char* plate) {
                QImage img(prefix.qt() + "_(" + plate + ").tif");
                EXPECT_FALSE(img.isNull()) << plate;
                return !img.isNull() && img.pixel(10, 72) != img.pixel(60, 72);
            };
            EXPECT_TRUE(halvesDiffer("Cyan"));
            EXPECT_TRUE(halvesDiffer("Black"));
            EXPECT_FALSE(halvesDiffer("Magenta"));
        }
    }
}

TEST_F(Ghostscript, OneBitmap) {
    String prefix = String(folder.path("temp/back"));
    EXPECT_EQ(gsapi(String(pdf), prefix, 0, "1", "1", "50", "50"), "1");
    QFile bmp(folder.path("temp/back_.bmp"));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    EXPECT_EQ(bmp.read(2), "BM");
}

TEST_F(Ghostscript, Arguments) {
    std::vector<std::string> a = gsargs("d:\\jobs\\page.pdf", "d:\\jobs\\back", 0, "1", "1", "300", "600");
    auto has = [&](const std::string& s) { return std::find(a.begin(), a.end(), s) != a.end(); };
    EXPECT_EQ(a.front(), "pdf2tif");
    EXPECT_TRUE(has("-dSAFER"));
    EXPECT_FALSE(has("-dNOSAFER"));
    EXPECT_TRUE(has("-sDEVICE=bmpmono"));
    EXPECT_TRUE(has("-r300"));
    EXPECT_TRUE(has("-dLastPage=1"));
    EXPECT_TRUE(has("-sOutputFile=d:/jobs/back_.bmp"));
    EXPECT_EQ(a.back(), "d:/jobs/page.pdf");
    a = gsargs("p.pdf", "temp/back", 4, "0", "2", "300", "600");
    EXPECT_TRUE(has("-sDEVICE=tiffsep"));
    EXPECT_TRUE(has("-r300x600"));
    EXPECT_TRUE(has("-dLastPage=2"));
    EXPECT_TRUE(has("-sOutputFile=temp/backback_%05d.tif"));
}

TEST_F(Ghostscript, FailuresAreReported) {
    EXPECT_THROW(gsapi(String(folder.path("temp/missing.pdf")), String(folder.path("temp/back")), 4, "0", "1", "72",
                       "72"),
                 EGhostscriptError);
    // Not a PDF.
    ASSERT_TRUE(folder.writeBytes("temp/junk.pdf", "not a pdf"));
    EXPECT_THROW(gsapi(String(folder.path("temp/junk.pdf")), String(folder.path("temp/back")), 0, "0", "1", "72", "72"),
                 EGhostscriptError);
}

// A page file that tries to reach outside the program's folders (PostScript
// under a .pdf name): Ghostscript refuses it and the failure is reported.
// The outside folder is not under the system's temporary folder, which
// Ghostscript keeps open for its own scratch files.
TEST_F(Ghostscript, FilesOutsideTheWorkingFoldersAreOutOfReach) {
    // The build may itself stand under the temporary folder (a checkout in
    // /tmp): take the first candidate that does not.
    auto underTemp = [](const QString& dir) {
        const QString d = QDir(dir).canonicalPath() + "/";
        for (const QString& t : {QDir::tempPath(), QString("/tmp")}) {
            const QString c = QDir(t).canonicalPath();
            if (!c.isEmpty() && d.startsWith(c + "/")) return true;
        }
        return false;
    };
    QString base;
    for (const QString& c : {QCoreApplication::applicationDirPath(), QDir::homePath(), QDir::currentPath()})
        if (!c.isEmpty() && QFileInfo(c).isWritable() && !underTemp(c)) {
            base = c;
            break;
        }
    if (base.isEmpty()) GTEST_SKIP() << "no writable folder outside the temporary folder";
    QTemporaryDir outside(base + "/gs_outside_XXXXXX");
    ASSERT_TRUE(outside.isValid());
    QString secret = outside.filePath("secret.txt"), written = outside.filePath("written.txt");
    QFile f(secret);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("secret");
    f.close();
    struct Row {
        const char* what;
        QString ps;
    } rows[] = {
        {"read", "%!PS\n(" + secret + ") (r) file 6 string readstring pop = showpage\n"},
        {"write", "%!PS\n(" + written + ") (w) file dup (x) writestring closefile showpage\n"},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(folder.writeBytes("temp/page.pdf", r.ps.toUtf8()));
        try {
            gsapi(String(pdf), String(folder.path("temp/back")), 0, "0", "1", "72", "72");
            ADD_FAILURE() << r.what << " was allowed";
        } catch (const EGhostscriptError& e) {
            EXPECT_NE(e.Message.Pos("invalidfileaccess"), 0) << e.Message.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(written));
}

}  // namespace
