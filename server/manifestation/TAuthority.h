#pragma once
// What the sender of manifestations needs of the authority's web services:
// a signed lot posted to the event reception, and the events the
// distribution knows of one note, by which a lot whose answer was lost is
// settled. An interface, so that the sender's code holds only the events'
// XML and the services' own stays with their clients (AuthorityServices.h).
#include <string>
#include <vector>

#include "contract/TCredentialSource.h"
#include "contract/TDistributionLedger.h"

namespace server {

class TAuthority {
public:
    virtual ~TAuthority() = default;

    // The retEnvEvento's text. Fails with EDfeError: the lot may or may not
    // have arrived unless the kind says it never left (RequestInvalid,
    // Setup, Tls).
    virtual std::string SendLot(const TClientCredential& credential, const std::string& lotXml) = 0;

    // The events (resEvento or procEventoNFe) the distribution gives for
    // accessKey when cnpj asks. Fails with EDfeError.
    virtual std::vector<TDistributedEvent> EventsOf(const TClientCredential& credential, const std::string& cnpj,
                                                    const std::string& accessKey) = 0;
};

}  // namespace server
