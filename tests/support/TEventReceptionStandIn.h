#pragma once
// The stand-in's NFeRecepcaoEvento4: checks every lot as the authority does
// (SOAP 1.2's content type with the operation's action, envEvento against
// its official schema, each event's signature with the certificate of its
// KeyInfo, the author's CNPJ base that of the client certificate) and
// answers as the test scripts it: by default 135 for each event, a code and
// text of the test's for a note, a lot refused whole, or a lot registered
// and then never answered. An event registered before (same note, type and
// sequence) is answered 573, as the authority answers. What it registered
// it keeps, and the distribution's consChNFe tells it (TDistributionStandIn).
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "TDistributionStandIn.h"
#include "TSoapStandIn.h"
#include "dfe/TSchemaSet.h"

struct TRegisteredEvent {
    std::string AccessKey;
    int EventType = 0;
    int Sequence = 1;
    std::string AuthorCnpj;
    std::string Protocol;
    std::string RegisteredAt;
};

class TEventReceptionStandIn {
public:
    static constexpr const char* kPath = "/NFeRecepcaoEvento4/NFeRecepcaoEvento4.asmx";

    // Serves kPath on standIn and answers distribution's consChNFe with what
    // it registered.
    TEventReceptionStandIn(TSoapStandIn& standIn, TDistributionStandIn& distribution, const server::TSchemaSet& schemas,
                           int environment = 2);

    // The note's event is refused with status and reason.
    void Reject(const std::string& accessKey, int status, const std::string& reason);
    // The note's event is registered and its retEvento left out of the answer.
    void Omit(const std::string& accessKey);
    // The next lot is refused whole with status and reason.
    void RefuseNextLot(int status, const std::string& reason);
    // The next lot is registered, and its answer never sent.
    void HoldNextAnswer();

    std::vector<TRegisteredEvent> Registered() const;
    // How many events each lot it accepted carried, in order; and for every
    // request, why the checks refused it (empty when accepted).
    std::vector<std::size_t> LotSizes() const;
    std::vector<std::string> Refusals() const;
    std::string Url() const { return url_; }

private:
    TStandInReply Answer(const TStandInRequest& request);
    std::string Check(const TStandInRequest& request, std::string& lotXml) const;
    std::string DistributionOf(const std::string& accessKey) const;

    const server::TSchemaSet& schemas_;
    int environment_;
    std::string url_;
    mutable std::mutex mutex_;
    std::map<std::string, std::pair<int, std::string>> rejections_;
    std::optional<std::pair<int, std::string>> lotRefusal_;
    std::set<std::string> omitted_;
    bool holdNext_ = false;
    std::vector<TRegisteredEvent> registered_;
    std::vector<std::size_t> lotSizes_;
    std::vector<std::string> refusals_;
};
