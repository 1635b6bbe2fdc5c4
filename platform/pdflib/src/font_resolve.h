#pragma once
// From a font name of an option list to a font file and face.
//
// A name is looked up in this order:
//   1. a resource registered with PDF_set_option "FontOutline={name=file}"
//      (names compare without regard to case);
//   2. a file name (it has a font extension or a folder part): as given,
//      then in each SearchPath folder, then by its base name in the platform
//      font folders (/usr/share/fonts, /usr/local/share/fonts, ~/.fonts,
//      ~/.local/share/fonts), base names compared without regard to case, so
//      a Windows path such as "C:\WINDOWS\Fonts\simsun.ttc" finds the file of
//      that name when it is installed;
//   3. a family name through fontconfig ("Arial", "DejaVu Sans", "SimSun",
//      "宋体"). A family that is not installed takes fontconfig's substitute;
//      a Chinese family name (or one fontconfig does not know, written in
//      Chinese) takes the best font for Chinese.
// A leading "@" asks for vertical writing; a trailing ":N" names face N of a
// collection (default 0). A file that cannot be found raises an error whose
// message holds "Couldn't open font file".
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pdflib {

struct FontRequest {
    std::string name;     // without "@" and ":N"
    bool vertical = false;
    int face = 0;
};
FontRequest parseFontName(std::string_view text);

struct FontEnvironment {
    const std::map<std::string, std::string>* outlines = nullptr;  // FontOutline entries
    std::vector<std::string> searchPath;                            // folders, first searched first
};

struct FontLocation {
    std::string path;
    int face = 0;
};

// bold/italic are asked of fontconfig for family names only; a file is what it is.
FontLocation locateFont(const FontRequest& request, const FontEnvironment& env, bool bold, bool italic);

// Finds a font file by name as in step 2 above; empty when not found.
std::string findFontFile(const std::string& name, const std::vector<std::string>& searchPath);

}  // namespace pdflib
