// A folder of this test process's own under the test temporary folder, made
// at the first call and removed with what it holds when the process ends, so
// that runs side by side never share a file and no run leaves files behind.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

const std::filesystem::path& scratchFolder();
// A path in scratchFolder(); the file is not made.
std::string scratchPath(const std::string& name);

}  // namespace testsupport
