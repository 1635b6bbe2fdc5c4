// The text value of a run of a text element for the current record:
// placeholders of data columns, "[pageno]", global variables, "COUNT("
// counters and expressions evaluated by the job's script engine.
//
// Data is never script. An expression is kept in two forms: its text with
// the data values in place (what the tests for quotes, parentheses, blanks
// and braces see, and what an unevaluated expression shows), and a script
// form in which every value is a literal (a plain decimal number as that
// number, anything else as an escaped string). Only the script form is
// evaluated, so a value holding a quote, a parenthesis or "$" shows as it
// is, while (【Price】*2) still computes. "$" and line feeds of the
// expression's own text are swapped as the expression editor writes them;
// those of the data are kept.
#pragma once

#include "vcl/vcl.h"

class PDFThread;
class htext;
class rtf_lable;

// The state of one element that the run values hand between runs.
struct RunValues {
    String alignword = "left";  // from alignment: left center right justify
    String m_align = "left";    // paragraph alignment, a blank, vposition
    bool qrtext = false;        // the rich text carries "qrtext"
    int emphpos = -1;           // 1-based position of a resized character
    String emphsize = "-1";     // its size text
    float dx = 0, dy = 0;       // shift of the flow's fit box ("hwoffset")
    String remainder;           // text kept between visits of one run; "end" stops
    String textcopy;            // Text with its placeholders filled
};

// Once per element, before parsing: fills an empty vposition with "top",
// the alignment words and the "qrtext" mark.
void beginvalues(htext& t, RunValues& v);

enum class RunText {
    draw,  // `text` is the run's text
    skip,  // nothing to draw for this run
    end,   // the run loop ends before this run
};

// The text of run `run` (index j of paragraph i). Sets `endafter` when the
// run loop ends after this run. Errors of the script engine go to the job's
// errors; a counter with a non-number or an empty range, a shift that is not
// a number or a resized-character value of fewer than three items raises
// EConvertError (the element fails).
RunText runtext(PDFThread& job, htext& t, const rtf_lable& run, int i, int j, RunValues& v, String& text,
                bool& endafter);

// The pieces, shared with the code elements.

// A data value as a script literal: "12", "-0.5" as numbers; anything else
// (leading zeros included) as a double-quoted string with \ " and line
// breaks escaped.
String scriptliteral(const String& value);

// Every "COUNT(" call of e expanded with the page counter `pageno`:
// COUNT() = pageno; (a) = a + pageno - 1; (a,b) = a + (pageno-1) mod n;
// (a,b,s) = a + (s(pageno-1)) mod n; (a,b,s,w) the same with leading zeros
// to w digits; n = b - a + 1. A call without ")", with more than four
// arguments or a width giving no digits stays as written. A non-integer
// argument or n <= 0 raises EConvertError.
String expandcount(const String& e, int pageno);

// An expression in its two forms (see above).
class JobExpression {
public:
    explicit JobExpression(const String& e);
    // Own text of the expression: replaced alike in both forms.
    void replacetext(const String& old, const String& text);
    // A placeholder replaced by a data value.
    void replacevalue(const String& old, const String& value);
    // Fills the global variables and the current record's columns ([name]
    // and 【name】 of each name the text holds).
    void fill(const PDFThread& job);
    void expandcounts(int pageno);
    // The text with the data in place.
    String view() const;
    // Quotes the whole text as one string (the expression is no script).
    void quote();
    // Removes (typemode > 4) or turns into "$" the own line feeds.
    void ownlinefeeds(bool remove);
    void removequotes();
    // Evaluates the script form; the result replaces both forms. False,
    // with `error` set, when the engine fails.
    bool evaluate(PDFThread& job, String& error);
    // The final text: "$" of the expression become line feeds, the data's
    // characters come back.
    String finish() const;
    // The text with the data characters back, "$" kept.
    String plain() const;

private:
    // Whether view() holds s, without making the view.
    bool shows(const String& s) const;
    String text_, script_;
};
