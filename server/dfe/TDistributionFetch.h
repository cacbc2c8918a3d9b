#pragma once
// The fetch of the national DF-e distribution for the establishments of the
// ledger. Per CNPJ, under the ledger's lease, with the certificate the
// credential source gives for it:
//   1. skip it while its place's NextAskAt lies ahead (the authority's rule
//      of an hour after cStat 137, ultNSU == maxNSU or 656);
//   2. ask distNSU from the kept LastNsu; read each docZip; apply the read
//      documents and the new place (ultNSU, maxNSU) in one transaction, so
//      that a crash between two answers repeats nothing and skips nothing
//      (the ledger skips NSUs it already holds);
//   3. ask again from the new place until ultNSU reaches maxNSU; then, or
//      after 137, the place waits an hour; 656 waits an hour and says so.
// A document that cannot be read (unknown schema, not its schema, not
// decodable) is refused whole: a warning line names its NSU and why, the
// counts carry it, and the place moves past it with the others, since the
// next ask would bring the same bytes again and stop the fetch there for
// good. (The ledger skips what lies at or below its place, so such a
// document stays out until a newer schema reads it and the place is set
// back.) A gap
// in the NSUs is the authority's own (it skips the NSUs of other CNPJs) and
// is not reported. A failed call changes nothing of that CNPJ's place; the
// other establishments are still asked.
//
// Every line it reports goes to the notice it was given (the terminal of
// fetch-notes); warnings, errors and the counts go to the log too, and every
// line when there is no notice (serve's schedule), prefixed with the
// environment (DfeLogPrefix). No line holds a certificate's key.
#include <chrono>
#include <functional>
#include <string>

#include "TDistributionClient.h"
#include "contract/TCredentialSource.h"
#include "contract/TDistributionLedger.h"
#include "log/Log.h"
#include "store/TClock.h"

namespace server {

struct TFetchCounts {
    int Asked = 0;    // establishments asked
    int Applied = 0;  // documents applied (or, in a dry run, that would be)
    int Refused = 0;  // documents refused
    int Skipped = 0;  // establishments not asked: waiting, lease held, no certificate
    int Failed = 0;   // establishments whose call failed
    TFetchCounts& operator+=(const TFetchCounts& other);
};

// Where the fetch's lines go beside the log: the terminal of fetch-notes.
using TFetchNotice = std::function<void(ELogLevel level, const std::string& text)>;

class TDistributionFetch {
public:
    TDistributionFetch(TDistributionLedger& ledger, TCredentialSource& credentials, TDistributionClient& client,
                       const TSchemaSet& schemas, const TClock& clock, TDfeEnvironment environment,
                       TFetchNotice notice = {});

    // A dry run asks and reads as a real one, applies nothing and leaves
    // every place as it was, and shows each document it would store.
    void SetDryRun(bool dryRun) { dryRun_ = dryRun; }

    // Every establishment of the ledger (and a line for each IE without a
    // CNPJ), then the summary line.
    TFetchCounts All();
    // The establishment of cnpj; fails with EDfeError (Setup) when no IE has it.
    TFetchCounts One(const std::string& cnpj);
    // consChNFe: the documents of accessKey for cnpj's establishment, applied
    // without moving its place.
    TFetchCounts Key(const std::string& cnpj, const std::string& accessKey);

private:
    TFetchCounts Fetch(const TEstablishment& establishment);
    // The establishment's certificate; none, counted and said, when there is
    // none or its file cannot be opened.
    std::optional<TClientCredential> Credential(const TEstablishment& establishment, TFetchCounts& counts);
    TFetchCounts FetchUnderLease(const TEstablishment& establishment, const TClientCredential& credential);
    static std::string Answered(const TEstablishment& establishment, const TDistributionAnswer& answer,
                                std::chrono::steady_clock::time_point asked);
    // The documents of answer that could be read; the refused ones reported.
    std::vector<TDistributedDocument> ReadDocuments(const TDistributionAnswer& answer, TFetchCounts& counts);
    // The documents above lastNsu: the ledger skips the others, so they are
    // not counted as applied; with counts, each one is said and counted as
    // refused.
    std::vector<TDistributedDocument> Above(std::vector<TDistributedDocument> documents, std::uint64_t lastNsu,
                                            TFetchCounts* counts);
    void Store(const TEstablishment& establishment, const std::vector<TDistributedDocument>& documents,
               const TDistributionPlace& next);
    TEstablishment EstablishmentOf(const std::string& cnpj);
    TDateTime AnHourFromNow() const;
    void Say(ELogLevel level, const std::string& text);

    TDistributionLedger& ledger_;
    TCredentialSource& credentials_;
    TDistributionClient& client_;
    const TSchemaSet& schemas_;
    const TClock& clock_;
    std::string prefix_;
    TFetchNotice notice_;
    bool dryRun_ = false;
};

}  // namespace server
