/*
 * Keeps each certificate as two files named by its id, .pem and .key, in a folder that only the
 * server's user may enter. Keep, Kept and Remove check the folder before touching it. Nothing is
 * cached: Kept reads the folder anew on each call, and ForCnpj chooses among what it returns
 * before loading the chosen pair. Keep writes the key before the certificate and Remove deletes in
 * the opposite order, because the .pem is what makes a pair count as kept.
 */
#include "TCertificateKeeper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "contract/ServerMessages.h"
#include "core/SystemErrorText.h"
#include "store/Cnpj.h"
#include "store/DurableWrite.h"
#include "store/TStoreEngine.h"

namespace server {

namespace {

namespace fs = std::filesystem;

constexpr const char* kStateDirectory = "/var/lib/pendencias";
constexpr const char* kFolderName = "certificados";

// What could not be done ("criar", "ler"...) to path, and the system's why.
EServerError Failure(const std::string& what, const fs::path& path) {
    // Reads errno, so it must be called before anything else can change it.
    return Refusal<TServerText::FileFailed>(what, path.string(), SystemErrorText(errno));
}

// Read straight into the string it returns, so that a key leaves no copy
// in a stream's buffers.
std::string ReadWhole(const fs::path& path) {
    // Opened at the end, so that tellg gives the size and the string is allocated once.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw Failure("ler o certificado guardado", path);
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        throw Failure("ler o certificado guardado", path);
    return bytes;
}

// Written whole under a temporary name, made durable, then renamed over
// the kept one: a reader sees the old file or the new, never half of one.
void WritePrivate(const fs::path& path, const std::string& bytes) {
    // It stands beside the final file because rename cannot cross file systems. One left by an
    // interrupted run is removed first, or O_EXCL would refuse to create it.
    const fs::path temporary = path.string() + ".novo";
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw Failure("criar", temporary);
    const bool ok = WriteWholeAndSync(fd, bytes);
    const int writeErrno = errno;
    ::close(fd);
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        // close may have changed errno, so the write's own is put back for Failure. The exception
        // is built before unlink for the same reason.
        if (!ok) errno = writeErrno;
        const EServerError why = Failure("gravar", ok ? path : temporary);
        ::unlink(temporary.c_str());
        throw why;
    }
}

bool Before(const TA1Facts& a, const TA1Facts& b) {
    return a.Cnpj != b.Cnpj ? a.Cnpj < b.Cnpj : a.NotAfter < b.NotAfter;
}

}  // namespace

// A PostgreSQL store has no folder of its own and gets the fixed one. For SQLite the folder lies
// beside the database: data/p.db opened from /srv gives /srv/data/certificados.
fs::path DefaultCertificateFolder(const std::string& db) {
    if (EngineOf(db) == TStoreEngineKind::Postgres) return fs::path(kStateDirectory) / kFolderName;
    return fs::absolute(fs::path(db)).parent_path() / kFolderName;
}

TCertificateKeeper::TCertificateKeeper(fs::path folder) : folder_(std::move(folder)) {}

void TCertificateKeeper::RequirePrivateFolder(bool create) const {
    struct stat status {};
    // lstat does not follow links, so a symbolic link in the folder's place is refused as not a
    // folder.
    if (::lstat(folder_.c_str(), &status) != 0) {
        if (errno != ENOENT) throw Failure("abrir a pasta dos certificados", folder_);
        if (!create) return;
        // EEXIST means another process made it meanwhile; the second lstat puts whatever is there
        // through the same checks. Only the last level is created, so the parent must exist.
        if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST)
            throw Failure("criar a pasta dos certificados", folder_);
        if (::lstat(folder_.c_str(), &status) != 0) throw Failure("abrir a pasta dos certificados", folder_);
    }
    if (!S_ISDIR(status.st_mode)) throw Refusal<TServerText::CertificateFolderNotFolder>(folder_.string());
    // The mask covers group and others: 0700 passes, while 0750 leaves 050 and is refused.
    if (status.st_uid != ::geteuid() || (status.st_mode & 077) != 0)
        throw Refusal<TServerText::CertificateFolderOpen>(folder_.string());
}

fs::path TCertificateKeeper::FileOf(const std::string& id, const char* extension) const {
    return folder_ / (id + extension);
}

void TCertificateKeeper::Keep(const TOpenedA1& certificate) {
    RequirePrivateFolder(true);
    // The key first: a certificate file is kept only with its key beside it.
    WritePrivate(FileOf(certificate.Facts.Id, ".key"), certificate.KeyPem);
    WritePrivate(FileOf(certificate.Facts.Id, ".pem"), certificate.CertificatePem);
}

std::vector<TA1Facts> TCertificateKeeper::Kept() const {
    RequirePrivateFolder(false);
    std::vector<TA1Facts> kept;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_, error)) {
        const fs::path& path = entry.path();
        // A certificate whose key is missing is skipped, as after a Remove that stopped halfway or
        // a key deleted by hand.
        if (path.extension() != ".pem" || !fs::exists(FileOf(path.stem().string(), ".key"))) continue;
        kept.push_back(FactsOfPem(ReadWhole(path), path.string()));
    }
    // A folder not yet created counts as empty and gives an empty list.
    if (error && error != std::errc::no_such_file_or_directory)
        throw Refusal<TServerText::FileFailed>("listar a pasta dos certificados", folder_.string(),
                                               SystemErrorText(error));
    std::sort(kept.begin(), kept.end(), Before);
    return kept;
}

bool TCertificateKeeper::Remove(const std::string& id) {
    RequirePrivateFolder(false);
    // An id is 16 hex digits, so it names no file outside the folder.
    if (id.size() != 16 || id.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
    const fs::path pem = FileOf(id, ".pem");
    if (!fs::exists(pem)) return false;
    // The certificate first: a key without its certificate is never used.
    if (::unlink(pem.c_str()) != 0) throw Failure("remover", pem);
    const fs::path key = FileOf(id, ".key");
    // A key already gone is no failure, since the aim is that neither file remains.
    if (::unlink(key.c_str()) != 0 && errno != ENOENT) throw Failure("remover", key);
    return true;
}

// The first 8 characters of a CNPJ name the company and the rest its branch, so another branch's
// certificate may serve. One for the exact CNPJ wins even if it expires sooner; between equals,
// the later expiry wins.
std::optional<TClientCredential> TCertificateKeeper::ForCnpj(const std::string& cnpj, TDateTime now) {
    const std::string base = cnpj.substr(0, 8);
    std::optional<TA1Facts> chosen;
    const auto better = [&](const TA1Facts& a, const TA1Facts& b) {
        const bool aOwn = a.Cnpj == cnpj, bOwn = b.Cnpj == cnpj;
        return aOwn != bOwn ? aOwn : a.NotAfter > b.NotAfter;
    };
    for (const TA1Facts& facts : Kept()) {
        // Valid from NotBefore itself up to, but not including, NotAfter.
        if (facts.Cnpj.substr(0, 8) != base || facts.NotBefore > now || facts.NotAfter <= now) continue;
        if (!chosen || better(facts, *chosen)) chosen = facts;
    }
    if (!chosen) return std::nullopt;
    TClientCredential credential;
    credential.CertificatePem = ReadWhole(FileOf(chosen->Id, ".pem"));
    credential.KeyPem = ReadWhole(FileOf(chosen->Id, ".key"));
    credential.Subject = chosen->Subject;
    credential.Cnpj = chosen->Cnpj;
    credential.NotAfter = chosen->NotAfter;
    return credential;
}

}  // namespace server
