/*
 * Builds the supervision symbol by turning the checked digits into Code 128 values and setting the
 * texts on the result.
 */
#include "barcodes/encode/supervision.h"

#include "barcodes/encode/code128.h"

namespace barcodes {

Symbol encodeSupervision(std::string_view digits)
{
    if (digits.size() != 20 || !allDigits(digits)) throw InvalidData(kInvalidDataMessage);
    const std::string d = "21" + std::string(digits);
    std::vector<int> v{code128::kStartC, code128::kFnc1};
    // "21" and the 20 digits make 22 characters, hence eleven whole pairs, each a value from 0 to
    // 99.
    for (size_t i = 0; i < d.size(); i += 2) v.push_back((d[i] - '0') * 10 + (d[i + 1] - '0'));
    Symbol s = code128FromValues(std::move(v));
    s.data = d;
    const std::string_view g(digits);
    s.shownText = std::string(g.substr(0, 5)) + " " + std::string(g.substr(5, 5)) + " " +
                  std::string(g.substr(10, 5)) + " " + std::string(g.substr(15, 5));
    s.text = " " + s.shownText + " ";
    return s;
}

}  // namespace barcodes
