/*
 * Converts colour texts such as "255_0_0" into option strings, float components and platform
 * colours, and picks random colours for QR modules. The text conversions go through readparts,
 * whose part count decides the colour space: three is RGB on a 0 to 255 scale, otherwise CMYK in
 * percent. Spot colours take two steps: getspot looks the colour text up in an ini file, and
 * splitspot takes the entry found apart. For QR codes, frandomcolor shuffles a colour table, while
 * getadjcolor groups touching dark modules into patches and gives each patch one colour index.
 */
#include "model/element_colors.h"

#include <algorithm>
#include <vector>
#include <cstdlib>

#include "model/color_convert.h"
#include "model/elements.h"
#include "vcl/vcl.h"

namespace {

// Holds the parts unscaled; users divide by 255 or 100 themselves. `count` is the number of parts
// in the text, so it may exceed the four values kept.
struct ColorParts {
    int count = 0;
    int v[4] = {0, 0, 0, 0};
};

// The parts of a colour text: three for RGB, else the first four for CMYK.
ColorParts readparts(const String& text)
{
    TStringList parts;
    parts.Delimiter = u'_';
    parts.DelimitedText = text;
    ColorParts r;
    r.count = parts.Count();
    if (r.count == 3) {
        for (int i = 0; i < 3; ++i)
            r.v[i] = StrToInt(parts[i]);
        return r;
    }
    if (r.count < 4)
        throw EConvertError("颜色值无效：\"" + text + "\"");
    for (int i = 0; i < 4; ++i)
        r.v[i] = StrToInt(parts[i]);
    return r;
}

String joinfractions(const double* v, int n)
{
    String s;
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            s += " ";
        s += FloatToStr(v[i]);
    }
    return s;
}

// "255_0_0" with key "fillcolor" gives "fillcolor={rgb 1 0 0}"; "0_100_50_0" gives
// "fillcolor={cmyk 0 1 0.5 0}".
String coloroption(const char* key, const ColorParts& p)
{
    if (p.count == 3) {
        const double v[3] = {p.v[0] / 255.0, p.v[1] / 255.0, p.v[2] / 255.0};
        return String(key) + "={rgb " + joinfractions(v, 3) + "}";
    }
    const double v[4] = {p.v[0] / 100.0, p.v[1] / 100.0, p.v[2] / 100.0, p.v[3] / 100.0};
    return String(key) + "={cmyk " + joinfractions(v, 4) + "}";
}

}  // namespace

String cmyktext(int c, int m, int y, int k)
{
    return IntToStr(c) + "_" + IntToStr(m) + "_" + IntToStr(y) + "_" + IntToStr(k);
}

String rgbtext(int r, int g, int b)
{
    return IntToStr(r) + "_" + IntToStr(g) + "_" + IntToStr(b);
}

