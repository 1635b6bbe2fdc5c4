/*
 * Loads an external encoder library at run time and draws its codes into a PDF as filled
 * rectangles. The constructor runs prepare, which finds the functions, reads design.ini and sets
 * the encoder up; ready_ turns true only when every step worked, otherwise error_ keeps the
 * reason. A failed set-up still leaves a usable object: takenotice tells the reason once and draw
 * refuses with it. Each draw passes text and size to the library, takes back an image and turns
 * its dark dots into one path, under a lock because the library holds the code between the calls.
 */
#include "win/wecode.h"

#include <dlfcn.h>

#include <cstdlib>

#include "vcl/inifiles.h"

WeCode* wecode = nullptr;

// The library's functions, filled in by prepare. dlsym knows no signatures, so each type here must
// match the library exactly; a mismatch would show only when called.
struct WeCode::Api {
    size_t (*init_logger)(const char*, size_t, bool) = nullptr;
    size_t (*load_e)(size_t, const char*) = nullptr;
    size_t (*init_e)(size_t) = nullptr;
    size_t (*set_code_str)(size_t, const char*) = nullptr;
    size_t (*encode_by_cd_xy)(size_t, size_t, size_t, size_t, size_t, size_t, bool) = nullptr;
    size_t (*dataRowStride)(size_t) = nullptr;
    size_t (*dataSize)(size_t) = nullptr;
    unsigned char* (*getData)(size_t) = nullptr;
    size_t (*set_bit_per_point)(size_t) = nullptr;
    size_t (*release_e)() = nullptr;
};

WeCode::WeCode() : WeCode((ProgramDir() + "libwecode_encoder.so").toStdString(), ProgramDir() + "design.ini") {}

WeCode::WeCode(const std::string& library, const String& designini) : api_(new Api) { prepare(library, designini); }

WeCode::~WeCode()
{
    delete api_;
    // Null when loading failed. After this the function addresses point into unloaded code, so the
    // table goes first.
    if (encoder_lib) dlclose(encoder_lib);
}

namespace {
// F is taken from the table's field, so the address is cast to exactly the type declared there.
template <typename F>
bool find(void* lib, const char* name, F& f)
{
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}
}  // namespace

void WeCode::prepare(const std::string& library, const String& designini)
{
    // RTLD_NOW resolves the library's own needs here, so an unmet one is an error at start and not
    // in the middle of a page. RTLD_LOCAL keeps its symbols from serving other libraries.
    encoder_lib = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!encoder_lib) {
        // dlerror may give null and clears its message when read, so it is asked once, with the
        // path as fallback.
        const char* e = dlerror();
        error_ = "外部二维码库未能载入：" + String(e ? e : library.c_str());
        return;
    }
    Api& a = *api_;
    const char* missing = nullptr;
    if (!find(encoder_lib, "init_logger", a.init_logger)) missing = "init_logger";
    else if (!find(encoder_lib, "load_e", a.load_e)) missing = "load_e";
    else if (!find(encoder_lib, "init_e", a.init_e)) missing = "init_e";
    else if (!find(encoder_lib, "set_code_str", a.set_code_str)) missing = "set_code_str";
    else if (!find(encoder_lib, "encode_by_cd_xy", a.encode_by_cd_xy)) missing = "encode_by_cd_xy";
    else if (!find(encoder_lib, "data_row_stride", a.dataRowStride)) missing = "data_row_stride";
    else if (!find(encoder_lib, "data_size", a.dataSize)) missing = "data_size";
    else if (!find(encoder_lib, "get_data", a.getData)) missing = "get_data";
    else if (!find(encoder_lib, "set_bit_per_point", a.set_bit_per_point)) missing = "set_bit_per_point";
    else if (!find(encoder_lib, "release_e", a.release_e)) missing = "release_e";
    if (missing) {
        error_ = "外部二维码库缺少函数：" + String(missing);
        return;
    }
    a.init_logger(logger_path, trace_level, true);
    TIniFile ini(designini);
    const String path = ini.ReadString("WECODE", "wdatapath", "");
    int values[3];
    const char* keys[3] = {"d", "c", "dpi"};
    for (int k = 0; k < 3; ++k) {
        const String v = ini.ReadString("WECODE", keys[k], "");
        // A missing key reads as an empty text and fails here like "abc", "0" or "-5".
        if (!TryStrToInt(v, values[k]) || values[k] <= 0) {
            error_ = "design.ini [WECODE] " + String(keys[k]) + " 不是有效的整数：" + v;
            return;
        }
    }
    d = size_t(values[0]);
    // The one value "c" serves both directions.
    cx = cy = size_t(values[1]);
    dpi = values[2];
    // Zero is success for this call and the next two; another number goes into the message.
    if (size_t r = a.load_e(load_mode, path.toStdString().c_str()); r != 0) {
        error_ = "外部二维码库数据未能载入（" + IntToStr(int(r)) + "）：" + path;
        return;
    }
    if (size_t r = a.init_e(w_size); r != 0) {
        error_ = "外部二维码库初始化失败（" + IntToStr(int(r)) + "）";
        return;
    }
    if (size_t r = a.set_bit_per_point(bit_per_point); r != 0) {
        error_ = "外部二维码库不接受每点位数（" + IntToStr(int(r)) + "）";
        return;
    }
    ready_ = true;
}

