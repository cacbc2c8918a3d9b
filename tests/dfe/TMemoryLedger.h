#pragma once
// The ledger and the credential source in memory, for the fetch's tests
// until the store keeps them: the ledger applies as the contract says (NSU
// order, NSUs already held skipped, the place moved with them) and keeps
// every document once; a lease can be marked as held by another fetch.
#include <map>
#include <set>

#include "contract/TCredentialSource.h"
#include "contract/TDistributionLedger.h"
#include "store/TClock.h"

class TMemoryLedger : public server::TDistributionLedger {
public:
    std::vector<server::TEstablishment> Held;
    std::vector<server::TEstablishment> Unnumbered;
    std::map<std::string, server::TDistributionPlace> Places;
    std::map<std::string, std::vector<server::TDistributedDocument>> Documents;  // by CNPJ
    std::set<std::string> LeasedElsewhere;
    int Applies = 0;

    std::vector<server::TEstablishment> Establishments() override { return Held; }
    std::vector<server::TEstablishment> WithoutCnpj() override { return Unnumbered; }
    server::TDistributionPlace Place(const std::string& cnpj) override { return Places[cnpj]; }
    void Apply(const server::TEstablishment& establishment, const std::vector<server::TDistributedDocument>& documents,
               const server::TDistributionPlace& next) override {
        ++Applies;
        server::TDistributionPlace& place = Places[establishment.Cnpj];
        for (const server::TDistributedDocument& document : documents)
            if (document.Nsu > place.LastNsu) Documents[establishment.Cnpj].push_back(document);
        place = next;
    }
    std::unique_ptr<server::TDistributionLease> TryLease(const std::string& cnpj) override {
        if (LeasedElsewhere.count(cnpj) != 0) return nullptr;
        return std::make_unique<server::TDistributionLease>();
    }
};

class TMemoryCredentials : public server::TCredentialSource {
public:
    std::map<std::string, server::TClientCredential> ByCnpj;
    std::optional<server::TClientCredential> ForCnpj(const std::string& cnpj, TDateTime) override {
        auto found = ByCnpj.find(cnpj);
        if (found == ByCnpj.end()) return std::nullopt;
        return found->second;
    }
};

class TManualClock : public server::TClock {
public:
    TDateTime At = TDateTime::Encode({2026, 12, 2, 10, 0, 0, 0});
    TDateTime Now() const override { return At; }
    void AddMinutes(int minutes) { At = TDateTime::FromUnixMilliseconds(At.UnixMilliseconds() + minutes * 60000LL); }
};
