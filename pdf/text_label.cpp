// Justified label boxes: items "name:value" joined by "#", each name spread
// over the width a of "justify(a,b,c)", a full-width colon, and the value
// set beside it from a, wrapped at the box's right edge.
#include <QRegularExpression>

#include "base/i18.h"
#include "base/font_names.h"
#include "model/pages.h"
#include "base/text_bytes.h"
#include "pdf/text_call.h"

using namespace textrender;

namespace {

// A flow of one text; -1 (reported) when the writer
// refuses it. A font that cannot be opened abandons the element.
int labelflow(TextCall& c, const String& family, const String& text, const String& opts)
{
    int h = PDF_add_textflow(c.p, -1, U8(text), 0, U8(opts));
    if (h < 0) {
        String msg = PDF_get_errmsg(c.p);
        if (msg.Pos("Couldn't open font file") > 0) {
            c.job.errorstr = "\"" + family + "\"" + geti18("336");
            c.job.recno = 1;
            throw Abandon{};
        }
        c.job.errors.push_back("PDF_add_textflow：" + msg);
    }
    return h;
}

// A value line holding "%" is padded with blanks before its first digit to c
// characters (at most 58 blanks).
String padded(const String& line, int width)
{
    if (line.Pos("%") == 0 || line.Length() >= width) return line;
    int digit = int(line.qt().indexOf(QRegularExpression("[0-9]")));
    if (digit < 0) return line;
    int n = std::min(58, width - line.Length());
    String out = line;
    out.qt().insert(digit, QString(n, ' '));
    return out;
}

}  // namespace