// Gives the notice on the first call after a failed set-up and an empty String from then on.
String WeCode::takenotice()
{
    if (ready_ || told_) return "";
    told_ = true;
    return error_ + "\n\n没有这个库，微点元素的码不会输出：PDF和打印中没有微点码。";
}

// Millimetres to whole dots, cut off and not rounded: 10 mm at 300 dpi is 118.11, so 118. A very
// small side can become 0, which draw refuses.
void WeCode::dots(double w, double h, int dpi, int& width, int& height)
{
    width = int(float(w) / 25.4f * float(dpi));
    height = int(float(h) / 25.4f * float(dpi));
}

// Returns 1 when the code was drawn and 0 when refused, with the reason in why unless that is
// null.
int WeCode::draw(PDF* p, const String& code, double w, double h, String* why)
{
    auto refuse = [&](const String& text) {
        if (why) *why = text;
        return 0;
    };
    if (!ready_) return refuse(error_);
    // Held from setting the text to reading the image, so that another thread cannot replace the
    // code in between.
    std::lock_guard<std::mutex> lock(lock_);
    const Api& a = *api_;
    const AnsiString text(code);
    if (a.set_code_str(size_t(w_id), text.c_str()) != 0) return refuse("外部二维码库不接受此文本：" + code);
    int width = 0, height = 0;
    dots(w, h, dpi, width, height);
    if (width <= 0 || height <= 0 ||
        a.encode_by_cd_xy(size_t(w_id), size_t(width), size_t(height), cx, cy, d, false) != 0)
        return refuse("外部二维码库编码失败：" + code);
    const size_t stride = a.dataRowStride(size_t(w_id)), size = a.dataSize(size_t(w_id));
    unsigned char* image = a.getData(size_t(w_id));
    // A zero stride would divide by zero below. The image is released here and after drawing; free
    // accepts null.
    if (!image || stride == 0) {
        std::free(image);
        return refuse("外部二维码库没有给出图像：" + code);
    }
    PDF_setlinewidth(p, 0.000005);
    PDF_setcolor(p, "fillstroke", "cmyk", 0, 0, 0, 1);
    // One byte is one dot, so the width over the stride is the side of a dot; rows use it too,
    // which keeps dots square.
    const float m = float(w / double(stride));
    // A run of dark dots of a row is one rectangle, all in one path.
    bool any = false;
    for (size_t r = 0; r < size / stride; ++r) {
        const unsigned char* row = image + r * stride;
        for (size_t j = 0; j < stride;) {
            if (row[j] != 0) {
                ++j;
                continue;
            }
            size_t e = j;
            while (e < stride && row[e] == 0) ++e;
            // The origin is the code's centre and y grows upwards. With w and h 30 and stride 300,
            // m is 0.1: dots 10 to 13 of row 0 start at x -14, y 14.9, and are 0.4 wide.
            PDF_rect(p, float(j) * m - w / 2, h / 2 - float(r + 1) * m, float(e - j) * m, m);
            any = true;
            j = e;
        }
    }
    // Without a dark dot there is no path to fill.
    if (any) PDF_fill(p);
    std::free(image);
    return 1;
}
