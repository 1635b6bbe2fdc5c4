// The outside checkers themselves: a symbol ZXing itself wrote decodes, and a
// PDF from an outside program passes qpdf and renders in MuPDF.
#include <gtest/gtest.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <cstdio>
#include <fstream>

#include "testsupport/mupdf_render.h"
#include "testsupport/tool_run.h"
#include "testsupport/zxing_decode.h"

using namespace testsupport;

TEST(TestSupport, ZXingReadsWhatZXingWrote)
{
    auto m = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).encode(L"HELLO 123", 0, 0);
    std::vector<std::vector<bool>> rows(m.height(), std::vector<bool>(m.width()));
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x) rows[y][x] = m.get(x, y);
    auto d = decode(renderModules(rows, 4, 4), "QRCode");
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.text, "HELLO 123");
}

TEST(TestSupport, QpdfAndMuPdfOnAHandWrittenPdf)
{
    // A one-page PDF with a black square, written by hand; qpdf repairs offsets
    // only with a warning, so --check must pass on a file with a correct xref.
    std::string objs[4] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
        "<< /Length 24 >>\nstream\n0 g 10 10 50 50 re f\nQ q\nendstream"};
    objs[3] = "<< /Length 20 >>\nstream\n0 g 10 10 50 50 re f\nendstream";
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offs;
    for (int i = 0; i < 4; ++i) {
        offs.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
    }
    size_t xref = pdf.size();
    pdf += "xref\n0 5\n0000000000 65535 f \n";
    for (size_t o : offs) {
        char b[32];
        std::snprintf(b, sizeof b, "%010zu 00000 n \n", o);
        pdf += b;
    }
    pdf += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    std::string path = ::testing::TempDir() + "/square.pdf";
    std::ofstream(path, std::ios::binary) << pdf;

    std::string report;
    EXPECT_TRUE(qpdfCheck(path, &report)) << report;
    EXPECT_EQ(pdfPageCount(path), 1);
    auto img = renderPdfPageGray(path, 0, 72);
    ASSERT_EQ(img.width, 100);
    EXPECT_EQ(img.at(30, 60), 0);    // inside the square (y from the top)
    EXPECT_EQ(img.at(80, 10), 255);  // outside it
}
