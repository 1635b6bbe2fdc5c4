#include "testsupport/scratch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace testsupport {

namespace {

std::filesystem::path made;
pid_t maker = 0;

// A forked child that ends through exit() runs this too: only the process
// that made the folder removes it.
void removeMade()
{
    std::error_code ec;
    if (!made.empty() && ::getpid() == maker) std::filesystem::remove_all(made, ec);
}

}  // namespace

const std::filesystem::path& scratchFolder()
{
    static const bool madeonce = [] {
        std::string tmpl = (std::filesystem::path(testing::TempDir()) / "tavik-test-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a folder under " + testing::TempDir());
        made = tmpl;
        maker = ::getpid();
        std::atexit(removeMade);
        return true;
    }();
    (void)madeonce;
    return made;
}

std::string scratchPath(const std::string& name) { return (scratchFolder() / name).string(); }

}  // namespace testsupport
