// Images: the format is taken from the file's content. JPEG goes into the
// document untouched; PNG, TIFF, BMP and GIF are decoded and Flate-compressed.
// CMYK TIFF stays CMYK; a one-channel separated TIFF (a printing plate) is
// written as grey with the ink as darkness.
#include "pdf_core.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <sstream>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace pdflib {
namespace {

struct Decoded {
    int width = 0, height = 0;
    std::string colorSpace;  // "/DeviceGray" ...
    int bits = 8;
    std::string decode;      // "/Decode [...]" or empty
    std::string data;        // raw samples (or JPEG bytes when passthrough)
    bool dct = false;
    std::string alpha;       // 8-bit alpha samples, empty when opaque
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(ErrFile, "Cannot open image file '" + path + "'");
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) fail(ErrFile, "Cannot read image file '" + path + "'");
    return ss.str();
}

// A picture's header is checked before its raster is allocated: a few bytes
// from a data field must not be able to ask for gigabytes.
void checkPixels(const std::string& name, uint64_t w, uint64_t h, uint64_t maxPixels) {
    if (w == 0 || h == 0) fail(ErrImage, "Image '" + name + "' is empty");
    if (w > maxPixels || h > maxPixels || w * h > maxPixels || w > uint64_t(INT_MAX) || h > uint64_t(INT_MAX))
        fail(ErrImage, "Image '" + name + "' is " + std::to_string(w) + " x " + std::to_string(h) +
                           " pixels, more than the limit of " + std::to_string(maxPixels) + " pixels");
}

// `needed` bytes of decoded samples cannot come from `present` bytes of
// coded data when the coding expands by at most `expansion` (0: no bound
// is known for the coding).
void checkData(const std::string& name, uint64_t w, uint64_t h, uint64_t needed, uint64_t present,
               uint64_t expansion) {
    if (expansion == 0 || needed <= present * expansion + 1024) return;
    fail(ErrImage, "Image '" + name + "' declares " + std::to_string(w) + " x " + std::to_string(h) +
                       " pixels but holds only " + std::to_string(present) + " bytes of image data");
}

// Deflate expands at most 1032 to 1 (a 258-byte match per two bits).
constexpr uint64_t deflateExpansion = 1040;

// An alpha channel that is opaque everywhere needs no soft mask.
void dropOpaqueAlpha(std::string& alpha) {
    if (std::all_of(alpha.begin(), alpha.end(), [](char a) { return static_cast<unsigned char>(a) == 255; }))
        alpha.clear();
}

// ---- JPEG: read the header only, pass the bytes through

struct JpegErr {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char msg[JMSG_LENGTH_MAX];
};

void jpegExit(j_common_ptr c) {
    JpegErr* e = reinterpret_cast<JpegErr*>(c->err);
    (*c->err->format_message)(c, e->msg);
    std::longjmp(e->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}

Decoded readJpeg(const std::string& bytes, const std::string& name, uint64_t maxPixels) {
    jpeg_decompress_struct cinfo;
    JpegErr err;
    std::memset(err.msg, 0, sizeof err.msg);
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegExit;
    err.mgr.emit_message = jpegQuiet;
    int w = 0, h = 0, comps = 0;
    bool adobe = false;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        fail(ErrImage, "Damaged JPEG image '" + name + "': " + err.msg);
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), (unsigned long)bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    w = int(cinfo.image_width);
    h = int(cinfo.image_height);
    comps = cinfo.num_components;
    adobe = cinfo.saw_Adobe_marker;
    jpeg_destroy_decompress(&cinfo);
    // passed through undecoded, but whoever renders the page decodes it
    checkPixels(name, uint64_t(w), uint64_t(h), maxPixels);
    Decoded d;
    d.width = w, d.height = h;
    if (comps == 1) d.colorSpace = "/DeviceGray";
    else if (comps == 3) d.colorSpace = "/DeviceRGB";
    else if (comps == 4) {
        d.colorSpace = "/DeviceCMYK";
        if (adobe) d.decode = "/Decode [1 0 1 0 1 0 1 0]";  // Adobe writes CMYK JPEG inverted
    } else {
        fail(ErrImage, "JPEG image '" + name + "' has " + std::to_string(comps) + " colour components");
    }
    d.data = bytes;
    d.dct = true;
    return d;
}

