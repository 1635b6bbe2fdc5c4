/*
 * Gives the fuzz targets one temporary folder per process and cuts their input in two. Both path
 * functions go through folder(), whose function-local static makes the directory once with mkdtemp
 * and removes it in its destructor at normal exit.
 */
#include "fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace fuzzsupport {

namespace {

struct TempFolder {
    std::filesystem::path path;
    TempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tavik-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::filesystem::path& folder()
{
    static TempFolder f;
    return f.path;
}

}  // namespace

std::string tempPath(const char* name) { return (folder() / name).string(); }

std::string writeTemp(const char* name, const uint8_t* data, size_t size)
{
    std::string p = tempPath(name);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    // Closing before the test flushes the buffer, so a write that fails only then still throws.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + p);
    return p;
}

Input split(const uint8_t* data, size_t size)
{
    if (size == 0)
        return {};
    // The view points into the caller's buffer and lives no longer than it. Bytes 7, 'a', 'b' give
    // control 7 and "ab".
    return {data[0], std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)};
}

}  // namespace fuzzsupport