// Fills all four entries of `out` in either case; the returned type tells the caller whether the
// fourth one counts.
int colorcomponents(const String& text, float out[4])
{
    const ColorParts p = readparts(text);
    if (p.count == 3) {
        out[0] = float(p.v[0] / 255.0);
        out[1] = float(p.v[1] / 255.0);
        out[2] = float(p.v[2] / 255.0);
        out[3] = 0;
        return colortypergb;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = float(p.v[i] / 100.0);
    return colortypecmyk;
}

// An empty text gives black and leaves `colortype` as it was, so the caller must have set it
// beforehand.
String fillcoloroption(const String& color, int& colortype)
{
    if (color.IsEmpty())
        return "fillcolor={rgb 0 0 0}";
    const ColorParts p = readparts(color);
    colortype = p.count == 3 ? colortypergb : colortypecmyk;
    return coloroption("fillcolor", p);
}

// For an RGB line the numbers come from `linecolor`, and `lcolor` only decides whether there is an
// option at all. For other types they come from the text.
String strokecoloroption(const String& lcolor, int lcolortype, TColor linecolor)
{
    if (lcolor.IsEmpty())
        return "";
    if (lcolortype == colortypergb) {
        ColorParts p;
        p.count = 3;
        p.v[0] = GetRValue(linecolor);
        p.v[1] = GetGValue(linecolor);
        p.v[2] = GetBValue(linecolor);
        return coloroption("strokecolor", p);
    }
    ColorParts p = readparts(lcolor);
    if (p.count == 3)  // the text is read as CMYK whatever its part count
        throw EConvertError("颜色值无效：\"" + lcolor + "\"");
    return coloroption("strokecolor", p);
}

TColor colortexttocolor(const String& text)
{
    const ColorParts p = readparts(text);
    if (p.count == 3)
        return RGB(p.v[0], p.v[1], p.v[2]);
    return cmyktocolor(p.v[0], p.v[1], p.v[2], p.v[3]);
}

String getspot(const String& color)
{
    return getspot(color, ProgramDir() + "spot.ini");
}

// The colour text itself is the key. A colour without an entry yields "0", which splitspot answers
// with false.
String getspot(const String& color, const String& inifile)
{
    TIniFile ini(inifile);
    return ini.ReadString("COLOR", color, "0");
}

// "Gold|0.5" has its bar at position 5, counted from 1, so the name is "Gold" and the tint 0.5. On
// false, `name` and `tint` are untouched.
bool splitspot(const String& value, String& name, double& tint)
{
    const int bar = value.Pos("|");
    if (value == "0" || bar == 0)
        return false;
    double v = 0;
    if (!TryStrToFloat(value.SubString(bar + 1, value.Length()), v))
        return false;
    name = value.SubString(1, bar - 1);
    tint = v;
    return true;
}

// Draws without replacement, so no source entry is used twice. From A, B, C, index 1 takes B; the
// table closes up to A, C and the next draw is among two.
void frandomcolor(const TColor* source, int total, TColor* current)
{
    total = std::clamp(total, 0, randomcolormax);
    // Only the colours that are shuffled are read: a caller's table may hold
    // no more than those.
    TColor working[randomcolormax];
    std::copy(source, source + total, working);
    for (int s = 0; s < total; ++s) {
        const int n = total - s;  // entries still in the working table
        const int index = std::rand() % n;
        current[s] = working[index];
        std::copy(working + index + 1, working + n, working + index);
    }
}

void hrandqr::frandomcolor()
{
    // Widened before multiplying, so that a large product is clamped rather than overflowing int.
    const long long total = (long long)rows * (long long)cols;
    ::frandomcolor(crosscolorarr, int(std::clamp<long long>(total, 0, randomcolormax)), currentcolorarr);
}

// Returns an array made with new[] that the caller owns. Modules are packed with a stride of the
// clamped `modnum`, not qrmodulemax. `flag` is 0 for untouched, 2 for in the current patch, 1 for
// coloured.
NODEINFO* getadjcolor(const unsigned char data[][qrmodulemax], int modnum, int colornum)
{
    auto* nodes = new NODEINFO[qrmodulemax * qrmodulemax]();
    modnum = std::clamp(modnum, 0, qrmodulemax);
    colornum = std::clamp(colornum, 1, randomcolormax);
    for (int i = 0; i < modnum; ++i)
        for (int j = 0; j < modnum; ++j) {
            nodes[i * modnum + j].ncValue = data[i][j];
            nodes[i * modnum + j].flag = 0;
        }
    auto at = [&](int i, int j) -> NODEINFO& { return nodes[i * modnum + j]; };
    // Rows above the one where the last patch started hold no module left to
    // colour, so each pass may start there. A patch grows only downwards and
    // to the right, so once a row after its start takes no module the patch
    // is complete; its members are kept to be coloured without a rescan.
    int firstrow = 0;
    std::vector<int> patch;
    patch.reserve(size_t(modnum) * size_t(modnum));
    for (;;) {
        bool begin = false;
        int cnt = 0;
        int stop = 0;
        patch.clear();
        for (int i = firstrow; i < modnum; ++i) {
            bool grew = false;
            for (int j = 0; j < modnum; ++j) {
                NODEINFO& node = at(i, j);
                if (node.flag == 1 || node.ncValue == 0)
                    continue;
                if (!begin) {
                    node.flag = 2;
                    begin = true;
                    grew = true;
                    patch.push_back(i * modnum + j);
                    firstrow = i;
                    // A patch starting in one of the three finder pattern corners is exempt from
                    // the size limit, so a finder ring keeps a single colour.
                    if ((i < 7 && j < 7) || (i >= modnum - 7 && j < 7) || (i < 7 && j >= modnum - 7))
                        stop = 2;
                } else {
                    const bool above = i > 0 && at(i - 1, j).flag == 2;
                    if (above) {
                        node.flag = 2;
                        ++cnt;
                    }
                    if (j > 0 && at(i, j - 1).flag == 2) {
                        node.flag = 2;
                        ++cnt;
                    }
                    if (node.flag == 2) {
                        grew = true;
                        patch.push_back(i * modnum + j);
                    }
                }
                // `cnt` counts links to neighbours, not modules: one joined both above and on the
                // left adds two. A straight run therefore ends at 12 modules, a block two wide at
                // 9.
                if (cnt > 10 && stop != 2) {
                    stop = 1;
                    break;
                }
            }
            if (stop == 1 || (begin && !grew))
                break;
        }
        // Each pass colours at least its starting module, so the loop ends here once no dark
        // module is left.
        if (!begin)
            return nodes;
        const int index = Random(colornum);
        for (int k : patch) {
            // Turning every 2 into 1 keeps the next patch from joining onto this one.
            nodes[k].flag = 1;
            nodes[k].color = index;
        }
    }
}
