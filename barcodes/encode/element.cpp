/*
 * Picks the encoder for a symbology index and returns its symbol together with the element's
 * caption. EAN and UPC captions are trimmed and completed first, so the symbol and the returned
 * caption come from the same digits; for the other kinds the encoder gets the caption as it came.
 * InvalidData thrown by an encoder passes through to the caller.
 */
#include "barcodes/encode/element.h"

#include "barcodes/encode/codabar.h"
#include "barcodes/encode/code128.h"
#include "barcodes/encode/code39.h"
#include "barcodes/encode/code93.h"
#include "barcodes/encode/ean_upc.h"
#include "barcodes/encode/supervision.h"
#include "barcodes/encode/two_of_five.h"

namespace barcodes {
namespace {

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Short data is completed to `length` digits; longer data keeps its extra
// characters in the element (a typed check digit), which the encoder ignores.
std::string completed(std::string_view caption, size_t length)
{
    // With length 7, "12 " becomes "1200000". A blank caption is completed too: for EAN-13 it
    // turns into twelve zeros, which encode as a number.
    std::string_view d = trimmed(caption);
    return d.size() < length ? completeWithZeros(d, length) : std::string(d);
}

}  // namespace

// Keep this list in step with the cases of encodeElement that complete the caption.
bool isEanUpc(int index) { return index == kEan13 || index == kEan8 || index == kUpcA || index == kUpcE; }

EncodedElement encodeElement(int index, std::string_view caption)
{
    EncodedElement e;
    // Stays as given, blanks included, unless an EAN or UPC case replaces it.
    e.caption = std::string(caption);
    switch (index) {
    // The caption must be assigned first, because the encoder reads the completed digits from it.
    case kEan13: e.caption = completed(caption, 12); e.symbol = encodeEan13(e.caption); break;
    case kEan8: e.caption = completed(caption, 7); e.symbol = encodeEan8(e.caption); break;
    case kUpcA: e.caption = completed(caption, 11); e.symbol = encodeUpcA(e.caption); break;
    case kUpcE: e.caption = completed(caption, 7); e.symbol = encodeUpcE(e.caption); break;
    case kCode39: e.symbol = encodeCode39(caption); break;
    case kCode128Auto: e.symbol = encodeCode128Auto(caption); break;
    case kCode128A: e.symbol = encodeCode128A(caption); break;
    case kCode128B: e.symbol = encodeCode128B(caption); break;
    case kCode128C: e.symbol = encodeCode128C(caption); break;
    case kUccEan128: case kGs1_128: e.symbol = encodeGs1_128(caption); break;
    case kCodabar: e.symbol = encodeCodabar(caption); break;
    case kItf: e.symbol = encodeItf(caption); break;
    case kItf14: e.symbol = encodeItf14(caption); break;
    case kCode25: e.symbol = encodeCode25(caption); break;
    case kCode93: e.symbol = encodeCode93(caption); break;
    case kSupervision: e.symbol = encodeSupervision(caption); break;
    default: throw InvalidData(kInvalidDataMessage);
    }
    return e;
}

}  // namespace barcodes
