#include "ManifestationDesk.h"

#include "certs/TCertificateKeeper.h"
#include "log/Log.h"
#include "manifestation/AuthorityServices.h"

namespace server {

TManifestationDeskParts::TManifestationDeskParts(TStore& store, std::unique_ptr<TCredentialSource> credentials,
                                                 const TClock& clock, const TDfeSettings& settings,
                                                 const std::string& timeZone)
    : credentials_(std::move(credentials)),
      settings_(settings),
      authority_(MakeAuthorityServices(settings_)),
      sender_(std::make_unique<TManifestationSender>(store, *credentials_, *authority_, clock,
                                                     TSenderSettings{static_cast<int>(settings_.Environment), timeZone,
                                                                     settings_.SchemaDir})) {}

std::unique_ptr<TManifestationDeskParts> OpenManifestationDesk(TStore& store, const std::string& db,
                                                               const std::string& certificates, const TClock& clock,
                                                               const TDfeOptions& options,
                                                               const std::string& timeZone) {
    auto keeper = std::make_unique<TCertificateKeeper>(certificates.empty() ? DefaultCertificateFolder(db)
                                                                            : std::filesystem::path(certificates));
    if (!std::filesystem::exists(keeper->Folder()) || keeper->Kept().empty()) return nullptr;
    return std::make_unique<TManifestationDeskParts>(store, std::move(keeper), clock, DfeSettingsOf(options), timeZone);
}

std::unique_ptr<TManifestationDeskParts> OpenManifestationDeskForServe(TStore& store, const std::string& db,
                                                                       const std::string& certificates,
                                                                       const TClock& clock, const TDfeOptions& options,
                                                                       const std::string& timeZone) {
    try {
        auto desk = OpenManifestationDesk(store, db, certificates, clock, options, timeZone);
        if (!desk) LogInfo("manifestation: the sender is off: no A1 certificate is kept");
        return desk;
    } catch (const std::runtime_error& e) {
        LogError(std::string("manifestation: the sender is off: ") + e.what());
        return nullptr;
    }
}

}  // namespace server
