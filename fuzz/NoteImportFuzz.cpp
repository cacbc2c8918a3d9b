// A notes file as the import command reads it: the CSV reader, the header,
// every line's fields, then the store's checks of each note. The store is
// empty and stays so (no company is registered, so every note is refused),
// which keeps each run independent of the ones before it: a finding
// reproduces from its input alone.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "admin/NoteImport.h"
#include "store/TStore.h"

namespace {

// A store of this process's own, made anew at start and removed when it ends.
class TEmptyStore {
public:
    TEmptyStore() {
        RemoveFiles();
        store_ = std::make_unique<server::TStore>(server::TStoreOptions{file_, true});
    }
    ~TEmptyStore() {
        store_.reset();
        RemoveFiles();
    }
    server::TStore& Store() { return *store_; }

private:
    void RemoveFiles() const {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file_.string() + suffix);
    }

    std::filesystem::path file_ =
        std::filesystem::temp_directory_path() / ("fuzz_note_import." + std::to_string(getpid()) + ".db");
    std::unique_ptr<server::TStore> store_;
};

server::TStore& EmptyStore() {
    static TEmptyStore store;
    return store.Store();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    // A fixed clock, so that a finding reproduces on any day.
    static const server::TImportSettings settings{TDateTime::EncodeDate(2026, 12, 18)};
    try {
        server::ImportNotesCsv(EmptyStore(), in, settings);
    } catch (const server::EImportError&) {
    }
    return 0;
}
