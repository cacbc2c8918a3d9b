#pragma once
// The log's own catalogue (core/MessageCatalogue.h): how an audit line names
// the person behind a command, and the lines that stand for those a flood
// would have written.
#include "core/MessageCatalogue.h"

namespace server {

enum class TLogText {
    SudoBy,
    SessionBy,
    SudoClaim,
    Repeated,
    OverCeiling,
    AuditNotStored,
    CallTook,
};

struct TLogMessage {
    TLogText Id;
    std::string_view Text;
};

inline constexpr TLogMessage kLogTexts[] = {
    {TLogText::SudoBy, "sudo de {1}"},
    {TLogText::SessionBy, "sessão de {1}"},
    {TLogText::SudoClaim, "SUDO_USER {1} não confirmado"},
    {TLogText::Repeated, "{1} linha(s) como esta não escrita(s) nos últimos {2} s: {3}"},
    {TLogText::OverCeiling,
     "{1} linha(s) ({2} bytes) não escrita(s) nos últimos {3} s: o log passou do limite de {4} bytes por segundo"},
    {TLogText::AuditNotStored, "auditoria: a linha {1} não foi gravada no banco: {2}"},
    {TLogText::CallTook, "{1}: {2} respondida em {3} ms"},
};
static_assert(InIdOrder(kLogTexts));

constexpr const auto& Catalogue(TLogText) { return kLogTexts; }

}  // namespace server
