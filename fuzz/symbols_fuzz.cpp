// The 2-D encoders: QR Code, DataMatrix ECC 200 and PDF417, with the
// parameters the element's settings give them (from the control bytes) and
// the data text of a record.
#include "fuzz_support.h"
#include "symbols/datamatrix.h"
#include "symbols/pdf417.h"
#include "symbols/qr_encode.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Three bytes are parameters, the rest is text. With exactly three the text is empty, and it
    // has no terminating zero, so the length must go along with the pointer.
    if (size < 3)
        return 0;
    const uint8_t kind = data[0], a = data[1], b = data[2];
    const char* text = reinterpret_cast<const char*>(data + 3);
    const int len = int(size - 3);
    switch (kind % 3) {
    case 0: {
        auto qr = std::make_unique<CQR_Encode>();
        qr->gs1 = (kind >> 2) & 1;
        const int version = (a >> 2) % 42;  // 41: out of range
        const int mask = int(b % 9) - 1;    // -1 chooses
        if (qr->EncodeData(a % 4, version, (kind & 8) != 0, mask, text, len) &&
            (qr->m_nSymbleSize < 21 || qr->m_nSymbleSize > CQR_Encode::MAX_MODULESIZE))
            std::abort();
        break;
    }
    case 1: {
        const std::vector<uint8_t> input(data + 3, data + size);
        try {
            // The remainder that picks the encoder and the option bits come from the same byte:
            // kind 7 gives case 1 and, shifted by two, the value 1. An EncodeError is an accepted
            // outcome; another exception would end the run.
            const Ecc200::Symbol s = Ecc200::encode(input, 1 + a % 8, 1 + b % 8, (kind >> 2) % 32, (kind & 0x80) != 0);
            if (s.modules.size() != size_t(s.rows) * size_t(s.cols))
                std::abort();
        } catch (const Ecc200::EncodeError&) {
        }
        break;
    }
    default: {
        TPDF417 pdf417;
        TPDF417::_pdf417param param;
        pdf417.pdf417init(param);
        param.text = text;
        param.lenText = len;
        // The mask lets through only these three flags, whatever else kind holds.
        param.options = (kind >> 2) & (TPDF417::PDF417_FIXED_COLUMNS | TPDF417::PDF417_FIXED_ROWS |
                                       TPDF417::PDF417_USE_ERROR_LEVEL);
        param.codeColumns = a % 40;
        param.codeRows = b % 100;
        // Ranges over 0 to 8: a = 255 and b = 128 give 7 + 1.
        param.errorLevel = (a >> 5) + (b >> 7);
        param.aspectRatio = 0.1f + float(b % 16) / 8;
        pdf417.paintCode(param);
        // Must come before pdf417free, since it reads the result still held in param.
        if (param.error == 0 && param.outBits.size() < size_t(param.codeRows) * size_t(param.bitColumns / 8))
            std::abort();
        pdf417.pdf417free(param);
        break;
    }
    }
    return 0;
}
