// A stand-in of the site's outside code library for the tests: the text as
// a QR matrix (level M) scaled to width x height dots, one byte a dot, 0
// dark, a row of `width` bytes. Results are 0 for success; empty text, a
// zero size, and calls before load_e and init_e fail. load_e fails for a
// data folder named "fail".
#include <cstdlib>
#include <cstring>
#include <string>

#include "symbols/qr_encode.h"

namespace {
bool loaded = false, initialised = false;
std::string text;
size_t width = 0, height = 0;
unsigned char* image = nullptr;
}  // namespace

extern "C" {

size_t init_logger(const char*, size_t, bool) { return 0; }

size_t load_e(size_t, const char* path)
{
    loaded = path && std::string(path).find("fail") == std::string::npos;
    return loaded ? 0 : 3;
}

size_t init_e(size_t count)
{
    initialised = loaded && count == 1;
    return initialised ? 0 : 4;
}

size_t set_bit_per_point(size_t bits) { return bits == 8 ? 0 : 5; }

size_t set_code_str(size_t id, const char* s)
{
    if (!initialised || id != 0 || !s || !*s) return 6;
    text = s;
    return 0;
}

size_t encode_by_cd_xy(size_t id, size_t w, size_t h, size_t, size_t, size_t, bool)
{
    if (!initialised || id != 0 || w == 0 || h == 0 || text.empty()) return 7;
    CQR_Encode* enc = new CQR_Encode;
    const bool ok = enc->EncodeData(1, 0, true, -1, text.data(), int(text.size()));
    const int n = enc->m_nSymbleSize;
    if (!ok || n == 0) {
        delete enc;
        return 8;
    }
    image = static_cast<unsigned char*>(std::malloc(w * h));
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x)
            image[y * w + x] = enc->m_byModuleData[x * n / w][y * n / h] ? 0 : 255;
    delete enc;
    width = w;
    height = h;
    return 0;
}

size_t data_row_stride(size_t) { return width; }
size_t data_size(size_t) { return width * height; }

#ifndef WECODE_WITHOUT_GET_DATA
// The caller owns the buffer and frees it.
unsigned char* get_data(size_t)
{
    unsigned char* out = image;
    image = nullptr;
    return out;
}
#endif

size_t release_e() { return 0; }
}
