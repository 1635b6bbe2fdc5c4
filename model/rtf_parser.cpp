/*
 * Turns RTF bytes into paragraphs of equally formatted runs in one forward pass. BeginParse
 * empties the parser, checks the prefix and lets Scanner fill the parser's lists. Text bytes wait
 * undecoded in pend, are decoded into runtext, become an rtf_lable when the style changes or the
 * paragraph ends, and reach m_sectionList with their paragraph. Font and colour words are looked
 * up as they are met, so the tables must stand before the text that uses them. The lists own their
 * objects through plain pointers, which Clear deletes.
 */
#include "model/rtf_parser.h"

#include "model/public_text.h"
#include "vcl/rtf.h"

#include <algorithm>
#include <cstring>
#include <string>

void rtf_font_style::SetDefault()
{
    m_fontSize = 10;
    m_fontName = "Arial";
    m_isBold = false;
    m_isUnderline = false;
    m_isItalic = false;
    m_color = rtf_color{};
}

void rtf_p::Clear()
{
    for (rtf_lable* l : m_lableList)
        delete l;
    // The emptied list makes a second call harmless: Relase clears, and the destructor it starts
    // clears again.
    m_lableList.clear();
}

namespace {

// Code page of a \fcharset value; 1 (default) and unknown values take the
// document's code page.
int charsetcodepage(int charset, int doccp)
{
    const int cp = vcl::rtfCharsetCodePage(charset);
    return cp < 0 ? doccp : cp;
}

// Destinations whose content is not text of the document.
bool isskippeddestination(const std::string& w)
{
    static const char* const names[] = {
        "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
        "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "atnid", "atnauthor",
        "fldinst", "filetbl", "colorschememapping", "datastore", "themedata", "latentstyles",
        "listtable", "listoverridetable", "revtbl", "rsidtbl", "generator", "xmlnstbl", "mmathPr",
        "nonshppict", "shp", "shpinst", "shppict", "bkmkstart", "bkmkend", "userprops", "docvar",
        "template", "pgdsctbl", "pnseclvl", "private", "objdata", "blipuid", "datafield",
        "formfield", "txe", "xe", "tc", "rxe", "pgptbl", "protusertbl", "wgrffmtfilter"};
    for (const char* n : names)
        if (w == n)
            return true;
    return false;
}

std::u16string decodebytes(const std::string& bytes, int cp)
{
    return vcl::rtfDecode(QByteArray(bytes.data(), qsizetype(bytes.size())), cp).toStdU16String();
}

String fromutf16(const std::u16string& t) { return String(t); }

bool islower(char c) { return c >= 'a' && c <= 'z'; }
bool isdigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// One pass over the document: tables where they stand, text elsewhere.
class rtf_parser::Scanner {
public:
    // Only the pointer is kept, so the text must outlive run. The length ends at the first zero
    // byte, even one inside \bin data.
    Scanner(rtf_parser& p, const char* text) : P(p), s(text), n(std::strlen(text)) {}

    void run()
    {
        pos = 5;  // behind "{\rtf"
        while (pos < n && isdigit(s[pos]))
            ++pos;
        if (pos < n && s[pos] == ' ')
            ++pos;  // the blank that ends the word is not text
        // Stands for the document's own opening brace, which was passed with the prefix. The
        // matching closing brace pops it, the stack is empty, and whatever follows is ignored.
        stack.push_back(cur);
        while (pos < n && !stack.empty()) {
            const char c = s[pos];
            if (c == '{') {
                ++pos;
                opengroup();
            } else if (c == '}') {
                ++pos;
                skipfallback = 0;
                inrun = false;
                cur = stack.back();
                stack.pop_back();
            } else if (c == '\\') {
                backslash();
            } else if (c == '\r' || c == '\n') {
                // A raw line end is not text. It matters only directly behind a paragraph mark,
                // where paragraph looks at it.
                ++pos;
            } else {
                ++pos;
                if (skipfallback > 0) {
                    --skipfallback;
                    continue;
                }
                // Other control characters are dropped. Without the cast, bytes from 0x80 up would
                // be negative where char is signed, and double-byte text would be lost.
                if (c == '\t' || static_cast<unsigned char>(c) >= 0x20)
                    addbyte(c);
            }
        }
        // Also delivers the last paragraph when the input stops without its closing brace.
        closepara();
    }

private:
    // The part of the state that a group saves and restores. The document code page is not in it,
    // so an \ansicpg inside a group holds beyond that group.
    struct State {
        rtf_font_style style;
        int charset = 1;
        int uc = 1;
    };