// ---- PNG through libpng's simplified reader

uint32_t be32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}

// The bytes of all IDAT chunks that lie inside the file.
uint64_t pngDataBytes(const std::string& b) {
    uint64_t sum = 0;
    for (size_t at = 8; at + 8 <= b.size();) {
        uint64_t len = be32(b, at);
        bool idat = b.compare(at + 4, 4, "IDAT") == 0;
        uint64_t avail = std::min<uint64_t>(len, b.size() - (at + 8));
        if (idat) sum += avail;
        if (b.compare(at + 4, 4, "IEND") == 0 || avail < len) break;
        at += size_t(len) + 12;
    }
    return sum;
}

Decoded readPng(const std::string& bytes, const std::string& name, uint64_t maxPixels) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size()))
        fail(ErrImage, "Damaged PNG image '" + name + "': " + img.message);
    struct Freer { png_image* i; ~Freer() { png_image_free(i); } } freer{&img};
    checkPixels(name, img.width, img.height, maxPixels);
    {
        // the filtered rows the IHDR's depth and colour type give
        const int depth = uint8_t(bytes[24]), type = uint8_t(bytes[25]);
        const int channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
        const uint64_t row = (uint64_t(img.width) * channels * depth + 7) / 8 + 1;
        checkData(name, img.width, img.height, row * img.height, pngDataBytes(bytes), deflateExpansion);
    }
    bool color = img.format & PNG_FORMAT_FLAG_COLOR;
    bool alpha = img.format & PNG_FORMAT_FLAG_ALPHA;
    img.format = color ? (alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB) : (alpha ? PNG_FORMAT_GA : PNG_FORMAT_GRAY);
    std::string buf(size_t(uint64_t(img.width) * img.height * PNG_IMAGE_PIXEL_SIZE(img.format)), '\0');
    if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr))
        fail(ErrImage, "Damaged PNG image '" + name + "': " + img.message);
    Decoded d;
    d.width = int(img.width), d.height = int(img.height);
    int ch = color ? 3 : 1;
    d.colorSpace = color ? "/DeviceRGB" : "/DeviceGray";
    if (!alpha) {
        d.data = std::move(buf);
    } else {
        size_t n = size_t(d.width) * d.height;
        d.data.resize(n * ch);
        d.alpha.resize(n);
        for (size_t i = 0; i < n; ++i) {
            std::memcpy(&d.data[i * ch], &buf[i * (ch + 1)], size_t(ch));
            d.alpha[i] = buf[i * (ch + 1) + ch];
        }
        dropOpaqueAlpha(d.alpha);
    }
    return d;
}

// ---- TIFF through libtiff

int tiffError(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
    char b[512];
    std::vsnprintf(b, sizeof b, fmt, ap);
    std::string* s = static_cast<std::string*>(user);
    if (s->empty()) *s = b;
    return 1;
}

int tiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// libtiff reads the bytes already loaded, so that the file is read once and
// the image decoded is the one whose digest was taken. It never writes to
// mapped bytes (it maps files read-only).
struct TiffBytes {
    std::string_view bytes;
    toff_t pos = 0;
};

tmsize_t tiffRead(thandle_t h, void* buf, tmsize_t n) {
    TiffBytes& m = *static_cast<TiffBytes*>(h);
    if (n <= 0 || m.pos >= m.bytes.size()) return 0;
    size_t k = std::min(size_t(n), size_t(m.bytes.size() - m.pos));
    std::memcpy(buf, m.bytes.data() + m.pos, k);
    m.pos += k;
    return tmsize_t(k);
}
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
    TiffBytes& m = *static_cast<TiffBytes*>(h);
    const toff_t base = whence == SEEK_CUR ? m.pos : whence == SEEK_END ? toff_t(m.bytes.size()) : 0;
    m.pos = base + off;  // a step back arrives as its two's complement
    return m.pos;
}
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return static_cast<TiffBytes*>(h)->bytes.size(); }
int tiffMap(thandle_t h, void** base, toff_t* size) {
    TiffBytes& m = *static_cast<TiffBytes*>(h);
    *base = const_cast<char*>(m.bytes.data());
    *size = m.bytes.size();
    return 1;
}
void tiffUnmap(thandle_t, void*, toff_t) {}

