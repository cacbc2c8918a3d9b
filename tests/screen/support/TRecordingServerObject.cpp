/*
 * Answers server calls from a table of scripted replies and keeps a log of the calls. Answer and
 * Refuse wrap their value in a function and store it through On, where a later script for a method
 * replaces the earlier one. Invoke logs the call, then looks up that function and runs it.
 */
#include "TRecordingServerObject.h"

void TRecordingServerObject::On(const std::string& method, TReply reply) {
    std::lock_guard lock(mutex_);
    replies_[method] = std::move(reply);
}

void TRecordingServerObject::Answer(const std::string& method, Variant value) {
    On(method, [value](const std::vector<Variant>&) { return value; });
}

void TRecordingServerObject::Refuse(const std::string& method, const std::string& text) {
    On(method, [text](const std::vector<Variant>&) -> Variant { throw server::EServerError(text); });
}

std::vector<TRecordedCall> TRecordingServerObject::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> TRecordingServerObject::Methods() const {
    std::vector<std::string> methods;
    for (const TRecordedCall& call : Calls()) methods.push_back(call.Method);
    return methods;
}

void TRecordingServerObject::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

Variant TRecordingServerObject::Invoke(const server::TOperator& caller, std::string_view method,
                                       const std::vector<Variant>& args) {
    TReply reply;
    {
        std::lock_guard lock(mutex_);
        // Logged before the lookup, so a call with no scripted reply still shows in Calls().
        calls_.push_back({std::string(method), args, caller.Login});
        auto found = replies_.find(method);
        if (found == replies_.end()) throw server::EServerError("no reply scripted for " + std::string(method));
        // Copied so that it runs after the lock is released; a reply that called On or Calls under
        // the lock would deadlock on the non-recursive mutex.
        reply = found->second;
    }
    return reply(args);
}
