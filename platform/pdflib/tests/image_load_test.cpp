// Images of every format the pictures use, made here with the formats' own
// libraries, placed and rendered with MuPDF.
#include "pdf_readback.h"

#include <cstdio>
#include <cstring>
#include <functional>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

using namespace readback;

namespace {

// Pixel source: (x, y, channel) -> sample, rows top-down.
using Pixel = std::function<int(int x, int y, int ch)>;

// `px` is called once per sample and its value goes to libjpeg unchanged. With four components
// libjpeg also stores the samples as given and adds an Adobe marker, so a caller who wants ink
// must pass the inverted values itself, 0 for full ink.
std::string writeJpeg(const std::string& name, int w, int h, int comps, const Pixel& px) {
    std::string path = tempFile(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = comps;
    c.in_color_space = comps == 4 ? JCS_CMYK : comps == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults are derived from in_color_space, so that field has to be set first, and the
    // quality after them or it would be overwritten.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t(w) * comps);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < comps; ++k) row[size_t(x) * comps + k] = JSAMPLE(px(x, y, k));
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    // Finishing writes the last buffered data through `f`, so the file may be closed only
    // afterwards.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
    return path;
}

std::string writePngRgba(const std::string& name, int w, int h, const Pixel& px) {
    std::string path = tempFile(name);
    png_image img;
    // libpng's simplified API requires the structure zeroed before the version is set; its opaque
    // pointer must start out null.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(w);
    img.height = png_uint_32(h);
    img.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> buf(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k) buf[(size_t(y) * w + x) * 4 + k] = png_byte(px(x, y, k));
    // The first 0 keeps the samples at 8 bits, the second lets libpng derive the row stride from
    // the width, which fits `buf` because its rows have no padding. Alpha is not premultiplied.
    EXPECT_TRUE(png_image_write_to_file(&img, path.c_str(), 0, buf.data(), 0, nullptr));
    return path;
}

// Samples are 8 bits and interleaved. With PHOTOMETRIC_SEPARATED a sample is an amount of ink, 255
// for full, so `spp` 4 gives CMYK and `spp` 1 a single plate.
std::string writeTiff(const std::string& name, int w, int h, int spp, int photometric, const Pixel& px) {
    std::string path = tempFile(name);
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(spp));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(photometric));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // The whole picture is one strip, and LZW strips can be written only from top to bottom, which
    // the loop below does.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
    if (photometric == PHOTOMETRIC_SEPARATED && spp == 4) TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
    std::vector<uint8_t> row(size_t(w) * spp);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < spp; ++k) row[size_t(x) * spp + k] = uint8_t(px(x, y, k));
        TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
    }
    // Closing flushes the compressed strip and writes the directory; before this the file is not a
    // readable TIFF.
    TIFFClose(t);
    return path;
}

// 24-bit BMP, rows bottom-up, padded to four bytes.
std::string bmpBytes(int w, int h, const Pixel& px) {
    // Rounds the row up to a multiple of four: 40 pixels are 120 bytes and stay 120, 10 pixels are
    // 30 bytes and become 32. The padding keeps the zeros the string was filled with.
    int stride = (w * 3 + 3) & ~3;
    std::string b(size_t(54 + stride * h), '\0');
    // Writes byte by byte, lowest first, so the result does not depend on the byte order of the
    // machine.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, uint32_t(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    // A positive height is what declares the rows as bottom-up, matching the loop below.
    put32(22, uint32_t(h));
    b[26] = 1, b[28] = 24;
    put32(34, uint32_t(stride * h));
    // `y` counts from the top, so row 0 goes last: with 40 x 20 pixels it starts at 54 + 19 * 120
    // = 2334.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)  // stored as blue, green, red
                b[size_t(54 + (h - 1 - y) * stride + x * 3 + k)] = char(px(x, y, 2 - k));
    return b;
}

// A 1 x 1 GIF whose one pixel is pure red (palette red, black; LZW: clear, 0, end).
const std::string redGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\x00"
                         ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                         35);

