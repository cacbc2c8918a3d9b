#pragma once
// The database of 1,000,000 notes that server_bench runs on, kept between
// runs in the build folder (bench-data/).
#include <filesystem>

namespace bench {

// Prepared on first use in this process: built when missing or stale.
const std::filesystem::path& MillionNotesDatabase();

}  // namespace bench