    rtf_parser& P;
    const char* s;
    size_t n;
    size_t pos = 0;
    State cur;
    std::vector<State> stack;
    int doccp = 936;
    int skipfallback = 0;
    // True while the last thing read was text. Braces and formatting words reset it, and paragraph
    // uses it to tell a typed line break from the end of a paragraph.
    bool inrun = false;

    // Created only when a run with text is stored, so a \par with no text before it adds no
    // paragraph.
    rtf_p* para = nullptr;
    bool haverun = false;
    // The style the open run began with. cur.style may have moved on by the time the run is
    // stored.
    rtf_font_style runstyle;
    std::u16string runtext;
    // Bytes not yet decoded, all in code page pendcp. They are collected because one character may
    // need two of them: \'c4\'e3 in code page 936 is a single character.
    std::string pend;
    int pendcp = 0;

    // A control word: its letters, its number if it has one, and the
    // position right behind both.
    struct Word {
        std::string name;
        bool hasparam = false;
        int param = 0;
        size_t after = 0;
    };

    // Reads the control word at pos (just behind the backslash); the
    // delimiting blank, if any, is consumed unless keepblank.
    Word readword(bool keepblank = false)
    {
        Word w;
        while (pos < n && ((s[pos] >= 'a' && s[pos] <= 'z') || (s[pos] >= 'A' && s[pos] <= 'Z')))
            w.name += s[pos++];
        bool neg = false;
        if (pos + 1 < n && s[pos] == '-' && isdigit(s[pos + 1])) {
            neg = true;
            ++pos;
        }
        w.hasparam = pos < n && isdigit(s[pos]);
        long v = 0;
        while (pos < n && isdigit(s[pos])) {
            // Stops the value below 1000000000, which fits an int, while the loop still consumes
            // every digit: 12345678901 is read as 123456789.
            if (v < 100000000)
                v = v * 10 + (s[pos] - '0');
            ++pos;
        }
        w.param = int(neg ? -v : v);
        // Taken before the blank is consumed, since paragraph must see what stands directly behind
        // the word.
        w.after = pos;
        if (!keepblank && pos < n && s[pos] == ' ')
            ++pos;
        return w;
    }

    // Jumps over the data of \binN.
    void skipbinary(const Word& w)
    {
        if (w.name == "bin" && w.hasparam && w.param > 0)
            pos = std::min(n, pos + size_t(w.param));
    }

    // Skips the rest of a group whose opening brace is already consumed.
    void skipgroup()
    {
        int depth = 1;
        while (pos < n && depth > 0) {
            const char c = s[pos++];
            if (c == '\\') {
                // An escaped brace must not change the depth, so a backslash takes the next
                // character with it; words are read whole in order to find \bin.
                if (pos < n && islower(s[pos]))
                    skipbinary(readword());
                else if (pos < n)
                    ++pos;
            } else if (c == '{') {
                ++depth;
            } else if (c == '}') {
                --depth;
            }
        }
    }

    // Decides by the first word whether a group is entered, read as a table or skipped. The tables
    // and skipgroup consume the closing brace themselves, so only an entered group may push the
    // state; otherwise the stack would no longer match the braces.
    void opengroup()
    {
        skipfallback = 0;
        inrun = false;
        if (pos + 1 < n && s[pos] == '\\' && s[pos + 1] == '*') {
            skipgroup();
            return;
        }
        if (pos + 1 < n && s[pos] == '\\' && islower(s[pos + 1])) {
            size_t save = pos;
            ++pos;
            const std::string w = readword().name;
            if (w == "fonttbl") {
                fonttable();
                return;
            }
            if (w == "colortbl") {
                colortable();
                return;
            }
            if (isskippeddestination(w)) {
                skipgroup();
                return;
            }
            // The word was only looked at. Going back lets controlword carry it out with its
            // number, as for the \b in "{\b text}".
            pos = save;
        }
        stack.push_back(cur);
    }