// How far a TIFF compression can expand its data (0: no bound known).
uint64_t tiffExpansion(uint16_t compression) {
    switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;  // two bytes give at most 128
    case COMPRESSION_LZW: return 4096;     // a 9-bit code gives at most the table's longest string
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return deflateExpansion;
    default: return 0;
    }
}

// The bytes of the image's strips or tiles that lie inside the file, counted
// up to `enough`.
uint64_t tiffDataBytes(TIFF* t, uint64_t fileSize, uint64_t enough) {
    uint64_t sum = 0;
    const uint32_t n = TIFFIsTiled(t) ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t);
    for (uint32_t i = 0; i < n && sum < enough; ++i) {
        int err = 0;
        uint64_t off = TIFFGetStrileOffsetWithErr(t, i, &err);
        uint64_t len = err ? 0 : TIFFGetStrileByteCountWithErr(t, i, &err);
        if (err) break;
        if (off < fileSize) sum += std::min(len, fileSize - off);
    }
    return sum;
}

Decoded readTiff(const std::string& bytes, const std::string& name, uint64_t maxPixels) {
    std::string msg;
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, tiffError, &msg);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, tiffWarning, nullptr);
    TiffBytes mem{bytes};
    TIFF* t = TIFFClientOpenExt(name.c_str(), "r", &mem, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap,
                                tiffUnmap, opts);
    TIFFOpenOptionsFree(opts);
    if (!t) fail(ErrImage, "Damaged TIFF image '" + name + "': " + msg);
    struct Closer { TIFF* t; ~Closer() { TIFFClose(t); } } closer{t};
    uint32_t w = 0, h = 0;
    uint16_t spp = 1, bps = 1, photo = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG, inkset = INKSET_CMYK;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photo);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_INKSET, &inkset);
    checkPixels(name, w, h, maxPixels);
    {
        uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
        const uint64_t row = (uint64_t(w) * spp * bps + 7) / 8, expansion = tiffExpansion(compression);
        // subsampled YCbCr holds fewer samples than its pixels have channels
        if (expansion && photo != PHOTOMETRIC_YCBCR)
            checkData(name, w, h, row * h, tiffDataBytes(t, bytes.size(), row * h / expansion + 1), expansion);
    }
    Decoded d;
    d.width = int(w), d.height = int(h);

    bool separated = photo == PHOTOMETRIC_SEPARATED;
    if (separated && bps == 8 && !TIFFIsTiled(t) && (spp == 1 || (spp >= 4 && inkset == INKSET_CMYK))) {
        int out = spp == 1 ? 1 : 4;
        d.colorSpace = out == 1 ? "/DeviceGray" : "/DeviceCMYK";
        if (out == 1) d.decode = "/Decode [1 0]";  // a plate: 255 is full ink
        d.data.resize(size_t(w) * h * out);
        std::string line(size_t(TIFFScanlineSize(t)), '\0');
        if (planar == PLANARCONFIG_CONTIG || spp == 1) {
            for (uint32_t y = 0; y < h; ++y) {
                if (TIFFReadScanline(t, line.data(), y, 0) < 0)
                    fail(ErrImage, "Damaged TIFF image '" + name + "': " + msg);
                for (uint32_t x = 0; x < w; ++x)
                    std::memcpy(&d.data[(size_t(y) * w + x) * out], &line[size_t(x) * spp], size_t(out));
            }
        } else {
            for (int s = 0; s < out; ++s)
                for (uint32_t y = 0; y < h; ++y) {
                    if (TIFFReadScanline(t, line.data(), y, uint16_t(s)) < 0)
                        fail(ErrImage, "Damaged TIFF image '" + name + "': " + msg);
                    for (uint32_t x = 0; x < w; ++x) d.data[(size_t(y) * w + x) * out + s] = line[x];
                }
        }
        return d;
    }
    if (separated && bps == 1 && spp == 1 && !TIFFIsTiled(t)) {
        // one-bit plate: set bits are ink
        d.colorSpace = "/DeviceGray";
        d.bits = 1;
        d.decode = "/Decode [1 0]";
        size_t row = (size_t(w) + 7) / 8;
        d.data.resize(row * h);
        std::string line(size_t(TIFFScanlineSize(t)), '\0');
        for (uint32_t y = 0; y < h; ++y) {
            if (TIFFReadScanline(t, line.data(), y, 0) < 0) fail(ErrImage, "Damaged TIFF image '" + name + "': " + msg);
            std::memcpy(&d.data[y * row], line.data(), std::min(row, line.size()));
        }
        return d;
    }
    std::vector<uint32_t> px(size_t(w) * h);
    if (!TIFFReadRGBAImageOriented(t, w, h, px.data(), ORIENTATION_TOPLEFT, 0))
        fail(ErrImage, "Cannot decode TIFF image '" + name + "': " + msg);
    bool gray = photo == PHOTOMETRIC_MINISBLACK || photo == PHOTOMETRIC_MINISWHITE;
    int ch = gray ? 1 : 3;
    d.colorSpace = gray ? "/DeviceGray" : "/DeviceRGB";
    d.data.resize(px.size() * ch);
    d.alpha.resize(px.size());
    for (size_t i = 0; i < px.size(); ++i) {
        uint32_t v = px[i];
        if (gray) {
            d.data[i] = char(TIFFGetR(v));
        } else {
            d.data[i * 3] = char(TIFFGetR(v));
            d.data[i * 3 + 1] = char(TIFFGetG(v));
            d.data[i * 3 + 2] = char(TIFFGetB(v));
        }
        d.alpha[i] = char(TIFFGetA(v));
    }
    dropOpaqueAlpha(d.alpha);
    return d;
}

