// The linear barcode encoders through the element's dispatch: the control
// byte picks the symbology, the rest is the element's data text.
#include "barcodes/encode/element.h"
#include "fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace barcodes;
    static const int kinds[] = {kEan13,   kEan8,      kUpcA,    kUpcE,  kCode39,   kCode39Extended,
                                kCode128Auto, kCode128A, kCode128B, kCode128C, kUccEan128, kCodabar,
                                kItf,     kItf14,     kCode25,  kCode93, kGs1_128, kSupervision,
                                2,        3,          27};
    const fuzzsupport::Input in = fuzzsupport::split(data, size);
    const int kind = kinds[in.control % (sizeof kinds / sizeof kinds[0])];
    try {
        const EncodedElement e = encodeElement(kind, in.data);
        if (e.symbol.modules.find_first_not_of("01") != std::string::npos)
            std::abort();
        if (!e.symbol.longBars.empty() && e.symbol.longBars.size() != e.symbol.modules.size())
            std::abort();
    } catch (const InvalidData&) {
    }
    return 0;
}