    // Entered behind \fonttbl and left at the brace that closes it. In "{\f0\fcharset134 SimSun;}"
    // \f sets font 0, \fcharset sets 134 and starts collecting, and ";" stores the entry with the
    // name " SimSun".
    void fonttable()
    {
        int depth = 0;
        int font = -1;
        int charset = 1;
        bool collecting = false;
        std::string name;
        std::u16string uname;
        int uc = 1;
        int fallback = 0;
        auto flushname = [&] {
            if (!name.empty()) {
                uname += decodebytes(name, charsetcodepage(charset, doccp));
                name.clear();
            }
        };
        while (pos < n) {
            const char c = s[pos];
            if (c == '{') {
                ++pos;
                // skipgroup also takes the closing brace, so depth is not raised for such a group.
                if (pos + 1 < n && s[pos] == '\\' && s[pos + 1] == '*')
                    skipgroup();
                else
                    ++depth;
                continue;
            }
            if (c == '}') {
                ++pos;
                collecting = false;
                if (depth == 0)
                    return;
                --depth;
                continue;
            }
            if (c == '\\') {
                ++pos;
                if (pos < n && islower(s[pos])) {
                    // The blank behind \fcharset belongs to the name here, so readword is told to
                    // leave it in place.
                    const bool ischarset = std::strncmp(s + pos, "fcharset", 8) == 0;
                    const Word w = readword(ischarset);
                    fallback = 0;
                    if (w.name == "f") {
                        font = w.param;
                        collecting = false;
                    } else if (w.name == "fcharset") {
                        charset = w.param;
                        collecting = true;
                        name.clear();
                        uname.clear();
                    } else if (w.name == "u" && collecting) {
                        flushname();
                        uname += char16_t(w.param < 0 ? w.param + 65536 : w.param);
                        fallback = uc;
                    } else if (w.name == "uc") {
                        uc = w.param;
                    } else {
                        skipbinary(w);
                    }
                    continue;
                }
                if (pos < n && s[pos] == '\'' && pos + 2 < n) {
                    const int hi = hexvalue(s[pos + 1]);
                    const int lo = hexvalue(s[pos + 2]);
                    pos += 3;
                    if (fallback > 0) {
                        --fallback;
                        continue;
                    }
                    if (collecting)
                        name += char(hi < 0 || lo < 0 ? 255 : hi * 16 + lo);
                    continue;
                }
                if (pos < n) {
                    const char e = s[pos++];
                    if (collecting && (e == '\\' || e == '{' || e == '}'))
                        name += e;
                }
                continue;
            }
            ++pos;
            if (c == '\r' || c == '\n')
                continue;
            if (fallback > 0) {
                --fallback;
                continue;
            }
            if (!collecting)
                continue;
            if (c == ';') {
                flushname();
                auto* e = new rtf_font_index;
                e->m_fontName = fromutf16(uname);
                // Trimmed only for the comparison; any other name is stored with its leading
                // blank.
                if (e->m_fontName.Trim() == "MS Shell Dlg 2")
                    e->m_fontName = "Arial";
                e->code = font;
                e->charset = charset;
                P.m_fontNames.push_back(e);
                collecting = false;
                name.clear();
                uname.clear();
                continue;
            }
            name += c;
        }
    }

    // Reads entries ending in ";". In "{\colortbl;\red255;}" the first ";" adds nothing and the
    // second stores red as entry 0, which \cf1 finds through GetColor(0).
    void colortable()
    {
        rtf_color col;
        bool seen = false;
        bool first = true;
        while (pos < n) {
            const char c = s[pos];
            if (c == '{') {
                ++pos;
                skipgroup();
                continue;
            }
            if (c == '}') {
                ++pos;
                // A last entry without its ";" still counts, but only if it named a colour part.
                if (seen)
                    P.m_colorList.push_back(col);
                return;
            }
            if (c == '\\') {
                ++pos;
                if (pos < n && islower(s[pos])) {
                    const Word w = readword();
                    if (w.name == "red") {
                        col.r = static_cast<unsigned char>(w.param);
                        seen = true;
                    } else if (w.name == "green") {
                        col.g = static_cast<unsigned char>(w.param);
                        seen = true;
                    } else if (w.name == "blue") {
                        col.b = static_cast<unsigned char>(w.param);
                        seen = true;
                    }
                } else if (pos < n) {
                    ++pos;
                }
                continue;
            }
            ++pos;
            if (c == ';') {
                // The empty first entry stands for the automatic colour and
                // adds nothing, so RTF colour n is entry n - 1.
                if (seen || !first)
                    P.m_colorList.push_back(col);
                first = false;
                seen = false;
                col = rtf_color{};
            }
        }
    }