// ---- BMP and GIF through Qt's readers

// Little-endian header fields of BMP and GIF (0 past the end).
uint64_t le(const std::string& b, size_t at, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | uint8_t(at + i < b.size() ? b[at + i] : 0);
    return v;
}

// The size a BMP or GIF header declares: the BMP information header's, the
// GIF logical screen's. Read here, because Qt's readers refuse large sizes
// as damaged files before saying how large they are.
std::pair<uint64_t, uint64_t> headerSize(const std::string& b, bool bmp) {
    if (!bmp) return {le(b, 6, 2), le(b, 8, 2)};
    if (le(b, 14, 4) < 40) return {le(b, 18, 2), le(b, 20, 2)};  // the old core header
    const auto height = int32_t(uint32_t(le(b, 22, 4)));           // negative: rows top-down
    return {uint64_t(int32_t(uint32_t(le(b, 18, 4))) < 0 ? 0 : le(b, 18, 4)),
            uint64_t(height < 0 ? -int64_t(height) : height)};
}

// The pixels a BMP or GIF can hold in `b`: a BMP stored without compression
// needs all its rows; GIF's LZW codes are at least 3 bits and give at most
// 4096 pixels each. 0 where no bound is known (run-length BMP may end early).
// A BMP's data offset lies inside the file (bmpDataInside).
// Rows that would start at or past the end are a damaged file, under any
// compression.
void bmpDataInside(const std::string& b, const std::string& name) {
    const uint64_t offset = le(b, 10, 4);
    if (offset >= b.size())
        fail(ErrImage, "Damaged BMP image '" + name + "': its data offset " + std::to_string(offset) +
                           " is past the end of its " + std::to_string(b.size()) + " bytes");
}

uint64_t qtDataBound(const std::string& b, bool bmp, uint64_t w, uint64_t h, uint64_t& needed) {
    if (bmp) {
        const uint64_t infoSize = le(b, 14, 4), offset = le(b, 10, 4);

        const uint64_t bpp = infoSize >= 40 ? le(b, 28, 2) : le(b, 24, 2);
        const uint64_t compression = infoSize >= 40 ? le(b, 30, 4) : 0;
        if (compression != 0 && compression != 3) return 0;  // BI_RGB, BI_BITFIELDS
        needed = (w * bpp + 31) / 32 * 4 * h;
        return b.size() - offset;
    }
    needed = w * h;
    return (b.size() * 8 / 3 + 1) * 4096;
}

