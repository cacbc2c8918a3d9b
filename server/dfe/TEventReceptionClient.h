#pragma once
// The client of the national NFeRecepcaoEvento4 (operation
// nfeRecepcaoEvento, layout 4.00's SOAP form): posts a signed envEvento lot,
// which its builder has already checked against its schema, and gives back
// the authority's retEnvEvento once it passes its own schema. What the
// answer says is read by whoever built the lot.
#include <string>

#include "TDfeSettings.h"
#include "TSchemaSet.h"
#include "TSoapTransport.h"

namespace server {

// The operation, for this client and for the tests' stand-in.
const TSoapOperation& EventReceptionOperation();

class TEventReceptionClient {
public:
    TEventReceptionClient(const TDfeSettings& settings, TSoapTransport& transport, const TSchemaSet& schemas);

    // The retEnvEvento's text. Fails with EDfeError as the transport does,
    // and MalformedReply for an answer its schema refuses.
    std::string SendLot(const TClientCredential& credential, const std::string& lotXml);

private:
    const TDfeSettings& settings_;
    TSoapTransport& transport_;
    const TSchemaSet& schemas_;
};

}  // namespace server
