// Text elements: entry, placement, the run loops and the single-line branch
// (fonts and options, "qrtext" quarters, the colour grid, arcs, waves,
// arched and scattered characters, plain lines on the page or the plates).
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/fontstudio.h"
#include "base/font_names.h"
#include "model/color_convert.h"
#include "base/text_bytes.h"
#include "pdf/text_call.h"
#include "vcl/graphics.h"

namespace textrender {

// Splitting goes through TStringList's DelimitedText, whose VCL rules also break at blanks and
// honour double quotes. strict() below cuts at sep alone, so the two can't be swapped without
// changing how colour lists and insertion entries are read.
std::vector<String> loose(const String& text, WideChar sep)
{
    TStringList l;
    l.Delimiter = sep;
    l.DelimitedText = text;
    std::vector<String> out;
    for (int i = 0; i < l.Count(); ++i) out.push_back(l.Strings[i]);
    return out;
}

// Empty fields are kept: "1__3" gives three entries with an empty middle one, and an empty text
// gives one empty entry. Callers that test size() therefore count separators, not filled fields.
std::vector<String> strict(const String& text, WideChar sep)
{
    std::vector<String> out;
    for (const QString& s : text.qt().split(QChar(sep))) out.push_back(String(s));
    return out;
}

// The number of fields picks the colour space. Three are RGB from 0 to 255, so "255_0_0" becomes
// rgb 1 0 0; four are CMYK percentages, so "0_0_0_100" becomes cmyk 0 0 0 1. Anything else gives
// an empty string, which callers take as no colour of its own. The blanks at both ends let the
// result be joined to other options.
String fillof(const String& entry)
{
    std::vector<String> c = strict(entry, u'_');
    if (c.size() == 3)
        return " fillcolor={rgb " + numf(float(StrToInt(c[0]) / 255.0f)) + " " + numf(float(StrToInt(c[1]) / 255.0f)) +
               " " + numf(float(StrToInt(c[2]) / 255.0f)) + "} ";
    if (c.size() == 4)
        return " fillcolor={cmyk " + numf(StrToInt(c[0]) / 100.0f) + " " + numf(StrToInt(c[1]) / 100.0f) + " " +
               numf(StrToInt(c[2]) / 100.0f) + " " + numf(StrToInt(c[3]) / 100.0f) + "} ";
    return "";
}

// Each entry reads position_count_string and inserts the string count times after that position.
// An empty count means 1, an empty string means a blank, and entries without exactly three fields
// are passed over.
String insertspaces(const String& spacestr, String text)
{
    constexpr long long kMaxInsert = 4096;
    if (spacestr.IsEmpty()) return text;
    std::vector<String> entries = loose(spacestr, u',');
    for (int i = 0; i < int(entries.size()); ++i) {
        std::vector<String> f = loose(entries[i], u'_');
        if (f.size() != 3) continue;
        String n = f[1].IsEmpty() ? String("1") : f[1];
        String s = f[2].IsEmpty() ? String(" ") : f[2];
        // The two characters backslash and n in an entry stand for a real line feed.
        if (s == "\\n") s = "\n";
        int pos = f[0].ToIntDef(0), cnt = n.ToIntDef(0);
        // Text that is no number also comes out as 0 here and drops the entry.
        if (pos == 0 || cnt == 0) continue;
        // A count no label can show is refused like a bad one, so that a
        // template cannot make the text grow without bound.
        if (cnt < 0 || (long long)cnt * s.Length() > kMaxInsert) continue;
        String ins;
        for (int k = 0; k < cnt; ++k) ins += s;
        // Earlier insertions have moved the text, and i allows one character for each earlier
        // entry. With "3_1_-,5_1_-" on "abcdefgh" the second entry cuts at 6 and gives
        // "abc-de-fgh", so 5 still means after the e of the original text.
        int at = pos + i;
        text = text.SubString(1, at) + ins + text.SubString(at + 1, text.Length());
    }
    return text;
}

// Hands out each index once before any comes again; used carries that state between calls. The
// vector must not be empty, since n is a divisor, and offset must not be negative, or the index
// could be.
int randompick(std::vector<char>& used, long long offset)
{
    const int n = int(used.size());
    // Clearing the flags once all are taken also guarantees that the loop below has a free index
    // to find.
    if (std::find(used.begin(), used.end(), 0) == used.end()) std::fill(used.begin(), used.end(), 0);
    for (;;) {
        int at = int((Random(n) + offset) % n);
        if (!used[size_t(at)]) {
            used[size_t(at)] = 1;
            return at;
        }
    }
}

// The apostrophe is put in front in both forms. The quoted form makes one CSV field, doubling
// inner quotes: a"b becomes "'a""b".
String exportline(const String& text, bool quoted)
{
    if (!quoted) return "'" + text;
    String q = text;
    q.qt().replace("\"", "\"\"");
    return "\"'" + q + "\"";
}

// One more quoted field with its own leading comma, so terms can be appended one after another:
// "0_0_0_100" gives ,"CMYK(0,0,0,100)". A colour with another number of fields adds nothing.
String exportterm(const String& colour)
{
    std::vector<String> f = strict(colour, u'_');
    if (f.size() == 4) return ",\"CMYK(" + f[0] + "," + f[1] + "," + f[2] + "," + f[3] + ")\"";
    if (f.size() == 3) return ",\"RGB(" + f[0] + "," + f[1] + "," + f[2] + ")\"";
    return "";
}

void writeexport(TextCall& c, const String& line)
{
    if (c.s.excelexport != 1 || !c.job.fp) return;
    // Pos counts from 1 and gives 0 when nothing is found, so a line that names no colour is not
    // written.
    if (line.Pos("RGB") == 0 && line.Pos("CMYK") == 0) return;
    String l = line;
    // Line feeds inside the text go first, so that each call adds exactly one line to the file.
    l.qt().remove('\n');
    l += "\n";
    // The length must be taken after the conversion: fwrite counts bytes, and Chinese characters
    // take more than one.
    AnsiString a(l);
    if (std::fwrite(a.c_str(), 1, size_t(a.Length()), c.job.fp) != size_t(a.Length()))
        c.job.errors.push_back("颜色导出文件写入失败");
}

// Moves the origin and then turns the axes, for as long as the object lives. What is drawn
// meanwhile uses coordinates relative to (dx, dy).
Frame::Frame(PDF* p, double dx, double dy, double deg, int restore) : p_(p), dx_(dx), dy_(dy), deg_(deg), restore_(restore)
{
    PDF_translate(p_, dx_, dy_);
    PDF_rotate(p_, deg_);
}

Frame::~Frame()
{
    // The steps are undone in reverse order. Moving back before turning back would shift along the
    // turned axes and leave the origin elsewhere.
    PDF_rotate(p_, -deg_);
    PDF_translate(p_, -dx_, -dy_);
    // A negative restore means there is no graphics state to set again; 0 counts as a handle.
    if (restore_ >= 0) PDF_set_gstate(p_, restore_);
}

// Has to follow the library call it reports on directly, because it reads the library's last
// error. It sorts errors by message text: a font that can't be opened sets fontfailed, a missing
// glyph is reported once per TextCall, and the rest are collected under the name in what. The
// drawing helpers here ignore the result and carry on.
bool checked(TextCall& c, PDF* p, const char* what)
{
    if (PDF_get_errnum(p) == 0) return true;
    String msg = PDF_get_errmsg(p);
    if (msg.Pos("Couldn't open font file") > 0) {
        c.job.errorstr = msg;
        c.fontfailed = true;
    } else if (msg.Pos("no glyph for") > 0) {
        // The text is drawn with empty boxes: the record is not printed right.
        if (!c.glyphsmissed) c.job.elementerror(c.t.classname, msg);
        c.glyphsmissed = true;
    } else {
        c.job.errors.push_back(String(what) + "：" + msg);
    }
    return false;
}

namespace {

const double kPi = 3.1415926;

void fitline(TextCall& c, const String& text, double x, double y, const String& opts)
{
    // A length of 0 tells PDFlib that the text ends at its null byte.
    PDF_fit_textline(c.p, U8(text), 0, x, y, U8(opts));
    checked(c, c.p, "PDF_fit_textline");
}

// Measures without drawing. The options should be those the text is drawn with, since font, size
// and spacing all change the width.
double textwidth(TextCall& c, const String& text, const String& opts)
{
    double w = PDF_info_textline(c.p, U8(text), 0, "textwidth", U8(opts));
    checked(c, c.p, "PDF_info_textline");
    return w;
}

// Null when the first plate has no bitmap; callers have to test for it.
TCanvas* platecanvas(TextCall& c) { return c.job.small_bitmap[0] ? c.job.small_bitmap[0]->Canvas() : nullptr; }

// The option list of one single-line run, and the run's font.
struct LineRun {
    // oplist grows in the order fontpart, colourpart, placepart, and the drawing branches then
    // append their own options to it. Where an option is repeated, PDFlib goes by the last one,
    // which is how a branch overrides a colour or box size set earlier.
    String text, fontname, oplist;
    std::shared_ptr<const std::string> bytes;  // oplist as the writer takes it, once it is kept
    float fontsize = 0;
    // Below 0 means no spot colour.
    int spothandle = -1;
};

// A line in the run's own options, handed over in the bytes kept with them.
void fitline(TextCall& c, const String& text, double x, double y, const LineRun& r)
{
    // bytes is missing for plate text and spot colours, whose options are rebuilt for each line
    // and not kept.
    if (!r.bytes) return fitline(c, text, x, y, r.oplist);
    PDF_fit_textline(c.p, U8(text), 0, x, y, r.bytes->c_str());
    checked(c, c.p, "PDF_fit_textline");
}

// The line's text as drawn: line feeds out, the blank insertions in.
void linetext(TextCall& c, LineRun& r)
{
    // This comes before the insertions so that a line feed asked for by an insertion entry
    // survives.
    r.text.qt().remove('\n');
    r.text = insertspaces(c.t.spacestr, r.text);
}

// The font family of the line: Chinese text takes a Chinese family.
String linefamily(TextCall& c, const String& text)
{
    htext& t = c.t;
    String name = c.style.m_fontName.Trim();
    // The element's own font name goes before the one in the text's style.
    if (!t.fontname.IsEmpty()) name = t.fontname;
    for (int i = 1; i <= text.Length(); ++i) {
        WideChar ch = text[i];
        if (ch >= 0x3001 && ch <= 0x9FFE) {
            // One Chinese character is enough to decide. "Arial" gives way to 宋体, while a family
            // whose name itself starts with a Chinese character, or with @, is kept. The empty
            // test must come first because name[1] needs a character.
            if (name.IsEmpty() || (name[1] < 0x3000 && name[1] != u'@')) name = "宋体";
            break;
        }
    }
    if (name == "MS Sans Serif" || name.IsEmpty()) name = "Microsoft Sans Serif";
    return name;
}

// The font and size options of a line in `name` (whose resource is `resource`).
void fontpart(TextCall& c, LineRun& r, String name, const String& resource)
{
    htext& t = c.t;
    // The style's size is scaled by fscale as a percentage: 12 at 50 gives 6. The element's own
    // size on the next line replaces it unscaled, and counts only when the element also names a
    // font.
    r.fontsize = c.style.m_fontSize * float(c.s.fscale) / 100.0f;
    if (!t.fontname.IsEmpty() && t.fontsize != "0.0" && !t.fontsize.IsEmpty()) r.fontsize = float(StrToFloat(t.fontsize));
    if (c.plates()) {
        // The plate canvas keeps this font until the line is drawn, so plate text relies on this
        // running for each line.
        if (TCanvas* cv = platecanvas(c)) {
            cv->Brush->Color = clWhite;
            cv->Font->Name = t.vertical ? "@" + name : name;
            cv->Font->Size = int(r.fontsize * c.s.xDPI / 96.0);
        }
    }
    if (name == "DINPro Bold") name = "DINPro-Bold";
    r.fontname = name;
    // 2.83465 is 72 / 25.4, so a size of 12 goes out as about 4.23. A leading @ selects the font's
    // vertical form.
    r.oplist = (t.vertical ? " embedding=true fontname={@" : " embedding=true fontname={") + resource +
               "}  encoding=winansi horizscaling=" + IntToStr(t.horizscale) + "% italicangle=" + IntToStr(t.angle) +
               " kerning=true charspacing=" + IntToStr(t.letterspace) + "%  fontsize=" + num(r.fontsize / 2.83465);
}

// A pattern goes before the element's colour, and that before the colour of the text's style. Each
// branch ends with "fontstyle=" left open for the value added further down, so nothing may be
// appended in between.
void colourpart(TextCall& c, LineRun& r)
{
    htext& t = c.t;
    String stroke;  // the outline colour of steps 2 and 3
    if (t.patternid >= 0) {
        r.oplist += " fillcolor={pattern " + IntToStr(t.patternid) + "} fontstyle=";
    } else if (!t.getcolor().IsEmpty()) {
        String col = t.getcolor();
        String strokeform = col;
        strokeform.qt().replace("fillcolor", "strokecolor");
        String comps = col;
        // Reduces the option to its bare components: "fillcolor={cmyk 0 0.5 1 0}" becomes
        // "0_0.5_1_0".
        comps.qt().remove("{cmyk ").remove("{rgb ").remove('}').replace(' ', '_').remove("fillcolor=");
        if (!t.spotcolor.IsEmpty()) {
            std::vector<String> v = strict(comps, u'_');
            double k[4] = {0, 0, 0, 0};
            for (size_t i = 0; i < v.size() && i < 4; ++i) k[i] = StrToFloat(v[i]);
            // PDF_makespotcolor takes the current fill colour as the spot colour's alternate, so
            // the process colour has to be set before it is called.
            if (v.size() == 3) PDF_setcolor(c.p, "fill", "rgb", k[0], k[1], k[2], 0);
            else PDF_setcolor(c.p, "fill", "cmyk", k[0], k[1], k[2], k[3]);
            checked(c, c.p, "PDF_setcolor");
            r.spothandle = PDF_makespotcolor(c.p, AnsiString(t.spotcolor).c_str(), 0);
            checked(c, c.p, "PDF_makespotcolor");
            // The spot colour becomes the current fill of the page instead of an option, so oplist
            // names no fill colour here. If no handle came back, the process colour set above
            // stays in force.
            if (r.spothandle >= 0) PDF_setcolor(c.p, "fill", "spot", r.spothandle, 1.0, 0, 0);
            r.oplist += " fontstyle=";
        } else {
            r.oplist += " " + col + " " + strokeform + " fontstyle=";
        }
    } else {
        const rtf_color& k = c.style.m_color;
        String rgb = num(k.r / 255.0) + " " + num(k.g / 255.0) + " " + num(k.b / 255.0);
        r.oplist += " fillcolor={rgb " + rgb + "} strokecolor={rgb " + rgb + "} fontstyle=";
    }
    bool bold = c.style.m_isBold, italic = c.style.m_isItalic, underline = c.style.m_isUnderline;
    // An element that names its own font brings all three style flags with it, and those of the
    // text's style are dropped. t.stroke is the bold flag here.
    if (!t.fontname.IsEmpty()) {
        bold = t.stroke;
        italic = t.italic;
        underline = t.underline;
    }
    if (c.plates()) {
        if (TCanvas* cv = platecanvas(c)) {
            TFontStyles st;
            if (bold) st << fsBold;
            if (italic) st << fsItalic;
            if (underline) st << fsUnderline;
            cv->Font->Style = st;
        }
    }
    // Bold alone counts only without an outline width; with one, the text falls through to normal
    // and the stroke options below apply.
    if (bold && italic) r.oplist += "bolditalic";
    else if (bold && t.pathwidth < 0.0001) r.oplist += "bold fakebold=false";
    else if (italic) r.oplist += "italic";
    else r.oplist += "normal";
    if (underline) r.oplist += " underline=true";
    // A spot handle of 0 is a handle like any other.
    stroke = r.spothandle >= 0 ? " strokecolor={spot " + IntToStr(r.spothandle) + " 1}" : " " + t.strokecolor;
    if (t.pathwidth > 0.0001) r.oplist += " strokewidth=" + num(t.pathwidth * 25.4 / 72 / 2.83465) + stroke;
    // Mode 1 strokes the outline only and mode 2 fills and strokes, as in PDF's text rendering
    // modes. hollow wins over an outline width.
    if (t.hollow) r.oplist += " textrendering=1 ";
    else if (t.pathwidth > 0.0001) r.oplist += " textrendering=2 " + stroke;
    if (!c.s.fallbackfonts.IsEmpty()) {
        // Vertical text needs the vertical form of its fallback fonts too, so each name in the
        // list gets the @.
        String fb = c.s.fallbackfonts;
        if (r.fontname.qt().startsWith('@') || t.vertical) fb.qt().replace("={", "={@");
        r.oplist += " fallbackfonts=" + fb;
    }
}

void placepart(TextCall& c, LineRun& r)
{
    htext& t = c.t;
    // scatter() and quarters() add a position and box for each piece themselves.
    bool skipped = t.randflag || c.v.qrtext;
    if (!skipped) {
        // The position is left out in just the case that singleline() sends to grid(), which
        // places each cell at left top itself.
        if (t.cols * t.rows < 2 || t.patternindex != 0) r.oplist += " position={" + c.v.m_align + "}";
        // Type 6 and the curved patterns stretch the text to fill its box, type 5 scales it in
        // proportion, and other text shrinks only when too long, down to shrinklimit.
        if (t.type == "6" || t.patternindex >= 1) r.oplist += " fitmethod=entire ";
        else if (t.type == "5") r.oplist += " fitmethod=meet ";
        else r.oplist += " fitmethod=auto shrinklimit=" + c.s.shrinklimit + "% ";
    }
    if (!t.randflag) {
        // Turned text has its box sides swapped: 50 by 20 becomes {20 50}. singleline() swaps the
        // starting point in the same way, and the two must stay in step.
        if (t.degree == 90 || t.degree == 270) r.oplist += " boxsize={" + num(t.h) + " " + num(t.w) + "}";
        else r.oplist += " boxsize={" + num(t.w) + " " + num(t.h) + "}";
    }
}

// Draws the first 16 characters as four groups of four, side by side, each in its own colour from
// qrcolor. Later characters are not drawn.
void quarters(TextCall& c, const LineRun& r)
{
    htext& t = c.t;
    double q = t.w * 0.25;
    for (int k = 0; k < 4; ++k) {
        String group = r.text.SubString(4 * k + 1, 4);
        // The centre of quarter k, measured from the middle of the element. With a width of 40 the
        // centres lie at -15, -5, 5 and 15.
        double x = k * q - t.w / 2 + q / 2, y = -t.h / 2;
        PDF_translate(c.p, x, y);
        TColor col = c.job.qrcolor[k];
        // A TColor holds red in its low byte, then green, then blue. The fill is given here
        // because lineoptions() leaves out colourpart() for this kind of text.
        String opts = r.oplist + " fillcolor={rgb " + num((col & 0xFF) / 255.0) + " " + num(((col >> 8) & 0xFF) / 255.0) +
                      " " + num(((col >> 16) & 0xFF) / 255.0) + "} position={center center} boxsize={" + num(q) + " " +
                      num(t.h) + "}";
        fitline(c, group, q / -2.0, 0, opts);
        PDF_translate(c.p, -x, -y);
    }
}

// The options for one step of a gradient from a to b, with tpos running from 0 up towards 1. A
// spot colour is not blended. When the two colours fit no case below, the previous cell's options
// are used again.
String gradientline(const String& oplist, const String& a, const String& b, float tpos, int spothandle, const String& prev)
{
    if (spothandle >= 0) return oplist + " fillcolor={spot " + IntToStr(spothandle) + " 1}";
    std::vector<String> s = strict(a, u'_'), e = strict(b, u'_');
    // From 0 to 200 at tpos 0.25 this gives 50.
    auto blend = [tpos](float x, float y) { return x + (y - x) * tpos; };
    if (s.size() == 3 && e.size() >= 3) {
        String o = oplist + " fillcolor={rgb ";
        for (int i = 0; i < 3; ++i) o += (i ? " " : "") + numf(blend(float(StrToInt(s[i])), float(StrToInt(e[i]))) / 255.0f);
        return o + "} ";
    }
    if (s.size() == 4 && e.size() == 3) {
        int rgb[3];
        // A CMYK start with an RGB end is turned into RGB first, so both ends are blended in one
        // colour space.
        cmyktorgb(StrToInt(s[0]), StrToInt(s[1]), StrToInt(s[2]), StrToInt(s[3]), rgb);
        String o = oplist + " fillcolor={rgb ";
        for (int i = 0; i < 3; ++i) o += (i ? " " : "") + numf(blend(float(rgb[i]), float(StrToInt(e[i]))) / 255.0f);
        return o + "} ";
    }
    if (s.size() == 4 && e.size() == 4) {
        String o = oplist + " fillcolor={cmyk ";
        for (int i = 0; i < 4; ++i) o += (i ? " " : "") + numf(blend(float(StrToInt(s[i])), float(StrToInt(e[i]))) / 100.0f);
        return o + "} ";
    }
    return prev;
}

// Cuts the text into rows and cells and draws each cell in its own colour, moving right by the
// measured width of what was drawn. randomchk 1 picks colours at random, 2 makes a gradient with
// one character per cell, and other values go through the list in order. t.rows and t.cols are
// divisors and must not be 0.
void grid(TextCall& c, const LineRun& r)
{
    htext& t = c.t;
    auto* qr = static_cast<hrandqr*>(t.randqr);
    std::vector<String> lines = loose(t.codecolor, u':');
    const int count = int(lines.size());
    std::vector<char> used(size_t(count), 0);
    const String& text = r.text;
    const int len = text.Length();
    // Characters per row. With a blank in the text one is added: "AB CD" in two rows gives (5 + 1)
    // / 2 = 3, so the rows are "AB " and "CD" and the break falls at the blank. Plain 5 / 2 would
    // give "AB" and " CD".
    int xoffset = (text.Pos(" ") > 0 ? len + 1 : len) / t.rows;
    if (xoffset == 0) xoffset = 1;
    bool exporting = c.s.excelexport == 1 && !qr;
    String strstr = exportline(text, exporting);
    String showdata, oplistadd;
    const String black = r.oplist + " position={left top} fillcolor={cmyk 0 0 0 1}";
    const double band = t.h / t.rows;
    for (int row = 0; row < t.rows; ++row) {
        if (row * xoffset >= len && row > 0) break;  // the text is used up
        // The last row takes all that is left, because the division above may leave a remainder.
        String randstr = row < t.rows - 1 ? text.SubString(row * xoffset + 1, xoffset)
                                          : text.SubString(row * xoffset + 1, len);
        // Characters per cell, at least one even when the row has fewer characters than columns.
        int yoffset = std::max(1, randstr.Length() / t.cols);
        int colsloop = t.randomchk == 2 ? randstr.Length() : t.cols;
        double startoffset = 0;
        // Each row stands in its own band of the box, from the top.
        const double y = t.h / 2 - (row + 1) * band;
        for (int j = 0; j < colsloop; ++j) {
            if (j > 0 && (t.randomchk == 2 ? j : j * yoffset) >= randstr.Length()) break;  // the row's text is used up
            int index = row * t.cols + j;
            // The list starts again from its beginning when there are more cells than colours.
            String colour = count ? lines[size_t(index % count)] : String();
            // randompick() divides by the list's size, so it may be called only when count is not
            // 0.
            if (t.randomchk == 1 && count) colour = lines[size_t(randompick(used, (long long)j * colsloop))];
            // Colours supplied through randqr replace those of the list, for as many cells as its
            // 256 entries reach.
            if (qr && index >= 0 && index < 256) {
                TColor k = qr->currentcolorarr[index];
                colour = IntToStr(int(k & 0xFF)) + "_" + IntToStr(int((k >> 8) & 0xFF)) + "_" + IntToStr(int((k >> 16) & 0xFF));
            }
            if (t.randomchk == 2) {
                String a = count ? lines[size_t((row * t.rows) % count)] : String();
                String b = count ? lines[size_t((row * t.rows + 1 % t.cols) % count)] : String();
                oplistadd = gradientline(r.oplist, a, b, float(j) / float(colsloop), r.spothandle, oplistadd);
            } else if (count || qr) {
                String f = fillof(colour);
                oplistadd = r.oplist + (f.IsEmpty() ? String(" ") : " " + f.Trim() + " ");
            } else {
                oplistadd = r.oplist + " ";
            }
            String perstr = randstr.SubString(j * yoffset + 1, yoffset);
            // The row's last cell takes what the cells before it left.
            if (j == colsloop - 1) perstr = randstr.SubString(j * yoffset + 1, randstr.Length());
            if (t.randomchk == 2) perstr = randstr.SubString(j + 1, 1);
            // One colour term for each visible character, so the terms in the exported line match
            // the characters without their blanks and line feeds.
            if (exporting)
                for (int k = 1; k <= perstr.Length(); ++k)
                    if (perstr[k] != u' ' && perstr[k] != u'\n') strstr += exportterm(colour);
            // The cell gets its share of the width by character count: 3 of 12 characters in a
            // width of 60 get 15.
            oplistadd += " boxsize={" + num(t.w * perstr.Length() / len) + " " + num(band) + "} position={left top}";
            // The whole row is measured at its first cell to find where it starts. Left-aligned
            // rows, and all rows on plates, start at the left edge.
            if (j == 0 && !c.plates()) {
                double rowwidth = textwidth(c, randstr, oplistadd);
                if (t.align == "center") startoffset = t.w * 0.5 - rowwidth * 0.5;
                else if (t.align == "right") startoffset = t.w - rowwidth;
            }
            bool last = row == t.rows - 1 && j == colsloop - 1;
            // With one cell per row, pure black cells are gathered in showdata instead of drawn.
            // They go out as one run before the next cell in another colour, or at the last cell.
            if (colour == "0_0_0_100" && colsloop == 1) {
                showdata += perstr;
                if (last) {
                    fitline(c, showdata, startoffset - t.w / 2, y, black);
                    showdata = "";
                }
                continue;
            }
            if (!showdata.IsEmpty()) {
                fitline(c, showdata, startoffset - t.w / 2, y, black);
                startoffset += textwidth(c, showdata, black);
                showdata = "";
            }
            fitline(c, perstr, startoffset - t.w / 2, y, oplistadd);
            // The next cell starts where this text ends and not at the edge of its box, which
            // keeps the characters close together.
            startoffset += textwidth(c, perstr, oplistadd);
        }
    }
    // Black held back by rows that stopped early is drawn at the end.
    if (!showdata.IsEmpty()) fitline(c, showdata, -t.w / 2, t.h / 2 - band, black);
    if (exporting) writeexport(c, strstr);
}

// A path of -1 starts a new one. The handle returned must be passed on for the next point.
int pathpoint(TextCall& c, int path, double x, double y, const char* type)
{
    int h = PDF_add_path_point(c.p, path, x, y, type, "");
    checked(c, c.p, "PDF_add_path_point");
    return h;
}

// Sets the text along a circular arc through three points.
void arc(TextCall& c, const LineRun& r)
{
    htext& t = c.t;
    double cx = t.w / 2, th = std::abs(t.rangle);
    // The height of the arc: a width of 100 and an angle of 30 give 50 * 1.2 * 0.5 = 30. A
    // positive angle puts the middle at this height and the ends at 0, a negative one the reverse.
    double b = std::abs(cx * 1.2 * std::sin(th * kPi / 180));
    int path;
    if (t.rangle > 0) {
        path = pathpoint(c, -1, 0, 0, "move");
        path = pathpoint(c, path, cx, b, "control");
        path = pathpoint(c, path, t.w, 0, "circular");
    } else {
        path = pathpoint(c, -1, 0, b, "move");
        path = pathpoint(c, path, cx, 0, "control");
        path = pathpoint(c, path, t.w, b, "circular");
    }
    String onpath = " textpath={path=" + IntToStr(path) + "} position={center top} ";
    if (t.randomchk == 0) {
        fitline(c, r.text, -t.w / 2, -t.h / 2, r.oplist + onpath);
        return;
    }
    std::vector<String> colours = loose(t.codecolor, u':');
    if (colours.empty()) {
        fitline(c, r.text, -t.w / 2, -t.h / 2, r.oplist + onpath);
        return;
    }
    // For random colours the line is drawn once per character, with blanks in place of the others,
    // so that each character keeps its place along the arc. "ABC" goes out as " A  ", "  B " and "
    // C".
    int n = r.text.Length();
    String blanks = String::StringOfChar(u' ', n);
    for (int i = 0; i < n; ++i) {
        // Each draw is independent, so neighbours may get the same colour, unlike with
        // randompick().
        String colour = fillof(colours[size_t(Random(int(colours.size())))]);
        String masked = " " + blanks.SubString(1, i) + r.text.SubString(i + 1, 1) + blanks.SubString(1, n - i - 1);
        // Each copy runs along the arc like the plain text does.
        fitline(c, masked, -t.w / 2, -t.h / 2, r.oplist + " " + colour + onpath);
    }
}

// Draws the characters upright in boxes of growing and shrinking height. Their feet stay level,
// and as placepart() makes curved patterns fill their box, the tops follow an arc.
void arched(TextCall& c, const LineRun& r)
{
    htext& t = c.t;
    double cx = t.w / 2, th = std::abs(t.rangle);
    // The radius of the circle on which the width is a chord of th degrees: 100 and 60 give 50 /
    // 0.5 = 100, with the chord d = 86.6 from the centre. An angle of 0 would divide by zero;
    // singleline() keeps it away.
    double rad = cx / std::sin(th / 2 * kPi / 180);
    double d = std::abs(rad * std::cos(th / 2 * kPi / 180));
    const String& s = r.text;
    int n = s.Length();
    int lines = 1 + int(s.qt().count('\n'));
    std::vector<String> digits = loose(c.job.numcolor, u':');
    int j = 0, k = 0;
    for (int i = 0; i < n; ++i) {
        WideChar ch = s[i + 1];
        String colour;
        if (t.colorstart == 1 || t.colorstart == 2) {
            int number = (ch == u' ' || ch == u'\n') ? -1 : 0;
            // With colorstart 2 the digit comes from colorvalue, and k counts visible characters
            // only, so blanks and line feeds use up no digit. Otherwise the character itself is
            // the digit. One that is no number takes the colour of 0.
            String digit = (t.colorstart == 2 && !c.colorvalue.IsEmpty()) ? c.colorvalue.SubString(k + 1, 1) : String(ch);
            if (ch != u' ' && ch != u'\n') ++k;
            if (number == 0) number = digit.ToIntDef(0);
            if (number >= 0 && number < int(digits.size())) colour = fillof(digits[size_t(number)]);
        }
        // The distance from the middle uses a character's outer edge, left in the first half and
        // right in the second, which keeps the arch symmetric. Four characters in a width of 100
        // give 50, 25, 25 and 50.
        double x = i < n / 2.0 ? (i - n / 2.0) / n * t.w : (i + 1 - n / 2.0) / n * t.w;
        x = std::abs(x);
        double a = std::abs(std::sqrt(rad * rad - x * x) - d);
        // Rounding removes the tiny remainder of the square root, so the outermost characters get
        // no stray extra height.
        a = std::round(a * 1e7) / 1e7;
        String opts = r.oplist + " boxsize={" + num(t.w / n) + " " + num(t.h + a) + "}" + colour;
        // Each line spreads over the full width: n counts the characters of all lines together, so
        // the step is multiplied by the number of lines.
        fitline(c, String(ch), t.w * j * lines / n - t.w / 2, -t.h / 2, opts);
        ++j;
        // The line feed takes a place in its own line; counting starts again with the character
        // after it.
        if (ch == u'\n') j = 0;
    }
}

void wave(TextCall& c, const LineRun& r)
{
    htext& t = c.t;
    double cx = t.w / 2, th = std::abs(t.rangle);
    double sn = std::sin(th / 2 * kPi / 180);
    // How far the path's control points lie above and below the line: a width of 100 and an angle
    // of 60 give 50 / 0.5 - 25 = 75. As in arched(), the angle must not be 0.
    double a = cx / sn - std::abs(cx * sn);
    int path = pathpoint(c, -1, 0, 0, "move");
    path = pathpoint(c, path, t.w / 4, a, "control");
    path = pathpoint(c, path, t.w / 2, 0, "control");
    path = pathpoint(c, path, t.w * 3 / 4, -a, "control");
    path = pathpoint(c, path, t.w, 0, "circular");
    fitline(c, r.text, -t.w / 2, -t.h / 2, r.oplist + " textpath={path=" + IntToStr(path) + "} position={center top} ");
}

// Puts one character in each grid cell, from the bottom row up, with a random turn and colour.
// Characters beyond the last cell are not drawn.
void scatter(TextCall& c, const LineRun& r)
{
    htext& t = c.t;
    int cols = std::max(1, c.s.randcols), rows = std::max(1, c.s.randrows);
    // The grid lies on the element box: w / randcols across, h / randrows down.
    double offsetx = t.w / cols, offsety = t.h / rows;
    int kk = 0;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            ++kk;
            if (kk > r.text.Length()) return;
            String s = r.text.SubString(kk, 1);
            int angle = Random(180) - 90;
            // The centre of the cell: three columns in a width of 60 give -20, 0 and 20. Moving
            // there first makes the character turn about its own middle.
            double nx = -t.w / 2 + j * offsetx + offsetx / 2, ny = -t.h / 2 + i * offsety + offsety / 2;
            PDF_translate(c.p, nx, ny);
            PDF_rotate(c.p, angle);
            double R = Random(256) / 255.0, G = Random(256) / 255.0, B = Random(256) / 255.0;
            // lineoptions() gives scattered text no colour, position or box, so all three are set
            // here.
            fitline(c, s, -offsetx / 2, -offsety / 2,
                    r.oplist + " fillcolor={rgb " + num(R) + " " + num(G) + " " + num(B) + "} position={center center} boxsize={" +
                        num(offsetx) + " " + num(offsety) + "}");
            PDF_rotate(c.p, -angle);
            PDF_translate(c.p, -nx, -ny);
        }
    }
}

