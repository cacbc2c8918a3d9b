/*
 * Takes every remote call through one gate before its handler runs. InvokeStreamed finds the
 * declared method, checks the arguments, holds operator arguments against the session, checks the
 * right in the store and then calls the member function that handlers_ gives. The handlers
 * therefore read arguments by position without checking them again, and they pass the store's
 * answers on as packets or plain values. SetConclusao and SetManifestacao also leave an audit
 * line.
 */
#include "TRdmPendencias.h"

#include <algorithm>

#include "ManifestationRequest.h"
#include "PendenciasPackets.h"
#include "StoreFaultRefusal.h"
#include "TCallArguments.h"
#include "contract/ServerMessages.h"
#include "log/AuditLog.h"
#include "log/Escaped.h"
#include "store/DateText.h"
#include "store/FieldRules.h"

namespace server {

namespace {

using protocol::TRdmMethod;

// The operator a method names must be the one the connection authenticated:
// the argument is the client's claim, the session is the proof.
void CheckOperatorArguments(const TCallArguments& args, const protocol::TMethodSpec& method, const TOperator& caller) {
    // Argument positions count from 1, as in TCallArguments::Text. A method that declares no
    // operator argument passes through untouched.
    for (std::size_t position = 1; position <= method.Arguments.size(); ++position) {
        if (method.Arguments.At(position).Meaning != protocol::TArgumentMeaning::Operator) continue;
        const std::string named = args.Text(position);
        if (named != caller.Login)
            throw Refusal<TServerText::NotTheOperator>(args.Method(), Quoted(named), Quoted(caller.Login));
    }
}

// Null for a name that is not declared, so that the scheduling questions can answer false. The
// refusal of an unknown method is left to InvokeStreamed.
const protocol::TMethodSpec* DeclaredMethod(std::string_view name) {
    const std::optional<TRdmMethod> method = protocol::FindRdmMethod(name);
    return method ? &protocol::Spec(*method) : nullptr;
}

// The table is as long as the declarations; an entry left out would be
// value-initialised, naming the first method again out of its place.
template <typename THandlers>
consteval bool EveryMethodHasItsHandler(const THandlers& handlers) {
    // Besides a missing entry this catches two entries swapped: with SetConclusao moved to index
    // 3, the entry there would no longer equal the enumerator of value 3 and the build would stop.
    for (std::size_t i = 0; i < handlers.size(); ++i)
        if (handlers[i].Method != static_cast<TRdmMethod>(i)) return false;
    return true;
}

}  // namespace

// Indexed by the enumerator's value, so a new method goes in at the place of its declaration. The
// true for getPendencias makes InvokeStreamed skip CheckRight, which leaves the check to the
// handler.
constexpr std::array<TRdmPendencias::THandler, protocol::kRdmMethods.size()> TRdmPendencias::handlers_ = {{
    {TRdmMethod::getAbreTela, &TRdmPendencias::getAbreTela},
    {TRdmMethod::AtualizaDatasPendencias, &TRdmPendencias::AtualizaDatasPendencias},
    {TRdmMethod::getFiltroPendencia, &TRdmPendencias::getFiltroPendencia},
    {TRdmMethod::getPendencias, &TRdmPendencias::getPendencias, true},
    {TRdmMethod::SetConclusao, &TRdmPendencias::SetConclusao},
    {TRdmMethod::getResumoFechamentos, &TRdmPendencias::getResumoFechamentos},
    {TRdmMethod::SetManifestacao, &TRdmPendencias::SetManifestacao},
}};

TRdmPendencias::TRdmPendencias(TStore& store, const TClock& clock, unsigned listHelpers, TManifestationDesk* desk)
    : store_(store), clock_(clock), listHelpers_(listHelpers), desk_(desk) {
    // Checked in a member because handlers_ is private; both asserts are settled at compile time
    // and cost nothing when an object is built.
    static_assert(EveryMethodHasItsHandler(handlers_),
                  "handlers_ holds one member function for each declared method, in the declarations' order");
    static_assert(protocol::Spec(TRdmMethod::getPendencias).Right == protocol::TRight::OpenScreen,
                  "getPendencias checks the right to open the screen in its own read");
}

Variant TRdmPendencias::Invoke(const TOperator& caller, std::string_view method, const std::vector<Variant>& args) {
    return InvokeStreamed(caller, method, args, TPacketStream::None());
}

Variant TRdmPendencias::InvokeStreamed(const TOperator& caller, std::string_view method,
                                       const std::vector<Variant>& args, TPacketStream& stream) {
    // The order matters: the declaration must be found before the arguments can be checked against
    // it, and both checks come before the first read of the store, so a malformed call or one
    // naming another operator costs no query.
    const std::optional<TRdmMethod> found = protocol::FindRdmMethod(method);
    if (!found) throw Refusal<TServerText::UnknownMethod>(Quoted(method), Name());
    const protocol::TMethodSpec& declared = protocol::Spec(*found);
    const TCallArguments checked(declared, args);
    CheckOperatorArguments(checked, declared, caller);
    // No bounds check is needed: the table has one entry per declared method, and the
    // constructor's assert ties each index to its enumerator.
    const THandler& handler = handlers_[static_cast<std::size_t>(*found)];
    // The check of the right reads the store too, so it stands inside the try and its faults are
    // translated like the handler's own.
    try {
        if (!handler.ChecksItsRight) CheckRight(declared.Right, caller);
        return (this->*handler.Run)(caller, checked, stream);
    } catch (const EStoreError& e) {
        // A store error that has a refusal reaches the client as that refusal, worded for this
        // method. Any other goes on unchanged, as the bare throw keeps the original exception and
        // its type.
        if (auto refusal = StoreFaultRefusal(e, method)) throw *refusal;
        throw;
    }
}

bool TRdmPendencias::MayStream(std::string_view method) const {
    const protocol::TMethodSpec* declared = DeclaredMethod(method);
    return declared && declared->Scheduling.MayStream;
}

bool TRdmPendencias::MayTakeLong(std::string_view method) const {
    const protocol::TMethodSpec* declared = DeclaredMethod(method);
    return declared && declared->Scheduling.MayTakeLong;
}

// Reads the store on each call, so an operator deleted or disabled after logging in is refused at
// the next call that checks a right, without having to reconnect.
TOperatorRecord TRdmPendencias::CurrentRights(const TOperator& caller) {
    auto record = store_.FindOperator(caller.Login);
    if (!record) throw Refusal<TServerText::OperatorGone>(Quoted(caller.Login));
    if (!record->Enabled) throw Refusal<TServerText::OperatorDisabled>(Quoted(caller.Login));
    return *record;
}

void TRdmPendencias::CheckRight(protocol::TRight right, const TOperator& caller) {
    switch (right) {
        case protocol::TRight::OpenScreen:
            if (!CurrentRights(caller).MayOpenScreen)
                throw Refusal<TServerText::MayNotOpenScreen>(Quoted(caller.Login));
            return;
        case protocol::TRight::Manifest:
            if (!CurrentRights(caller).MayManifest) throw Refusal<TServerText::MayNotManifest>(Quoted(caller.Login));
            return;
        // The store checks it in the conclusion's own transaction, so that a
        // right withdrawn meanwhile cannot slip between the check and the write.
        case protocol::TRight::Conclude:
        case protocol::TRight::None: return;
    }
}

Variant TRdmPendencias::getAbreTela(const TOperator& caller, const TCallArguments&, TPacketStream&) {
    // Asks the store directly instead of through CurrentRights, so that an operator who is gone,
    // disabled or without the right gets a plain false here rather than a refusal.
    const auto record = store_.FindOperator(caller.Login);
    if (!record || !record->Enabled || !record->MayOpenScreen) return false;
    // The screen asks for the refresh of the dates only after a yes, so a
    // concluded closing must move on here or its next one would never show.
    store_.BringClosingsCurrent();
    return store_.AnyDueClosing(clock_.Today());
}

Variant TRdmPendencias::AtualizaDatasPendencias(const TOperator&, const TCallArguments&, TPacketStream&) {
    store_.BringClosingsCurrent();
    return Variant();
}

Variant TRdmPendencias::getFiltroPendencia(const TOperator&, const TCallArguments&, TPacketStream&) {
    return FilterPacket(store_.DueClosings(clock_.Today()));
}

// The right to open the screen is checked in the list's own read: a 50-note
// list is then one read of the store, not two.
Variant TRdmPendencias::getPendencias(const TOperator& caller, const TCallArguments& args, TPacketStream& stream) {
    // The login goes along so that the read can check the right. Dropping it would leave the list
    // unguarded, since the table tells InvokeStreamed not to check.
    return AwaitingNotesPacket(store_, listHelpers_, args.Text(1), args.Text(2), stream, caller.Login);
}

Variant TRdmPendencias::getResumoFechamentos(const TOperator&, const TCallArguments&, TPacketStream&) {
    // Taken once, so that the query and the packet speak of the same day even when midnight passes
    // between them.
    const TDateTime today = clock_.Today();
    return ClosingOverviewPacket(store_.ClosingOverviews(today), today);
}

Variant TRdmPendencias::SetConclusao(const TOperator& caller, const TCallArguments& args, TPacketStream&) {
    // The operator recorded is the session's login, not a text from the arguments. The store also
    // needs it to check the right to conclude within its transaction.
    const TConclusionRequest request{args.Text(1), args.Text(2), args.DateTime(3), caller.Login};
    const TConclusionResult result = store_.Conclude(request, clock_.Now());
    // Only a conclusion that the store recorded is audited. The client gets the same empty Variant
    // whatever the outcome.
    if (result.Outcome == TConclusionOutcome::Recorded)
        LogAudit({caller.Login, "",
                  "o operador " + Escaped(caller.Login) + " concluiu o fechamento de " +
                      FormatDate(request.ClosingDate) + " da empresa " + Escaped(request.Company) + " IE " +
                      Escaped(request.Ie) + ": " + std::to_string(result.Notes) + " nota(s)"});
    return Variant();
}

// The outcomes come back once every lot is settled: the client waits under its
// progress window, so no progress goes out meanwhile.
Variant TRdmPendencias::SetManifestacao(const TOperator& caller, const TCallArguments& args, TPacketStream&) {
    // The desk is optional, so this comes before any use of the pointer and before the request is
    // built.
    if (!desk_) throw Refusal<TServerText::ManifestationUnavailable>();
    const TManifestationRequest request = ManifestationRequest(args, caller);
    const std::vector<TManifestationOutcome> outcomes = desk_->Manifest(request, {});
    // Outcomes can differ from note to note, so the audit line gives both numbers: five keys sent
    // with three registered reads "3 de 5". It is written even when none was registered.
    const auto registered = std::count_if(outcomes.begin(), outcomes.end(), IsRegistered);
    LogAudit({caller.Login, "",
              "o operador " + Escaped(caller.Login) + " manifestou o evento " +
                  std::to_string(static_cast<int>(request.Event)) + " da empresa " + Escaped(request.Company) + " IE " +
                  Escaped(request.Ie) + ": " + std::to_string(registered) + " de " +
                  std::to_string(request.AccessKeys.size()) + " nota(s) registrada(s)"});
    return ManifestationOutcomesPacket(outcomes);
}

}  // namespace server
