// Reading a plate TIFF (one separation of a background) into a bitmap.
#include <tiffio.h>

#include <QImage>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "app/job_globals.h"
#include "pdf/pdf_thread.h"
#include "vcl/graphics.h"

namespace {

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

}  // namespace

bool PDFThread::ReadTiff(const String& name, TBitmap* bitmap)
{
    if (!bitmap) return false;
    // The plate may still be being written by the renderer: try again for a
    // bounded time.
    std::unique_ptr<TIFF, TiffCloser> tif;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(tiffwaitms, 0));
    const std::string path = name.toStdString();
    bool seen = false;
    for (;;) {
        // Only a regular file: a pipe would block the open for ever.
        std::error_code ec;
        std::filesystem::file_status st = std::filesystem::status(path, ec);
        if (!ec && std::filesystem::exists(st)) seen = true;
        if (std::filesystem::is_regular_file(st)) tif.reset(TIFFOpen(path.c_str(), "r"));
        if (tif || std::chrono::steady_clock::now() >= until || printover) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!tif) {
        errors.push_back((seen ? "分色文件无法打开：" : "分色文件未生成：") + name);
        return false;
    }
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISBLACK;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    // A plate is one ink: any other image would not fit the bitmap's rows.
    if (samples != 1 || (bits != 1 && bits != 8) || width == 0 || height == 0 || width > 100000 || height > 100000) {
        errors.push_back("分色文件不是1位或8位单色图像：" + name);
        return false;
    }
    bitmap->PixelFormat = bits == 1 ? pf1bit : pf8bit;
    bitmap->SetSize(int(width), int(height));
    bitmap->HandleType = bmDIB;
    // The rows are copied as stored; the colour table says which way round
    // they hold ink (separations are usually "0 is white").
    const bool zerowhite = photometric == PHOTOMETRIC_MINISWHITE;
    QList<QRgb> table;
    const int entries = bits == 1 ? 2 : 256;
    for (int i = 0; i < entries; ++i) {
        const int g = bits == 1 ? i * 255 : i;
        const int v = zerowhite ? 255 - g : g;
        table.push_back(qRgb(v, v, v));
    }
    bitmap->image().setColorTable(table);
    const tmsize_t line = TIFFScanlineSize(tif.get());
    if (line <= 0) {
        errors.push_back("分色文件无法读取：" + name);
        return false;
    }
    std::vector<unsigned char> buffer(size_t(line), 0);
    // Never more than the bitmap's row holds.
    const size_t rowbytes = bits == 1 ? (size_t(width) + 7) / 8 : size_t(width);
    const size_t copy = std::min(rowbytes, size_t(line));
    for (uint32_t r = 0; r < height; ++r) {
        if (TIFFReadScanline(tif.get(), buffer.data(), r, 0) < 0) {
            errors.push_back("分色文件无法读取：" + name + " 第" + IntToStr(int(r) + 1) + "行");
            return false;
        }
        std::memcpy(bitmap->ScanLine[int(r)], buffer.data(), copy);
    }
    return true;
}