void plateline(TextCall& c, const LineRun& r)
{
    htext& t = c.t;
    TCanvas* cv = platecanvas(c);
    if (!cv) return;
    // Millimetres to pixels, 0.03937 being 1 / 25.4. The rectangle comes from the element's left
    // and top on the plate, while the page branches draw around the element's centre.
    const double k = 0.0393700787402 * c.s.xDPI;
    TRect rect(int(t.l * k), int(t.t * k), int((t.l + t.w) * k), int((t.t + t.h) * k));
    bool turned = t.degree == 90 || t.degree == 270;
    if (!turned) {
        TSize ext = cv->TextExtent(r.text);
        int wdt = rect.Right - rect.Left, x;
        // A justified single line stands at the left, as it does on the page.
        if (t.align == "center") x = rect.Left + (wdt - ext.cx) / 2;
        else if (t.align == "right") x = rect.Right - ext.cx;
        else x = rect.Left;
        cv->TextRect(rect, x, rect.Top, r.text);
        return;
    }
    // Turned text runs up (90) or down (270) the rectangle, centred across it.
    QFont f = cv->Font->qfont();
    // The measurements must come from the same font the painter uses below.
    QFontMetrics fm(f);
    const int tw = fm.horizontalAdvance(r.text.qt()), th = fm.height();
    const int along = rect.Bottom - rect.Top, across = rect.Right - rect.Left;
    // Counted from where reading begins: the bottom edge for 90 degrees, the top edge for 270.
    int start;
    if (t.align == "center") start = (along - tw) / 2;
    else if (t.align == "right") start = along - tw;
    else start = 0;
    cv->Lock();
    {
        // The inner block ends the painter before the canvas is unlocked.
        QPainter qp(&c.job.small_bitmap[0]->image());
        qp.setClipRect(QRect(rect.Left, rect.Top, across, along));
        qp.setFont(f);
        qp.setPen(TColorToQColor(cv->Font->Color));
        if (t.degree == 90) {
            // Qt turns clockwise for positive angles, so -90 lets the text run upwards from this
            // point.
            qp.translate(rect.Left + (across - th) / 2, rect.Bottom - start);
            qp.rotate(-90);
        } else {
            qp.translate(rect.Right - (across - th) / 2, rect.Top + start);
            qp.rotate(90);
        }
        // drawText() takes the baseline, so the ascent is added to bring the top of the text to
        // the origin.
        qp.drawText(QPoint(0, fm.ascent()), r.text.qt());
    }
    cv->Unlock();
}

