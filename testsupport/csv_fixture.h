// A delimited text that exercises every rule of the records reader at once,
// for the tests that compare each of its users with Python's csv module.
#pragma once

#include <string>

namespace testsupport {

// A header and `records` records of five fields, as UTF-8: Chinese text and
// characters outside the BMP, quoted fields holding commas, doubled quotes
// and line breaks (LF, CR LF and CR), a quote inside an unquoted field,
// empty fields; records end in CR LF, some in LF or a lone CR, the last in
// none. Every record has five fields and none is an empty line.
std::string trickyCsvText(int records);

}  // namespace testsupport
