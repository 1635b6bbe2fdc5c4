// The state of one text element drawn into one cell, shared by the
// single-line, text-flow and label parts of the text renderer.
#pragma once

#include <memory>

#include "base/settings.h"
#include "model/elements.h"
#include "model/rtf_parser.h"
#include "pdf/job_values.h"
#include "pdf/pdf_thread.h"

namespace textrender {

// Thrown when an element is abandoned after a reported failure; the frame
// guard has undone the element's move by then.
struct Abandon {};

struct TextCall {
    TextCall(PDFThread& j, PDF* pp, double cx, double cy, htext& rec)
        : job(j), s(*j.settings), p(pp), x(cx), y(cy), t(rec)
    {
    }
    PDFThread& job;
    const DesignSettings& s;
    PDF* p;
    double x, y;
    htext& t;

    int textmode = 0;       // the element's: type > "4" makes it 0 for this element
    String colorvalue;      // the record's value of color_colname
    RunValues v;
    std::shared_ptr<const rtf_parser> par;  // the element's rich text, parsed (shared, read only)
    String instr;           // run texts joined
    rtf_font_style style;   // the current run's
    int paracount = 0;
    int flow = -1;          // main text flow in p
    int mflow = -1;         // measuring text flow in job.PDFlib_p
    int codepos = 0;        // digits coloured so far (coloured runs)
    bool fontfailed = false;  // this run's line could not open its font
    bool glyphsmissed = false;  // a missing glyph of this element was reported

    bool plates() const { return s.tiff >= 2; }
};

// After a text call of the writer: a font that could not be opened is the
// job's error text and marks the run; a character that neither the text's
// fonts nor the fallback fonts have is an error of the element and its
// record (once per element and record); any other failure is reported in
// the job's errors. True when the call succeeded.
bool checked(TextCall& c, PDF* p, const char* what);

// The rich text parsed, from a cache of the calling thread: a job draws the
// same elements record after record, and the runs are only read.
std::shared_ptr<const rtf_parser> parsedrtf(const String& rtf);

// Single-line branch of one run (builds its options and draws it).
void singleline(TextCall& c, String text);
// Text-flow branch of one run; `j` may step back to visit the run again.
void flowrun(TextCall& c, String text, int& j);
// Final fit of the element's flow.
void fitflow(TextCall& c);

// Numbers in option lists: up to 15 significant digits, no trailing zeros.
inline String num(double v) { return FloatToStr(v); }
inline String numf(float v) { return FloatToStr(double(v)); }

// The list split by the loose delimited-text rule (blanks and control
// characters separate too, quotes group, a trailing separator adds "").
std::vector<String> loose(const String& text, WideChar sep);
// Split only at sep.
std::vector<String> strict(const String& text, WideChar sep);
// A colour entry "r_g_b" or "c_m_y_k" as a fill option "fillcolor={rgb ...}"
// with components divided in single precision; "" for other part counts.
String fillof(const String& entry);
// The blank insertions of spacestr into text.
String insertspaces(const String& spacestr, String text);

// The colour grids' random order: a colour of `used` not taken yet in this
// run, drawn as Random(count) + offset; once every colour is taken the
// order starts again.
int randompick(std::vector<char>& used, long long offset);
// The export line of a run: its text quoted (quotes doubled) behind an
// apostrophe, and the term of one character's colour ("RGB(r,g,b)",
// "CMYK(c,m,y,k)", "" for other entries).
String exportline(const String& text, bool quoted);
String exportterm(const String& colour);
// Writes the line (line feeds removed, one at its end) in the system code
// page to the job's export file, when exporting and it holds a colour.
void writeexport(TextCall& c, const String& line);

// Undoes a move and rotation, and sets a restore graphics state, on every
// way out of an element's drawing.
class Frame {
public:
    Frame(PDF* p, double dx, double dy, double deg, int restore = -1);
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

private:
    PDF* p_;
    double dx_, dy_, deg_;
    int restore_;
};

}  // namespace textrender