// Everything a line's options are made of besides its text. A job draws
// the same elements record after record with only their texts changing, so
// the options are built once for each set of these.
struct LineKey {
    String family, resource;
    rtf_font_style style;
    String fontname, fontsize, color, strokecolor, type, align, fallbackfonts, shrinklimit;
    double pathwidth, w, h;
    int fscale, horizscale, angle, letterspace, patternid, cols, rows, patternindex, degree;
    bool vertical, hollow, stroke, italic, underline, randflag, qrtext;
    // Compares each member. A setting that newly affects the options has to be added here and in
    // linekey(), or elements that differ only in it would share one option list.
    bool operator==(const LineKey&) const = default;
};

LineKey linekey(TextCall& c, const String& family, const String& resource)
{
    const htext& t = c.t;
    // Designated initialisers must follow the order of declaration, and a member left out would be
    // equal for all elements.
    return {.family = family,
            .resource = resource,
            .style = c.style,
            .fontname = t.fontname,
            .fontsize = t.fontsize,
            .color = t.color,
            .strokecolor = t.strokecolor,
            .type = t.type,
            .align = c.v.m_align,
            .fallbackfonts = c.s.fallbackfonts,
            .shrinklimit = c.s.shrinklimit,
            .pathwidth = t.pathwidth,
            .w = t.w,
            .h = t.h,
            .fscale = c.s.fscale,
            .horizscale = t.horizscale,
            .angle = t.angle,
            .letterspace = t.letterspace,
            .patternid = t.patternid,
            .cols = t.cols,
            .rows = t.rows,
            .patternindex = t.patternindex,
            .degree = t.degree,
            .vertical = t.vertical,
            .hollow = t.hollow,
            .stroke = t.stroke,
            .italic = t.italic,
            .underline = t.underline,
            .randflag = t.randflag,
            .qrtext = c.v.qrtext};
}

