/*
 * Keeps a SQLite store's files to their owner through their permission bits. One function creates
 * the database with a private mode and brings its -wal and -shm files into line; the other refuses
 * a database that group or others have rights to. Both treat a missing file as nothing to do.
 */
#include "StoreFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "EStoreError.h"
#include "TStoreEngine.h"
#include "core/SystemErrorText.h"

namespace server {

namespace {

constexpr mode_t OthersBits = S_IRWXG | S_IRWXO;

// The file's permission bits; nullopt when it does not exist.
std::optional<mode_t> ModeOf(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return std::nullopt;
    // Drops the file type from st_mode and keeps the permission and special bits.
    return status.st_mode & 07777;
}

std::string Octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
}

}  // namespace

void KeepStoreFilesPrivate(const std::filesystem::path& database, bool create) {
    if (create) {
        // O_EXCL: an existing file keeps its mode; whatever else fails here,
        // SQLite's open says it with its own words.
        const int fd = ::open(database.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0) ::close(fd);
    }
    const std::optional<mode_t> mode = ModeOf(database);
    // A database already open to others is left as it is, and so are its companions.
    if (!mode || (*mode & OthersBits)) return;
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::filesystem::path companion = database.string() + suffix;
        const std::optional<mode_t> companionMode = ModeOf(companion);
        // Clears only the bits of group and others: a -wal of mode 0644 becomes 0600.
        if (companionMode && (*companionMode & OthersBits) && ::chmod(companion.c_str(), *companionMode & ~OthersBits))
            throw EStoreError("não foi possível deixar " + companion.string() + " (modo " + Octal(*companionMode) +
                              ") só para o seu dono: " + SystemErrorText(errno));
    }
}

void RequirePrivateStore(const std::string& database) {
    // A Postgres setting names no local file whose mode could be read.
    if (EngineOf(database) != TStoreEngineKind::Sqlite) return;
    const std::optional<mode_t> mode = ModeOf(database);
    if (!mode || !(*mode & OthersBits)) return;
    throw EStoreError("o banco de dados " + database + " está aberto a outros usuários (modo " + Octal(*mode) +
                      "), e ele guarda os hashes das senhas: deixe-o só para o seu dono com chmod 600 " + database +
                      ", ou use --allow-readable-store");
}

}  // namespace server
