/*
 * A function-local static keeps the path, so a build that throws is retried next call.
 */
#include "MillionNotesDatabase.h"

#include "BenchDatabase.h"

namespace bench {

const std::filesystem::path& MillionNotesDatabase() {
    static const std::filesystem::path file = PreparedDatabase(PM_BENCH_DATA_DIR, MillionNotesLayout());
    return file;
}

}  // namespace bench
