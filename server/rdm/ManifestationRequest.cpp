/*
 * Builds the sender's request from a remote call's positional arguments and refuses the first one
 * that breaks a rule. The helpers each check one argument and throw; the justification comes last
 * because its rule depends on the event already read.
 */
#include "ManifestationRequest.h"

#include <algorithm>
#include <unordered_map>

#include "contract/ServerMessages.h"
#include "core/Utf8.h"
#include "protocol/RdmPendenciasContract.h"
#include "store/AccessKey.h"
#include "store/FieldRules.h"

namespace server {

namespace {

constexpr TManifestationEvent kEvents[] = {TManifestationEvent::Confirmation, TManifestationEvent::Awareness,
                                           TManifestationEvent::Unknown, TManifestationEvent::NotDone};

// Checks the form of all keys first and looks for repeats in a second pass, when the counts are
// final. For keys A, B, A the refusal names A with 2. The map's views point into keys, which must
// not change while they are in use.
std::vector<std::string> CheckedKeys(const TCallArguments& args) {
    std::vector<std::string> keys = args.Texts(3);
    std::unordered_map<std::string_view, std::size_t> times;
    for (const std::string& key : keys) {
        if (const auto problem = AccessKeyProblem(key))
            throw Refusal<TServerText::ManifestationKeyInvalid>(args.Method(), *problem);
        ++times[key];
    }
    for (const std::string& key : keys)
        if (times[key] > 1)
            throw Refusal<TServerText::ManifestationKeyRepeated>(args.Method(), Quoted(key),
                                                                 std::to_string(times[key]));
    return keys;
}

// The code is compared with the known events before it becomes an enum value, so no other number
// gets through as one.
TManifestationEvent CheckedEvent(const TCallArguments& args) {
    const std::int64_t code = args.Integer(4);
    for (TManifestationEvent event : kEvents)
        if (static_cast<std::int64_t>(event) == code) return event;
    throw Refusal<TServerText::ManifestationEventUnknown>(args.Method(), std::to_string(code));
}

// Text made of blanks alone gives an empty view. For " ok " first is 1 and the last non-blank 2,
// so the length is 2 - 1 + 1 = 2.
std::string_view WithoutEndBlanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

void CheckJustification(TManifestationEvent event, std::string_view justification) {
    // Blanks are not trimmed for these events: a justification of a single space is refused too.
    if (event != TManifestationEvent::NotDone) {
        if (!justification.empty())
            throw Refusal<TServerText::JustificationNotTaken>(std::to_string(static_cast<int>(event)));
        return;
    }
    // Counts characters, not bytes, so an accented letter is one. Only the measure is trimmed; the
    // request keeps the text as received.
    const std::size_t length = Utf8::Length(WithoutEndBlanks(justification));
    if (length < protocol::kJustificationMin || length > protocol::kJustificationMax)
        throw Refusal<TServerText::JustificationLength>(std::to_string(length),
                                                        std::to_string(protocol::kJustificationMin),
                                                        std::to_string(protocol::kJustificationMax));
}

}  // namespace

TManifestationRequest ManifestationRequest(const TCallArguments& args, const TOperator& caller) {
    // Braces evaluate from left to right, so a bad key is reported before a bad event code.
    TManifestationRequest request{args.Text(1),       args.Text(2), CheckedKeys(args),
                                  CheckedEvent(args), args.Text(5), caller.Login};
    CheckJustification(request.Event, request.Justification);
    return request;
}

bool IsRegistered(const TManifestationOutcome& outcome) { return protocol::IsRegisteredReturnCode(outcome.Code); }

}  // namespace server
