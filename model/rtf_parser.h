// Parser of the rich text (RTF) that text elements carry.
//
// The output side does not use the rich-edit control: it hands the element's
// RTF bytes to rtf_parser and draws the resulting paragraphs run by run.
//
// What it reads: the font table (\f, \fcharset, the name up to ";"), the colour
// table, the character words \pard \plain \f \fs \cf \b \i \ul \ulnone, the
// paragraph word \par, and the text between them with the escapes \'hh (in the
// code page of the current font, else of \ansicpg, else GBK), \uN (with \ucN
// fallback skipping), \\ \{ \} \~, and \tab, \line, \emdash, \bullet, .... Groups
// keep their formatting to themselves. Ignorable destinations ({\* ...}) and the
// non-text destinations (stylesheet, info, pict, headers, ...) are skipped, and
// any other control word is skipped without losing the text after it.
//
// Paragraphs follow the rich-edit control's habit: lines typed in one run of
// text ("one\par\r\ntwo\par\r\n}") stay one paragraph whose run holds
// "one\r\ntwo"; a \par that follows a control word or a group, or that ends the
// text, closes the paragraph. \line gives "\r\n" inside the run, \tab a tab.
//
// Font names are kept as the table holds them between the \fcharset word and
// the ";", so they may start with a blank; callers trim them.
#pragma once

#include <string>
#include <vector>

#include "vcl/types.h"
#include "vcl/sysutils.h"

struct rtf_color {
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
    bool operator==(const rtf_color&) const = default;
};

class rtf_font_style {
public:
    rtf_font_style() { SetDefault(); }
    // Size 10, "Arial", not bold, underlined or italic, black.
    void SetDefault();
    void SetProperty(const rtf_font_style& other) { *this = other; }
    bool operator==(const rtf_font_style&) const = default;

    float m_fontSize = 10;
    String m_fontName;
    bool m_isBold = false;
    bool m_isUnderline = false;
    bool m_isItalic = false;
    rtf_color m_color;
};

// One run of equally formatted text.
class rtf_lable {
public:
    rtf_font_style m_fontStyle;
    String m_text;
};

// One paragraph: its runs in text order, owned.
class rtf_p {
public:
    rtf_p() = default;
    rtf_p(const rtf_p&) = delete;
    rtf_p& operator=(const rtf_p&) = delete;
    ~rtf_p() { Clear(); }

    void AddLable(rtf_lable* l) { m_lableList.push_back(l); }
    // Frees every run and empties the list.
    void Clear();
    // Clears and deletes the paragraph itself.
    void Relase()
    {
        Clear();
        delete this;
    }

    float m_lineHeight = 0;  // not computed by the parser
    std::vector<rtf_lable*> m_lableList;
};

// One font-table entry.
class rtf_font_index {
public:
    void Release() { delete this; }

    String m_fontName;
    int code = 0;      // the RTF font number
    int charset = 1;   // \fcharset value (1: the document's code page)
};

class rtf_parser {
public:
    rtf_parser() = default;
    rtf_parser(const rtf_parser&) = delete;
    rtf_parser& operator=(const rtf_parser&) = delete;
    ~rtf_parser() { Clear(); }

    // Parses a zero-terminated byte string. Returns false, with empty lists,
    // when the text does not start with "{\rtf"; true otherwise. The result is
    // in m_sectionList until the next BeginParse or Clear.
    bool BeginParse(const char* text);
    // Frees every paragraph (with its runs) and every font entry and empties
    // the three lists.
    void Clear();
    // The first font entry whose code is n, or null.
    rtf_font_index* FindFont(int n) const;
    // Entry index of the colour list (0-based); black when out of range. RTF
    // colour number n is entry n - 1: the table's empty first entry adds nothing.
    rtf_color GetColor(int index) const;
    // True when text starts with "{\rtf"; pos is then set to 5.
    static bool IsRtfFile(const char* text, int& pos);
    // Copies in to out resolving escapes: \'hh gives the byte (a digit that is
    // not hexadecimal counts as 255 for the whole pair), \\ \{ \} give the second
    // character, a backslash before any other byte drops both, a backslash at
    // the very end is kept.
    static void DecodeString(const char* in, std::string& out);

    std::vector<rtf_font_index*> m_fontNames;
    std::vector<rtf_color> m_colorList;
    std::vector<rtf_p*> m_sectionList;
    String m_error;  // never filled

private:
    class Scanner;
};
