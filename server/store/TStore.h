#pragma once
// The application server's store: its records and rules, over the engine
// the store setting names (TStoreEngine.h): a SQLite file, or a PostgreSQL
// database that several servers may share. Safe for many threads and
// processes at once: each operation is one transaction, so nothing is ever
// half written, and what two servers write at the same moment comes out as
// if one had written after the other. Every operation is written once, in
// the SQL both engines read alike.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "ManifestationRecords.h"
#include "StoreRecords.h"
#include "TStoreEngine.h"
#include "contract/TDistributionLedger.h"
#include "contract/TOperatorDirectory.h"

namespace server {

// The setting password_iterations when the database sets none: about 0.15 s
// on one core of a current machine (OpenSSL 3.0), slow enough against
// guessing, fast enough for a login.
constexpr int kDefaultPasswordIterations = 600'000;
// The lowest the setting may be; databases made for tests go this low.
constexpr int kMinPasswordIterations = 1'000;
// How long a fetch's lease lasts without an Apply that renews it.
constexpr std::int64_t kDistributionLeaseMs = 15 * 60 * 1000;

class TStore : public TOperatorDirectory, public TDistributionLedger {
public:
    // Opens the store and brings its schema up to date. Fails with
    // EStoreError when it does not exist (and Create is false), is no store
    // of ours, or has a newer schema than this program knows. A SQLite file
    // made here is its owner's alone.
    explicit TStore(const TStoreOptions& options);
    ~TStore() override;
    TStore(const TStore&) = delete;
    TStore& operator=(const TStore&) = delete;

    // The store as messages name it: the file, or the connection string.
    const std::string& Name() const { return engine_->Name(); }
    int SchemaVersion();

    // The iteration count for passwords set from now on. Setting fails with
    // EServerError below kMinPasswordIterations.
    int PasswordIterations() override;
    void SetPasswordIterations(int iterations);

    // Admin writes. Bad values and duplicates fail with EServerError naming
    // the field and value.
    void AddCompany(const TCompany& company);
    void AddStateRegistration(const TStateRegistration& registration);
    void AddOperator(const TOperatorRecord& record);
    bool HasCompanies();

    // Admin reads and changes. Each change is one transaction and returns
    // what stood before, for the audit; an unknown operator, company or IE
    // fails with EServerError naming it. A removal that others refer to is
    // refused, saying what and how many, unless leave covers them; what the
    // record of conclusions names (operators, IEs, their companies) is
    // never removed, since that record is append-only.
    std::vector<TOperatorSummary> Operators();
    TOperatorSummary Operator(std::string_view login);
    TOperatorSummary ChangeOperator(std::string_view login, const TOperatorChange& change);
    void RemoveOperator(std::string_view login);

    std::vector<TCompanySummary> Companies();
    TCompanySummary Company(std::string_view code);
    TCompanySummary ChangeCompany(std::string_view code, const TCompanyChange& change);
    TRemoved RemoveCompany(std::string_view code, const TRemovalLeave& leave);

    // By company code and IE; of one company when given.
    std::vector<TStateRegistrationSummary> StateRegistrations(std::optional<std::string_view> company = {});
    TStateRegistrationSummary StateRegistration(std::string_view company, std::string_view ie);
    // The IE of one with conclusions is not corrected (the record names
    // it), and the closing in force does not go back to or before a
    // concluded closing.
    TStateRegistrationSummary ChangeStateRegistration(std::string_view company, std::string_view ie,
                                                      const TStateRegistrationChange& change);
    TRemoved RemoveStateRegistration(std::string_view company, std::string_view ie, const TRemovalLeave& leave);

    // The audit trail: RecordAudit appends a line in a transaction of its
    // own (it does not move the store's generation: no list of notes
    // changes), AuditTrail reads them in the order written. There is no
    // way to change or remove one; the schema refuses it too. Both fail
    // with EStoreError.
    void RecordAudit(const TAuditRecord& record);
    std::vector<TAuditRecord> AuditTrail(const TAuditFilter& filter);

    // The record of conclusions, by moment of conclusion, company and IE.
    std::vector<TConclusionEntry> Conclusions(const TConclusionFilter& filter);

