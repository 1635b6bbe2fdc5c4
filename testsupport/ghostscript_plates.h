#pragma once
// Ghostscript's separations of a PDF page, the outside view of which inks a
// page prints on: tiffsep writes one plate file per process ink and per spot
// colour the page uses.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/tool_run.h"

namespace testsupport {

// Runs tiffsep on page 1 of `pdf` into a folder beside it: one file
// "p(<name>).tif" per separation, 8 bits, 0 full ink and 255 none. Returns the
// folder, or an empty path when Ghostscript fails.
inline std::filesystem::path writeSeparations(const std::string& pdf, int dpi)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(pdf).parent_path() / (fs::path(pdf).stem().string() + "-plates");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const ToolResult r = runTool({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=tiffsep",
                                  "-r" + std::to_string(dpi), "-dFirstPage=1", "-dLastPage=1",
                                  "-sOutputFile=" + (dir / "p.tif").string(), pdf});
    return r.exitCode == 0 ? dir : fs::path();
}

// The names of the separations Ghostscript makes for page 1 of `pdf`
// ("Cyan", "Magenta", "Yellow", "Black" and each spot colour's name),
// sorted; empty when Ghostscript fails.
inline std::vector<std::string> separationNames(const std::string& pdf, int dpi = 36)
{
    namespace fs = std::filesystem;
    const fs::path dir = writeSeparations(pdf, dpi);
    std::vector<std::string> names;
    if (dir.empty()) return names;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string f = e.path().filename().string();
        const size_t a = f.find('('), b = f.rfind(')');
        if (a != std::string::npos && b != std::string::npos && b > a) names.push_back(f.substr(a + 1, b - a - 1));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Ghostscript's ink coverage of page 1 (inkcov): the share of the page each
// of cyan, magenta, yellow and black covers, 0 to 1; all -1 on failure.
struct InkCoverage {
    double c = -1, m = -1, y = -1, k = -1;
};
inline InkCoverage inkCoverage(const std::string& pdf)
{
    const ToolResult r = runTool({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=inkcov", "-r72",
                                  "-dFirstPage=1", "-dLastPage=1", "-sOutputFile=-", pdf});
    InkCoverage ink;
    if (r.exitCode == 0) std::sscanf(r.output.c_str(), "%lf %lf %lf %lf", &ink.c, &ink.m, &ink.y, &ink.k);
    return ink;
}

}  // namespace testsupport