// The finished PDF, and one handle per input file in the same order. The document has ended by the
// time place() returns, so the handles can no longer be drawn with.
struct Placed {
    std::string path;
    std::vector<int> handles;
};

// One page of 200 x 100 points; each image is fitted with `opts` at (x, 20),
// x = 20, 80, 140 for the first three.
Placed place(const std::vector<std::string>& files, const char* opts) {
    Placed r;
    r.path = tempFile("images.pdf");
    PDF* p = PDF_new();
    // The checks here are EXPECT, not ASSERT, because a fatal assertion cannot be used in a
    // function that returns a value.
    EXPECT_EQ(PDF_begin_document(p, r.path.c_str(), 0, ""), 1);
    PDF_begin_page_ext(p, 200, 100, "");
    for (size_t i = 0; i < files.size(); ++i) {
        int img = PDF_load_image(p, "auto", files[i].c_str(), 0, "");
        EXPECT_GT(img, 0) << files[i] << ": " << PDF_get_errmsg(p);
        r.handles.push_back(img);
        PDF_fit_image(p, img, 20 + 60 * double(i), 20, opts);
        // Asked after each image, so that a failure is reported for the image that caused it and
        // not only at the end of the document.
        EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    }
    PDF_end_page_ext(p, "");
    PDF_end_document(p, "");
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    PDF_delete(p);
    expectValid(r.path);
    return r;
}

} // namespace

