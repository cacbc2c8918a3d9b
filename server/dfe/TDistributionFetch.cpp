/*
 * Brings the ledger up to date by asking the distribution service for answer after answer from the
 * last NSU stored. All walks every establishment and One takes a single CNPJ; both end in Fetch,
 * which observes the waiting time, takes the lease and finds the credential before FetchUnderLease
 * runs the loop. Key asks for one access key and leaves the place unmoved. Documents reach the
 * ledger through Store together with the place to record, and the outcomes add up in TFetchCounts.
 */
#include "TDistributionFetch.h"

#include <algorithm>
#include <chrono>

#include "DfeMessages.h"
#include "EDfeError.h"
#include "contract/EServerError.h"
#include "store/DateText.h"

namespace server {
namespace {

constexpr std::int64_t kAnHourMs = 60 * 60 * 1000;

// The answer's statuses this fetch acts on.
constexpr int kDocumentsFound = 138;
constexpr int kNoDocuments = 137;
constexpr int kConsumptionRefused = 656;

// What a dry run says of a document beside its key.
std::string WhatOf(const TDistributedDocument& document) {
    if (const auto* note = std::get_if<TDistributedNote>(&document.Content)) return note->IssuerName;
    return "evento " + std::to_string(std::get<TDistributedEvent>(document.Content).EventType);
}

// Content is taken to be a note or else an event, here and in WhatOf; any further alternative
// would make std::get throw.
std::string KeyOf(const TDistributedDocument& document) {
    if (const auto* note = std::get_if<TDistributedNote>(&document.Content)) return note->AccessKey;
    return std::get<TDistributedEvent>(document.Content).AccessKey;
}

}  // namespace

// A counter added to the struct has to be added here too, or it is lost when the establishments
// are summed up.
TFetchCounts& TFetchCounts::operator+=(const TFetchCounts& other) {
    Asked += other.Asked;
    Applied += other.Applied;
    Refused += other.Refused;
    Skipped += other.Skipped;
    Failed += other.Failed;
    return *this;
}

TDistributionFetch::TDistributionFetch(TDistributionLedger& ledger, TCredentialSource& credentials,
                                       TDistributionClient& client, const TSchemaSet& schemas, const TClock& clock,
                                       TDfeEnvironment environment, TFetchNotice notice)
    : ledger_(ledger),
      credentials_(credentials),
      client_(client),
      schemas_(schemas),
      clock_(clock),
      prefix_(DfeLogPrefix(environment) + " "),
      notice_(std::move(notice)) {}

// Lower levels are the more severe, which the test against Notice relies on. With a notice
// function set, an Info text goes to it alone and a Warning to both; without one, every text goes
// to the log.
void TDistributionFetch::Say(ELogLevel level, const std::string& text) {
    // Progress and the like go to whoever watches, when someone does; what
    // must stay on record (warnings and worse, the counts) goes to the log
    // always.
    if (!notice_ || level <= ELogLevel::Notice) Log(level, prefix_ + text);
    if (notice_) notice_(level, text);
}

// Takes the time from clock_, the same clock Fetch compares NextAskAt with, so a replaced clock
// moves both together.
TDateTime TDistributionFetch::AnHourFromNow() const {
    return TDateTime::FromUnixMilliseconds(clock_.Now().UnixMilliseconds() + kAnHourMs);
}

// Establishments without a CNPJ are only announced, as there is nothing to ask with. A service
// failure at one establishment is counted inside Fetch and the loop goes on to the next.
TFetchCounts TDistributionFetch::All() {
    for (const TEstablishment& without : ledger_.WithoutCnpj())
        Say(ELogLevel::Info, Message<TDfeText::WithoutCnpj>(without.Company, without.Ie));
    TFetchCounts counts;
    for (const TEstablishment& establishment : ledger_.Establishments()) counts += Fetch(establishment);
    Say(ELogLevel::Notice, Message<TDfeText::Summary>(std::to_string(counts.Asked), std::to_string(counts.Applied),
                                                      std::to_string(counts.Refused), std::to_string(counts.Skipped),
                                                      std::to_string(counts.Failed)));
    return counts;
}

// The comparison is exact, so cnpj must be written just as the ledger writes it. An unknown one
// throws a Setup error instead of returning something empty.
TEstablishment TDistributionFetch::EstablishmentOf(const std::string& cnpj) {
    for (TEstablishment& establishment : ledger_.Establishments())
        if (establishment.Cnpj == cnpj) return establishment;
    throw EDfeError(EDfeFailure::Setup, Message<TDfeText::UnknownCnpj>(cnpj));
}

TFetchCounts TDistributionFetch::One(const std::string& cnpj) { return Fetch(EstablishmentOf(cnpj)); }

// Asked goes up once per establishment, however many answers the loop fetches. One that is too
// early, leased elsewhere or without a credential counts as Skipped and is not asked.
TFetchCounts TDistributionFetch::Fetch(const TEstablishment& establishment) {
    TFetchCounts counts;
    const TDistributionPlace place = ledger_.Place(establishment.Cnpj);
    // An empty NextAskAt means no wait. The moment itself is allowed: with 10:00 stored, 09:59 is
    // skipped and 10:00 asks.
    if (place.NextAskAt && clock_.Now() < *place.NextAskAt) {
        Say(ELogLevel::Info, Message<TDfeText::NotBefore>(establishment.Cnpj, FormatDateTime(*place.NextAskAt)));
        ++counts.Skipped;
        return counts;
    }
    // The lease stays in this local until Fetch returns, so it covers the whole loop, and it is
    // let go on every return and exception.
    std::unique_ptr<TDistributionLease> lease = ledger_.TryLease(establishment.Cnpj);
    if (!lease) {
        Say(ELogLevel::Warning, Message<TDfeText::LeaseHeld>(establishment.Cnpj));
        ++counts.Skipped;
        return counts;
    }
    std::optional<TClientCredential> credential = Credential(establishment, counts);
    if (!credential) return counts;
    ++counts.Asked;
    try {
        counts += FetchUnderLease(establishment, *credential);
    } catch (const EDfeError& e) {
        // A Setup error lies with the installation and not with this establishment, so it is
        // passed on and ends the run over the others too.
        if (e.Kind() == EDfeFailure::Setup) throw;
        Say(ELogLevel::Error, e.what());
        ++counts.Failed;
    }
    return counts;
}

// Returns nothing only after it has reported the reason and updated counts, so the callers simply
// return. A missing credential counts as Skipped, an unreadable one as Failed.
std::optional<TClientCredential> TDistributionFetch::Credential(const TEstablishment& establishment,
                                                                TFetchCounts& counts) {
    try {
        std::optional<TClientCredential> credential = credentials_.ForCnpj(establishment.Cnpj, clock_.Now());
        if (credential) return credential;
        Say(ELogLevel::Warning,
            Message<TDfeText::NoCredential>(establishment.Cnpj, establishment.Company, establishment.Ie));
        ++counts.Skipped;
    } catch (const EServerError& e) {
        // A kept file that cannot be opened is that establishment's trouble
        // alone: the others are still asked.
        Say(ELogLevel::Error, Message<TDfeText::CredentialUnreadable>(establishment.Cnpj, e.what()));
        ++counts.Failed;
    }
    return std::nullopt;
}

// The debug line of an answer: how long it took and what it brought.
std::string TDistributionFetch::Answered(const TEstablishment& establishment, const TDistributionAnswer& answer,
                                         std::chrono::steady_clock::time_point asked) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count();
    return Message<TDfeText::Answered>(establishment.Cnpj, std::to_string(ms), std::to_string(answer.Status),
                                       answer.Reason, std::to_string(answer.Documents.size()),
                                       std::to_string(answer.LastNsu), std::to_string(answer.MaxNsu));
}

