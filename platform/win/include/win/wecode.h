#pragma once
// The outside two-dimensional code library ("libwecode_encoder.so" in the
// program's folder, the site's own), loaded at run time and wrapped as the
// one object `wecode`.
//
// The object prepares the library once when it is made: loading, its
// logger, its data folder (design.ini [WECODE] "wdatapath"), one encoder
// instance, eight bits per module. Every step that fails (a missing library
// or function, a result other than 0, a setting that is no whole number) is
// recorded: ready() is false, error() says why, and draw() draws nothing.
// The process's current folder is never changed.
//
// draw() keeps the library's instance busy from the text to the image, so
// calls are serialised.
#include <mutex>
#include <string>

#include "pdflib.h"
#include "vcl/vcl.h"

class WeCode {
public:
    // Prepares the library `library` with the settings of `designini` (by
    // default the program folder's libwecode_encoder.so and design.ini).
    WeCode();
    WeCode(const std::string& library, const String& designini);
    ~WeCode();
    WeCode(const WeCode&) = delete;
    WeCode& operator=(const WeCode&) = delete;

    bool ready() const { return ready_; }
    const String& error() const { return error_; }
    // What the user must hear once in a run, when a command first needs the
    // library and it is not ready: why, and what the user goes without. The
    // text the first time it is asked, empty afterwards and while ready.
    String takenotice();

    // Draws the module image of `code` (in the system code page) into an
    // element of w x h millimetres, the PDF origin at its centre: the
    // library's image of w / 25.4 x dpi by h / 25.4 x dpi dots, a row's
    // bytes across the width, 0 dark. Returns 1 when drawn, 0 when nothing
    // was drawn (not ready, text refused, encoding failed; `why` says so).
    int draw(PDF* p, const String& code, double w, double h, String* why = nullptr);

    // The image size in dots that draw asks the library for.
    static void dots(double w, double h, int dpi, int& width, int& height);

    int dpi = 600;
    size_t w_size = 1, d = 4, cx = 4, cy = 4, bit_per_point = 8;
    const char* logger_path = "./wdata.log";
    size_t trace_level = 2, load_mode = 0;
    int w_id = 0;

private:
    struct Api;
    void prepare(const std::string& library, const String& designini);
    void* encoder_lib = nullptr;
    Api* api_ = nullptr;
    bool ready_ = false;
    bool told_ = false;
    String error_;
    std::mutex lock_;
};

// The program's one object, made at start-up.
extern WeCode* wecode;
