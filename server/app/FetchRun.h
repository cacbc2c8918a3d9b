#pragma once
// One fetch from the DF-e distribution as fetch-notes and serve's schedule
// run it: the schemas, the transport and the client made from the
// settings, over the store and the certificates.
#include "FetchSources.h"
#include "dfe/TCurlSoapTransport.h"
#include "dfe/TDfeSettings.h"
#include "dfe/TDistributionClient.h"
#include "dfe/TDistributionFetch.h"
#include "dfe/TSchemaSet.h"
#include "store/TClock.h"

namespace server {

class TFetchRun {
public:
    // sources and clock outlive the run.
    TFetchRun(TFetchSources& sources, const TClock& clock, const TDfeSettings& settings, TFetchNotice notice)
        : settings_(settings),
          schemas_(settings_.SchemaDir),
          transport_({settings_.CaBundle, settings_.ConnectTimeout, settings_.TotalTimeout}),
          client_(settings_, transport_, schemas_),
          fetch_(*sources.Ledger, *sources.Credentials, client_, schemas_, clock, settings_.Environment,
                 std::move(notice)) {}

    TDistributionFetch& Fetch() { return fetch_; }

private:
    TDfeSettings settings_;
    TSchemaSet schemas_;
    TCurlSoapTransport transport_;
    TDistributionClient client_;
    TDistributionFetch fetch_;
};

}  // namespace server