TEST(Images, EveryFormatIsReadFromItsContentAndRendered) {
    const Pixel black = [](int, int, int) { return 0; };
    const Pixel red = [](int, int, int ch) { return ch == 0 ? 255 : 0; };
    // In a TIFF the ink is stored directly, so 255 in the fourth channel is full black; the JPEG
    // samples below say the same colour the other way round.
    const Pixel cmykBlack = [](int, int, int ch) { return ch == 3 ? 255 : 0; };
    // CMYK JPEG as Photoshop writes it: inverted samples with an Adobe marker
    const Pixel cmykInverted = [](int, int, int ch) { return ch == 3 ? 0 : 255; };
    // left half full ink / opaque, right half no ink / transparent
    const Pixel plate = [](int x, int, int) { return x < 20 ? 255 : 0; };
    // The colour is black on both sides and only alpha differs. A loader that dropped the alpha
    // would paint the right half black and miss the minimum of 250 asked for it.
    const Pixel halfClear = [](int x, int, int ch) { return ch == 3 ? (x < 20 ? 255 : 0) : 0; };

    std::string bmp = tempFile("black.bmp");
    writeBytes(bmp, bmpBytes(40, 20, black));
    std::string gif = tempFile("red-gif.jpg");  // the format comes from the content, not the name
    writeBytes(gif, redGif);
    // The maximum stands before the minimum in the rows of the table. A minimum of 0 asks nothing,
    // since grey cannot go below it.
    struct Case {
        const char* name;
        std::string file;
        const char* colorSpace;
        double leftMax, leftMin;  // grey of the left half of the placed box
        double rightMin;          // grey of the right half at least
    };
    // Pure red has a usual luma of about 0.299 * 255 = 76, hence the range 50 to 110: it fails for
    // black as well as for white. CMYK black gets the looser maximum of 80, as its conversion to
    // grey need not end at 0.
    const Case cases[] = {
        {"jpeg gray", writeJpeg("g.jpg", 40, 20, 1, black), "/DeviceGray", 30, 0, 0},
        {"jpeg rgb", writeJpeg("rgb.jpg", 40, 20, 3, red), "/DeviceRGB", 110, 50, 50},
        {"jpeg cmyk", writeJpeg("cmyk.jpg", 40, 20, 4, cmykInverted), "/DeviceCMYK", 80, 0, 0},
        {"png with alpha", writePngRgba("a.png", 40, 20, halfClear), "/DeviceRGB", 30, 0, 250},
        {"tiff rgb", writeTiff("rgb.tif", 40, 20, 3, PHOTOMETRIC_RGB, red), "/DeviceRGB", 110, 50, 50},
        {"tiff cmyk", writeTiff("cmyk.tif", 40, 20, 4, PHOTOMETRIC_SEPARATED, cmykBlack), "/DeviceCMYK", 80, 0, 0},
        {"tiff plate", writeTiff("plate.tif", 40, 20, 1, PHOTOMETRIC_SEPARATED, plate), "/DeviceGray", 30, 0, 250},
        {"bmp", bmp, "/DeviceRGB", 30, 0, 0},
        {"gif named .jpg", gif, "/DeviceRGB", 110, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // `entire` stretches the 40 x 20 picture over the full square box, so its halves meet at x
        // = 40 on the page.
        Placed pl = place({c.file}, "boxsize={40 40} fitmethod=entire");
        Doc d(pl.path);
        std::vector<QPDFObjectHandle> xo = d.resourceList(0, "/XObject");
        // This holds for the PNG with alpha too: a mask made for it must not appear among the
        // page's own resources.
        ASSERT_EQ(xo.size(), 1u);
        QPDFObjectHandle dict = xo[0].getDict();
        EXPECT_EQ(dict.getKey("/ColorSpace").getName(), c.colorSpace);
        // At 72 dpi one pixel is one point, so page coordinates serve as pixel columns directly
        // and rows are 100 minus y.
        testsupport::GrayImage img = testsupport::renderPdfPageGray(pl.path, 0, 72);
        ASSERT_EQ(img.height, 100);
        // the box: x 20..60, y 20..60 from the bottom -> rows 40..80
        double left = mean(img, 22, 42, 38, 78), right = mean(img, 42, 42, 58, 78);
        // The two windows stay 2 pixels away from the box's edges and from the line between the
        // halves, so smoothed edge pixels do not enter the means.
        EXPECT_LE(left, c.leftMax);
        EXPECT_GE(left, c.leftMin);
        EXPECT_GE(right, c.rightMin);
        EXPECT_GT(mean(img, 62, 42, 78, 78), 250);  // nothing outside the box
        EXPECT_GT(mean(img, 22, 10, 58, 38), 250);
    }
}

TEST(Images, JpegPassesThroughAndPlatesKeepTheirInk) {
    // Black runs through the inverted samples 0 to 240 in steps of 16, so the data is not uniform.
    std::string jpg = writeJpeg("pass.jpg", 16, 8, 4, [](int x, int, int ch) { return ch == 3 ? x * 16 : 255; });
    std::string plate = writeTiff("plate.tif", 8, 4, 1, PHOTOMETRIC_SEPARATED, [](int, int, int) { return 200; });
    Placed pl = place({jpg, plate}, "boxsize={40 40} fitmethod=meet");
    Doc d(pl.path);
    // The images are told apart by their filter, so the order in which the resources are listed
    // does not matter.
    for (QPDFObjectHandle& xo : d.resourceList(0, "/XObject")) {
        QPDFObjectHandle dict = xo.getDict();
        if (dict.getKey("/Filter").isName() && dict.getKey("/Filter").getName() == "/DCTDecode") {
            // The raw data is the stream before any filter is undone. Being equal to the file byte
            // for byte shows that the JPEG was neither decoded nor compressed again.
            std::shared_ptr<Buffer> raw = xo.getRawStreamData();
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()), readBytes(jpg));
            EXPECT_EQ(dict.getKey("/ColorSpace").getName(), "/DeviceCMYK");
            // One pair of limits for each of the four components, which is where the inverted
            // samples can be turned back without touching the data.
            EXPECT_EQ(dict.getKey("/Decode").getArrayNItems(), 8);
        } else {
            EXPECT_EQ(dict.getKey("/ColorSpace").getName(), "/DeviceGray");
            // A range starting at 1 maps sample 0 to white and 255 to black, so the plate's 200
            // comes out as about 1 - 200 / 255 = 0.22, a dark grey.
            EXPECT_EQ(dict.getKey("/Decode").getArrayItem(0).getNumericValue(), 1);  // ink is dark
            std::shared_ptr<Buffer> data = xo.getStreamData();
            // 8 x 4 pixels of one byte each, with the plate's value kept as it was and not
            // inverted in the data.
            EXPECT_EQ(data->getSize(), 32u);
            EXPECT_EQ(data->getBuffer()[0], 200);
        }
    }
}

