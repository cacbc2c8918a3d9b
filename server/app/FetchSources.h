#pragma once
// Where the fetch from the DF-e distribution finds what it needs of this
// server: the store's ledger of establishments and NSUs, and the keeper of
// the companies' A1 certificates. The one place that joins the fetch to
// them.
#include <filesystem>
#include <memory>

#include "contract/TCredentialSource.h"
#include "contract/TDistributionLedger.h"
#include "store/TStore.h"

namespace server {

struct TFetchSources {
    TDistributionLedger* Ledger = nullptr;  // the store itself: not owned
    std::unique_ptr<TCredentialSource> Credentials;
    bool AnyCertificate = false;  // serve's schedule runs only when one is kept
};

// The store as the ledger and the certificates kept in folder (the one
// CertificateFolderOf gives). Fails with EServerError when the folder is
// open to other users or a kept file cannot be read.
TFetchSources OpenFetchSources(TStore& store, const std::filesystem::path& folder);

}  // namespace server
