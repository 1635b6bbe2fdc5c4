// Helpers shared by the fuzz targets.
//
// Each target defines LLVMFuzzerTestOneInput (and, where it needs a Qt
// application or other set-up, LLVMFuzzerInitialize). Built with libFuzzer
// (TAVIK_FUZZ) the fuzzer provides main; otherwise replay_main.cpp feeds it the
// files of the corpus and crash folders, so the tests replay every seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzsupport {

// Writes the bytes to a file of this name in a folder of this process (made
// under TMPDIR at the first call, removed at exit) and returns its path. The
// file is overwritten by the next call with the same name.
std::string writeTemp(const char* name, const uint8_t* data, size_t size);

// The path of a file of this name in the same folder, not written.
std::string tempPath(const char* name);

// Splits the input into a leading control byte (0 when the input is empty) and
// the rest, so that one input can choose options as well as carry data.
struct Input {
    uint8_t control = 0;
    std::string_view data;
};
Input split(const uint8_t* data, size_t size);

}  // namespace fuzzsupport