TEST(Images, FitMethodsAndPositionPlaceTheImage) {
    std::string bmp = tempFile("wide.bmp");
    // The picture is black all over, so the ink found on the page is exactly the area the image
    // covers.
    writeBytes(bmp, bmpBytes(40, 20, [](int, int, int) { return 0; }));
    struct Case {
        const char* opts;
        Box expect;  // ink box in pixels at 72 dpi (page 200 x 100, image placed at (20, 20))
    };
    // The ends are inclusive: columns 20 to 59 are 40 pixels. With `meet` the 40 x 20 picture
    // keeps its size and leaves 20 points of the box free. Centred, it covers y 30 to 50, which is
    // rows 50 to 69; without a position it sits at the bottom, y 20 to 40, rows 60 to 79. Turned
    // west it is 20 x 40 and fills that box.
    const Case cases[] = {
        {"boxsize={40 40} fitmethod=meet position={center}", {20, 50, 59, 69}},
        {"boxsize={40 40} fitmethod=meet", {20, 60, 59, 79}},
        {"boxsize={40 40} fitmethod=entire", {20, 40, 59, 79}},
        {"boxsize={20 40} fitmethod=meet orientate=west position={center}", {20, 40, 39, 79}},
        {"", {20, 60, 59, 79}},  // nofit: one unit per pixel
        {"boxsize={20 40} fitmethod=clip", {20, 60, 39, 79}},  // cut at the box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opts);
        Placed pl = place({bmp}, c.opts);
        Box b = inkBox(testsupport::renderPdfPageGray(pl.path, 0, 72));
        // One pixel of tolerance allows for how the renderer rounds edges.
        EXPECT_NEAR(b.x0, c.expect.x0, 1);
        EXPECT_NEAR(b.y0, c.expect.y0, 1);
        EXPECT_NEAR(b.x1, c.expect.x1, 1);
        EXPECT_NEAR(b.y1, c.expect.y1, 1);
    }
}

TEST(Images, RewrittenFileIsReadAgainAndBareNamesUseTheSearchPath) {
    std::filesystem::path dir = std::filesystem::path(tempFile("dir"));
    std::filesystem::create_directories(dir);
    std::string file = (dir / "mosaic.jpg").string();  // BMP bytes under a JPEG name
    std::string out = tempFile("reload.pdf");
    PDF* p = PDF_new();
    // The directory ends in a backslash and a blank here, and the bare file name must still be
    // found in it.
    PDF_set_option(p, ("SearchPath={{" + dir.string() + "\\ }}").c_str());
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    ASSERT_EQ(PDF_begin_document(p, out.c_str(), 0, ""), 1);
    PDF_begin_page_ext(p, 200, 100, "");
    writeBytes(file, bmpBytes(4, 4, [](int, int, int) { return 0; }));
    int first = PDF_load_image(p, "auto", "mosaic.jpg", 0, "");
    ASSERT_GT(first, 0) << PDF_get_errmsg(p);
    PDF_fit_image(p, first, 20, 20, "boxsize={40 40} fitmethod=entire");
    // Same path and same length, 54 + 4 * 12 = 102 bytes, but other pixels: a cache that went by
    // name and size would hand back the black picture.
    writeBytes(file, bmpBytes(4, 4, [](int, int, int ch) { return ch == 0 ? 255 : 0; }));
    int second = PDF_load_image(p, "auto", "mosaic.jpg", 0, "");
    ASSERT_GT(second, 0) << PDF_get_errmsg(p);
    PDF_fit_image(p, second, 100, 20, "boxsize={40 40} fitmethod=entire");
    int again = PDF_load_image(p, "auto", file.c_str(), 0, "");  // same bytes: the object is shared
    EXPECT_EQ(again, second);
    PDF_fit_image(p, again, 140, 20, "boxsize={40 40} fitmethod=entire");
    PDF_end_page_ext(p, "");
    PDF_end_document(p, "");
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    // image handles end with their document
    ASSERT_EQ(PDF_begin_document(p, tempFile("next.pdf").c_str(), 0, ""), 1);
    PDF_begin_page_ext(p, 100, 100, "");
    // `first` came from the document that has ended. Using it must give an error and not draw
    // something from the new document.
    PDF_fit_image(p, first, 0, 0, "");
    EXPECT_NE(std::string(PDF_get_errmsg(p)).find("not valid in this document"), std::string::npos);
    PDF_end_page_ext(p, "");
    PDF_end_document(p, "");
    PDF_delete(p);
    expectValid(out);
    // Three placements but two objects: black, and the red one that `second` and `again` share.
    EXPECT_EQ(Doc(out).resourceList(0, "/XObject").size(), 2u);
    testsupport::GrayImage img = testsupport::renderPdfPageGray(out, 0, 72);
    EXPECT_LT(mean(img, 22, 42, 58, 78), 30);    // black
    double redGrey = mean(img, 102, 42, 138, 78);
    EXPECT_GT(redGrey, 50);                      // red, read again
    EXPECT_LT(redGrey, 110);
    // The third placement must look like the second, which shows that the shared handle draws the
    // red picture.
    EXPECT_NEAR(mean(img, 142, 42, 178, 78), redGrey, 2);
}

