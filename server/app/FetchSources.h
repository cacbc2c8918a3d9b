#pragma once
// Where the fetch from the DF-e distribution finds what it needs of this
// server: the store's ledger of establishments and NSUs, and the keeper of
// the companies' A1 certificates. The one place that joins the fetch to
// them.
#include <memory>
#include <optional>

#include "contract/TCredentialSource.h"
#include "contract/TDistributionLedger.h"
#include "store/TStore.h"

namespace server {

struct TFetchSources {
    TDistributionLedger* Ledger = nullptr;  // the store itself: not owned
    std::unique_ptr<TCredentialSource> Credentials;
    bool AnyCertificate = false;  // serve's schedule runs only when one is kept
};

// The sources over store (db, the store's --db, places the keeper's
// folder), or nullopt while this server keeps neither.
std::optional<TFetchSources> OpenFetchSources(TStore& store, const std::string& db);

}  // namespace server
