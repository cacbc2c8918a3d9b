/*
 * Joins the store and the certificate folder into the sources a fetch works from.
 */
#include "FetchSources.h"

#include "certs/TCertificateKeeper.h"

namespace server {

TFetchSources OpenFetchSources(TStore& store, const std::filesystem::path& folder) {
    auto keeper = std::make_unique<TCertificateKeeper>(folder);
    TFetchSources sources;
    // Asked before the move below, which leaves keeper empty.
    sources.AnyCertificate = !keeper->Kept().empty();
    sources.Ledger = &store;
    sources.Credentials = std::move(keeper);
    return sources;
}

}  // namespace server
