/*
 * Turns a request into signed lots and brings every event to an outcome, even when the authority's
 * answer is lost. Manifest checks the request, then alternates Settle, which clears older records
 * left "sent", with SendLot, which records a lot, posts it and reads the answer through AnswerOf.
 * What got no answer passes to SettleLost, which asks the distribution but resends nothing. The
 * store carries the "sent" state between runs, while TEstablishmentWork and TOutcomes live for one
 * run and tell its steps what was already lost or decided. SettleLeftSent runs the same Settle for
 * each establishment with records left over.
 */
#include "TManifestationSender.h"

#include <map>

#include "ManifestationMessages.h"
#include "contract/EServerError.h"
#include "contract/ServerMessages.h"
#include "dfe/EDfeError.h"
#include "log/AuditLog.h"
#include "log/Escaped.h"
#include "log/Log.h"
#include "manifest/LotAnswer.h"
#include "manifest/ManifestLot.h"
#include "manifest/TEventSigner.h"
#include "manifest/TManifestSchemas.h"
#include "store/DateText.h"
#include "store/FieldRules.h"

namespace server {

namespace {

EManifestKind KindOf(int eventType) {
    for (const TManifestKindInfo& info : kManifestKinds)
        if (std::to_string(eventType) == info.Code) return info.Kind;
    return EManifestKind::Awareness;
}

int TypeOf(TManifestationEvent event) { return static_cast<int>(event); }

template <class T>
std::string N(T number) {
    return std::to_string(number);
}

std::chrono::system_clock::time_point SystemNow() { return std::chrono::system_clock::now(); }

// Key, type and sequence do not suffice: an event of another author on the same note must not
// count as this establishment's.
bool Matches(const TDistributedEvent& seen, const TSentManifestation& event, const std::string& cnpj) {
    return seen.AccessKey == event.AccessKey && seen.EventType == event.EventType && seen.Sequence == event.Sequence &&
           seen.AuthorCnpj == cnpj;
}

}  // namespace

// The establishment a run speaks for and what it signs with.
struct TManifestationSender::TEstablishmentWork {
    // Cnpj selects the records to settle and is the author asked for at the distribution; the
    // other three are stored with the lot and named in its audit line.
    std::string Cnpj, Company, Ie, Operator;
    TClientCredential Credential;
    std::unique_ptr<TEventSigner> Signer;
    // Events whose lot lost its answer in this run: settled later, never
    // resent in the same run.
    std::set<std::pair<std::string, int>> LostHere;
};

// The outcomes of the request's keys of one type, and the counts of a lot.
struct TManifestationSender::TOutcomes {
    int EventType = 0;
    std::map<std::string, TManifestationOutcome> ByKey;
    std::size_t Registered = 0, Refused = 0, Unanswered = 0;

