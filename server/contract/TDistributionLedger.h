#pragma once
// What the fetch from the national DF-e distribution needs of the place that
// keeps the notes: the establishments to ask for, where each one's sequence
// of documents (NSU) stands, the documents applied together with the new
// place, and a lease so that one fetch at a time runs per CNPJ across every
// server sharing the store. The store implements it; the fetch knows only
// this, so neither includes the other.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/TDateTime.h"

namespace server {

// A CNPJ (14 characters, no punctuation, check digits verified) and the one
// company and IE whose received notes it is the recipient of.
struct TEstablishment {
    std::string Cnpj;
    std::string Company;
    std::string Ie;
};

// Where a CNPJ's sequence stands: the last NSU applied, the authority's
// maxNSU at the last answer, and the moment before which it must not be
// asked again (after cStat 137, ultNSU == maxNSU, or 656); none: ask now.
struct TDistributionPlace {
    std::uint64_t LastNsu = 0;
    std::uint64_t MaxNsu = 0;
    std::optional<TDateTime> NextAskAt;
};

// A note as a resNFe summary or a whole procNFe gives it. cSitNFe: 1
// authorised, 2 denied, 3 cancelled.
struct TDistributedNote {
    std::string AccessKey;   // 44 characters
    std::string IssuerCnpj;  // or CPF, as the document has it
    std::string IssuerName;
    TDateTime IssuedAt;  // local wall clock of the issue
    std::optional<double> Value;
    int SituationCode = 1;  // cSitNFe
    // The whole procNFe as the authority gave it, zlib-compressed; empty for
    // a summary.
    std::string CompressedXml;
};

// An event on a note, as a resEvento or a procEventoNFe gives it: a
// cancellation (110111) or a recipient's manifestation (210200, 210210,
// 210220, 210240), by this company or by another program.
struct TDistributedEvent {
    std::string AccessKey;
    int EventType = 0;  // tpEvento
    int Sequence = 1;   // nSeqEvento
    std::string AuthorCnpj;
    TDateTime RegisteredAt;     // dhRecbto or dhRegEvento
    std::string Protocol;       // nProt
    std::string CompressedXml;  // the procEventoNFe, empty for a summary
};

// One docZip of an answer, decoded and validated against its schema.
struct TDistributedDocument {
    std::uint64_t Nsu = 0;
    std::string Schema;  // the docZip's schema attribute, e.g. "resNFe_v1.01.xsd"
    std::variant<TDistributedNote, TDistributedEvent> Content;
};

// Held while a fetch runs for one CNPJ; released when destroyed.
class TDistributionLease {
public:
    virtual ~TDistributionLease() = default;
};

class TDistributionLedger {
public:
    virtual ~TDistributionLedger() = default;

    // Every IE that has a CNPJ, in order of CNPJ; IEs without one are left
    // out (WithoutCnpj names them, for the fetch to say so).
    virtual std::vector<TEstablishment> Establishments() = 0;
    virtual std::vector<TEstablishment> WithoutCnpj() = 0;

    // The CNPJ's place; LastNsu 0 and no wait for one never fetched.
    virtual TDistributionPlace Place(const std::string& cnpj) = 0;

    // In one transaction: applies documents (in NSU order) to the
    // establishment's IE and moves its place to next. A document whose NSU is
    // not above the kept LastNsu is skipped, so a repeated answer applies
    // nothing twice. Fails with EStoreError, and then nothing changed.
    virtual void Apply(const TEstablishment& establishment, const std::vector<TDistributedDocument>& documents,
                       const TDistributionPlace& next) = 0;

    // The lease of cnpj's fetch, or null when another fetch (in this or in
    // another server) holds it.
    virtual std::unique_ptr<TDistributionLease> TryLease(const std::string& cnpj) = 0;
};

}  // namespace server
