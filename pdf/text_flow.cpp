// Text elements drawn as one text flow: each run's font and options, the
// colour-grid pieces, coloured, superscript and resized-character runs, and
// the final fit into the element's box.
#include <QRegularExpression>
#include <cmath>

#include "base/i18.h"
#include "base/font_names.h"
#include "model/color_convert.h"
#include "base/text_bytes.h"
#include "pdf/text_call.h"
#include "win/script.h"

namespace textrender {

namespace {

// One run on its way through flowrun: fontsplit may shorten text and swap the font, buildoptions
// fills oplist, and the piece helpers then read both. The font name is not part of what
// buildoptions writes; flowrun puts it in front afterwards.
struct FlowRun {
    String text;
    String family;    // the run's font family, for messages
    String fontname;  // its resource name
    float fontsize = 0;
    String oplist;
};

// Adds one piece to the element's flow (and, while lines are measured, to
// the measuring flow). A font that cannot be opened abandons the element; any
// other failure is reported and the flow keeps what it had.
void addflow(TextCall& c, const FlowRun& r, const String& text, const String& opts)
{
    // Texts go as UTF-8 with its mark: code-page bytes can read as UTF-8.
    U8 bytes(text);
    int h = PDF_add_textflow(c.p, c.flow, bytes, 0, U8(opts));
    if (h < 0) {
        String msg = PDF_get_errmsg(c.p);
        // This failure is recognised by the wording of the writer's message. The Abandon thrown
        // here is caught in DrawTextA, where DropFlows deletes whatever flows the element had
        // built so far.
        if (msg.Pos("Couldn't open font file") > 0) {
            c.job.errorstr = "\"" + r.family + "\"" + geti18("336");
            c.job.recno = 1;
            throw Abandon{};
        }
        c.job.errors.push_back("PDF_add_textflow：" + msg);
        return;
    }
    checked(c, c.p, "PDF_add_textflow");
    c.flow = h;
    // The measuring flow must receive the same bytes and options as the real one, because fitflow
    // counts its line breaks in place of the real flow's. A failure here leaves c.mflow at its
    // last good handle.
    if (c.s.nowrap && c.job.PDFlib_p) {
        int m = PDF_add_textflow(c.job.PDFlib_p, c.mflow, bytes, 0, U8(opts));
        if (m >= 0) c.mflow = m;
    }
}

// The returned text ends in an open "fontstyle=" on purpose: buildoptions appends the style word
// directly after it, so nothing may be added in between.
String runcolour(TextCall& c, int j)
{
    htext& t = c.t;
    if (t.randqr) {
        if (c.job.shwu == 1) return " fillcolor={cmyk 0 0 0 1} fontstyle=";
        // For qrtype 2 the colours repeat after randomnum runs: with randomnum 3, run 4 takes
        // colour 1. j can be -1 here, after fontsplit has stepped it back, so the index is checked
        // at both ends and anything outside falls back to black.
        int at = (t.qrtype == 2 && t.randomnum > 0) ? j % t.randomnum : j;
        TColor k = (at >= 0 && at < 256) ? t.currentcolorarr[at] : 0;
        // The red value sits in the lowest byte: 0x0000FF becomes "1 0 0".
        return " fillcolor={rgb " + num((k & 0xFF) / 255.0) + " " + num(((k >> 8) & 0xFF) / 255.0) + " " +
               num(((k >> 16) & 0xFF) / 255.0) + "} fontstyle=";
    }
    // The element's own colour wins over the rich text's. It is already a complete fillcolor
    // option, which is why buildoptions can turn it into a stroke colour by renaming the keyword.
    if (!t.color.IsEmpty()) return " " + t.color + " fontstyle=";
    const rtf_color& k = c.style.m_color;
    return " fillcolor={rgb " + num(k.r / 255.0) + " " + num(k.g / 255.0) + " " + num(k.b / 255.0) + "} fontstyle=";
}

// Splits a run at the pattern of a "fontname(" expression. True when the
// run's font and size were changed to the expression's.
bool fontsplit(TextCall& c, FlowRun& r, int& j, String& exprsize)
{
    String result;
    // An expression that cannot be evaluated is reported, and the run is then drawn whole in the
    // font flowrun had already chosen.
    try {
        if (!c.job.obj) throw Exception("no script engine");
        result = c.job.obj->Eval(c.t.expstr);
    } catch (const Exception& e) {
        c.job.errors.push_back("表达式错误：" + c.t.expstr + "：" + e.Message);
        c.v.remainder = "end";
        return false;
    }
    // The result is read as family|size|pattern, for example "Arial|12|[0-9]+". With fewer than
    // three parts, or a pattern that is not a valid expression, m stays without a match.
    std::vector<String> f = strict(result, u'|');
    QRegularExpressionMatch m;
    if (f.size() >= 3) {
        QString text = AnsiString(r.text).toUnicode().qt();
        QRegularExpression re(AnsiString(f[2]).toUnicode().qt());
        if (re.isValid()) m = re.match(text);
    }
    bool changed = false;
    if (m.hasMatch() && !m.captured(0).isEmpty()) {
        String value = AnsiString(String(m.captured(0))).toUnicode();
        int q = r.text.Pos(value);
        // A match further inside the run cuts it before the match: "abc123" with the pattern
        // [0-9]+ gives q = 4, so "abc" is drawn now in the normal font and "123" is kept in the
        // remainder. A match at the very start is the part that gets the expression's font and
        // size.
        if (q >= 2) {
            c.v.remainder = r.text.SubString(q, r.text.Length());
            r.text = r.text.SubString(1, q - 1);
            // j is the loop counter of runloops, so stepping it back makes the loop visit the same
            // run again for the remainder.
            --j;
        } else if (q == 1) {
            c.v.remainder = r.text.SubString(value.Length() + 1, r.text.Length());
            r.text = value;
            --j;
            r.family = f[0];
            r.fontname = getfontname(f[0]);
            exprsize = f[1];
            changed = true;
        }
        // runloops starts a paragraph with an empty remainder, so a run used up by its match has
        // to be marked differently.
        if (c.v.remainder.IsEmpty()) c.v.remainder = "end";
    } else {
        if (!c.v.remainder.IsEmpty()) r.text = c.v.remainder;
        c.v.remainder = "end";
    }
    return changed;
}

// Builds the options in a fixed order, since the colour part must be followed at once by the style
// word. Needs the final r.fontsize and the c.style of the current run.
void buildoptions(TextCall& c, FlowRun& r, int j)
{
    htext& t = c.t;
    // The font size is written with numf, and superscript and resized later search for exactly
    // this "fontsize=" text to replace it. Changing the format here without changing it there
    // would leave their sizes untouched. A rowspace of 20 gives a leading of 120%.
    r.oplist = "alignment=" + c.v.alignword + " embedding=true leftindent=0 rightindent=0 encoding=winansi horizscaling=" +
               IntToStr(t.horizscale) + " kerning=true leading=" + IntToStr(t.rowspace + 100) + "% charspacing=" +
               IntToStr(t.letterspace / 2) + "% fontsize=" + numf(r.fontsize);
    r.oplist += runcolour(c, j);
    bool bold = c.style.m_isBold, italic = c.style.m_isItalic, underline = c.style.m_isUnderline;
    // An element with a font of its own also brings its own bold, italic and underline; the run's
    // flags are then ignored.
    if (!t.fontname.IsEmpty()) {
        bold = t.stroke;
        italic = t.italic;
        underline = t.underline;
    }
    if (bold && italic) r.oplist += "bolditalic";
    else if (bold && t.pathwidth > 0.0001) r.oplist += "bold fakebold=false";
    else if (bold) r.oplist += "bold";
    else if (italic) r.oplist += "italic";
    else r.oplist += "normal";
    if (underline) r.oplist += " underline=true";
    // Widths up to 0.0001 count as no outline. A pathwidth of 1 gives a strokewidth of about
    // 0.124.
    if (t.pathwidth > 0.0001) {
        r.oplist += " strokewidth=" + num(t.pathwidth * 25.4 / 72 / 2.83465);
        if (!t.color.IsEmpty()) {
            String sc = t.color;
            sc.qt().replace("fillcolor", "strokecolor");
            r.oplist += " " + sc;
        } else {
            const rtf_color& k = c.style.m_color;
            r.oplist += " strokecolor={rgb " + num(k.r / 255.0) + " " + num(k.g / 255.0) + " " + num(k.b / 255.0) + "}";
        }
    }
    // Mode 1 draws outlines alone, mode 2 fills and strokes. Hollow is tested first, so it holds
    // even when a path width is set.
    if (t.hollow) r.oplist += " textrendering=1 ";
    else if (t.pathwidth > 0.0001) r.oplist += " textrendering=2  " + t.strokecolor;
    if (!c.s.fallbackfonts.IsEmpty())
        r.oplist += " adjustmethod=shrink minspacing=100% maxspacing=500% fallbackfonts=" + c.s.fallbackfonts +
                    " shrinklimit=" + c.s.shrinklimit + "% ";
    else
        r.oplist += " adjustmethod=shrink minspacing=100% shrinklimit=" + c.s.shrinklimit + "% ";
}

// Returns r.oplist with the colour of step k of n between the codes a and b. Three parts are read
// as RGB from 0 to 255, four as CMYK from 0 to 100; a code with too few parts gives back prev. The
// share is k/n, so with n = 4 the steps are 0, 0.25, 0.5 and 0.75, and b itself is not reached. n
// must not be 0.
String gradient(const FlowRun& r, const String& a, const String& b, int k, int n, const String& prev)
{
    std::vector<String> A = strict(a, u'_'), B = strict(b, u'_');
    auto blend = [k, n](float x, float y) { return x + (y - x) * float(k) / float(n); };
    auto rgbline = [&](const float s[3], const float e[3]) {
        String o = r.oplist + " fillcolor={rgb ";
        for (int i = 0; i < 3; ++i) o += (i ? " " : "") + numf(blend(s[i], e[i]));
        return o + "} ";
    };
    if (A.size() == 3) {
        float s[3], e[3];
        for (int i = 0; i < 3; ++i) s[i] = StrToInt(A[i]) / 255.0f;
        // Colours of different kinds cannot be blended part by part, so the CMYK end is converted
        // and the blend runs in RGB.
        if (B.size() == 4) {
            int rgb[3];
            cmyktorgb(StrToInt(B[0]), StrToInt(B[1]), StrToInt(B[2]), StrToInt(B[3]), rgb);
            for (int i = 0; i < 3; ++i) e[i] = rgb[i] / 255.0f;
        } else if (B.size() >= 3) {
            for (int i = 0; i < 3; ++i) e[i] = StrToInt(B[i]) / 255.0f;
        } else {
            return prev;
        }
        return rgbline(s, e);
    }
    if (A.size() == 4) {
        float s[4];
        for (int i = 0; i < 4; ++i) s[i] = StrToInt(A[i]) / 100.0f;
        // Here the start is the CMYK side and is converted, so this mix also ends up in RGB.
        if (B.size() == 3) {
            int rgb[3];
            cmyktorgb(int(s[0] * 100), int(s[1] * 100), int(s[2] * 100), int(s[3] * 100), rgb);
            float sr[3], e[3];
            for (int i = 0; i < 3; ++i) {
                sr[i] = rgb[i] / 255.0f;
                e[i] = StrToInt(B[i]) / 255.0f;
            }
            return rgbline(sr, e);
        }
        if (B.size() != 4) return prev;
        // Two CMYK codes are blended without leaving CMYK: from "0_100_0_0" to "0_0_0_0", step 1
        // of 4 has 0.75 magenta.
        String o = r.oplist + " fillcolor={cmyk ";
        for (int i = 0; i < 4; ++i) o += (i ? " " : "") + numf(blend(s[i], StrToInt(B[i]) / 100.0f));
        return o + "} ";
    }
    return prev;
}

// Cuts the run into t.rows rows of t.cols pieces and adds them to the flow in reading order, each
// with its own colour. With randomchk 2 a row is cut into single characters on a gradient instead.
// Both counts must be at least 1, as they are divisors; flowrun checks this.
void gridpieces(TextCall& c, const FlowRun& r)
{
    htext& t = c.t;
    auto* qr = static_cast<hrandqr*>(t.randqr);
    std::vector<String> lines = loose(t.codecolor, u':');
    const int count = int(lines.size());
    std::vector<char> used(size_t(count), 0);
    const String& T = r.text;
    // Characters per row, rounded down, with the last row taking the rest: 10 characters in 3 rows
    // give 3, 3 and 4. Text with a blank counts as one longer, so 11 characters give 4, 4 and 3.
    int L = (T.Pos(" ") > 0 ? T.Length() + 1 : T.Length()) / t.rows;
    if (L == 0) L = 1;
    bool exporting = c.s.excelexport == 1 && !qr;
    String line = exportline(T, exporting);
    String pieceopts = r.oplist;
    for (int row = 0; row < t.rows; ++row) {
        if (row * L >= T.Length()) break;  // the text is used up
        String rowtext = row < t.rows - 1 ? T.SubString(row * L + 1, L) : T.SubString(row * L + 1, T.Length());
        int m = rowtext.Length() / t.cols;
        if (m == 0) m = 1;
        int n = t.randomchk == 2 ? rowtext.Length() : t.cols;
        // Counts the extra characters already handed to pieces with a blank or line end, and
        // shifts the start of the pieces after them.
        int s = 0;
        for (int k = 0; k < n; ++k) {
            if (k > 0 && (t.randomchk == 2 ? k : k * m + s) >= rowtext.Length()) break;  // the row's text is used up
            String code;
            int pick = -1;
            // The colour codes are used in turn and start over at the end of the list: with 4
            // columns and 5 codes, row 1, column 2 takes code (4 + 2) % 5 = 1.
            if (count) code = lines[size_t((row * t.cols + (k % n)) % count)];
            if (t.randomchk == 1 && count) {
                pick = randompick(used, (long long)(k % n) * n);
                code = lines[size_t(pick)];
            }
            // For a randqr element the cell's colour replaces whatever was taken from the code
            // list, rewritten in the same "r_g_b" form.
            if (qr) {
                int at = row * t.cols + k;
                TColor cc = (at >= 0 && at < 256) ? qr->currentcolorarr[at] : 0;
                code = IntToStr(int(cc & 0xFF)) + "_" + IntToStr(int((cc >> 8) & 0xFF)) + "_" + IntToStr(int((cc >> 16) & 0xFF));
            }
            if (t.randomchk == 2) {
                if (count) {
                    String a = lines[size_t((row * t.rows) % count)];
                    String b = lines[size_t((row * t.rows + 1 % t.cols) % count)];
                    // Passing the previous options as the fallback means that a code which cannot
                    // be read keeps the colour of the piece before it. The branch below does the
                    // same when fillof returns nothing.
                    pieceopts = gradient(r, a, b, k, n, pieceopts);
                }
            } else {
                String f = fillof(code);
                if (!f.IsEmpty()) pieceopts = r.oplist + " " + f.Trim() + " ";
            }
            String piece;
            if (t.randomchk == 2) {
                piece = rowtext.SubString(k + 1, 1);
            } else {
                int start = k * m + s + 1;
                piece = rowtext.SubString(start, m);
                // A blank or line end would use up a place of the piece, so the piece takes one
                // character more. "ab cdef" in 3 columns has m = 2 and gives "ab", " cd" and "ef".
                // The mark of a randomly picked code is cleared as well.
                if (piece.Pos("\n") > 0 || piece.Pos(" ") > 0) {
                    piece = rowtext.SubString(start, m + 1);
                    if (t.randomchk == 1 && pick >= 0) used[size_t(pick)] = 0;
                    ++s;
                }
                // The row's last piece takes what the pieces before it left.
                if (k == n - 1) piece = rowtext.SubString(start, rowtext.Length());
            }
            // The export gets one colour term per visible character, not per piece.
            if (exporting)
                for (int q = 1; q <= piece.Length(); ++q)
                    if (piece[q] != u' ' && piece[q] != u'\n') line += exportterm(code);
            if (!piece.IsEmpty()) addflow(c, r, piece, pieceopts);
        }
    }
    if (exporting) writeexport(c, line);
}

// Adds the run character by character. The colour comes from a "#RRGGBB" list in c.colorvalue,
// from one digit of c.colorvalue per character, or from the character itself as a digit; digits
// index the job's numcolor list.
void colouredrun(TextCall& c, const FlowRun& r)
{
    htext& t = c.t;
    std::vector<String> list = loose(c.job.numcolor, u':');
    bool hex = t.colorstart == 2 && !c.colorvalue.IsEmpty() && c.colorvalue.Pos("#") > 0;
    // A leading blank of the run takes the run's own options.
    String per = r.oplist;
    for (int i = 0; i < r.text.Length(); ++i) {
        String ch = r.text.SubString(i + 1, 1);
        if (hex) {
            // Codes are seven characters wide, so character 1 reads positions 8 to 14. The index
            // is the place in the run, blanks included, and a character without a complete code is
            // not added.
            String g = c.colorvalue.SubString(7 * i + 1, 7);
            bool ok1 = false, ok2 = false, ok3 = false;
            int rr = g.qt().mid(1, 2).toInt(&ok1, 16), gg = g.qt().mid(3, 2).toInt(&ok2, 16), bb = g.qt().mid(5, 2).toInt(&ok3, 16);
            if (g.Length() < 7 || !ok1 || !ok2 || !ok3) continue;
            addflow(c, r, ch, r.oplist + " fillcolor={rgb " + numf(rr / 255.0f) + " " + numf(gg / 255.0f) + " " +
                                  numf(bb / 255.0f) + "} ");
            continue;
        }
        String code = (t.colorstart == 2 && !c.colorvalue.IsEmpty()) ? c.colorvalue.SubString(c.codepos + 1, 1) : ch;
        // Blanks and line ends use up no digit and keep the colour before them: with the digits
        // "12", the text "a b" gives a the colour 1 and b the colour 2.
        if (ch == " " || ch == "\n") {
            addflow(c, r, ch, per);
            continue;
        }
        // codepos lives in the call, not in this function, so the digits continue from one run to
        // the next.
        ++c.codepos;
        bool ok = false;
        int k = code.qt().toInt(&ok);
        if (code.IsEmpty() || !ok) continue;
        // The code is a single character, so entries 0 to 9 can be reached. An entry the list does
        // not have ends the drawing with an exception rather than a wrong colour.
        if (k < 0 || k >= int(list.size()))
            throw EStringListError("List index out of bounds (" + IntToStr(k) + ")");
        std::vector<String> parts = strict(list[size_t(k)], u'_');
        if (parts.size() == 3 || parts.size() == 4) per = r.oplist + " " + fillof(list[size_t(k)]).Trim() + " ";
        addflow(c, r, ch, per);
    }
}

// Splits the run at the separator, a dot if none is set: "12.50" draws "12" normally and "50" at
// half size, raised by supsize. Without a separator the whole run is drawn normally.
void superscript(TextCall& c, FlowRun& r)
{
    WideChar sep = c.s.supsplit.IsEmpty() ? u'.' : c.s.supsplit[1];
    std::vector<String> pieces = strict(r.text, sep);
    if (!pieces[0].IsEmpty()) addflow(c, r, pieces[0], r.oplist);
    if (pieces.size() == 2) {
        String raised = r.oplist;
        raised.qt().replace("fontsize=" + numf(r.fontsize).qt(), "fontsize=" + numf(r.fontsize / 2.0f).qt());
        raised += " textrise=" + c.s.supsize;
        r.oplist = raised;
        if (!pieces[1].IsEmpty()) addflow(c, r, pieces[1], r.oplist);
    }
}

// p counts from 1: with p = 2, "ABCD" is added as "A", "B" in the emphasis size, and "CD". Empty
// parts are left out.
void resized(TextCall& c, const FlowRun& r, int p)
{
    String big = r.oplist;
    big.qt().replace("fontsize=" + numf(r.fontsize).qt(), "fontsize=" + c.v.emphsize.qt());
    String before = r.text.SubString(1, p - 1), at = r.text.SubString(p, 1), after = r.text.SubString(p + 1, r.text.Length());
    if (p >= 1 && !before.IsEmpty()) addflow(c, r, before, r.oplist);
    if (!at.IsEmpty()) addflow(c, r, at, big);
    if (!after.IsEmpty()) addflow(c, r, after, r.oplist);
}

}  // namespace

// Settles font, split, size and options in that order, then hands the run to one of the piece
// helpers. j is taken by reference because fontsplit may send runloops back to the same run.
void flowrun(TextCall& c, String text, int& j)
{
    htext& t = c.t;
    FlowRun r;
    r.text = text;
    String name = c.style.m_fontName.Trim();
    // The element's font replaces the run's when the run's name contains a question mark, when
    // textmode is 0, or when there is a single paragraph.
    if (name.Pos("?") > 0 || (!t.fontname.IsEmpty() && c.textmode == 0)) name = t.fontname;
    if (c.paracount == 1 && !t.fontname.IsEmpty()) name = t.fontname;
    // MS Sans Serif is a Windows bitmap font without outlines to embed, so its scalable namesake
    // is used.
    if (name == "MS Sans Serif" || name.IsEmpty()) name = "Microsoft Sans Serif";
    r.family = name;
    r.fontname = getfontname(name);
    String exprsize = "0";
    bool fontexpr = t.expstr.Pos("fontname(") > 0;
    if (fontexpr) fontsplit(c, r, j, exprsize);
    // The run's size is overridden by the element's, and both by the expression's. The first two
    // are scaled, so size 10 at an fscale of 120 gives 12; the expression's size is taken as it
    // is.
    r.fontsize = c.style.m_fontSize * float(c.s.fscale) / 100.0f;
    if (!t.fontsize.IsEmpty() && t.fontsize != "0" && c.textmode == 0)
        r.fontsize = float(StrToFloat(t.fontsize)) * float(c.s.fscale) / 100.0f;
    if (fontexpr && exprsize != "0") {
        double v;
        if (TryStrToFloat(exprsize, v)) r.fontsize = float(v);
    }
    buildoptions(c, r, j);
    if (r.text.IsEmpty()) return;
    // Blanks are inserted after the split, so the pattern and the kept remainder work on the text
    // without them. Positions such as emphpos count in the text with them.
    r.text = insertspaces(t.spacestr, r.text);
    r.oplist = "fontname={" + r.fontname + "} " + r.oplist;
    // The first case that applies wins: an element with a grid ignores colorstart, and a coloured
    // one ignores superscript and emphasis.
    if (t.cols >= 1 && t.rows >= 1) gridpieces(c, r);
    else if (t.colorstart == 1 || t.colorstart == 2) colouredrun(c, r);
    else if (t.supcheck == 1) superscript(c, r);
    else if (c.v.emphpos >= 0) resized(c, r, c.v.emphpos);
    else {
        c.job.str = r.text;
        c.job.oplist = r.oplist;
        addflow(c, r, r.text, r.oplist);
    }
}

namespace {

const char* fitflowcall(TextCall& c, PDF* p, int flow, double llx, double lly, double urx, double ury, const String& opts)
{
    const char* res = PDF_fit_textflow(p, flow, llx, lly, urx, ury, U8(opts));
    checked(c, p, "PDF_fit_textflow");
    return res;
}

// An empty text counts as one line. Both sides of the comparison in fitflow go through here, so
// they are counted alike.
int countlines(const String& s) { return int(s.qt().count('\n')) + 1; }

}  // namespace

// Places the flow that the runs have built, so it must come after runloops and while the element's
// frame is still open. Coordinates are relative to the middle of the box.
void fitflow(TextCall& c)
{
    htext& t = c.t;
    double scale = 0.3528;
    // Reads scale anew at each call, so the search below gets the current value without rebuilding
    // the text itself.
    auto base = [&] { return "firstlinedist=" + c.s.firstlinedist + " fontscale=" + num(scale); };
    double llx, lly, urx, ury;
    // In a quarter turn the frame is rotated, so width and height change places: a box of 60 by 20
    // becomes -10 to 10 across and -30 to 30 up. The dx and dy shifts are not applied here.
    if (t.degree == 90 || t.degree == 270) {
        llx = -t.h / 2, lly = -t.w / 2, urx = t.h / 2, ury = t.w / 2;
    } else {
        llx = -t.w / 2 + c.v.dx, lly = -t.h / 2 - c.v.dy, urx = t.w / 2 + c.v.dx, ury = t.h / 2 - c.v.dy;
    }
    bool flows = c.flow >= 0 && !c.plates();
    // Types "2" to "4" place the flow by their alignment. Every other type is
    // shrunk to fit: a flow of a fitting type made for single lines (a "5"
    // or "6" whose colour grid makes it a flow) would otherwise be lost
    // without a word.
    const bool aligned = t.type == "2" || t.type == "3" || t.type == "4";
    if (!aligned || c.paracount >= 2) {
        if (c.flow < 0) return;
        if (!c.s.nowrap) {
            if (!c.plates()) fitflowcall(c, c.p, c.flow, llx, lly, urx, ury, base() + " fitmethod=auto");
            return;
        }
        // Measured search: the largest scale at which no line breaks
        // automatically. Blind fits consume nothing, so the measuring flow is
        // fitted again at each scale; the search ends at the smallest scale.
        PDF* mp = c.job.PDFlib_p ? c.job.PDFlib_p : c.p;
        // Without a separate measuring document the real flow is measured, which works because the
        // trial fits are blind.
        int mflow = c.job.PDFlib_p ? c.mflow : c.flow;
        int want = countlines(c.instr);
        for (;;) {
            // The scale falls by 0.01 from 0.3528 down to 0.0428, the first value below 0.05,
            // which is used without measuring. This bounds the loop even if the text never fits.
            bool last = scale < 0.05 + 1e-9;
            if (mflow >= 0 && !last) {
                PDF_fit_textflow(mp, mflow, llx, lly, urx, ury, U8(base() + " blind=true fitmethod=auto"));
                int idx = int(PDF_info_textflow(mp, mflow, "fittext"));
                String fitted = UTF8ToUnicode(UTF8String(PDF_get_string(mp, idx, "")));
                // The wanted count comes from c.instr, the text as runloops collected it. A
                // different count means the box forced a break, so a smaller scale is tried.
                if (countlines(fitted) != want) {
                    // Rounding to four places keeps the repeated subtraction from drifting.
                    scale = std::round((scale - 0.01) * 10000) / 10000;
                    continue;
                }
            }
            fitflowcall(c, c.p, c.flow, llx, lly, urx, ury, base() + " blind=false fitmethod=auto");
            return;
        }
    }
    // From here on there is at most one paragraph. Type "4" still shrinks to the box, while "2"
    // and "3" keep their size, aligned to the bottom and the top.
    if (t.type == "4") {
        if (flows) fitflowcall(c, c.p, c.flow, llx, lly, urx, ury, base() + " verticalalign=" + t.vposition + " fitmethod=auto");
    } else if (t.type == "2") {
        c.job.offset = 0;
        if (flows) fitflowcall(c, c.p, c.flow, llx, lly, urx, ury + c.job.offset, base() + " verticalalign=bottom fitmethod=nofit");
    } else if (t.type == "3") {
        // The top edge stays where it is and the box reaches further down by drop, which gives
        // text of a fixed size room below the element.
        double drop = c.job.PageHeight / 2 + t.t + c.s.poffseth - c.job.tmargin;
        if (flows) fitflowcall(c, c.p, c.flow, llx, lly - drop, urx, ury, base() + " verticalalign=top fitmethod=nofit");
    }
}

}  // namespace textrender