// Hands each answer to Store before asking again, so a later failure does not undo the earlier
// ones. From place 100, an answer with LastNsu 150 and MaxNsu 180 stores the documents from 101 to
// 150 and asks after 150; the next, with 180 of 180, stores the rest, sets the wait and ends the
// loop.
TFetchCounts TDistributionFetch::FetchUnderLease(const TEstablishment& establishment,
                                                 const TClientCredential& credential) {
    TFetchCounts counts;
    // Read again under the lease, because another holder may have moved the place between Fetch's
    // first look and TryLease.
    TDistributionPlace place = ledger_.Place(establishment.Cnpj);
    for (;;) {
        const auto askedAt = std::chrono::steady_clock::now();
        if (LogWritten(ELogLevel::Debug))
            LogDebug(prefix_ + Message<TDfeText::Asking>(establishment.Cnpj, std::to_string(place.LastNsu)));
        TDistributionAnswer answer = client_.AfterNsu(credential, establishment.Cnpj, place.LastNsu);
        if (LogWritten(ELogLevel::Debug)) LogDebug(prefix_ + Answered(establishment, answer, askedAt));
        TDistributionPlace next = place;
        // Only the wait changes: LastNsu stays, so the run after that hour asks from the same
        // place.
        if (answer.Status == kConsumptionRefused) {
            next.NextAskAt = AnHourFromNow();
            Say(ELogLevel::Warning, Message<TDfeText::ConsumptionRefused>(establishment.Cnpj, answer.Reason,
                                                                          FormatDateTime(*next.NextAskAt)));
            Store(establishment, {}, next);
            break;
        }
        // Any status other than the three known ones stores nothing, so the place stays and a
        // later run repeats the same request.
        if (answer.Status != kDocumentsFound && answer.Status != kNoDocuments) {
            Say(ELogLevel::Error,
                Message<TDfeText::Refused>(establishment.Cnpj, std::to_string(answer.Status), answer.Reason));
            ++counts.Failed;
            break;
        }
        // A repeated answer's documents the ledger holds already.
        std::vector<TDistributedDocument> documents = Above(ReadDocuments(answer, counts), place.LastNsu, nullptr);
        // The place never moves back, even if the answer reports a lower number than the one asked
        // from.
        next.LastNsu = std::max(place.LastNsu, answer.LastNsu);
        next.MaxNsu = answer.MaxNsu;
        const bool done = answer.Status == kNoDocuments || next.LastNsu >= answer.MaxNsu;
        // While more remains the wait is cleared, so a run cut short can resume at once. Once
        // caught up, the next request has to wait an hour.
        next.NextAskAt = done ? std::optional<TDateTime>(AnHourFromNow()) : std::nullopt;
        // The place moves past refused documents as well: they have been reported and counted, and
        // the following requests start above them.
        Store(establishment, documents, next);
        counts.Applied += static_cast<int>(documents.size());
        Say(ELogLevel::Info, Message<TDfeText::Progress>(establishment.Cnpj, std::to_string(next.LastNsu),
                                                         std::to_string(next.MaxNsu), std::to_string(counts.Applied)));
        // place is overwritten before the progress test, which needs the number asked from. Had
        // 100 been asked and the answer said 100 of 180, done would be false and the same request
        // would repeat without end.
        const std::uint64_t asked = place.LastNsu;
        place = next;
        if (done) break;
        // An answer that would ask the same again: stop rather than loop.
        if (answer.LastNsu <= asked) {
            Say(ELogLevel::Warning, Message<TDfeText::NoProgress>(establishment.Cnpj, std::to_string(answer.LastNsu),
                                                                  std::to_string(asked)));
            break;
        }
    }
    // Every break leads here, so a refused or stalled establishment also gets its closing line,
    // with the last place reached.
    Say(ELogLevel::Notice,
        Message<TDfeText::EstablishmentDone>(establishment.Cnpj, std::to_string(counts.Applied),
                                             std::to_string(counts.Refused), std::to_string(place.LastNsu)));
    return counts;
}

