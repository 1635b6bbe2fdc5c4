// The outside code library through the stand-ins built beside these tests:
// preparation, what draw asks of the library, and every failed preparation
// recorded so that draw refuses.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>

#include "testsupport/mupdf_render.h"
#include "testsupport/zxing_decode.h"
#include "win/wecode.h"

namespace {

std::string designini(const std::string& body)
{
    static int n = 0;
    const auto path = std::filesystem::temp_directory_path() / ("tavik-wecode-" + std::to_string(n++) + ".ini");
    std::ofstream(path) << body;
    return path.string();
}

const char* kGood = "[WECODE]\nwdatapath=/data/wecode\nd=4\nc=4\ndpi=600\n";

TEST(WeCode, DrawsTheLibrarysImageAtTheElementsSize)
{
    WeCode code(WECODE_STANDIN, String(designini(kGood)));
    ASSERT_TRUE(code.ready()) << code.error().toStdString();
    const std::string pdf = (std::filesystem::temp_directory_path() / "tavik-wecode.pdf").string();
    PDF* p = PDF_new();
    ASSERT_EQ(PDF_begin_document(p, pdf.c_str(), 0, ""), 1);
    PDF_begin_page_ext(p, 100 * 2.83465, 60 * 2.83465, "");
    PDF_scale(p, 2.83465, 2.83465);
    PDF_translate(p, 50, 30);
    // 25.4 x 12.7 mm at 600 dpi: 600 x 300 dots, one byte each.
    EXPECT_EQ(code.draw(p, "https://wecode.test/1", 25.4, 12.7), 1);
    void* lib = dlopen(WECODE_STANDIN, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    auto stride = reinterpret_cast<size_t (*)(size_t)>(dlsym(lib, "data_row_stride"));
    auto size = reinterpret_cast<size_t (*)(size_t)>(dlsym(lib, "data_size"));
    EXPECT_EQ(stride(0), 600u);
    EXPECT_EQ(size(0), 600u * 300u);
    dlclose(lib);
    String why;
    EXPECT_EQ(code.draw(p, "", 25.4, 12.7, &why), 0);  // the library refuses empty text
    EXPECT_FALSE(why.IsEmpty());
    PDF_end_page_ext(p, "");
    PDF_begin_page_ext(p, 100 * 2.83465, 60 * 2.83465, "");
    PDF_scale(p, 2.83465, 2.83465);
    PDF_translate(p, 50, 30);
    EXPECT_EQ(code.draw(p, "square code", 30, 30), 1);
    PDF_end_page_ext(p, "");
    PDF_end_document(p, "");
    PDF_delete(p);
    const auto d = testsupport::decode(testsupport::renderPdfPageGray(pdf, 1, 300), "QRCode");
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.text, "square code");
}

TEST(WeCode, FailedPreparationIsRecordedAndDrawRefuses)
{
    struct Row {
        const char* name;
        const char* library;
        const char* ini;
    };
    const Row rows[] = {
        {"library missing", "/nonexistent/libwecode_encoder.so", kGood},
        {"load_e fails", WECODE_STANDIN, "[WECODE]\nwdatapath=/data/fail\nd=4\nc=4\ndpi=600\n"},
        {"a function missing", WECODE_STANDIN_NODATA, kGood},
        {"a setting that is no number", WECODE_STANDIN, "[WECODE]\nwdatapath=/data\nd=4\nc=4\ndpi=high\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        WeCode code(r.library, String(designini(r.ini)));
        EXPECT_FALSE(code.ready());
        EXPECT_FALSE(code.error().IsEmpty());
        String why;
        EXPECT_EQ(code.draw(nullptr, "text", 20, 20, &why), 0);
        EXPECT_EQ(why, code.error());
        // The user hears it once: why, and what goes missing.
        const String notice = code.takenotice();
        EXPECT_EQ(notice.Pos(code.error()), 1);
        EXPECT_NE(notice.Pos("微点"), 0);
        EXPECT_TRUE(code.takenotice().IsEmpty());
    }
    // A ready library has nothing to tell.
    WeCode ready(WECODE_STANDIN, String(designini(kGood)));
    ASSERT_TRUE(ready.ready());
    EXPECT_TRUE(ready.takenotice().IsEmpty());
}

}  // namespace
