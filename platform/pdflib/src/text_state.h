#pragma once
// The text half of the writer: loaded fonts, the fonts each document uses,
// paths for text and text flows, and the option set of text runs.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "font_embed.h"
#include "font_face.h"
#include "pdf_core.h"

namespace pdflib {

// A font handle: one face plus the way it is written.
struct LoadedFont {
    std::shared_ptr<FontFace> face;
    bool vertical = false;
    bool fakeBold = false;    // fontstyle bold on a face that has no bold
    bool fakeItalic = false;  // fontstyle italic on a face that has no italic
};

// A number that may be given in percent of the font size ("10%") or absolute.
struct Measure {
    double value = 0;
    bool percent = false;
    double of(double fontsize) const { return percent ? value / 100 * fontsize : value; }
};

enum class Align { Left, Center, Right, Justify };
enum class Adjust { None, Shrink, Auto };

// Everything an option list of a text line or a text-flow run can set.
struct TextStyle {
    // font
    std::string fontname;          // as given ("font0:0", "@font1", "Arial")
    std::string fontstyle = "normal";
    int font = -1;                 // resolved handle, -1 = not yet resolved
    double fontsize = 0;
    std::vector<int> fallbacks;    // font handles
    std::string fallbackSpec;      // as given, resolved with the font
    // appearance
    std::optional<Color> fill, stroke;
    int textrendering = 0;
    double strokewidth = -1;       // -1 = leave the current line width
    bool kerning = false, underline = false, fakebold = false;
    Measure charspacing;
    double horizscaling = 1;       // factor
    Measure textrise;
    double italicangle = 0;        // degrees, negative leans right
    // paragraph (text flows)
    Align alignment = Align::Left;
    Measure leading{100, true};
    double leftindent = 0, rightindent = 0;
    Adjust adjustmethod = Adjust::Auto;
    double minspacing = 0.5, maxspacing = 5, shrinklimit = 0.85;
    std::u32string hyphenchar = U"-";  // shown at a break after a soft hyphen; empty = none
};

enum class StyleKind { Line, Flow };
// Applies an option list to a style (later keys win); fonts are resolved by
// resolveStyleFont. Raises PdfError(ErrOption) for an unknown key or bad value.
void applyTextOptions(TextStyle& st, const OptList& opts, StyleKind kind);
// *narrowed (when given) is set when a fallback font could not be loaded.
void resolveStyleFont(PDF* p, TextStyle& st, bool* narrowed = nullptr);

// A text line's option list as parsed, and the style it gives with its
// fonts resolved. Jobs draw the same lists record after record, so each is
// read once per writer.
struct LineOptions {
    OptList opts;
    TextStyle st;
    // Placement keys of opts, read once (null when absent).
    const OptValue* textpath = nullptr;
    const OptValue* stamp = nullptr;
    std::string fitmethod;
    std::vector<double> box;  // boxsize, when it reads as numbers
    bool boxRead = false;     // false: reading it fails, and fails again on use
};

struct PathPoint {
    double x, y;
    enum Type { Move, Control, Circular } type;
};

struct TextFlow;  // text_flow.h

class TextState : public Extension {
public:
    std::map<std::string, std::shared_ptr<FontFace>> faces;  // "path#face"
    std::vector<LoadedFont> fonts;                           // index = handle
    std::map<std::string, int> fontByKey;

    // The fonts of the open document: (face, vertical) -> usage and objects.
    struct DocFont {
        FontUsage usage;
        FontObjectNumbers nums;
    };
    std::map<std::pair<const FontFace*, bool>, DocFont> docFonts;
    int docSerial = -1;
    // The last subset of each face, for the writer's next document.
    SubsetKeeper subsets;

    std::map<int, std::vector<PathPoint>> paths;
    std::vector<int> pagePaths;  // paths begun while a page was open: they end with it
    int nextPath = 0;
    std::map<int, std::unique_ptr<TextFlow>> flows;
    int nextFlow = 0;
    std::vector<std::string> strings;  // PDF_get_string results, by index
    size_t nextString_ = 0;

    // Text-line option lists by their bytes as the caller gave them.
    struct BytesHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::shared_ptr<const LineOptions>, BytesHash, std::equal_to<>> lineOptions;
    // Graphics states of text elements by their option lists (PDF_create_text_gstate).
    std::unordered_map<std::string, int, BytesHash, std::equal_to<>> gstates;

    TextState();
    ~TextState() override;
    void endPage(Document& doc) override;  // releases the page's paths and the flows placed completely
    void endDocument(Document& doc) override;
    int storeString(std::string s);

    // The font as a resource of the open frame, and the record of the glyphs
    // the document draws with it (glyph id -> the text it stands for).
    struct UsedFont {
        std::string resource;
        std::map<uint32_t, std::u32string>* glyphs;
    };
    UsedFont useFont(Document& doc, const LoadedFont& f);
};

TextState& textState(PDF* p);
// The parsed and applied option list of a text line (see LineOptions);
// raises the errors of applyTextOptions and resolveStyleFont, which are
// never kept, so a list that failed is read again on its next use.
std::shared_ptr<const LineOptions> lineOptions(PDF* p, const char* optlist);
// Loads (or finds the loaded) font; raises PdfError(ErrFont) with
// "Couldn't open font file" when the file is missing or unreadable.
int loadFont(PDF* p, const std::string& name, const std::string& fontstyle);

}  // namespace pdflib
