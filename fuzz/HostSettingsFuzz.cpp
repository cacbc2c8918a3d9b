// A host.ini as the host reads it at start: the bytes are written to a file
// of this process's own and read over the default settings.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/THostSettings.h"

namespace {

// A file of this process's own, removed when it ends.
struct TSettingsFile {
    std::filesystem::path Path =
        std::filesystem::temp_directory_path() / ("fuzz_host_settings." + std::to_string(getpid()) + ".ini");
    ~TSettingsFile() { std::filesystem::remove(Path); }
};

const std::filesystem::path& SettingsFile() {
    static const TSettingsFile file;
    return file.Path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(SettingsFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    host::THostSettings settings;
    try {
        host::ReadSettingsFile(SettingsFile(), settings);
    } catch (const host::ESettingsError&) {
    }
    return 0;
}