namespace {

// These helpers append to the string, so the order of the calls is the layout of the file.
void put32le(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
}
void put16le(std::string& b, uint16_t v) { b += char(v & 0xFF), b += char(v >> 8); }
void put32be(std::string& b, uint32_t v) {
    for (int i = 3; i >= 0; --i) b += char((v >> (8 * i)) & 0xFF);
}

// A PNG of the given header whose only IDAT holds a few stored bytes.
std::string pngHeaderOnly(uint32_t w, uint32_t h, uint8_t colorType) {
    std::string b("\x89PNG\r\n\x1A\n", 8);
    // The length counts the data alone, while the CRC covers type and data. Both are correct here,
    // so a refusal has to come from the declared size and not from a broken chunk.
    auto chunk = [&](const char* type, const std::string& data) {
        put32be(b, uint32_t(data.size()));
        std::string td = type + data;
        b += td;
        put32be(b, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(td.data()), uInt(td.size()))));
    };
    std::string ihdr;
    put32be(ihdr, w);
    put32be(ihdr, h);
    ihdr += std::string("\x08", 1) + char(colorType) + std::string(3, '\0');
    chunk("IHDR", ihdr);
    // The length is passed because the data holds zero bytes, at which a plain literal would end.
    chunk("IDAT", std::string("\x78\x9C\x63\x00\x00\x00\x01\x00\x01", 9));
    chunk("IEND", "");
    return b;
}

// An uncompressed 8-bit RGB TIFF that says w x h in one strip of `stripBytes`
// bytes, of which only `present` follow the directory.
std::string tiffHeaderOnly(uint32_t w, uint32_t h, uint32_t stripBytes, uint32_t present) {
    std::string b("II*\0", 4);
    put32le(b, 8);
    // Must equal the number of entry() calls below, since `dataAt` is computed from it: 8 + 2 + 9
    // * 12 + 4 + 6 = 128.
    const uint16_t n = 9;
    const uint32_t dataAt = 8 + 2 + n * 12 + 4 + 6;  // directory, then the bits-per-sample values
    put16le(b, n);
    // TIFF wants the entries in ascending order of tag. A 16-bit value may be written as 32 bits
    // because in little-endian order it then lies in the first two bytes of the field.
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        put16le(b, tag), put16le(b, type), put32le(b, count), put32le(b, value);
    };
    entry(256, 4, 1, w);
    entry(257, 4, 1, h);
    // Three 16-bit values do not fit into the four bytes of an entry, so it holds their offset
    // instead, 122, just behind the directory.
    entry(258, 3, 3, dataAt - 6);  // 8, 8, 8
    entry(259, 3, 1, 1);           // no compression
    entry(262, 3, 1, 2);           // RGB
    entry(273, 4, 1, dataAt);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, h);
    entry(279, 4, 1, stripBytes);
    // No further directory follows; the three values that entry 258 points to come right after
    // this.
    put32le(b, 0);
    put16le(b, 8), put16le(b, 8), put16le(b, 8);
    b += std::string(present, '\x7F');
    return b;
}