void lineoptions(TextCall& c, LineRun& r)
{
    htext& t = c.t;
    // The family is the one thing the text itself decides, so it is part of the key while the text
    // is not.
    const String family = linefamily(c, r.text);
    const String resource = getfontname(family == "DINPro Bold" ? String("DINPro-Bold") : family);
    // fontpart() must run first: colourpart() reads the font name it sets, and each part appends
    // to the same list.
    auto build = [&] {
        fontpart(c, r, family, resource);
        if (!t.randflag && !c.v.qrtext) colourpart(c, r);
        placepart(c, r);
    };
    // Plate text sets the plate's font as it goes, and a spot colour is made
    // in the document: both are done for every line.
    if (c.plates() || !t.spotcolor.IsEmpty()) {
        build();
        return;
    }
    // The options built for each key, in the calling thread; a few elements
    // per design, bounded for designs whose settings change per record.
    thread_local std::vector<std::pair<LineKey, LineRun>> built;
    LineKey key = linekey(c, family, resource);
    for (const auto& [k, run] : built)
        if (k == key) {
            // The text in r stays the record's own. The spot handle needs no copying, since runs
            // with a spot colour never get this far.
            r.fontname = run.fontname;
            r.oplist = run.oplist;
            r.fontsize = run.fontsize;
            r.bytes = run.bytes;
            return;
        }
    build();
    // A run handed out earlier stays valid after this, as it holds its own copy of the options and
    // a share in the bytes.
    if (built.size() >= 64) built.clear();
    // Made before the copy below, so that this line and later ones use the same bytes.
    r.bytes = std::make_shared<const std::string>(static_cast<const char*>(U8(r.oplist)));
    LineRun kept = r;
    kept.text = String();  // the options only: the text is the record's
    built.emplace_back(std::move(key), std::move(kept));
}

}  // namespace