    void backslash()
    {
        ++pos;
        if (pos >= n) {
            addbyte('\\');  // a backslash at the very end is kept
            return;
        }
        const char c = s[pos];
        if (islower(c)) {
            controlword();
            return;
        }
        ++pos;
        if (c == '\'') {
            // An escape cut off by the end of the input is dropped whole.
            if (pos + 2 > n) {
                pos = n;
                return;
            }
            const int hi = hexvalue(s[pos]);
            const int lo = hexvalue(s[pos + 1]);
            pos += 2;
            // The whole \'hh counts as one unit of fallback, so its digits are consumed before
            // this test.
            if (skipfallback > 0) {
                --skipfallback;
                return;
            }
            addbyte(char(hi < 0 || lo < 0 ? 255 : hi * 16 + lo));
            return;
        }
        if (skipfallback > 0) {
            --skipfallback;
            return;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}': addbyte(c); break;
        case '~': addchar(u"\u00a0"); break;
        case '_': addchar(u"\u2011"); break;
        case '\r':
        // A backslash before a line end works like \par. The position handed over is that of the
        // line end itself, which paragraph expects to find there.
        case '\n': paragraph(pos - 1); break;
        default: break;  // \- optional hyphen, \* outside a group start, ...
        }
    }

    void controlword()
    {
        const Word word = readword();
        const std::string& w = word.name;
        const bool hp = word.hasparam;
        const int prm = word.param;
        skipfallback = 0;
        if (w == "par") {
            paragraph(word.after);
            return;
        }
        if (w == "line") {
            addchar(u"\r\n");
            return;
        }
        if (w == "tab") {
            addchar(u"\t");
            return;
        }
        if (w == "u") {
            const char16_t ch = char16_t(prm < 0 ? prm + 65536 : prm);
            addchar(std::u16string(1, ch));
            skipfallback = cur.uc;
            return;
        }
        static const struct {
            const char* word;
            const char16_t* text;
        } symbols[] = {{"emdash", u"\u2014"}, {"endash", u"\u2013"}, {"bullet", u"\u2022"},
                       {"lquote", u"\u2018"}, {"rquote", u"\u2019"}, {"ldblquote", u"\u201c"},
                       {"rdblquote", u"\u201d"}, {"emspace", u"\u2003"}, {"enspace", u"\u2002"},
                       {"qmspace", u"\u2005"}};
        for (const auto& sym : symbols) {
            if (w == sym.word) {
                addchar(sym.text);
                return;
            }
        }
        // Reached by words that give no text. A \par behind such a word closes the paragraph even
        // if a line end follows.
        inrun = false;
        rtf_font_style& st = cur.style;
        if (w == "pard" || w == "plain") {
            st.SetDefault();
            // The charset goes back together with the font, or later bytes would still be decoded
            // in the code page of the former font.
            cur.charset = 1;
        } else if (w == "cf") {
            // \cf0, or \cf without a number, asks for index -1 and so gets black.
            st.m_color = P.GetColor(prm - 1);
        } else if (w == "f") {
            // A number that is not in the table leaves font and charset as they were.
            if (rtf_font_index* f = P.FindFont(prm)) {
                st.m_fontName = f->m_fontName;
                cur.charset = f->charset;
            }
        } else if (w == "fs") {
            // The number counts half points: \fs24 is size 12.
            st.m_fontSize = float(prm) / 2.0f;
        } else if (w == "b") {
            // \b and \b1 switch on, only \b0 switches off; \i and the underline words follow the
            // same rule.
            st.m_isBold = !(hp && prm == 0);
        } else if (w == "i") {
            st.m_isItalic = !(hp && prm == 0);
        } else if (w == "ulnone") {
            st.m_isUnderline = false;
        } else if (w == "ul" || w == "uld" || w == "uldash" || w == "uldashd" || w == "uldashdd" ||
                   w == "uldb" || w == "ulth" || w == "ulw" || w == "ulwave") {
            st.m_isUnderline = !(hp && prm == 0);
        } else if (w == "uc") {
            cur.uc = prm;
        } else if (w == "ansicpg" && hp) {
            // Needs its number, since a bare word would set code page 0.
            doccp = prm;
        } else {
            skipbinary(word);
        }
    }

    // \par whose word ends at after. Directly behind text and followed by a
    // line end and more text, it is a line break inside the run (the rich-edit
    // control writes every typed line so); otherwise it closes the paragraph.
    void paragraph(size_t after)
    {
        size_t q = after;
        size_t eol = 0;
        if (q + 1 < n && s[q] == '\r' && s[q + 1] == '\n')
            eol = 2;
        else if (q < n && (s[q] == '\n' || s[q] == '\r'))
            eol = 1;
        // In "one\par\r\ntwo\par\r\n}" the first \par follows text and has "t" behind its line
        // end, so it adds a break to the run. The second has "}" there and closes the paragraph.
        if (inrun && eol > 0 && q + eol < n && s[q + eol] != '}') {
            addchar(u"\r\n");
            // Steps over the line end, which the added break already stands for.
            pos = q + eol;
            return;
        }
        closepara();
        inrun = false;
    }

