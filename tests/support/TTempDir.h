#pragma once
// A fresh folder of its own under the system's temporary folder (mkdtemp,
// so no two tests or runs share one), removed with all it holds when the
// object goes.
#include <filesystem>
#include <string>

class TTempDir {
public:
    // The folder's name is prefix followed by six random characters.
    // Throws std::runtime_error when it cannot be made.
    explicit TTempDir(const std::string& prefix = "pm-test-");
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};
