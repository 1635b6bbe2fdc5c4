// Ghostscript through its C API.
#include "app/gsapi.h"

#include <mutex>

#include <ghostscript/iapi.h>
#include <ghostscript/ierrors.h>

#include "app/log.h"

namespace {

// Output folder of a prefix: everything up to its last "/".
String folderOf(const String& prefix) {
    int i = prefix.qt().lastIndexOf('/');
    return i < 0 ? String("./") : String(prefix.qt().left(i + 1));
}

std::string outputArg(const String& printdir, const String& end_pageno, int type) {
    String ext = type == 4 ? ".tif" : ".bmp";
    if (end_pageno == "1") return ("-sOutputFile=" + printdir + "_" + ext).toStdString();
    return ("-sOutputFile=" + printdir + "back" + "_%05d" + ext).toStdString();
}

// What Ghostscript prints goes to a std::string (the first 4000 bytes or so).
int GSDLLCALL gsIn(void*, char*, int) { return 0; }
int GSDLLCALL gsOut(void* h, const char* s, int n) {
    auto* text = static_cast<std::string*>(h);
    if (text->size() < 4000) text->append(s, size_t(n));
    return n;
}

}  // namespace

std::vector<std::string> gsargs(String pdfstr, String printdir, int type, const String& start_pageno,
                                const String& end_pageno, const String& xdpi, const String& ydpi) {
    pdfstr = StringReplace(pdfstr, "\\", "/", TReplaceFlags() << rfReplaceAll);
    printdir = StringReplace(printdir, "\\", "/", TReplaceFlags() << rfReplaceAll);
    std::string out = outputArg(printdir, end_pageno, type);
    // Reads and writes are limited to the output folder and the program's
    // temp folder; the PDF and the output file are allowed by Ghostscript
    // itself.
    std::string permitOut = ("--permit-file-all=" + folderOf(printdir)).toStdString();
    std::string permitTemp = ("--permit-file-all=" + ProgramDir() + "temp/").toStdString();
    std::vector<std::string> a;
    if (type == 4) {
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
    for (std::string& s : copy) argv.push_back(s.data());

    // One instance at a time: libgs keeps process-wide state.
    static std::mutex gsMutex;
    std::lock_guard<std::mutex> lock(gsMutex);
    void* inst = nullptr;
    int code = gsapi_new_instance(&inst, nullptr);
    if (code < 0) return code;
    std::string text;
    gsapi_set_stdio_with_handle(inst, gsIn, gsOut, gsOut, &text);
    code = gsapi_set_arg_encoding(inst, GS_ARG_ENCODING_UTF8);
    if (code == 0) code = gsapi_init_with_args(inst, int(argv.size()), argv.data());
    int exitCode = gsapi_exit(inst);
    if (code == 0 || code == gs_error_Quit) code = exitCode;
    gsapi_delete_instance(inst);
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