    // Makes sure a run in the current style is open. Style words that cancel out before the next
    // text, as in "a\b\b0 b", do not split the run.
    void startrun()
    {
        if (haverun && runstyle == cur.style)
            return;
        // The old run must be stored before runstyle is overwritten, because finishrun labels it
        // with that style.
        finishrun();
        haverun = true;
        runstyle = cur.style;
    }

    void addbyte(char c)
    {
        startrun();
        const int cp = charsetcodepage(cur.charset, doccp);
        // The style does not include the charset, so one run may change code page. The earlier
        // bytes are decoded with their own page first.
        if (!pend.empty() && pendcp != cp)
            flushbytes();
        pendcp = cp;
        pend += c;
        inrun = true;
    }

    void addchar(const std::u16string& t)
    {
        startrun();
        // Earlier bytes go into runtext first, which keeps the characters in the order of the
        // document.
        flushbytes();
        runtext += t;
        inrun = true;
    }

    void flushbytes()
    {
        if (!pend.empty()) {
            runtext += decodebytes(pend, pendcp);
            pend.clear();
        }
    }

    // Stores the open run, if it has text, and leaves none open. The paragraph owns the new
    // rtf_lable from then on.
    void finishrun()
    {
        if (!haverun)
            return;
        flushbytes();
        if (!runtext.empty()) {
            if (!para)
                para = new rtf_p;
            auto* l = new rtf_lable;
            l->m_fontStyle = runstyle;
            l->m_text = fromutf16(runtext);
            para->AddLable(l);
        }
        runtext.clear();
        haverun = false;
    }

    void closepara()
    {
        // The last run has to be stored first, as it may be the one that creates the paragraph.
        finishrun();
        if (para) {
            P.m_sectionList.push_back(para);
            para = nullptr;
        }
    }
};

bool rtf_parser::BeginParse(const char* text)
{
    // Comes before the check, so a rejected text also discards the result of the previous parse.
    Clear();
    int pos = 0;
    if (!text || std::strlen(text) < 5 || !IsRtfFile(text, pos))
        return false;
    Scanner sc(*this, text);
    sc.run();
    // True means only that the prefix was right; a damaged or truncated document still gives
    // whatever could be read.
    return true;
}

// Pointers taken from the lists or from FindFont are invalid afterwards, also when BeginParse
// makes the call.
void rtf_parser::Clear()
{
    for (rtf_p* p : m_sectionList)
        delete p;
    m_sectionList.clear();
    for (rtf_font_index* f : m_fontNames)
        delete f;
    m_fontNames.clear();
    m_colorList.clear();
}

rtf_font_index* rtf_parser::FindFont(int n) const
{
    for (rtf_font_index* f : m_fontNames)
        if (f->code == n)
            return f;
    return nullptr;
}

rtf_color rtf_parser::GetColor(int index) const
{
    if (index < 0 || index >= int(m_colorList.size()))
        return rtf_color{};
    return m_colorList[size_t(index)];
}

bool rtf_parser::IsRtfFile(const char* text, int& pos)
{
    if (!text || std::strncmp(text, "{\\rtf", 5) != 0)
        return false;
    pos = 5;
    return true;
}

// Works on bytes and decodes no code page, so a double-byte character comes out as its two bytes.
// The input must not be null.
void rtf_parser::DecodeString(const char* in, std::string& out)
{
    out.clear();
    const size_t n = std::strlen(in);
    for (size_t i = 0; i < n; ++i) {
        const char c = in[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 1 >= n) {
            out += c;
            break;
        }
        const char e = in[i + 1];
        // A byte follows the backslash here, so i + 2 is at most n and the subtraction below
        // cannot wrap.
        if (e == '\'') {
            // Up to two digits follow; a missing or non-hexadecimal one gives 255.
            const size_t digits = std::min<size_t>(2, n - (i + 2));
            const int hi = digits > 0 ? hexvalue(in[i + 2]) : -1;
            const int lo = digits > 1 ? hexvalue(in[i + 3]) : -1;
            out += char(hi < 0 || lo < 0 ? 255 : hi * 16 + lo);
            // For \'41 this adds 3 and the loop adds 1, which passes all four bytes after giving
            // "A".
            i += 1 + digits;
        } else if (e == '\\' || e == '{' || e == '}') {
            out += e;
            ++i;
        } else {
            ++i;
        }
    }
}