int PDFThread::DrawLabel(PDF* p, double x, double y, htext* obj)
{
    htext& t = *obj;
    TextCall c(*this, p, x, y, t);
    Frame frame(p, t.l - PageWidth / 2 + t.w / 2, PageHeight / 2 - t.t - settings->poffseth - t.h / 2, t.rotate);
    t.vposition = "top";
    String label = t.Text;
    if (hpage* pg = currentpage(); pg && pg->colnamelist && !label.IsEmpty())
        for (int k = 0; k < pg->colnamelist->Count(); ++k)
            if (pg->colnamelist->Strings[k] == label) {
                String v;
                if (recordvalue(k, v)) label = v;
                break;
            }
    String family = t.fontname;
    if (family == "MS Sans Serif" || family.IsEmpty()) family = "Microsoft Sans Serif";
    double s = 0;
    if (!t.fontsize.IsEmpty() && t.fontsize != "0") {
        s = StrToFloat(t.fontsize);
    } else {
        // No size of its own: the rich text's first run gives it.
        rtf_parser par;
        par.BeginParse(AnsiString(t.rtf).c_str());
        s = 10;
        if (!par.m_sectionList.empty() && !par.m_sectionList[0]->m_lableList.empty())
            s = par.m_sectionList[0]->m_lableList[0]->m_fontStyle.m_fontSize;
    }
    String opts = "alignment=left embedding=true hyphenchar=none encoding=winansi horizscaling=" + IntToStr(t.horizscale) +
                  " kerning=true leading=" + IntToStr(t.rowspace + 100) + "% charspacing=" + IntToStr(t.letterspace / 2) +
                  "% fontsize=" + num(s);
    if (!t.color.IsEmpty()) opts += " " + t.getcolor();
    opts += " fontstyle=";
    if (t.stroke && t.italic) opts += "bolditalic";
    else if (t.stroke) opts += t.pathwidth > 0.0001 ? "bold" : "bold fakebold=false";
    else if (t.italic) opts += "italic";
    else opts += "normal";
    if (t.underline) opts += " underline=true";
    if (t.pathwidth > 0.0001) {
        String sc = t.getcolor();
        sc.qt().replace("fillcolor", "strokecolor");
        opts += " strokewidth=" + num(t.pathwidth * 25.4 / 72 / 2.83465) + (sc.IsEmpty() ? String(" strokecolor={cmyk 0 0 0 1}") : " " + sc);
    }
    if (t.hollow) opts += " textrendering=1 ";
    else if (t.pathwidth > 0.0001) opts += " textrendering=2 ";
    if (!settings->fallbackfonts.IsEmpty())
        opts += " adjustmethod=auto minspacing=10% fallbackfonts=" + settings->fallbackfonts + " shrinklimit=" +
                settings->shrinklimit + "% ";
    else
        opts += " adjustmethod=auto minspacing=10% shrinklimit=" + settings->shrinklimit + "% ";
    opts = "fontname={" + getfontname(family) + "} " + opts;

    double a = 0, b = 0, cw = 0;
    QRegularExpressionMatch m = QRegularExpression("justify\\(([^)]*)\\)").match(t.expstr.qt());
    std::vector<String> nums = strict(String(m.hasMatch() ? m.captured(1) : QString()), u',');
    if (nums.size() >= 1) a = StrToFloat(nums[0].Trim());
    if (nums.size() >= 2) b = StrToFloat(nums[1].Trim());
    if (nums.size() >= 3) cw = StrToFloat(nums[2].Trim());
    (void)b;  // read with the others; the value column needs no second width here

    String nameopts = opts;
    nameopts.qt().remove("alignment=left").remove("hyphenchar=none").remove("adjustmethod=auto").remove("minspacing=10%");
    nameopts.qt().replace("leading=" + IntToStr(t.rowspace + 100).qt() + "%", "position={left bottom}");
    nameopts.qt().replace("fontsize=" + num(s).qt(), "fontsize=" + num(s / 2.83465).qt());
    const String base = "firstlinedist=" + settings->firstlinedist + " fontscale=" + num(0.3528);
    const double left = -t.w / 2, right = t.w / 2, top = t.h / 2, bottom = -t.h / 2;
    const double advance = (t.rowspace + 100) / 100.0;
    double ypos = top;
    try {
        for (const String& item : strict(label, u'#')) {
            std::vector<String> nv = strict(item, u':');
            if (nv.size() != 2) continue;
            String name = nv[0], value = nv[1];
            value.qt().replace("%%", "%\n");
            // The value's lines as the value column breaks them.
            std::vector<String> lines;
            if (!value.IsEmpty()) {
                int f = labelflow(c, family, value, opts);
                if (f >= 0) {
                    PDF_fit_textflow(p, f, left + a, bottom - 1000, right, ypos, U8(base + " blind=true"));
                    int idx = int(PDF_info_textflow(p, f, "fittext"));
                    String fitted = UTF8ToUnicode(UTF8String(PDF_get_string(p, idx, "")));
                    for (const String& l : strict(fitted, u'\n')) lines.push_back(l);
                    PDF_delete_textflow(p, f);
                }
            }
            // The name's size: the line height and the width of one character.
            double lineheight = s / 2.83465, charw = 0;
            int n = name.Length();
            if (n > 0) {
                int f = labelflow(c, family, name, opts);
                if (f >= 0) {
                    PDF_fit_textflow(p, f, left, bottom - 1000, right + 1000, ypos, U8(base + " blind=true"));
                    double ex = PDF_info_textflow(p, f, "textendx"), ey = PDF_info_textflow(p, f, "textendy");
                    PDF_delete_textflow(p, f);
                    lineheight = ypos - ey;
                    charw = (ex - left) / n;
                }
            }
            // The name and its colon sit on the baseline of the value's first
            // line: a text line is placed by its bottom, its descender below
            // the baseline, and that depends on the font (and its fallbacks).
            const double baseline = ypos - lineheight;
            auto onbaseline = [&](const String& ch, double at) {
                const double descender = PDF_info_textline(p, U8(ch), 0, "descender", U8(nameopts));
                if (!checked(c, p, "PDF_info_textline")) return;
                PDF_fit_textline(p, U8(ch), 0, at, baseline + descender, U8(nameopts));
                checked(c, p, "PDF_fit_textline");
            };
            double nx = left;
            double gap = n > 1 ? (a - charw - charw * n) / (n - 1) : 0;
            for (int k = 1; k <= n; ++k) {
                onbaseline(name.SubString(k, 1), nx);
                nx += charw + gap;
            }
            if (n > 0) onbaseline("：", left + a - charw);
            if (lines.empty()) lines.push_back("");
            for (size_t li = 0; li < lines.size(); ++li) {
                String l = padded(lines[li], int(cw));
                if (!l.Trim().IsEmpty()) {
                    String jopts = opts;
                    if (li + 1 < lines.size()) jopts.qt().replace("alignment=left", "alignment=justify");
                    int f = labelflow(c, family, l, jopts);
                    if (f >= 0) {
                        PDF_fit_textflow(p, f, left + a, ypos - 2 * lineheight * advance, right, ypos,
                                         U8(base + " fitmethod=nofit verticalalign=top"));
                        checked(c, p, "PDF_fit_textflow");
                        PDF_delete_textflow(p, f);
                    }
                }
                ypos -= lineheight * advance;
            }
        }
    } catch (const Abandon&) {
    }
    return 0;
}