// A document that cannot be read is reported, counted in Refused and left out, and the others go
// on.
std::vector<TDistributedDocument> TDistributionFetch::ReadDocuments(const TDistributionAnswer& answer,
                                                                    TFetchCounts& counts) {
    std::vector<TDistributedDocument> documents;
    for (TReadDocument& read : ReadDocZips(answer.Documents, schemas_)) {
        if (auto* refused = std::get_if<TRefusedDocument>(&read)) {
            Say(ELogLevel::Warning, refused->Reason);
            ++counts.Refused;
            continue;
        }
        documents.push_back(std::move(std::get<TDistributedDocument>(read)));
    }
    // The ledger applies in NSU order.
    std::sort(documents.begin(), documents.end(),
              [](const TDistributedDocument& a, const TDistributedDocument& b) { return a.Nsu < b.Nsu; });
    return documents;
}

// Keeps what lies strictly above lastNsu, in the order given: with 100, document 101 stays and 100
// is dropped. A null counts drops silently, which suits an answer that repeats itself; otherwise
// each dropped document is reported and counted as Refused.
std::vector<TDistributedDocument> TDistributionFetch::Above(std::vector<TDistributedDocument> documents,
                                                            std::uint64_t lastNsu, TFetchCounts* counts) {
    std::vector<TDistributedDocument> above;
    for (TDistributedDocument& document : documents) {
        if (document.Nsu > lastNsu) {
            above.push_back(std::move(document));
        } else if (counts != nullptr) {
            Say(ELogLevel::Warning, Message<TDfeText::DocumentBelowPlace>(std::to_string(document.Nsu), KeyOf(document),
                                                                          std::to_string(lastNsu)));
            ++counts->Refused;
        }
    }
    return above;
}