    // The notes of a batch, all or none, in one transaction. A note not yet
    // recorded for its company and IE is added; one recorded and awaiting
    // conclusion takes the batch's manifestation status and situation; one
    // recorded and concluded is left as it is. A note's IE is matched to the
    // company's IEs as IeComparison.h says and recorded under the IE as
    // registered. When any note has a problem (a bad value, an unknown
    // company or IE, a recorded note whose issuer, issue date or value
    // differ), nothing is written and every problem is returned. checkOnly:
    // find the problems and the counts, write nothing in any case.
    TNoteImportOutcome ImportNotes(const std::vector<TReceivedNote>& notes, bool checkOnly = false);

    // Why company and ie name no IE registered (IeComparison.h), or nullopt.
    std::optional<std::string> StateRegistrationProblem(std::string_view company, std::string_view ie);

    std::optional<TOperatorRecord> FindOperator(std::string_view login) override;
    void ReplacePasswordHash(std::string_view login, const TPasswordHash& kept,
                             const TPasswordHash& replacement) override;

    // Whether some company and IE has a closing that has come by today, is
    // not concluded and has notes awaiting conclusion; and those closings,
    // by company code and IE.
    bool AnyDueClosing(TDateTime today);
    std::vector<TDueClosing> DueClosings(TDateTime today);
    // The same closings with their notes awaiting conclusion in sum, in one
    // query; by company code and IE.
    std::vector<TClosingOverview> ClosingOverviews(TDateTime today);

    // The notes of company and IE awaiting conclusion, by issue date-time
    // and access key. Fails with EStoreError for a stored date that no
    // program of ours wrote.
    void ForEachAwaitingNote(std::string_view company, std::string_view ie,
                             const std::function<void(const TAwaitingNote&)>& visit);
    // The same notes from either end of that order, in one read: note after
    // note, and, when AtGeneration is given, the store's generation the read
    // sees (the same for two reads only when no write came between them)
    // before the note at GenerationBefore (counted from 0; at 0, before the
    // list is read at all); either ends the read when it returns false. A
    // list no longer than GenerationBefore never asks for the generation, and
    // pays no query for it: the read sees one generation throughout, so it
    // can be asked for late.
    // When Reader is given, the read first checks, in its own transaction,
    // that this operator is registered, enabled and may open the screen,
    // failing with EServerError as a call's check of that right does
    // (OperatorGone, OperatorDisabled, MayNotOpenScreen): the right and the
    // list are then of one moment, and a short list costs one read.
    struct TAwaitingNotesRead {
        std::function<bool(std::int64_t generation)> AtGeneration;
        std::function<bool(const TAwaitingNote&)> Note;
        std::size_t GenerationBefore = 0;
        std::string_view Reader = {};
    };
    void ReadAwaitingNotes(std::string_view company, std::string_view ie, TListEnd from,
                           const TAwaitingNotesRead& read);

    // Records the conclusion of the company and IE's closing on the request's
    // date, in the name of its operator, and takes every note of the pair
    // that awaits conclusion out of that list, in one transaction. A repeat of
    // a recorded conclusion changes nothing. Fails with EServerError when the
    // operator may not conclude, the pair is unknown, the date is not that of
    // its closing in force, or that closing has not come by today.
    TConclusionResult Conclude(const TConclusionRequest& request, TDateTime now);

    // Moves every IE whose closing in force has been concluded on to its next
    // closing by its rule: the first after both the concluded date and the
    // day of the conclusion (a late conclusion also covered the closings
    // that passed meanwhile, since it took out every note then waiting).
    // Open closings are never moved. Returns how many IEs moved.
    int BringClosingsCurrent();

