// Ghostscript through its C API.
#include "app/gsapi.h"

#include <dlfcn.h>

#include <mutex>
#include <type_traits>

#include <ghostscript/iapi.h>
#include <ghostscript/ierrors.h>

#include "base/log.h"

namespace {

// Output folder of a prefix: everything up to its last "/".
String folderOf(const String& prefix) {
    // For "temp/back" the last slash is at index 4, which gives "temp/"; a prefix without a slash
    // stands for the current folder.
    int i = prefix.qt().lastIndexOf('/');
    return i < 0 ? String("./") : String(prefix.qt().left(i + 1));
}

// A one-page run writes one fixed name: "temp/back" gives "temp/back_.bmp". A longer run adds
// "back" and a page pattern that Ghostscript fills in, so page 3 becomes
// "temp/backback_00003.bmp".
std::string outputArg(const String& printdir, const String& end_pageno, int type) {
    String ext = type == 4 ? ".tif" : ".bmp";
    if (end_pageno == "1") return ("-sOutputFile=" + printdir + "_" + ext).toStdString();
    return ("-sOutputFile=" + printdir + "back" + "_%05d" + ext).toStdString();
}

// What Ghostscript prints goes to a std::string (the first 4000 bytes or so).
int GSDLLCALL gsIn(void*, char*, int) { return 0; }
int GSDLLCALL gsOut(void* h, const char* s, int n) {
    auto* text = static_cast<std::string*>(h);
    // The size is checked before the append, so the last piece kept may run past 4000. Later
    // pieces are dropped, yet n is still returned, because Ghostscript takes the result as the
    // number of bytes written.
    if (text->size() < 4000) text->append(s, size_t(n));
    return n;
}

// libgs is opened at the first run, not linked: loading it relocates a few MB
// of its tables, which every designer window would carry without ever
// rasterising a page.
struct Ghostscript {
    // decltype takes each signature from iapi.h without referring to the function itself, so these
    // pointers need no link to libgs.
    decltype(&gsapi_new_instance) newInstance = nullptr;
    decltype(&gsapi_set_stdio_with_handle) setStdio = nullptr;
    decltype(&gsapi_set_arg_encoding) setArgEncoding = nullptr;
    decltype(&gsapi_init_with_args) initWithArgs = nullptr;
    decltype(&gsapi_exit) exit = nullptr;
    decltype(&gsapi_delete_instance) deleteInstance = nullptr;
    std::string error;  // why it could not be opened
};

// The first call loads the library and its outcome stays for the life of the process, a failure
// included: later runs report the same error without another try. Callers must find error empty
// before they use a pointer.
const Ghostscript& ghostscript() {
    static const Ghostscript gs = [] {
        Ghostscript g;
        void* lib = dlopen(TAVIK_GS_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* e = dlerror();
            g.error = e ? e : TAVIK_GS_SONAME " cannot be opened";
            return g;
        }
        auto sym = [&](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(lib, name));
            // Only the first missing name is reported; one is enough to make gsrun refuse the
            // library.
            if (!f && g.error.empty()) g.error = std::string(TAVIK_GS_SONAME " has no ") + name;
        };
        sym(g.newInstance, "gsapi_new_instance");
        sym(g.setStdio, "gsapi_set_stdio_with_handle");
        sym(g.setArgEncoding, "gsapi_set_arg_encoding");
        sym(g.initWithArgs, "gsapi_init_with_args");
        sym(g.exit, "gsapi_exit");
        sym(g.deleteInstance, "gsapi_delete_instance");
        return g;
    }();
    return gs;
}

}  // namespace

