#include "FetchSources.h"

namespace server {

// The store's ledger and the certificates' keeper join here: the store is
// the ledger, the keeper opens its folder for db, and AnyCertificate says
// whether it keeps one.
std::optional<TFetchSources> OpenFetchSources(TStore&, const std::string&) { return std::nullopt; }

}  // namespace server
