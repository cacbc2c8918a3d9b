#pragma once
// The companies' A1 certificates, kept for the clients of the authority's
// web services (contract/TCredentialSource.h). Each one is two files in the
// keeper's folder, named by the certificate's Id: <id>.pem (the certificate
// and its chain) and <id>.key (its private key, unencrypted PEM). The folder
// is 0700 and the files 0600, the service user's alone, like the server's
// own TLS key: an encrypted key would need its passphrase beside it for a
// service that starts unattended, which protects nothing more. The .pfx's
// password is not kept. Nothing here writes a key or a password to a log or
// a message.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "A1Certificate.h"
#include "contract/TCredentialSource.h"

namespace server {

// Where the certificates live unless --certificates says: beside a SQLite
// file, "certificados" in its folder; for a PostgreSQL store, that folder in
// the service's state directory.
std::filesystem::path DefaultCertificateFolder(const std::string& db);

// How many days before its end a certificate is warned about.
constexpr int kCertificateWarningDays = 30;

class TCertificateKeeper : public TCredentialSource {
public:
    explicit TCertificateKeeper(std::filesystem::path folder);

    const std::filesystem::path& Folder() const { return folder_; }

    // Keeps an opened certificate, replacing the same one kept before.
    // Fails with EServerError when the folder or a file cannot be written,
    // or the folder is open to other users; nothing is left half written.
    void Keep(const TOpenedA1& certificate);
    // The kept certificates, by CNPJ and then end of validity. Fails with
    // EServerError naming a kept file that cannot be read.
    std::vector<TA1Facts> Kept() const;
    // Takes the certificate with id away; false when none has it.
    bool Remove(const std::string& id);

    // The kept certificate of cnpj's base valid at now: the one of cnpj
    // itself before one of another establishment of the same company, and
    // then the one that lasts longest.
    std::optional<TClientCredential> ForCnpj(const std::string& cnpj, TDateTime now) override;

private:
    // Makes the folder (0700) when missing; refuses one others may enter.
    void RequirePrivateFolder(bool create) const;
    std::filesystem::path FileOf(const std::string& id, const char* extension) const;

    std::filesystem::path folder_;
};

}  // namespace server
