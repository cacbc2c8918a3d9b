/*
 * Makes a uniquely named folder and deletes it with its owner.
 */
#include "TTempDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

TTempDir::TTempDir(const std::string& prefix) {
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, which then
    // holds the real name.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
    path_ = pattern;
}

TTempDir::~TTempDir() {
    std::error_code ignored;  // a destructor must not throw; a leftover folder is harmless
    std::filesystem::remove_all(path_, ignored);
}
