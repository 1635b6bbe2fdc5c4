#pragma once
// Running the outside command-line checkers (qpdf, pdffonts, pdftotext, zint)
// with an argument list, never through a shell.
#include <string>
#include <vector>

namespace testsupport {

struct ToolResult {
    int exitCode = -1;   // -1 when the program could not be started
    std::string output;  // standard output and standard error together
};

ToolResult runTool(const std::vector<std::string>& argv);

// `qpdf --check` on a file; true when qpdf finds no error (warnings are failures too).
bool qpdfCheck(const std::string& path, std::string* report = nullptr);

// Turns a PostScript file into a PDF with Ghostscript's pdfwrite device, for
// fixture PDFs that nobody here wrote. True when gs succeeded.
bool psToPdf(const std::string& ps, const std::string& pdf, std::string* report = nullptr);

}  // namespace testsupport