Decoded readQt(const std::string& bytes, const char* format, const std::string& name, uint64_t maxPixels) {
    const bool bmp = std::strcmp(format, "BMP") == 0;
    const auto [w, h] = headerSize(bytes, bmp);
    checkPixels(name, w, h, maxPixels);
    if (bmp) bmpDataInside(bytes, name);
    uint64_t needed = 0;
    if (uint64_t present = qtDataBound(bytes, bmp, w, h, needed)) checkData(name, w, h, needed, present, 1);
    QByteArray raw = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&raw);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Qt's own cap (a few hundred megabytes) gives way to the writer's limit.
    reader.setAllocationLimit(int(std::min<uint64_t>(w * h * 4 / (1024 * 1024) + 1, 1u << 30)));
    QImage img = reader.read();
    if (img.isNull()) fail(ErrImage, std::string("Damaged ") + format + " image '" + name + "'");
    bool alpha = img.hasAlphaChannel();
    QImage rgb = img.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    Decoded d;
    d.width = rgb.width(), d.height = rgb.height();
    d.colorSpace = "/DeviceRGB";
    d.data.resize(size_t(d.width) * d.height * 3);
    if (alpha) d.alpha.resize(size_t(d.width) * d.height);
    const int sc = alpha ? 4 : 3;
    for (int y = 0; y < d.height; ++y) {
        const unsigned char* s = rgb.constScanLine(y);
        for (int x = 0; x < d.width; ++x) {
            size_t i = size_t(y) * d.width + x;
            std::memcpy(&d.data[i * 3], s + size_t(x) * sc, 3);
            if (alpha) d.alpha[i] = char(s[size_t(x) * 4 + 3]);
        }
    }
    dropOpaqueAlpha(d.alpha);
    return d;
}

std::string detect(const std::string& b) {
    auto starts = [&](const char* m, size_t n) { return b.size() >= n && std::memcmp(b.data(), m, n) == 0; };
    if (starts("\xFF\xD8\xFF", 3)) return "jpeg";
    if (starts("\x89PNG\r\n\x1A\n", 8)) return "png";
    if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4)) return "tiff";
    if (starts("BM", 2)) return "bmp";
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return "gif";
    return {};
}

uint64_t fnv1a(std::string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

Matrix inverse(const Matrix& m) {
    double det = m.a * m.d - m.b * m.c;
    if (det == 0) fail(ErrValue, "Transform cannot be inverted");
    Matrix r{m.d / det, -m.b / det, -m.c / det, m.a / det, 0, 0};
    r.e = -(m.e * r.a + m.f * r.c);
    r.f = -(m.e * r.b + m.f * r.d);
    return r;
}

} // namespace

// Places an XObject whose object space is 0..w x 0..h after `pre` (applied
// first) with the fitting options; shared by images and imported pages.
void placeXObject(Document& d, const std::string& resName, const Matrix& pre, double w, double h, double x,
                  double y, const OptList& o) {
    FitResult fit = computeFit(o, w, h, x, y);
    std::string& c = d.content();
    c += "q\n";
    if (fit.clip) {
        fit.box.appendOps(c);
        c += "0 0 ";
        appendNum(c, fit.boxWidth);
        c += ' ';
        appendNum(c, fit.boxHeight);
        c += " re W n\n";
        pre.then(fit.m).then(inverse(fit.box)).appendOps(c);
    } else {
        pre.then(fit.m).appendOps(c);
    }
    c += '/';
    c += resName;
    c += " Do\nQ\n";
}

} // namespace pdflib

using namespace pdflib;

