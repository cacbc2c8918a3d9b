#pragma once
// One recipient's manifestation event (envEvento 1.00's `evento`, national
// environment): what the caller asks, the checks made before anything is
// built, and the event's XML, built from text nodes so that no value can
// change its structure.
//
// The justification of 210240 (xJust) is sent as the operator typed it with
// the blanks at its ends dropped and each line break or tab inside made a
// space; its 15 to 255 characters are counted after that, in characters and
// not bytes, and each must be printable Latin-1 (U+0020 to U+007E, U+00A0 to
// U+00FF), the only ones the authority's schema accepts.
#include <string>
#include <string_view>

#include "XmlDocument.h"

namespace server {

enum class EManifestKind { Confirmation, Awareness, Unknown, NotPerformed };

struct TManifestKindInfo {
    EManifestKind Kind;
    std::string_view Code;         // tpEvento
    std::string_view Description;  // descEvento, exactly as the schema fixes it
};

// The kinds in the order of EManifestKind.
inline constexpr TManifestKindInfo kManifestKinds[] = {
    {EManifestKind::Confirmation, "210200", "Confirmacao da Operacao"},
    {EManifestKind::Awareness, "210210", "Ciencia da Operacao"},
    {EManifestKind::Unknown, "210220", "Desconhecimento da Operacao"},
    {EManifestKind::NotPerformed, "210240", "Operacao nao Realizada"},
};

constexpr const TManifestKindInfo& KindInfo(EManifestKind kind) { return kManifestKinds[static_cast<int>(kind)]; }

inline constexpr int kManifestSequence = 1;  // nSeqEvento: one event of each kind per note
inline constexpr std::size_t kJustificationMin = 15;
inline constexpr std::size_t kJustificationMax = 255;

struct TManifestRequest {
    std::string AccessKey;  // chNFe, 44 digits
    EManifestKind Kind = EManifestKind::Awareness;
    std::string Justification;  // for NotPerformed only; UTF-8
};

// Who signs and sends: the establishment, in an environment and a zone.
struct TEventAuthor {
    std::string Cnpj;      // 14 digits
    int Environment = 1;   // tpAmb: 1 production, 2 homologation
    std::string TimeZone;  // a name of the system's zone database
};

// "ID" + tpEvento + chNFe + nSeqEvento as 2 digits.
std::string EventId(std::string_view tpEvento, std::string_view accessKey, int sequence = kManifestSequence);

// The justification as it will be sent (see above); empty for the kinds
// without one. Fails with EServerError naming the note: a missing or
// out-of-range length (saying the count), a character the schema refuses,
// a justification on another kind.
std::string CheckedJustification(const TManifestRequest& request);

// Fails with EServerError when the key or the author cannot make an event.
void CheckAuthor(const TEventAuthor& author);
void CheckAccessKey(std::string_view accessKey);

// A document whose root is the <evento> (unsigned), its infEvento's Id
// registered as an ID so that a signature's reference finds it. Each event
// is signed in a document of its own: xmlsec's canonical form walks the
// whole document of the node it signs, which made a lot of twenty cost
// more per event than a lot of one. The request and the author must have
// passed the checks above.
TXmlDoc NewEvent(const TManifestRequest& request, const TEventAuthor& author, const std::string& eventTime);

}  // namespace server