    // The national DF-e distribution (TStoreDistribution.cpp). Apply fails
    // with EStoreError, nothing written, also when the establishment's CNPJ
    // is no longer that IE's. A note document adds the note to the IE's
    // received notes awaiting manifestation, or completes the one there; it
    // never changes a concluded note nor takes back a manifestation (docs/
    // server.md has the situations). A lease is a row with an expiry
    // (kDistributionLeaseMs) that Apply renews, and that the next TryLease
    // takes over at once when its holder is known to be gone, however it
    // ended (killed, crashed, its machine's power): on PostgreSQL the
    // holder keeps a session lock on the CNPJ (TStoreEngine::TrySessionLock)
    // for as long as the lease, which the database frees when the holder's
    // connection ends; on SQLite the row names the holder's process
    // (ProcessMark.h), and one of this machine that has ended is gone. The
    // expiry is what frees a lease whose holder cannot be told gone (a
    // SQLite file shared with another machine, a holder that hangs). A
    // live holder's lease is refused. The store must outlive its leases.
    std::vector<TEstablishment> Establishments() override;
    std::vector<TEstablishment> WithoutCnpj() override;
    TDistributionPlace Place(const std::string& cnpj) override;
    void Apply(const TEstablishment& establishment, const std::vector<TDistributedDocument>& documents,
               const TDistributionPlace& next) override;
    std::unique_ptr<TDistributionLease> TryLease(const std::string& cnpj) override;

    // The notes recorded under accessKey (one per company and IE that has
    // it), with what the distribution gave of them and their events; none
    // when no IE has it. The whole procNFe, zlib-compressed, as the
    // distribution gave it; none when only its summary came or it never
    // came.
    std::vector<TNoteDetail> NoteDetails(std::string_view accessKey);
    std::optional<std::string> NoteXml(std::string_view accessKey);

    // The recipient's manifestation events (TStoreManifestations.cpp,
    // ManifestationRecords.h). NextManifestationLot takes the next idLote of
    // the store's sequence, in a transaction of its own: a number is never
    // given twice, even when its lot is never sent. RecordSentLot writes the
    // lot and makes each of its events' records "sent" under it, in one
    // transaction, before the lot leaves; a record already registered (by
    // another server on the same database, say) stays as it is, with its
    // legal record. RecordAnswers keeps, in one
    // transaction, the answers to the events the lot carries (an answer for
    // an event no longer under that lot changes nothing) and the note's
    // manifestation status under the lot's company and IE: the event's for a
    // registration (a Ciência never taking back a conclusive one), Com Erro
    // for a refusal; a concluded note is never changed. All fail with
    // EStoreError, nothing written.
    std::int64_t NextManifestationLot();
    void RecordSentLot(const TSentLot& lot);
    void RecordAnswers(std::int64_t lotId, const std::vector<TManifestationAnswer>& answers);
    // The records left "sent" (their answer never kept), by lot and key.
    std::vector<TManifestationRecord> UnsettledManifestations();
    std::optional<TManifestationRecord> Manifestation(std::string_view accessKey, int eventType, int sequence);
    // The kept procEventoNFe of a registered event; none when it has none.
    std::optional<std::string> ManifestationXml(std::string_view accessKey, int eventType, int sequence);
    // The notes awaiting conclusion of the companies with the automatic
    // Ciência that the distribution brought as a summary alone, without a
    // manifestation (status '0') and without an event of ours, by company,
    // IE and key.
    std::vector<TAwaitingCiencia> AwaitingAutomaticCiencia();
    // Those of keys that are no note of company and IE awaiting conclusion,
    // in keys' order.
    std::vector<std::string> NotesNotAwaiting(std::string_view company, std::string_view ie,
                                              const std::vector<std::string>& keys);

    // What the connections that wait for work hold and can do without (the
    // page caches of SQLite's readers) goes back.
    void ReleaseIdleMemory();
    // TStoreEngine::StepsInProcess.
    bool StepsInProcess() const { return engine_->StepsInProcess(); }

private:
    // TStoreEngine's Read and Write: a write's work may run more than once.
    // Every write moves the store's generation on.
    void Read(const TStoreEngine::TWork& work) { engine_->Read(work); }
    void Write(const TStoreEngine::TWork& work);
    // A write whose work may find nothing to do: the generation moves only
    // when work returns true, so that readers keyed on it see no change
    // where there was none.
    void WriteIfChanged(const std::function<bool(TStoreConnection&)>& work);
    // In every write's transaction that changes something.
    static void MoveGenerationOn(TStoreConnection& db);
    // ImportNotes staged where the engine stages writes, or whole in one
    // write transaction.
    TNoteImportOutcome ImportStagedNotes(const std::vector<TReceivedNote>& notes, bool checkOnly);
    TNoteImportOutcome ImportNotesWhole(const std::vector<TReceivedNote>& notes, bool checkOnly);

    std::unique_ptr<TStoreEngine> engine_;
};

}  // namespace server
