#pragma once
// The vector twin of every linear symbology: draws one barcode element into
// the current page of a PDF job. On entry user space is in millimetres with
// the origin at the centre of the page or imposition cell and y upward; the
// call leaves it so, also when it fails.
#include <string>
#include <vector>

#include "barcodes/render/code_input.h"
#include "pdflib.h"

namespace barcodes {

// Draws the element of symbology `index` (the dialog's list index, or 100 for
// the supervision code). Returns the data text after completion (EAN/UPC),
// which the caller writes back into the record. Throws InvalidData before
// anything is drawn when the data cannot be carried.
std::string drawLinearPdf(PDF* p, int index, const CodeInput& in, const RenderSettings& set,
                          BarColorMemory* colors = nullptr);

// A Code 39 symbol whose bars take colours of a list: its module string and
// the entries its bars are chosen from.
struct BarColourRun {
    std::string modules;
    std::vector<std::string> list;
    size_t used = 1;  // the first rows x cols entries are chosen from
};

// The colour list of a Code 39's bars: `forecolor` unless it is empty or
// plain black, else `codecolor`; empty when every bar is plain. Throws
// InvalidData for an entry whose parts are not integers.
std::vector<std::string> code39List(const CodeInput& in);

// What the twin of symbology `index` hands the colour memory for `in`: false
// when it leaves the memory as it is (not Code 39, no colour list, data it
// does not draw). Throws as code39List does.
bool colourRun(int index, const CodeInput& in, BarColourRun& run);

// The colour of each bar (run of dark modules) of the symbol, left to right:
// those of the memory's last symbol when it is this one, else chosen from the
// memory's generator. The memory then holds this symbol and its colours.
std::vector<std::string> barColours(const BarColourRun& run, BarColorMemory& colors);

// Numbers in option lists: general format, up to 15 significant digits.
std::string optNumber(double v);

// "fillcolor"-style option text of a colour string ("r_g_b" or "c_m_y_k"),
// such as "{rgb 1 0 0}"; empty when the text has another number of parts.
// Throws InvalidData when a part is not an integer.
std::string colorOption(const std::string& colour);

}  // namespace barcodes
