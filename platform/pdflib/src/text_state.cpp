/*
 * Keeps the text side of a PDF handle: parsed styles, loaded fonts and the glyphs each document
 * uses. Option lists go through applyTextOptions and then resolveStyleFont, which turns font names
 * into handles by way of loadFont. While pages are drawn, useFont reserves object numbers and
 * collects glyphs; endDocument writes the font objects from them, so it has to run while the
 * document can still take objects. Loaded fonts outlast a document, but the usage records do not.
 */
#include "text_state.h"

#include <algorithm>
#include <cmath>

#include "font_resolve.h"
#include "text_encoding.h"
#include "text_flow.h"

namespace pdflib {

namespace {

// The percent sign is cut off and remembered, and the number stays as written: "50%" gives value
// 50 with percent set.
Measure measure(const OptValue& v, const std::string& key)
{
    Measure m;
    std::string s = v.str();
    if (!s.empty() && s.back() == '%') {
        m.percent = true;
        s.pop_back();
    }
    if (!parseNumber(s, m.value)) fail(ErrOption, "Bad value '" + v.str() + "' for option '" + key + "'");
    return m;
}

// The sign makes no difference here: "80%" and "80" both give 0.8.
double percentFactor(const OptValue& v, const std::string& key)
{
    Measure m = measure(v, key);
    return m.value / 100;
}

}  // namespace

TextState::TextState() = default;
TextState::~TextState() = default;

TextState& textState(PDF* p)
{
    // Created on first use. The cast below relies on p->text holding nothing but a TextState.
    if (!p->text) p->text = std::make_unique<TextState>();
    return static_cast<TextState&>(*p->text);
}

// Parsed line options are shared by all calls with the same list text. The caller's shared_ptr
// keeps its entry alive even if a later call empties the cache.
std::shared_ptr<const LineOptions> lineOptions(PDF* p, const char* optlist)
{
    TextState& ts = textState(p);
    // A null list and an empty one share a key.
    const std::string_view key = optlist ? std::string_view(optlist) : std::string_view();
    if (auto it = ts.lineOptions.find(key); it != ts.lineOptions.end()) return it->second;
    auto lo = std::make_shared<LineOptions>();
    lo->opts = parseOptList(utf8Text(optlist));
    // The style must be filled before the font is resolved below, since the font name, style and
    // fallbacks come from it.
    applyTextOptions(lo->st, lo->opts, StyleKind::Line);
    lo->textpath = lo->opts.find("textpath");
    lo->stamp = lo->opts.find("stamp");
    lo->fitmethod = lo->opts.getString("fitmethod", "nofit");
    try {
        // If the read throws, boxRead keeps its default and the rest of the list remains usable.
        lo->box = lo->opts.getNumbers("boxsize");
        lo->boxRead = true;
    } catch (const PdfError&) {
        // reported by the call that needs the box
    }
    // A font, once loaded, stays what its name resolves to; a fallback that
    // could not be loaded may load later (a font registered in between), so
    // such a list is not kept.
    bool narrowed = false;
    // The font is resolved before the entry is stored, so a cached style already carries its
    // handle. If the font cannot be loaded, the exception leaves before anything is cached.
    resolveStyleFont(p, lo->st, &narrowed);
    // Lists that change with every record (random colours, positions) would
    // otherwise pile up over a long job; a list longer than any the renderers
    // write is not kept at all.
    constexpr size_t keep = 512, longest = 4096;
    if (narrowed || key.size() > longest) return lo;
    // The whole cache goes at once when it holds 512 lists, and the new one becomes its first
    // entry.
    if (ts.lineOptions.size() >= keep) ts.lineOptions.clear();
    ts.lineOptions.emplace(std::string(key), lo);
    return lo;
}

int TextState::storeString(std::string s)
{
    // The callers read a string right after asking for it; a short ring keeps
    // memory flat over long jobs while several recent strings stay valid.
    const size_t keep = 16;
    if (strings.size() < keep) {
        strings.push_back(std::move(s));
        return static_cast<int>(strings.size() - 1);
    }
    static_assert(keep > 0);
    // Once all 16 slots exist they are overwritten in turn, so a string stored here lasts for
    // fifteen more calls.
    int idx = static_cast<int>(nextString_++ % keep);
    strings[static_cast<size_t>(idx)] = std::move(s);
    return idx;
}

TextState::UsedFont TextState::useFont(Document& doc, const LoadedFont& f)
{
    // Object numbers belong to one document, so records kept for another one are dropped before a
    // new number is taken.
    if (doc.serial != docSerial) {
        docFonts.clear();
        docSerial = doc.serial;
    }
    // Two names that lead to the same face share one font object, but horizontal and vertical use
    // of a face need one each.
    auto key = std::make_pair(static_cast<const FontFace*>(f.face.get()), f.vertical);
    auto it = docFonts.find(key);
    if (it == docFonts.end()) {
        it = docFonts.emplace(key, DocFont{}).first;
        it->second.usage.vertical = f.vertical;
        // Only the number is reserved now, so that pages can refer to the font; its content
        // depends on the glyphs still to come.
        it->second.nums.type0 = doc.newObject();
    }
    // The glyph pointer leads into docFonts and holds until those records are cleared at the end
    // of the document or the start of another.
    return {doc.useResource("Font", it->second.nums.type0), &it->second.usage.glyphs};
}

void TextState::endPage(Document&)
{
    // Flows not yet placed stay for a later page.
    std::erase_if(flows, [](const auto& f) { return f.second->placed; });
    for (int path : pagePaths) paths.erase(path);
    pagePaths.clear();
}

void TextState::endDocument(Document& doc)
{
    endPage(doc);
    // If the serials differ, this document drew no text through useFont, and the records kept are
    // not its own.
    if (doc.serial == docSerial) {
        // In the order of first use: the map is ordered by the faces'
        // addresses, which differ from run to run, and the same job should
        // give the same file.
        std::vector<std::pair<const FontFace*, DocFont*>> inOrder;
        for (auto& [key, df] : docFonts) inOrder.emplace_back(key.first, &df);
        std::sort(inOrder.begin(), inOrder.end(),
                  [](const auto& a, const auto& b) { return a.second->nums.type0 < b.second->nums.type0; });
        for (auto [face, df] : inOrder) {
            FontObjectNumbers& n = df->nums;
            // The objects refer to each other by number, so every number is taken before any of
            // them is built.
            n.cidFont = doc.newObject();
            n.descriptor = doc.newObject();
            n.fontFile = doc.newObject();
            n.toUnicode = doc.newObject();
            // A CFF font needs no CIDToGIDMap, so it gets no number for one.
            if (!face->isCff()) n.cidToGid = doc.newObject();
            for (const PdfObjectText& o : buildEmbeddedFont(*face, df->usage, n, &subsets)) {
                if (o.isStream) doc.writeStream(o.num, o.dict, o.data, true);
                else doc.writeObject(o.num, o.dict);
            }
        }
    }
    docFonts.clear();
    docSerial = -1;
    paths.clear();
    pagePaths.clear();
}

// Two caches work here: name and style lead to a handle, file and face index lead to a shared
// FontFace. A failed load adds no handle, so the same name is tried again next time.
int loadFont(PDF* p, const std::string& name, const std::string& fontstyle)
{
    TextState& ts = textState(p);
    // The name is compared without case but the style as given, which applyTextOptions has already
    // lowered for the main font.
    const std::string key = lower(name) + "|" + fontstyle;
    if (auto it = ts.fontByKey.find(key); it != ts.fontByKey.end()) return it->second;

    // "bolditalic" contains both words and sets both flags.
    const bool bold = fontstyle.find("bold") != std::string::npos;
    const bool italic = fontstyle.find("italic") != std::string::npos;
    FontRequest req = parseFontName(name);
    FontEnvironment env;
    if (auto r = p->resources.find("FontOutline"); r != p->resources.end()) env.outlines = &r->second;
    env.searchPath = p->searchPath;
    LoadedFont lf;
    try {
        FontLocation loc = locateFont(req, env, bold, italic);
        // The index tells apart the faces of a collection: a path ending in x.ttc with face 1
        // gives a key ending in x.ttc#1.
        const std::string faceKey = loc.path + "#" + std::to_string(loc.face);
        auto fit = ts.faces.find(faceKey);
        if (fit == ts.faces.end()) fit = ts.faces.emplace(faceKey, std::make_shared<FontFace>(loc.path, loc.face)).first;
        lf.face = fit->second;
    } catch (const PdfError&) {
        // Passed on unchanged, so it keeps its own error code; other exceptions become font errors
        // below.
        throw;
    } catch (const std::exception& e) {
        fail(ErrFont, e.what());
    }
    lf.vertical = req.vertical;
    // Synthetic styles stand in only for what the face lacks, so a bold face is not thickened
    // again.
    lf.fakeBold = bold && !lf.face->metrics().bold;
    // A face with a slant angle counts as italic even without the flag, or it would be slanted
    // twice.
    lf.fakeItalic = italic && !lf.face->metrics().italic && lf.face->metrics().italicAngle == 0;
    ts.fonts.push_back(lf);
    int handle = static_cast<int>(ts.fonts.size() - 1);
    ts.fontByKey.emplace(key, handle);
    return handle;
}

// Changes only what the list names, in list order, so a repeated option ends with its last value.
// A bad value throws with the options before it already applied. Callers have to run
// resolveStyleFont afterwards, because several options reset the handle.
void applyTextOptions(TextStyle& st, const OptList& opts, StyleKind kind)
{
    for (const auto& [key, v] : opts.entries) {
        if (key == "fontname") {
            st.fontname = utf8Text(v.str().c_str());
            // -1 marks the font as unresolved, so resolveStyleFont looks it up again.
            st.font = -1;
        } else if (key == "encoding" || key == "embedding") {
            // Glyphs always come from Unicode and fonts are always embedded.
            if (key == "embedding") v.boolean(key);
        } else if (key == "fontstyle") {
            std::string s = lower(v.str());
            if (s != "normal" && s != "bold" && s != "italic" && s != "bolditalic")
                fail(ErrOption, "Bad value '" + v.str() + "' for option 'fontstyle'");
            // Naming the same style again keeps the handle and spares a lookup.
            if (s != st.fontstyle) st.font = -1;
            st.fontstyle = s;
        } else if (key == "fontsize") {
            double s = v.number(key);
            // Written as !(s > 0) so that NaN is refused too.
            if (!(s > 0) || !std::isfinite(s)) fail(ErrOption, "Font size must be greater than 0, not '" + v.str() + "'");
            st.fontsize = s;
        } else if (key == "fillcolor") {
            st.fill = parseColor(v);
        } else if (key == "strokecolor") {
            st.stroke = parseColor(v);
        } else if (key == "textrendering") {
            double r = v.number(key);
            // The floor comparison refuses fractions such as 2.5 and also NaN, which passes both
            // range tests.
            if (r < 0 || r > 7 || r != std::floor(r)) fail(ErrOption, "Bad value '" + v.str() + "' for option 'textrendering'");
            st.textrendering = static_cast<int>(r);
        } else if (key == "strokewidth") {
            double w = v.number(key);
            // Zero is accepted; drawGlyphs takes a negative width as not set.
            if (w < 0) fail(ErrOption, "Bad value '" + v.str() + "' for option 'strokewidth'");
            st.strokewidth = w;
        } else if (key == "kerning") {
            st.kerning = v.boolean(key);
        } else if (key == "underline") {
            st.underline = v.boolean(key);
        } else if (key == "fakebold") {
            st.fakebold = v.boolean(key);
        } else if (key == "charspacing") {
            // A percentage is kept as such and worked out against the font size when the text is
            // measured or drawn.
            st.charspacing = measure(v, key);
        } else if (key == "horizscaling") {
            double h = percentFactor(v, key);
            if (!(h > 0)) fail(ErrOption, "Bad value '" + v.str() + "' for option 'horizscaling'");
            st.horizscaling = h;
        } else if (key == "textrise") {
            st.textrise = measure(v, key);
        } else if (key == "italicangle") {
            double a = v.number(key);
            // At 90 degrees the tangent used for the skew has no finite value.
            if (!(a > -90 && a < 90)) fail(ErrOption, "Bad value '" + v.str() + "' for option 'italicangle'");
            st.italicangle = a;
        } else if (key == "fallbackfonts") {
            st.fallbackSpec = utf8Text(v.str().c_str());
            // resolveStyleFont returns early for a resolved font, so without this the new
            // fallbacks would not be loaded.
            st.font = -1;
        } else if (key == "alignment") {
            std::string a = lower(v.str());
            if (a == "left") st.alignment = Align::Left;
            else if (a == "center") st.alignment = Align::Center;
            else if (a == "right") st.alignment = Align::Right;
            else if (a == "justify") st.alignment = Align::Justify;
            else fail(ErrOption, "Bad value '" + v.str() + "' for option 'alignment'");
        } else if (key == "leading") {
            Measure m = measure(v, key);
            if (!(m.value > 0)) fail(ErrOption, "Bad value '" + v.str() + "' for option 'leading'");
            st.leading = m;
        } else if (key == "leftindent") {
            st.leftindent = v.number(key);
        } else if (key == "rightindent") {
            st.rightindent = v.number(key);
        } else if (key == "adjustmethod") {
            std::string a = lower(v.str());
            if (a == "auto") st.adjustmethod = Adjust::Auto;
            else if (a == "shrink") st.adjustmethod = Adjust::Shrink;
            else if (a == "nofit") st.adjustmethod = Adjust::None;
            else fail(ErrOption, "Bad value '" + v.str() + "' for option 'adjustmethod'");
        } else if (key == "minspacing") {
            st.minspacing = percentFactor(v, key);
        } else if (key == "maxspacing") {
            st.maxspacing = percentFactor(v, key);
        } else if (key == "shrinklimit") {
            double s = percentFactor(v, key);
            // The limit is a factor above 0 and up to 1: "50%" gives 0.5.
            if (!(s > 0 && s <= 1)) fail(ErrOption, "Bad value '" + v.str() + "' for option 'shrinklimit'");
            st.shrinklimit = s;
        } else if (key == "hyphenchar") {
            std::string h = utf8Text(v.str().c_str());
            // "none" is stored as an empty string.
            if (lower(h) == "none") st.hyphenchar.clear();
            else st.hyphenchar = decodeText(h);
        } else if (kind == StyleKind::Line && key == "stamp") {
            // Only checked here; lineOptions takes the value from the option list itself.
            std::string s = lower(v.str());
            if (s != "none" && s != "ll2ur" && s != "ul2lr")
                fail(ErrOption, "Bad value '" + v.str() + "' for option 'stamp' (ll2ur, ul2lr or none)");
        } else if (kind == StyleKind::Line &&
                   (key == "position" || key == "boxsize" || key == "fitmethod" || key == "orientate" ||
                    key == "textpath")) {
            // placement, read by the caller
        } else {
            // Placement options end up here too when the style is not for a line.
            fail(ErrOption, "Unknown option '" + key + "'");
        }
    }
}

// Turns the style's names into handles, doing nothing if the font is already resolved. A main font
// that fails throws and leaves the handle at -1, while a failed fallback is skipped and reported
// through narrowed, which may be null.
void resolveStyleFont(PDF* p, TextStyle& st, bool* narrowed)
{
    if (st.font >= 0) return;
    if (st.fontname.empty()) fail(ErrFont, "No font given: the option list needs fontname");
    st.font = loadFont(p, st.fontname, st.fontstyle);
    st.fallbacks.clear();
    if (st.fallbackSpec.empty()) return;
    // Either a list of option lists "{{fontname=A ...} {fontname=B ...}}" or
    // one option list "fontname={A} encoding=unicode".
    std::vector<OptList> lists;
    size_t first = st.fallbackSpec.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && st.fallbackSpec[first] == '{') {
        // The added name makes the lists one value that the parser can split: "{fontname=A}
        // {fontname=B}" becomes "x={{fontname=A} {fontname=B}}" with two braced items.
        OptList outer = parseOptList("x={" + st.fallbackSpec + "}");
        for (const OptValue& item : outer.find("x")->items)
            if (item.braced) lists.push_back(parseOptList(item.raw));
    } else {
        lists.push_back(parseOptList(st.fallbackSpec));
    }
    const bool vertical = textState(p).fonts[static_cast<size_t>(st.font)].vertical;
    for (const OptList& l : lists) {
        std::string name = l.getString("fontname");
        if (name.empty()) continue;
        // Fallbacks follow the writing direction of the main font, so under a vertical font "B" is
        // loaded as "@B".
        if (vertical && name[0] != '@') name = "@" + name;
        try {
            // shapeRun tries the fallbacks in this order. One without a fontstyle takes that of
            // the main font.
            st.fallbacks.push_back(loadFont(p, name, l.getString("fontstyle", st.fontstyle)));
        } catch (const PdfError&) {
            // A fallback font that is not installed only narrows the fallback.
            if (narrowed) *narrowed = true;
        }
    }
}

}  // namespace pdflib
