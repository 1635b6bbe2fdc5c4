#pragma once
// What every linear encoder hands to its two renderers (PDF vectors and
// bitmaps): the module sequence, which bars reach into the text band, and the
// texts. Encoders are pure functions of their data; they keep no state.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace barcodes {

// Data that a symbology cannot carry. Nothing may be drawn for it.
class InvalidData : public std::runtime_error {
public:
    explicit InvalidData(const std::string& why) : std::runtime_error(why) {}
};

// The message the system shows for data a barcode cannot carry.
inline constexpr const char* kInvalidDataMessage = "不是有效的条码数字！";

struct Symbol {
    // One character per module, left to right: '1' dark, '0' light. No quiet
    // zones; a renderer adds them.
    std::string modules;
    // Same length as `modules` for EAN/UPC: '1' where the module belongs to a
    // guard bar (or an outer UPC-A digit) that reaches down into the text band.
    // Empty for the other symbologies.
    std::string longBars;
    // Human-readable text as the PDF prints it under the bars.
    std::string text;
    // Text the design-page picture shows (Code 93 shows its check characters,
    // Code 39 its asterisks); equal to `text` where nothing differs.
    std::string shownText;
    // What a standard reader returns: the data with check digits where the
    // symbology transmits them (EAN/UPC, ITF-14); GS1 data with 0x1D separators.
    std::string data;
    // Code 128 family: the symbol character values, start to check, without stop.
    std::vector<int> values;
};

// Widths of the alternating runs of `modules`, starting with the first run.
std::vector<int> moduleRuns(std::string_view modules);

// The modules of element widths written as digits, bar first ("2112" is
// "110100"): the inverse of moduleRuns for symbologies tabled by widths.
std::string modulesFromWidths(std::string_view widths);

// True when every byte is an ASCII decimal digit (and there is at least one).
bool allDigits(std::string_view s);

// The data completed on the right with zeros and cut to `keep` characters, as
// the EAN/UPC and ITF-14 renderers complete short data.
std::string completeWithZeros(std::string_view data, size_t keep);

}  // namespace barcodes