std::vector<std::string> gsargs(String pdfstr, String printdir, int type, const String& start_pageno,
                                const String& end_pageno, const String& xdpi, const String& ydpi) {
    // Backslashes must go before folderOf runs, since it looks for "/" only.
    pdfstr = StringReplace(pdfstr, "\\", "/", TReplaceFlags() << rfReplaceAll);
    printdir = StringReplace(printdir, "\\", "/", TReplaceFlags() << rfReplaceAll);
    std::string out = outputArg(printdir, end_pageno, type);
    // Reads and writes are limited to the output folder and the program's
    // temp folder; the PDF and the output file are allowed by Ghostscript
    // itself.
    std::string permitOut = ("--permit-file-all=" + folderOf(printdir)).toStdString();
    std::string permitTemp = ("--permit-file-all=" + jobfolder()).toStdString();
    std::vector<std::string> a;
    if (type == 4) {
        // The PDF stands last because Ghostscript works through its arguments in order and the
        // options must already hold when it opens the file. Resolutions 600 and 300 give
        // "-r600x300"; a last page that is not a number counts as 1.
        a = {"pdf2tif", "-dQUIET", "-dSAFER", permitOut, permitTemp,
             ("-r" + xdpi + "x" + ydpi).toStdString(), "-dTextAlphaBits=4", "-dBATCH",
             start_pageno == "1" ? "-sDEVICE=tiffsep1" : "-sDEVICE=tiffsep", "-dNOPAUSE", "-dFirstPage=1",
             "-dLastPage=" + std::to_string(StrToIntDef(end_pageno, 1)), "-dNOPROMPT", out, pdfstr.toStdString()};
    } else {
        a = {"pdf2tif", "-dQUIET", "-dMaxBitmap=5000000000", "-dSAFER", permitOut, permitTemp,
             ("-r" + xdpi).toStdString(), "-dTextAlphaBits=4", "-dBATCH",
             start_pageno == "1" ? "-sDEVICE=bmpmono" : "-sDEVICE=bmpgray", "-dNOPAUSE", "-dFirstPage=1",
             ("-dLastPage=" + end_pageno).toStdString(), "-dNOPROMPT", out, pdfstr.toStdString()};
    }
    return a;
}

int gsrun(const std::vector<std::string>& args, std::string* printed) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    // argv points into the strings of copy, so copy must neither change nor go away before the
    // instance is deleted.
    for (std::string& s : copy) argv.push_back(s.data());

    // One instance at a time: libgs keeps process-wide state.
    static std::mutex gsMutex;
    std::lock_guard<std::mutex> lock(gsMutex);
    const Ghostscript& gs = ghostscript();
    if (!gs.error.empty()) {
        if (printed) *printed = gs.error;
        return gs_error_Fatal;
    }
    void* inst = nullptr;
    int code = gs.newInstance(&inst, nullptr);
    if (code < 0) return code;
    std::string text;
    gs.setStdio(inst, gsIn, gsOut, gsOut, &text);
    // The encoding has to be set before the arguments are handed over, or file names outside ASCII
    // could be misread.
    code = gs.setArgEncoding(inst, GS_ARG_ENCODING_UTF8);
    if (code == 0) code = gs.initWithArgs(inst, int(argv.size()), argv.data());
    // gsapi_exit is due after gsapi_init_with_args even when that failed, and before the instance
    // is deleted.
    int exitCode = gs.exit(inst);
    // An error from the run outranks the exit code, which counts only after a normal end. Quit is
    // such an end and is returned as 0.
    if (code == 0 || code == gs_error_Quit) code = exitCode;
    gs.deleteInstance(inst);
    if (printed) *printed = text;
    return code == gs_error_Quit ? 0 : code;
}

String gsapi(String pdfstr, String printdir, int type, String start_pageno, String end_pageno, String xdpi,
             String ydpi) {
    std::vector<std::string> args = gsargs(pdfstr, printdir, type, start_pageno, end_pageno, xdpi, ydpi);
    std::string printed;
    int code = gsrun(args, &printed);
    if (code != 0) {
        String msg = "Ghostscript failed on " + pdfstr + " (code " + IntToStr(code) + "): " +
                     String(QString::fromLocal8Bit(printed.c_str()).trimmed());
        WriteLog(msg);
        throw EGhostscriptError(msg);
    }
    return end_pageno == "1" ? String("1") : String("back");
}
