/*
 * Puts together a manifestation sender and the objects it works with, and keeps them in one owner.
 * OpenManifestationDesk makes the certificate keeper, turns the command-line options into settings
 * and hands both to TManifestationDeskParts, which builds the authority services and then the
 * sender on top of them. Failures reach the caller as exceptions; the serve variant wraps the same
 * call and turns a runtime_error into a log line and a null pointer.
 */
#include "ManifestationDesk.h"

#include "Commands.h"
#include "certs/TCertificateKeeper.h"
#include "log/Log.h"
#include "manifestation/AuthorityServices.h"

namespace server {

// Members are initialized in the order the class declares them, not in the order written here.
// sender_ dereferences credentials_ and authority_, and authority_ is built from settings_, so
// sender_ must stay declared last; it is then also destroyed first, while what it was given still
// exists.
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
    // The keeper is asked at each lot, so a certificate kept later is used
    // without a restart; a note of an establishment without one is refused
    // saying so.
    auto keeper = std::make_unique<TCertificateKeeper>(CertificateFolderOf(db, certificates));
    return std::make_unique<TManifestationDeskParts>(store, std::move(keeper), clock, DfeSettingsOf(options), timeZone);
}

std::unique_ptr<TManifestationDeskParts> OpenManifestationDeskForServe(TStore& store, const std::string& db,
                                                                       const std::string& certificates,
                                                                       const TClock& clock, const TDfeOptions& options,
                                                                       const std::string& timeZone) {
    try {
        return OpenManifestationDesk(store, db, certificates, clock, options, timeZone);
    } catch (const std::runtime_error& e) {
        LogError(std::string("manifestation: the sender is off: ") + e.what());
        return nullptr;
    }
}

}  // namespace server