// The header gives the true length of the file, 54 + `data`, whatever raster and data offset it
// claims. `offset` is not checked against it, so a case can point at or past the end.
std::string bmpHeaderOnly(int32_t w, int32_t h, uint16_t bpp = 24, uint32_t offset = 54, size_t data = 16) {
    std::string b = "BM";
    put32le(b, uint32_t(54 + data)), put32le(b, 0), put32le(b, offset);
    put32le(b, 40), put32le(b, uint32_t(w)), put32le(b, uint32_t(h));
    put16le(b, 1), put16le(b, bpp);
    put32le(b, 0), put32le(b, 0), put32le(b, 2835), put32le(b, 2835), put32le(b, 0), put32le(b, 0);
    return b + std::string(data, '\0');
}

std::string gifHeaderOnly(uint16_t w, uint16_t h) {
    std::string g = redGif;
    // Low byte first. The size stands in two places in a GIF, and both are changed so that they
    // agree whichever one a reader uses.
    g[6] = char(w & 0xFF), g[7] = char(w >> 8), g[8] = char(h & 0xFF), g[9] = char(h >> 8);
    // the image descriptor's size too (after the two palette entries and its position)
    g[24] = g[6], g[25] = g[7], g[26] = g[8], g[27] = g[9];
    return g;
}

// A real JPEG whose frame header is made to say w x h.
std::string jpegSaying(uint16_t w, uint16_t h) {
    std::string j = readBytes(writeJpeg("small.jpg", 8, 8, 1, [](int, int, int) { return 128; }));
    // The marker of a baseline frame header. Behind it come two bytes of length and one of
    // precision, so the height starts at +5 and the width at +7, high byte first.
    size_t sof = j.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    j[sof + 5] = char(h >> 8), j[sof + 6] = char(h & 0xFF), j[sof + 7] = char(w >> 8), j[sof + 8] = char(w & 0xFF);
    return j;
}

} // namespace

// Pictures come from data fields: a few bytes that declare a huge raster are
// refused from the header, naming the file, before anything is allocated.
TEST(Images, HugeOrHollowHeadersAreRefusedBeforeDecoding) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* expect;
    };
    // The limit itself is allowed: 20000 x 20000 is exactly 400,000,000 pixels, so that GIF must
    // fail for its missing data instead. The grey PNG needs about 225,000,000 bytes, and deflate
    // shrinks at most about 1032 to 1, so some 218,000 bytes would have to be there. For the BMP
    // with its data offset at the end, 54 + 16 = 70 is the file's length.
    const Case cases[] = {
        {"png 30000x30000 rgba", pngHeaderOnly(30000, 30000, 6), "more than the limit of 400000000 pixels"},
        {"tiff 40000x40000", tiffHeaderOnly(40000, 40000, 40000u * 40000u, 10), "more than the limit"},
        {"bmp 30000x30000", bmpHeaderOnly(30000, 30000), "more than the limit"},
        {"gif 65535x65535", gifHeaderOnly(65535, 65535), "more than the limit"},
        {"jpeg 65000x65000", jpegSaying(65000, 65000), "more than the limit"},
        // under the limit, but the file cannot hold such a raster
        {"png 15000x15000 gray", pngHeaderOnly(15000, 15000, 0), "holds only"},
        {"tiff 10000x10000 10 bytes", tiffHeaderOnly(10000, 10000, 300000000, 10), "holds only"},
        {"bmp 10000x10000", bmpHeaderOnly(10000, 10000), "holds only"},
        // 74 bytes whose rows would start past the end: damaged, not unbounded
        {"bmp 512x393230 1 bit, data past the end", bmpHeaderOnly(512, 393230, 1, 5000, 20), "past the end"},
        {"bmp data offset at the end", bmpHeaderOnly(4, 4, 24, 70, 16), "past the end"},
        {"gif 20000x20000", gifHeaderOnly(20000, 20000), "holds only"},
    };
    // One document takes all the cases, so a refused picture must also leave the writer able to
    // judge the next one.
    PDF* p = PDF_new();
    ASSERT_EQ(PDF_begin_document(p, tempFile("hostile.pdf").c_str(), 0, ""), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = tempFile("hostile-picture");
        writeBytes(file, c.bytes);
        EXPECT_EQ(PDF_load_image(p, "auto", file.c_str(), 0, ""), -1);
        std::string msg = PDF_get_errmsg(p);
        EXPECT_NE(msg.find(c.expect), std::string::npos) << msg;
        // The message has to name the file besides the reason, so that the picture at fault can be
        // found.
        EXPECT_NE(msg.find(file), std::string::npos) << msg;
    }
    PDF_delete(p);
}

