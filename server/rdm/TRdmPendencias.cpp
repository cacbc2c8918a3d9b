#include "TRdmPendencias.h"

#include "PendenciasPackets.h"
#include "TCallArguments.h"
#include "contract/ServerMessages.h"
#include "log/AuditLog.h"
#include "log/Escaped.h"
#include "store/DateText.h"
#include "store/FieldRules.h"

namespace server {

namespace {

// The operator a method names must be the one the connection authenticated:
// the argument is the client's claim, the session is the proof.
void CheckIsCaller(const TCallArguments& args, std::size_t position, const TOperator& caller) {
    const std::string named = args.Text(position, kLoginMax);
    if (named != caller.Login)
        throw Refusal<TServerText::NotTheOperator>(args.Method(), Quoted(named), Quoted(caller.Login));
}

}  // namespace

const std::map<std::string, TRdmPendencias::TMethod, std::less<>> TRdmPendencias::methods_ = {
    {"getAbreTela", &TRdmPendencias::getAbreTela},
    {"AtualizaDatasPendencias", &TRdmPendencias::AtualizaDatasPendencias},
    {"getFiltroPendencia", &TRdmPendencias::getFiltroPendencia},
    {"getPendencias", &TRdmPendencias::getPendencias},
    {"SetConclusao", &TRdmPendencias::SetConclusao},
    {"getResumoFechamentos", &TRdmPendencias::getResumoFechamentos},
};

TRdmPendencias::TRdmPendencias(TStore& store, const TClock& clock, unsigned listHelpers)
    : store_(store), clock_(clock), listHelpers_(listHelpers) {}

Variant TRdmPendencias::Invoke(const TOperator& caller, std::string_view method, const std::vector<Variant>& args) {
    return InvokeStreamed(caller, method, args, TPacketStream::None());
}

Variant TRdmPendencias::InvokeStreamed(const TOperator& caller, std::string_view method,
                                       const std::vector<Variant>& args, TPacketStream& stream) {
    const auto found = methods_.find(method);
    if (found == methods_.end()) throw Refusal<TServerText::UnknownMethod>(Quoted(method), Name());
    return (this->*found->second)(caller, args, stream);
}

bool TRdmPendencias::MayTakeLong(std::string_view method) const {
    return method == "getPendencias" || method == "getResumoFechamentos" || method == "SetConclusao" ||
           method == "AtualizaDatasPendencias";
}

TOperatorRecord TRdmPendencias::CurrentRights(const TOperator& caller) {
    auto record = store_.FindOperator(caller.Login);
    if (!record) throw Refusal<TServerText::OperatorGone>(Quoted(caller.Login));
    if (!record->Enabled) throw Refusal<TServerText::OperatorDisabled>(Quoted(caller.Login));
    return *record;
}

void TRdmPendencias::CheckMayOpenScreen(const TOperator& caller) {
    if (!CurrentRights(caller).MayOpenScreen) throw Refusal<TServerText::MayNotOpenScreen>(Quoted(caller.Login));
}

Variant TRdmPendencias::getAbreTela(const TOperator& caller, const std::vector<Variant>& args, TPacketStream&) {
    const TCallArguments checked(__func__, args, {TextOf(TServerText::ArgumentOperator)});
    CheckIsCaller(checked, 1, caller);
    const auto record = store_.FindOperator(caller.Login);
    if (!record || !record->Enabled || !record->MayOpenScreen) return false;
    // The screen asks for the refresh of the dates only after a yes, so a
    // concluded closing must move on here or its next one would never show.
    store_.BringClosingsCurrent();
    return store_.AnyDueClosing(clock_.Today());
}

Variant TRdmPendencias::AtualizaDatasPendencias(const TOperator& caller, const std::vector<Variant>& args,
                                                TPacketStream&) {
    const TCallArguments checked(__func__, args, {});
    CheckMayOpenScreen(caller);
    store_.BringClosingsCurrent();
    return Variant();
}

Variant TRdmPendencias::getFiltroPendencia(const TOperator& caller, const std::vector<Variant>& args, TPacketStream&) {
    const TCallArguments checked(__func__, args, {});
    CheckMayOpenScreen(caller);
    return FilterPacket(store_.DueClosings(clock_.Today()));
}

Variant TRdmPendencias::getPendencias(const TOperator& caller, const std::vector<Variant>& args,
                                      TPacketStream& stream) {
    const TCallArguments checked(__func__, args,
                                 {TextOf(TServerText::ArgumentCompanyCode), TextOf(TServerText::ArgumentIe)});
    const std::string company = checked.Text(1, kCompanyCodeLength), ie = checked.Text(2, kIeMax);
    CheckMayOpenScreen(caller);
    return AwaitingNotesPacket(store_, listHelpers_, company, ie, stream);
}

Variant TRdmPendencias::getResumoFechamentos(const TOperator& caller, const std::vector<Variant>& args,
                                              TPacketStream&) {
    const TCallArguments checked(__func__, args, {});
    CheckMayOpenScreen(caller);
    const TDateTime today = clock_.Today();
    return ClosingOverviewPacket(store_.ClosingOverviews(today), today);
}

Variant TRdmPendencias::SetConclusao(const TOperator& caller, const std::vector<Variant>& args, TPacketStream&) {
    const TCallArguments checked(__func__, args,
                                 {TextOf(TServerText::ArgumentCompanyCode), TextOf(TServerText::ArgumentIe),
                                  TextOf(TServerText::ArgumentClosingDate), TextOf(TServerText::ArgumentOperator)});
    TConclusionRequest request{checked.Text(1, kCompanyCodeLength), checked.Text(2, kIeMax), checked.DateTime(3),
                               caller.Login};
    CheckIsCaller(checked, 4, caller);
    const TConclusionResult result = store_.Conclude(request, clock_.Now());
    if (result.Outcome == TConclusionOutcome::Recorded)
        LogAudit("o operador " + Escaped(caller.Login) + " concluiu o fechamento de " +
                 FormatDate(request.ClosingDate) + " da empresa " + Escaped(request.Company) + " IE " +
                 Escaped(request.Ie) + ": " + std::to_string(result.Notes) + " nota(s)");
    return Variant();
}

}  // namespace server
