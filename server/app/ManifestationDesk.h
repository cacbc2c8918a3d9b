#pragma once
// Where the sender of manifestations finds what it needs of this server:
// the store, the keeper of the A1 certificates and the authority's web
// services as the options set them. The one place that joins the sender to
// them, for the manifest command and for serve.
#include <memory>
#include <string>

#include "DfeOptions.h"
#include "manifestation/TManifestationSender.h"

namespace server {

// A sender and what it holds.
class TManifestationDeskParts {
public:
    TManifestationDeskParts(TStore& store, std::unique_ptr<TCredentialSource> credentials, const TClock& clock,
                            const TDfeSettings& settings, const std::string& timeZone);
    TManifestationSender& Sender() { return *sender_; }

private:
    std::unique_ptr<TCredentialSource> credentials_;
    TDfeSettings settings_;
    std::unique_ptr<TAuthority> authority_;
    std::unique_ptr<TManifestationSender> sender_;
};

// The sender over store and the A1 certificates kept in certificates
// (empty: the folder for db, the store's --db). Fails with EDfeError
// (Setup) for settings that cannot serve.
std::unique_ptr<TManifestationDeskParts> OpenManifestationDesk(TStore& store, const std::string& db,
                                                               const std::string& certificates, const TClock& clock,
                                                               const TDfeOptions& options, const std::string& timeZone);

// Who the audit names for what serve resends on its own.
inline constexpr const char* kServeOperator = "servidor";

// OpenManifestationDesk for serve: none, said in the log, when the settings
// cannot serve; the desktops are served all the same, and SetManifestacao
// is refused saying that this server does not send manifestations.
std::unique_ptr<TManifestationDeskParts> OpenManifestationDeskForServe(TStore& store, const std::string& db,
                                                                       const std::string& certificates,
                                                                       const TClock& clock, const TDfeOptions& options,
                                                                       const std::string& timeZone);

}  // namespace server
