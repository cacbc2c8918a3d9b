#pragma once
// The recipient's manifestation events as the store keeps them: one record
// per event (access key, tpEvento, nSeqEvento), the lot that last carried it
// and where it stands. A record is written "sent" before its lot leaves, so
// a lot whose answer never came is known after any crash; the authority's
// answer then makes it "registered" or "refused". Lot numbers (idLote) come
// from a sequence in the store, so two servers sharing it never number two
// lots alike.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/TDateTime.h"

namespace server {

enum class EManifestationState { Sent, Registered, Refused };

// One event of a lot, as recorded before the lot leaves.
struct TSentManifestation {
    std::string AccessKey;
    int EventType = 0;  // tpEvento
    int Sequence = 1;   // nSeqEvento
    std::string Justification;
};

struct TSentLot {
    std::int64_t LotId = 0;  // from NextManifestationLot
    std::string Cnpj;        // the establishment that signs
    std::string Company;
    std::string Ie;
    std::string Operator;
    TDateTime SentAt;
    std::vector<TSentManifestation> Events;
};

// What the authority answered for one event (Registered or Refused), or
// what the distribution showed of it once the answer was lost.
struct TManifestationAnswer {
    std::string AccessKey;
    int EventType = 0;
    int Sequence = 1;
    EManifestationState State = EManifestationState::Refused;
    int Status = 0;            // cStat
    std::string Reason;        // xMotivo, as the authority wrote it
    std::string Protocol;      // nProt; empty when refused
    std::string RegisteredAt;  // dhRegEvento, as the authority wrote it
    std::string RecordXml;     // the procEventoNFe; empty when none came
};

// A kept record.
struct TManifestationRecord {
    std::int64_t LotId = 0;
    std::string Cnpj;
    std::string Company;
    std::string Ie;
    std::string AccessKey;
    int EventType = 0;
    int Sequence = 1;
    std::string Justification;
    std::string Operator;
    EManifestationState State = EManifestationState::Sent;
    std::optional<int> Status;
    std::string Reason;
    std::string Protocol;
    std::string RegisteredAt;
};

// Notes of one company and IE that await an automatic Ciência.
struct TAwaitingCiencia {
    std::string Company;
    std::string Ie;
    std::vector<std::string> AccessKeys;
};

// The manifestation status ('0'-'5') a registered event gives its note:
// 210200 '1' Confirmada, 210220 '2' Desconhecida, 210240 '3' Op. não
// Realizada, 210210 '4' Ciência da Emissão; any refused event '5' Com Erro.
inline constexpr char kStatusWithError = '5';
char ManifestationStatusOf(int eventType);

}  // namespace server
