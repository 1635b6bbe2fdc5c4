#pragma once
// From a barcode element's symbology index and data text to its symbol, with
// the completion of short data that the element's renderers apply.
#include <string>
#include <string_view>

#include "barcodes/encode/symbol.h"

namespace barcodes {

// Indexes of the barcode dialog's 29-entry symbology list that draw a linear
// symbol, and the supervision code's record type.
enum SymbologyIndex : int {
    kEan13 = 0,
    kEan8 = 1,
    kUpcA = 4,
    kUpcE = 5,
    kCode39 = 6,
    kCode39Extended = 7,  // listed, drawn by nothing
    kCode128Auto = 8,
    kCode128A = 9,
    kCode128B = 10,
    kCode128C = 11,
    kUccEan128 = 12,
    kCodabar = 15,
    kItf = 17,
    kItf14 = 18,
    kCode25 = 19,
    kCode93 = 22,
    kGs1_128 = 28,
    kSupervision = 100,
};

// EAN-13, EAN-8, UPC-A and UPC-E: the kinds that complete short data and
// print their digits one by one beside guard bars reaching into the text.
bool isEanUpc(int index);

struct EncodedElement {
    Symbol symbol;
    // The data text after completion; differs from the input where the
    // renderers write completed data back into the element (EAN/UPC).
    std::string caption;
};

// Encodes an element's data text. EAN/UPC data is trimmed and completed on the
// right with zeros to the symbology's data length; every twin draws the same
// symbol from the same data. Throws InvalidData for data the symbology cannot
// carry, for an unknown index, and for Code39Extended.
EncodedElement encodeElement(int index, std::string_view caption);

}  // namespace barcodes
