/*
 * Pairs each text id with its Portuguese wording, whose numbered marks take the sender's arguments
 * in the order it passes them. The ids and the table are kept in step by a check made while
 * compiling, so a new text needs an entry in both, at the same place.
 */
#pragma once
// The sender's catalogue (core/MessageCatalogue.h): what a note's outcome
// says when the authority's own text cannot (its lot's answer was lost), and
// the audit lines of the lots sent.
#include "core/MessageCatalogue.h"

namespace server {

enum class TManifestationText {
    RegisteredPerDistribution,
    AwaitingSettlement,
    NotSettled,
    // Has no marks of its own: the sender passes it as the failure, {2}, of AwaitingSettlement or
    // NotSettled.
    EventUnanswered,
    AuditLot,
    AuditSettled,
};

struct TManifestationMessage {
    TManifestationText Id;
    std::string_view Text;
};

inline constexpr TManifestationMessage kManifestationTexts[] = {
    {TManifestationText::RegisteredPerDistribution,
     "Evento registrado (protocolo {1}): a resposta do lote não chegou e a distribuição confirmou o registro."},
    {TManifestationText::AwaitingSettlement,
     "A resposta do lote {1} não chegou ({2}) e a distribuição não mostra o evento; ele será conferido e reenviado "
     "antes do próximo lote, nunca em dobro."},
    {TManifestationText::NotSettled,
     "A resposta do lote {1} não chegou ({2}) e a distribuição não pôde ser consultada ({3}); o evento fica como "
     "enviado até ser conferido."},
    {TManifestationText::EventUnanswered, "o lote foi processado sem a resposta deste evento"},
    {TManifestationText::AuditLot,
     "o operador {1} enviou o evento {2} de {3} nota(s) da empresa {4} IE {5} no lote {6}: {7} registrada(s), {8} "
     "recusada(s), {9} sem resposta"},
    {TManifestationText::AuditSettled,
     "o evento {1} da nota {2}, do lote {3} sem resposta, está registrado segundo a distribuição (protocolo {4})"},
};
static_assert(InIdOrder(kManifestationTexts));

// The argument only selects this overload by its type; its value is not used.
constexpr const auto& Catalogue(TManifestationText) { return kManifestationTexts; }

}  // namespace server