// Pictures that compress as far as their coding goes still load: the data
// bound is the coding's own limit, not a guess below it.
TEST(Images, UniformPicturesCompressedToTheLimitLoad) {
    const Pixel white = [](int, int, int) { return 255; };
    // The PNG unpacks to 2000 * 2000 * 4 = 16,000,000 bytes, and the TIFF to 12,000,000. At
    // deflate's limit the former may take only some 15,500 bytes, so a stricter bound on the ratio
    // could refuse a genuine picture.
    const std::string files[] = {writePngRgba("white.png", 2000, 2000, white),
                                 writeTiff("white.tif", 2000, 2000, 3, PHOTOMETRIC_RGB, white)};
    PDF* p = PDF_new();
    ASSERT_EQ(PDF_begin_document(p, tempFile("uniform.pdf").c_str(), 0, ""), 1);
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        EXPECT_GT(PDF_load_image(p, "auto", f.c_str(), 0, ""), 0) << PDF_get_errmsg(p);
    }
    PDF_delete(p);
}

TEST(Images, TheWritersPixelLimitIsASetting) {
    std::string bmp = tempFile("40x20.bmp"), small = tempFile("10x10.bmp");
    writeBytes(bmp, bmpBytes(40, 20, [](int, int, int) { return 0; }));
    writeBytes(small, bmpBytes(10, 10, [](int, int, int) { return 0; }));
    PDF* p = PDF_new();
    // 40 x 20 is 800 pixels and is refused; 10 x 10 is exactly 100 and must load, so the limit is
    // inclusive here too.
    PDF_set_option(p, "maximagepixels=100");
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    ASSERT_EQ(PDF_begin_document(p, tempFile("limit.pdf").c_str(), 0, ""), 1);
    EXPECT_EQ(PDF_load_image(p, "auto", bmp.c_str(), 0, ""), -1);
    EXPECT_NE(std::string(PDF_get_errmsg(p)).find("40 x 20 pixels, more than the limit of 100"), std::string::npos)
        << PDF_get_errmsg(p);
    EXPECT_GT(PDF_load_image(p, "auto", small.c_str(), 0, ""), 0) << PDF_get_errmsg(p);
    // Zero, a negative number, a fraction and not-a-number must each be reported. The last
    // compares false with everything, so a check that only asks whether the value is too small
    // would let it through.
    for (const char* bad : {"maximagepixels=0", "maximagepixels=-5", "maximagepixels=2.5", "maximagepixels=nan"}) {
        PDF_set_option(p, bad);
        EXPECT_NE(PDF_get_errnum(p), 0) << bad;
    }
    PDF_delete(p);
}