    // Events of another type are dropped. Settle may handle an older record of the same note with
    // a different type, and its result must not stand as the answer to this request.
    void Set(const TSentManifestation& event, TManifestationOutcome outcome) {
        if (event.EventType == EventType) ByKey[event.AccessKey] = std::move(outcome);
    }
};

// schemas_ reads settings_.SchemaDir, not the parameter, which has been moved from by then. This
// relies on settings_ being declared before schemas_ in the class.
TManifestationSender::TManifestationSender(TStore& store, TCredentialSource& credentials, TAuthority& authority,
                                           const TClock& clock, TSenderSettings settings)
    : store_(store),
      credentials_(credentials),
      authority_(authority),
      clock_(clock),
      settings_(std::move(settings)),
      schemas_(std::make_unique<TManifestSchemas>(settings_.SchemaDir)) {}

// Defined here because the header only declares TManifestSchemas, and the unique_ptr needs the
// complete type to destroy it.
TManifestationSender::~TManifestationSender() = default;

std::vector<TManifestationOutcome> TManifestationSender::Manifest(
    const TManifestationRequest& request, const std::function<void(std::size_t settled)>& progress) {
    // Held for the whole run, the waits on the authority included. SettleLeftSent takes the same
    // mutex, which is not recursive, so progress must not call back into either method.
    const std::lock_guard one(run_);
    if (request.AccessKeys.empty()) throw Refusal<TServerText::ManifestNoKeys>();
    const int type = TypeOf(request.Event);
    std::vector<TSentManifestation> wanted;
    std::set<std::string> seen;
    // All keys are checked before the store is asked or a lot number taken, so a refusal at the
    // last key leaves nothing half done.
    for (const std::string& key : request.AccessKeys) {
        if (!seen.insert(key).second) throw Refusal<TServerText::ManifestKeyTwice>(Quoted(key));
        CheckAccessKey(key);
        wanted.push_back({key, type, kManifestSequence,
                          CheckedJustification({key, KindOf(type), request.Justification})});
    }
    // The refusal names just the first of the notes that are not awaiting, though the store may
    // return several.
    const auto notAwaiting = store_.NotesNotAwaiting(request.Company, request.Ie, request.AccessKeys);
    if (!notAwaiting.empty())
        throw Refusal<TServerText::ManifestNoteNotAwaiting>(Quoted(notAwaiting.front()), Quoted(request.Company),
                                                            Quoted(request.Ie));
    const TStateRegistrationSummary registration = store_.StateRegistration(request.Company, request.Ie);
    if (!registration.Cnpj)
        throw Refusal<TServerText::ManifestNoEstablishment>(Quoted(request.Ie), Quoted(request.Company));
    std::optional<TClientCredential> credential = credentials_.ForCnpj(*registration.Cnpj, clock_.Now());
    if (!credential) throw Refusal<TServerText::ManifestNoCertificate>(Quoted(*registration.Cnpj));

    TEstablishmentWork work{*registration.Cnpj,
                            request.Company,
                            request.Ie,
                            request.Operator,
                            *credential,
                            std::make_unique<TEventSigner>(*credential),
                            {}};
    TOutcomes outcomes;
    outcomes.EventType = type;
    std::size_t settled = 0;
    std::vector<TSentManifestation> toSend;
    for (const TSentManifestation& event : wanted) {
        // A kept registration answers the request without a new event. A record in another state
        // goes to toSend, and if it is still "sent", Settle decides on it before a lot is filled.
        const auto kept = store_.Manifestation(event.AccessKey, type, event.Sequence);
        if (kept && kept->State == EManifestationState::Registered) {
            outcomes.Set(event, {event.AccessKey, kept->Status.value_or(0), kept->Reason, kept->Protocol});
            ++settled;
        } else {
            toSend.push_back(event);
        }
    }
    // Reports the notes answered from the store before the first lot. With 50 keys, 5 of them
    // already registered, and lots of 20, progress gets 5, then 25, 45 and 50.
    if (settled && progress) progress(settled);

    for (std::size_t from = 0; from < toSend.size();) {
        // Must come before the lot is filled: it may give an outcome to events still waiting in
        // toSend, and these would otherwise go out a second time.
        Settle(work, outcomes);
        std::vector<TSentManifestation> lot;
        // from moves on past skipped events too, so a lot is filled up to the limit from later
        // ones, and it can end empty when the settling covered all that remained.
        for (; from < toSend.size() && lot.size() < kLotMaxEvents; ++from) {
            // One the settling resent, or left for later, has its outcome.
            const TSentManifestation& event = toSend[from];
            if (outcomes.ByKey.count(event.AccessKey))
                ++settled;
            else
                lot.push_back(event);
        }
        if (!lot.empty()) SendLot(work, lot, outcomes);
        settled += lot.size();
        if (progress) progress(settled);
    }

    std::vector<TManifestationOutcome> result;
    // Results follow the order of the request's keys. ByKey may also hold notes that Settle
    // handled for older requests; they are not returned.
    for (const std::string& key : request.AccessKeys) result.push_back(outcomes.ByKey[key]);
    return result;
}

// The records of the establishment left "sent" before this lot: each one the
// distribution shows registered is kept so; the rest go again in a lot of
// their own, unless their answer was lost in this run.
void TManifestationSender::Settle(TEstablishmentWork& work, TOutcomes& outcomes) {
    std::vector<TSentManifestation> again;
    // The store gives the records of all establishments, so those of another CNPJ are passed over
    // here: this run holds the credential of one.
    for (const TManifestationRecord& record : store_.UnsettledManifestations()) {
        if (record.Cnpj != work.Cnpj || work.LostHere.count({record.AccessKey, record.EventType})) continue;
        const TSentManifestation event{record.AccessKey, record.EventType, record.Sequence, record.Justification};
        // Caught per record, so one note the distribution cannot answer for does not stop the
        // settling of the others.
        try {
            if (auto registered = RegisteredPerDistribution(work, event)) {
                // The answer is kept under the lot that first carried the event, not under a lot
                // of this run.
                store_.RecordAnswers(
                    record.LotId, {{event.AccessKey, event.EventType, event.Sequence, EManifestationState::Registered,
                                    135, Message<TManifestationText::RegisteredPerDistribution>(registered->Protocol),
                                    registered->Protocol, FormatDateTime(registered->RegisteredAt), ""}});
                LogAudit({"", "",
                          Message<TManifestationText::AuditSettled>(N(event.EventType), event.AccessKey,
                                                                    N(record.LotId), registered->Protocol)});
                outcomes.Set(event, {event.AccessKey, 135,
                                     Message<TManifestationText::RegisteredPerDistribution>(registered->Protocol),
                                     registered->Protocol});
            } else {
                // Only collected here and sent after the loop, so that events from different old
                // lots can share a new one.
                again.push_back(event);
            }
        } catch (const EDfeError& e) {
            LogWarning("manifestation: record of " + record.AccessKey + " stays sent: " + e.what());
            // Both marks are needed: LostHere keeps later Settle calls of this run from asking
            // again, and the outcome makes Manifest leave the note out of its own lots. Without
            // the outcome, an event that may already be registered would be sent anew.
            work.LostHere.insert({record.AccessKey, record.EventType});
            outcomes.Set(event, {event.AccessKey, 0,
                                 Message<TManifestationText::NotSettled>(N(record.LotId), "-", e.what()), ""});
        }
    }
    // Cuts the list at the lot limit: with 45 events and lots of 20, the slices are 0 to 19, 20 to
    // 39 and 40 to 44. The min keeps the last one inside the vector.
    for (std::size_t from = 0; from < again.size(); from += kLotMaxEvents)
        SendLot(work,
                std::vector<TSentManifestation>(
                    again.begin() + static_cast<std::ptrdiff_t>(from),
                    again.begin() + static_cast<std::ptrdiff_t>(std::min(again.size(), from + kLotMaxEvents))),
                outcomes);
}

// An empty result means the distribution answered and does not show the event; a failure to ask
// leaves as EDfeError. Callers must keep the two apart, since Settle resends on the first and must
// not on the second.
std::optional<TDistributedEvent> TManifestationSender::RegisteredPerDistribution(TEstablishmentWork& work,
                                                                                 const TSentManifestation& event) {
    for (const TDistributedEvent& seen : authority_.EventsOf(work.Credential, work.Cnpj, event.AccessKey))
        if (Matches(seen, event, work.Cnpj)) return seen;
    return std::nullopt;
}

// Gives every event passed in an outcome on each path: not built, answer lost, or answered.
// Manifest relies on this, as it counts the whole lot as settled afterwards.
void TManifestationSender::SendLot(TEstablishmentWork& work, const std::vector<TSentManifestation>& events,
                                   TOutcomes& outcomes) {
    // The number is taken before the lot is built, so a lot that fails to build leaves a gap in
    // the numbering.
    const std::int64_t lotId = store_.NextManifestationLot();
    TLotRequest lot{std::to_string(lotId), {work.Cnpj, settings_.Environment, settings_.TimeZone}, {}};
    for (const TSentManifestation& event : events)
        lot.Events.push_back({event.AccessKey, KindOf(event.EventType), event.Justification});
    std::string lotXml;
    try {
        lotXml = BuildManifestLot(lot, *work.Signer, *schemas_, SystemNow());
    } catch (const EServerError& e) {  // a record resent whose values no longer pass: it never leaves
        LogError("manifestation: lot " + std::to_string(lotId) + " not built: " + e.what());
        // Nothing was recorded for this lot, so a new event leaves no trace in the store and a
        // resent one keeps its old "sent" record. LostHere stops the next Settle of this run from
        // trying the same values again.
        for (const TSentManifestation& event : events) {
            work.LostHere.insert({event.AccessKey, event.EventType});
            outcomes.Set(event, {event.AccessKey, 0, e.what(), ""});
        }
        return;
    }
    // Has to precede the posting. If the process ends between the two, the records are found as
    // "sent" and settled later; the other way round, a lot could arrive with nothing in the store
    // to show it.
    store_.RecordSentLot({lotId, work.Cnpj, work.Company, work.Ie, work.Operator, clock_.Now(), events});

    TLotAnswer answer;
    try {
        // Parsing belongs inside the try: an answer that cannot be read says as little about the
        // events as one that never came, and takes the same path.
        answer = ParseLotAnswer(authority_.SendLot(work.Credential, lotXml));
    } catch (const std::runtime_error& e) {  // EDfeError on the way, EServerError for an unreadable answer
        const std::size_t registered = SettleLost(work, lotId, events, e.what(), outcomes);
        // No refusals can be known without an answer, hence the fixed "0"; what the distribution
        // does not confirm counts as unanswered.
        LogAudit({work.Operator, "",
                  Message<TManifestationText::AuditLot>(Escaped(work.Operator), N(events.front().EventType),
                                                        N(events.size()), Escaped(work.Company), Escaped(work.Ie),
                                                        N(lotId), N(registered), "0", N(events.size() - registered))});
        return;
    }

    std::vector<TManifestationAnswer> kept;
    std::vector<TSentManifestation> unanswered;
    std::size_t registered = 0, refused = 0;
    for (const TSentManifestation& event : events) {
        std::optional<TManifestationAnswer> entry = AnswerOf(work, lotXml, answer, event);
        if (!entry) {
            unanswered.push_back(event);
            continue;
        }
        (entry->State == EManifestationState::Registered ? registered : refused)++;
        outcomes.Set(event, {entry->AccessKey, entry->Status, entry->Reason, entry->Protocol});
        kept.push_back(std::move(*entry));
    }
    // The answers received are stored before SettleLost asks about the rest, so a failure there
    // does not lose them.
    store_.RecordAnswers(lotId, kept);
    // The unanswered are counted before the distribution is asked about them.
    LogAudit({work.Operator, "",
              Message<TManifestationText::AuditLot>(Escaped(work.Operator), N(events.front().EventType),
                                                    N(events.size()), Escaped(work.Company), Escaped(work.Ie), N(lotId),
                                                    N(registered), N(refused), N(unanswered.size()))});
    if (!unanswered.empty())
        SettleLost(work, lotId, unanswered, Message<TManifestationText::EventUnanswered>(), outcomes);
}

// The answer to keep for event; none when the lot was processed without an
// answer for it, or its duplicate could not be checked: it stays "sent".
std::optional<TManifestationAnswer> TManifestationSender::AnswerOf(TEstablishmentWork& work, const std::string& lotXml,
                                                                   const TLotAnswer& answer,
                                                                   const TSentManifestation& event) {
    // Starts as a refusal with the lot's own status and reason. When the lot as a whole was not
    // processed this is returned as it stands, so each of its events is kept as refused for the
    // lot's reason.
    TManifestationAnswer entry{event.AccessKey,
                               event.EventType,
                               event.Sequence,
                               EManifestationState::Refused,
                               answer.Status,
                               answer.Reason,
                               "",
                               "",
                               ""};
    if (!answer.Processed()) return entry;
    const TEventAnswer* own = nullptr;
    // Matches on the type as well as the key, and compares it as text because the answer holds the
    // code that way.
    for (const TEventAnswer& each : answer.Events)
        if (each.AccessKey == event.AccessKey && each.EventType == std::to_string(event.EventType)) own = &each;
    if (own == nullptr) return std::nullopt;
    entry.Status = own->Status;
    entry.Reason = own->Reason;
    entry.RegisteredAt = own->RegisteredAt;
    // Both outcomes mean the event exists at the authority, so both are kept as registered.
    if (own->Outcome == EEventOutcome::Registered || own->Outcome == EEventOutcome::RegisteredUnlinked) {
        entry.State = EManifestationState::Registered;
        entry.Protocol = own->Protocol;
        try {
            // Needs the very XML that was sent, since the record joins the signed event with its
            // answer. On failure RecordXml stays empty and the registration is still kept.
            entry.RecordXml = BuildEventRecord(lotXml, *own, *schemas_);
        } catch (const EServerError& e) {  // registered all the same: the record is what is missing
            LogError("manifestation: no procEventoNFe kept for " + event.AccessKey + ": " + e.what());
        }
    } else if (own->Outcome == EEventOutcome::Duplicate) {
        try {
            // A duplicate shown as this establishment's becomes registered with the protocol
            // found, while Status and Reason stay those of the duplicate answer. If it is not
            // shown, the entry remains refused.
            if (auto ours = RegisteredPerDistribution(work, event)) {
                entry.State = EManifestationState::Registered;
                entry.Protocol = ours->Protocol;
            }
        } catch (const EDfeError& e) {
            LogWarning("manifestation: duplicate of " + event.AccessKey + " not checked: " + e.what());
            // Returning the refusal here would close a record that may be registered. With no
            // answer the event goes to SettleLost and its record stays "sent" unless the
            // distribution then shows it.
            return std::nullopt;
        }
    }
    return entry;
}

// Asks the distribution once for each event and stores the registrations it finds. The others keep
// their "sent" record and get code 0, with a text that tells "not shown" from "could not be
// asked".
std::size_t TManifestationSender::SettleLost(TEstablishmentWork& work, std::int64_t lotId,
                                             const std::vector<TSentManifestation>& events, const std::string& failure,
                                             TOutcomes& outcomes) {
    LogWarning("manifestation: lot " + std::to_string(lotId) + " got no answer: " + failure);
    std::size_t registered = 0;
    for (const TSentManifestation& event : events) {
        // Marked before asking, whatever the reply: the distribution may not show the event yet,
        // and a Settle before the next lot would send it again.
        work.LostHere.insert({event.AccessKey, event.EventType});
        try {
            if (auto seen = RegisteredPerDistribution(work, event)) {
                const std::string text = Message<TManifestationText::RegisteredPerDistribution>(seen->Protocol);
                store_.RecordAnswers(lotId, {{event.AccessKey, event.EventType, event.Sequence,
                                              EManifestationState::Registered, 135, text, seen->Protocol,
                                              FormatDateTime(seen->RegisteredAt), ""}});
                outcomes.Set(event, {event.AccessKey, 135, text, seen->Protocol});
                ++registered;
            } else {
                outcomes.Set(event, {event.AccessKey, 0,
                                     Message<TManifestationText::AwaitingSettlement>(N(lotId), failure), ""});
            }
        } catch (const EDfeError& e) {
            outcomes.Set(event, {event.AccessKey, 0,
                                 Message<TManifestationText::NotSettled>(N(lotId), failure, e.what()), ""});
        }
    }
    return registered;
}

std::size_t TManifestationSender::SettleLeftSent(const std::string& operatorLogin) {
    const std::lock_guard one(run_);
    // This list serves to group the work by establishment and gives the count returned; Settle
    // reads the store again for itself.
    const std::vector<TManifestationRecord> left = store_.UnsettledManifestations();
    std::set<std::string> cnpjs;
    for (const TManifestationRecord& record : left) cnpjs.insert(record.Cnpj);
    for (const std::string& cnpj : cnpjs) {
        try {
            const TManifestationRecord* first = nullptr;
            // Company and IE come from the first record listed for this CNPJ.
            for (const TManifestationRecord& record : left)
                if (record.Cnpj == cnpj) first = first ? first : &record;
            std::optional<TClientCredential> credential = credentials_.ForCnpj(cnpj, clock_.Now());
            if (!credential) throw Refusal<TServerText::ManifestNoCertificate>(Quoted(cnpj));
            TEstablishmentWork work{cnpj,        first->Company,
                                    first->Ie,   operatorLogin,
                                    *credential, std::make_unique<TEventSigner>(*credential),
                                    {}};
            // EventType stays 0, so Set keeps nothing: the results of this run are in the store
            // and the log alone.
            TOutcomes outcomes;
            Settle(work, outcomes);
        } catch (const std::runtime_error& e) {
            LogWarning("manifestation: records of " + cnpj + " left sent: " + e.what());
        }
    }
    return left.size();
}

}  // namespace server