void singleline(TextCall& c, String text)
{
    htext& t = c.t;
    LineRun r;
    r.text = text;
    linetext(c, r);
    lineoptions(c, r);
    // Such an element draws nothing, though on plates the canvas has already been given its font.
    if (t.degree >= 10001) return;
    // The order of the tests matters: a grid is tried before the plain cases, and the curved
    // patterns come to their own functions only with an angle other than 0, which those divide by
    // the sine of. Page coordinates are taken from the element's centre, hence the starts at minus
    // half the width and height.
    if (c.v.qrtext) quarters(c, r);
    else if (t.cols * t.rows >= 2 && t.patternindex == 0) grid(c, r);
    else if (t.patternindex >= 1 && t.patternindex <= 3 && t.rangle == 0) fitline(c, r.text, -t.w / 2, -t.h / 2, r);
    else if (t.patternindex == 1) arc(c, r);
    else if (t.patternindex == 2) arched(c, r);
    else if (t.patternindex == 3) wave(c, r);
    else if (t.randflag) scatter(c, r);
    else if (c.plates()) plateline(c, r);
    else if (t.degree == 90 || t.degree == 270) fitline(c, r.text, -t.h / 2, -t.w / 2, r);
    else fitline(c, r.text, -t.w / 2, -t.h / 2, r);
}

}  // namespace textrender