int PDF_load_image(PDF* p, const char* imagetype, const char* filename, int len, const char* optlist) {
    return guard(p, "PDF_load_image", -1, [&] {
        Document& d = requireDoc(p, "PDF_load_image");
        OptList o = parseOptList(optlist ? optlist : "");
        checkKeys(o, {"page", "ignoremask", "imagewarning"}, "PDF_load_image");
        std::string type = lower(imagetype ? imagetype : "auto");
        static const char* types[] = {"auto", "jpeg", "png", "tiff", "bmp", "gif"};
        bool known = false;
        for (const char* t : types) known = known || type == t;
        if (!known) fail(ErrValue, "Unknown image type '" + type + "'");
        std::string name = cleanName(filename, len);
        if (name.empty()) fail(ErrValue, "Empty image file name");
        std::string path = p->findFile(name);
        std::string bytes = readFile(path);
        std::string fmt = detect(bytes);
        if (fmt.empty()) fail(ErrImage, "Image file '" + name + "' is not JPEG, PNG, TIFF, BMP or GIF");

        const bool ignoreMask = o.getBool("ignoremask", false);
        std::string digest = std::to_string(bytes.size()) + ":" + std::to_string(fnv1a(bytes)) + ":" +
                             std::to_string(std::hash<std::string>{}(bytes)) + (ignoreMask ? "m" : "");
        // The same bytes loaded again in this document (a picture rewritten
        // per record that did not change) give the handle they gave before,
        // so that neither the file nor the handle table grows per record.
        auto seen = d.imageByDigest.find(digest);
        if (seen != d.imageByDigest.end() && p->images.count(seen->second)) return seen->second;
        const uint64_t maxPixels = p->maxImagePixels;
        Decoded img = fmt == "jpeg" ? readJpeg(bytes, name, maxPixels)
                      : fmt == "png" ? readPng(bytes, name, maxPixels)
                      : fmt == "tiff" ? readTiff(bytes, name, maxPixels)
                                      : readQt(bytes, fmt == "bmp" ? "BMP" : "GIF", name, maxPixels);
        if (img.width <= 0 || img.height <= 0) fail(ErrImage, "Image '" + name + "' is empty");
        bytes.clear();
        std::string smask;
        if (!img.alpha.empty() && !ignoreMask) {
            int m = d.newObject();
            d.writeStream(m,
                          " /Type /XObject /Subtype /Image /Width " + std::to_string(img.width) + " /Height " +
                              std::to_string(img.height) + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                          img.alpha, true);
            smask = " /SMask " + std::to_string(m) + " 0 R";
        }
        int obj = d.newObject();
        std::string dict = " /Type /XObject /Subtype /Image /Width " + std::to_string(img.width) + " /Height " +
                           std::to_string(img.height) + " /ColorSpace " + img.colorSpace + " /BitsPerComponent " +
                           std::to_string(img.bits) + (img.decode.empty() ? "" : " " + img.decode) + smask;
        if (img.dct) d.writeStream(obj, dict + " /Filter /DCTDecode", img.data, false);
        else d.writeStream(obj, dict, img.data, true);
        double iw = img.width, ih = img.height;
        int h = p->nextHandle++;
        p->images[h] = ImageInfo{obj, iw, ih, d.serial};
        d.imageByDigest[digest] = h;
        return h;
    });
}

void PDF_fit_image(PDF* p, int image, double x, double y, const char* optlist) {
    guardVoid(p, "PDF_fit_image", [&] {
        Document& d = requireDoc(p, "PDF_fit_image");
        d.requireScope({Scope::Page, Scope::Pattern}, "PDF_fit_image");
        auto it = p->images.find(image);
        if (it == p->images.end() || it->second.docSerial != d.serial)
            fail(ErrHandle, "Image handle " + std::to_string(image) + " is not valid in this document");
        const std::shared_ptr<const OptList> held = options(p, optlist);
        const OptList& o = *held;
        checkKeys(o, {"boxsize", "fitmethod", "position", "orientate", "rotate", "scale", "shrinklimit"},
                  "PDF_fit_image");
        requireFinite({x, y});
        std::string res = d.useResource("XObject", it->second.objNum);
        // image space is the unit square; the fit works in pixels
        placeXObject(d, res, Matrix::scale(it->second.width, it->second.height), it->second.width,
                     it->second.height, x, y, o);
    });
}