// In a dry run neither the documents nor the place or the wait are written. FetchUnderLease still
// advances, because it follows its own copy of the place and not the ledger's.
void TDistributionFetch::Store(const TEstablishment& establishment, const std::vector<TDistributedDocument>& documents,
                               const TDistributionPlace& next) {
    if (!dryRun_) {
        ledger_.Apply(establishment, documents, next);
        return;
    }
    for (const TDistributedDocument& document : documents)
        Say(ELogLevel::Info, Message<TDfeText::WouldStore>(std::to_string(document.Nsu), document.Schema,
                                                           KeyOf(document), WhatOf(document)));
}

// Unlike Fetch it does not look at NextAskAt, but it takes the same lease, so it does not run
// beside a fetch of the same CNPJ. An unknown CNPJ throws before the lease is tried.
TFetchCounts TDistributionFetch::Key(const std::string& cnpj, const std::string& accessKey) {
    const TEstablishment establishment = EstablishmentOf(cnpj);
    TFetchCounts counts;
    std::unique_ptr<TDistributionLease> lease = ledger_.TryLease(cnpj);
    if (!lease) {
        Say(ELogLevel::Warning, Message<TDfeText::LeaseHeld>(cnpj));
        ++counts.Skipped;
        return counts;
    }
    std::optional<TClientCredential> credential = Credential(establishment, counts);
    if (!credential) return counts;
    ++counts.Asked;
    try {
        TDistributionAnswer answer = client_.OfKey(*credential, cnpj, accessKey);
        // Any other status, no documents included, is a warning here and not a failure: Asked is
        // the only count that has gone up.
        if (answer.Status != kDocumentsFound) {
            Say(ELogLevel::Warning, Message<TDfeText::Refused>(cnpj, std::to_string(answer.Status), answer.Reason));
            return counts;
        }
        const TDistributionPlace place = ledger_.Place(cnpj);
        std::vector<TDistributedDocument> documents = Above(ReadDocuments(answer, counts), place.LastNsu, &counts);
        // The place goes back unchanged. With the place at 100 and the key's document at 140,
        // moving it to 140 would make the next fetch ask after 140 and miss those from 101 to 139.
        Store(establishment, documents, place);
        counts.Applied += static_cast<int>(documents.size());
    } catch (const EDfeError& e) {
        if (e.Kind() == EDfeFailure::Setup) throw;
        Say(ELogLevel::Error, e.what());
        ++counts.Failed;
    }
    return counts;
}

}  // namespace server
