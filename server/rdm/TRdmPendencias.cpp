/*
 * Answers the remote calls of the pending closings screen. Invoke finds the method by name and
 * runs it; the method checks its arguments, compares any operator named with the authenticated
 * caller, and works through the store. The methods that refresh dates or list closings and notes
 * read the caller's rights from the store at each call, not from the session, so a right withdrawn
 * takes effect on an open connection.
 */
#include "TRdmPendencias.h"

#include "PendenciasPackets.h"
#include "TCallArguments.h"
#include "rpc/AuditLog.h"
#include "rpc/RpcLog.h"
#include "store/DateText.h"
#include "store/FieldRules.h"

namespace server {

namespace {

// The operator a method names must be the one the connection authenticated:
// the argument is the client's claim, the session is the proof.
void CheckIsCaller(const TCallArguments& args, std::size_t position, const TOperator& caller) {
    // Read as any text argument, so a wrong kind or an overlong login is refused before the
    // comparison, which is exact and case-sensitive.
    const std::string named = args.Text(position, kLoginMax);
    if (named != caller.Login)
        args.Fail(position, Quoted(named) + " is not the authenticated operator " + Quoted(caller.Login));
}

}  // namespace

// The keys are the names clients send, so renaming one breaks its callers. std::less<> lets find
// take a string_view without building a string.
const std::map<std::string, TRdmPendencias::TMethod, std::less<>> TRdmPendencias::methods_ = {
    {"getAbreTela", &TRdmPendencias::getAbreTela},
    {"AtualizaDatasPendencias", &TRdmPendencias::AtualizaDatasPendencias},
    {"getFiltroPendencia", &TRdmPendencias::getFiltroPendencia},
    {"getPendencias", &TRdmPendencias::getPendencias},
    {"SetConclusao", &TRdmPendencias::SetConclusao},
};

TRdmPendencias::TRdmPendencias(TStore& store, const TClock& clock, unsigned packetBuilders)
    : store_(store), clock_(clock), packetBuilders_(packetBuilders) {}

// An EServerError from a method gets the method's name in front, as in "getPendencias: operator
// ... is disabled". Other exceptions pass through unchanged for the front end to log.
Variant TRdmPendencias::Invoke(const TOperator& caller, std::string_view method, const std::vector<Variant>& args) {
    const auto found = methods_.find(method);
    if (found == methods_.end()) throw EServerError("unknown method " + Quoted(method) + " of " + std::string(Name()));
    try {
        return (this->*found->second)(caller, args);
    } catch (const EServerError& e) {
        throw EServerError(found->first + ": " + e.what());
    }
}

// Throws for an operator deleted or disabled since the handshake, so callers need only test the
// right they want.
TOperatorRecord TRdmPendencias::CurrentRights(const TOperator& caller) {
    auto record = store_.FindOperator(caller.Login);
    if (!record) throw EServerError("operator " + Quoted(caller.Login) + " no longer exists");
    if (!record->Enabled) throw EServerError("operator " + Quoted(caller.Login) + " is disabled");
    return *record;
}

void TRdmPendencias::CheckMayOpenScreen(const TOperator& caller) {
    if (!CurrentRights(caller).MayOpenScreen)
        throw EServerError("operator " + Quoted(caller.Login) + " may not open this screen");
}

// Here a missing right is an answer, not an error: a caller who is unknown, disabled or without
// the right gets false, where the other screen methods throw through CheckMayOpenScreen. False
// also means that no closing is due today.
Variant TRdmPendencias::getAbreTela(const TOperator& caller, const std::vector<Variant>& args) {
    const TCallArguments checked(args, {"operator"});
    CheckIsCaller(checked, 1, caller);
    const auto record = store_.FindOperator(caller.Login);
    if (!record || !record->Enabled || !record->MayOpenScreen) return false;
    // The screen asks for the refresh of the dates only after a yes, so a
    // concluded closing must move on here or its next one would never show.
    store_.BringClosingsCurrent();
    return store_.AnyDueClosing(clock_.Today());
}

Variant TRdmPendencias::AtualizaDatasPendencias(const TOperator& caller, const std::vector<Variant>& args) {
    const TCallArguments checked(args, {});
    CheckMayOpenScreen(caller);
    store_.BringClosingsCurrent();
    return Variant();
}

Variant TRdmPendencias::getFiltroPendencia(const TOperator& caller, const std::vector<Variant>& args) {
    const TCallArguments checked(args, {});
    CheckMayOpenScreen(caller);
    // Today comes from the injected clock, as in getAbreTela, so both judge what is due by the
    // same source.
    return FilterPacket(store_.DueClosings(clock_.Today()));
}

Variant TRdmPendencias::getPendencias(const TOperator& caller, const std::vector<Variant>& args) {
    const TCallArguments checked(args, {"company code", "IE"});
    // Both texts are checked before the rights are read, so a malformed call fails without a query
    // for the operator.
    const std::string company = checked.Text(1, kCompanyCodeLength), ie = checked.Text(2, kIeMax);
    CheckMayOpenScreen(caller);
    return AwaitingNotesPacket(store_, packetBuilders_, company, ie);
}

Variant TRdmPendencias::SetConclusao(const TOperator& caller, const std::vector<Variant>& args) {
    const TCallArguments checked(args, {"company code", "IE", "closing date", "operator"});
    // Braces evaluate from left to right, so the first bad argument is the one reported. The
    // operator recorded is the session's login; the fourth argument is only compared with it.
    TConclusionRequest request{checked.Text(1, kCompanyCodeLength), checked.Text(2, kIeMax), checked.DateTime(3),
                               caller.Login};
    CheckIsCaller(checked, 4, caller);
    // Comes after the check of the operator, so a call naming someone else changes nothing in the
    // store.
    const TConclusionResult result = store_.Conclude(request, clock_.Now());
    // Logged after the store has answered, and just for the Recorded outcome, so a conclusion that
    // throws leaves no audit line. The client's texts go through Escaped.
    if (result.Outcome == TConclusionOutcome::Recorded)
        LogAudit("o operador " + Escaped(caller.Login) + " concluiu o fechamento de " +
                 FormatDate(request.ClosingDate) + " da empresa " + Escaped(request.Company) + " IE " +
                 Escaped(request.Ie) + ": " + std::to_string(result.Notes) + " nota(s)");
    return Variant();
}

}  // namespace server
