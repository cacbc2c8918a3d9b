/*
 * Puts the clients of event reception and distribution behind the TAuthority interface, both
 * sharing one transport and one set of schemas. Lots pass straight through to reception, while
 * EventsOf asks distribution about one access key and filters what comes back.
 */
#include "AuthorityServices.h"

#include "dfe/TCurlSoapTransport.h"
#include "dfe/TDistributionClient.h"
#include "dfe/TEventReceptionClient.h"

namespace server {
namespace {

class TAuthorityServices : public TAuthority {
public:
    explicit TAuthorityServices(const TDfeSettings& settings)
        : schemas_(settings.SchemaDir),
          transport_({settings.CaBundle, settings.ConnectTimeout, settings.TotalTimeout}),
          reception_(settings, transport_, schemas_),
          distribution_(settings, transport_, schemas_) {}

    std::string SendLot(const TClientCredential& credential, const std::string& lotXml) override {
        return reception_.SendLot(credential, lotXml);
    }

    // Documents that fail their schema are passed over: only a registered
    // event read whole can settle a record.
    std::vector<TDistributedEvent> EventsOf(const TClientCredential& credential, const std::string& cnpj,
                                            const std::string& accessKey) override {
        std::vector<TDistributedEvent> events;
        for (const TDocZip& docZip : distribution_.OfKey(credential, cnpj, accessKey).Documents) {
            TReadDocument read = ReadDocZip(docZip, schemas_);
            // Two variants are opened in turn: first whether the document could be read, then
            // whether its content is an event. Anything else is skipped without an error, so an
            // empty result may also mean that no document qualified.
            const auto* document = std::get_if<TDistributedDocument>(&read);
            if (document == nullptr) continue;
            if (const auto* event = std::get_if<TDistributedEvent>(&document->Content)) events.push_back(*event);
        }
        return events;
    }

private:
    // Members are built in this order and destroyed in reverse: both clients are constructed from
    // schemas_ and transport_, so these two must stay first.
    TSchemaSet schemas_;
    TCurlSoapTransport transport_;
    TEventReceptionClient reception_;
    TDistributionClient distribution_;
};

}  // namespace

std::unique_ptr<TAuthority> MakeAuthorityServices(const TDfeSettings& settings) {
    return std::make_unique<TAuthorityServices>(settings);
}

}  // namespace server
