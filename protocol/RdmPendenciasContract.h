#pragma once
// The server object rdmPendencias as both ends know it, declared once: its
// name and GUID for the handshake, its methods (docs/protocol.md, "Calls of
// rdmPendencias", and docs/server.md say what they do) and the columns of
// its data packets, which are the fields of the screen's tables under the
// same names and kinds. The server dispatches, the client's stubs call and
// the host reads by these declarations; tests check the document's table
// and the screen's layout against them. A method is added here (an
// enumerator and its row) and then served and called; a column is added
// to its table and then written and read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "FieldLimits.h"
#include "TColumnSpec.h"
#include "TMethodSpec.h"

namespace protocol {

inline constexpr std::string_view kRdmPendenciasName = "XNR47300.rdmPendencias";
inline constexpr std::string_view kRdmPendenciasGuid = "{14B2C613-5177-472B-9361-6E1603D10E83}";

// getFiltroPendencia: one row per due closing.
inline constexpr std::array<TColumnSpec, 4> kFilterColumns = {{
    {"DTFECHMANIF", TFieldKind::DateTime},
    {"CDEMPRESA", TFieldKind::String, kCompanyCodeLength},
    {"NMEMPRESA", TFieldKind::String, kCompanyNameMax},
    {"CDINSCESTA", TFieldKind::String, kIeMax},
}};

// getPendencias: one row per note awaiting conclusion; VRNOTAFISC is null
// for a note without value.
inline constexpr std::array<TColumnSpec, 8> kPendingListColumns = {{
    {"NRACESSONFE", TFieldKind::String, kAccessKeyColumnSize},
    {"NMRAZSOCEMIT", TFieldKind::String, kIssuerNameMax},
    {"DTEMISSAO", TFieldKind::DateTime},
    {"IDSTATUSMANIF", TFieldKind::String, kCodeLength},
    {"IDSITUACAO", TFieldKind::String, kCodeLength, true},
    {"VRNOTAFISC", TFieldKind::Float},
    {"CDEMPRESA", TFieldKind::String, kCompanyCodeLength},
    {"NMEMPRESA", TFieldKind::String, kCompanyNameMax},
}};

// getResumoFechamentos: one row per due closing with notes awaiting
// conclusion. DTEMISSAO is the oldest issue, NRDIASPRAZO the company's
// limit; DTPRAZO and NRDIASRESTANTES, the limit of the most urgent note
// without a conclusive manifestation and the days from DTREFERENCIA (the
// server's today) to it, are null when every note has one.
inline constexpr std::array<TColumnSpec, 11> kClosingOverviewColumns = {{
    {"CDEMPRESA", TFieldKind::String, kCompanyCodeLength},
    {"NMEMPRESA", TFieldKind::String, kCompanyNameMax},
    {"CDINSCESTA", TFieldKind::String, kIeMax},
    {"DTFECHMANIF", TFieldKind::DateTime},
    {"QTNOTAS", TFieldKind::Integer},
    {"VRNOTAS", TFieldKind::Float},
    {"DTEMISSAO", TFieldKind::DateTime},
    {"NRDIASPRAZO", TFieldKind::Integer},
    {"DTPRAZO", TFieldKind::DateTime},
    {"NRDIASRESTANTES", TFieldKind::Integer},
    {"DTREFERENCIA", TFieldKind::DateTime},
}};

// SetManifestacao: one row per key, in the call's order: the authority's
// code and text for it (CDRETORNO 135 or 136 registered, 573 registered
// before; anything else refused) and, when registered, its protocol.
inline constexpr std::array<TColumnSpec, 4> kManifestationOutcomeColumns = {{
    {"NRACESSONFE", TFieldKind::String, kAccessKeyColumnSize},
    {"CDRETORNO", TFieldKind::Integer},
    {"DSRETORNO", TFieldKind::String, kReturnTextMax},
    {"NRPROTOCOLO", TFieldKind::String, kProtocolNumberMax},
}};

// Whether a CDRETORNO says the authority registered the event.
constexpr bool IsRegisteredReturnCode(std::int64_t code) { return code == 135 || code == 136 || code == 573; }

inline constexpr TArgumentSpec kOperatorArgument{TArgumentMeaning::Operator, "operator", TArgumentKind::Text,
                                                 kLoginMax};
inline constexpr TArgumentSpec kCompanyCodeArgument{TArgumentMeaning::CompanyCode, "company code", TArgumentKind::Text,
                                                    kCompanyCodeLength};
inline constexpr TArgumentSpec kIeArgument{TArgumentMeaning::Ie, "IE", TArgumentKind::Text, kIeMax};
inline constexpr TArgumentSpec kClosingDateArgument{TArgumentMeaning::ClosingDate, "closing date",
                                                    TArgumentKind::DateTime};
inline constexpr TArgumentSpec kAccessKeysArgument{
    TArgumentMeaning::AccessKeys, "access keys", TArgumentKind::TextList, kAccessKeyChars, 1, kManifestationKeysMax};
inline constexpr TArgumentSpec kEventCodeArgument{TArgumentMeaning::EventCode, "event code", TArgumentKind::Integer};
inline constexpr TArgumentSpec kJustificationArgument{TArgumentMeaning::Justification, "justification",
                                                      TArgumentKind::Text, kJustificationMax};

// The methods, in the order of kRdmMethods.
enum class TRdmMethod : std::size_t {
    getAbreTela,
    AtualizaDatasPendencias,
    getFiltroPendencia,
    getPendencias,
    SetConclusao,
    getResumoFechamentos,
    SetManifestacao,
};

inline constexpr TScheduling kQuick{};
inline constexpr TScheduling kLong{.MayTakeLong = true};
inline constexpr TScheduling kLongStreamed{.MayStream = true, .MayTakeLong = true};

// getAbreTela needs no right: it answers whether the caller may open the
// screen. SetConclusao's right is checked by the store in the conclusion's
// own transaction.
inline constexpr std::array<TMethodSpec, 7> kRdmMethods = {{
    {"getAbreTela", {kOperatorArgument}, TResultKind::Boolean, {}, TRight::None, kQuick},
    {"AtualizaDatasPendencias", {}, TResultKind::Nil, {}, TRight::OpenScreen, kLong},
    {"getFiltroPendencia", {}, TResultKind::DataPacket, kFilterColumns, TRight::OpenScreen, kQuick},
    {"getPendencias",
     {kCompanyCodeArgument, kIeArgument},
     TResultKind::DataPacket,
     kPendingListColumns,
     TRight::OpenScreen,
     kLongStreamed},
    {"SetConclusao",
     {kCompanyCodeArgument, kIeArgument, kClosingDateArgument, kOperatorArgument},
     TResultKind::Nil,
     {},
     TRight::Conclude,
     kLong},
    {"getResumoFechamentos", {}, TResultKind::DataPacket, kClosingOverviewColumns, TRight::OpenScreen, kLong},
    {"SetManifestacao",
     {kCompanyCodeArgument, kIeArgument, kAccessKeysArgument, kEventCodeArgument, kJustificationArgument,
      kOperatorArgument},
     TResultKind::DataPacket,
     kManifestationOutcomeColumns,
     TRight::Manifest,
     kLong},
}};

// The method of that name (compared exactly), or none.
constexpr std::optional<TRdmMethod> FindRdmMethod(std::string_view name) {
    for (std::size_t i = 0; i < kRdmMethods.size(); ++i)
        if (kRdmMethods[i].Name == name) return static_cast<TRdmMethod>(i);
    return std::nullopt;
}

constexpr const TMethodSpec& Spec(TRdmMethod method) { return kRdmMethods[static_cast<std::size_t>(method)]; }
constexpr std::string_view MethodName(TRdmMethod method) { return Spec(method).Name; }

// A row for each enumerator: they are appended together, and the last
// enumerator named here (tests/protocol checks each one's row by name).
static_assert(static_cast<std::size_t>(TRdmMethod::SetManifestacao) + 1 == kRdmMethods.size(),
              "every method of kRdmMethods has its TRdmMethod enumerator, in the same order");

}  // namespace protocol
