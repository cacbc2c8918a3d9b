#pragma once
// A stand-in for rdmPendencias that records every call with its arguments, in
// order, and answers as the test scripted it. Calls arrive on the server's
// threads while the test waits in the screen, so everything is locked.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "contract/TServerObject.h"
#include "protocol/RdmPendenciasContract.h"

struct TRecordedCall {
    std::string Method;
    std::vector<Variant> Args;
    std::string Operator;  // the authenticated caller
};

class TRecordingServerObject : public server::TServerObject {
public:
    using TReply = std::function<Variant(const std::vector<Variant>& args)>;

    std::string_view Name() const override { return protocol::kRdmPendenciasName; }
    std::string_view Guid() const override { return protocol::kRdmPendenciasGuid; }

    // Every later call of method answers with reply; an unscripted method
    // answers with an error reply naming it.
    void On(const std::string& method, TReply reply);
    void Answer(const std::string& method, Variant value);
    // The call answers with an error reply carrying text.
    void Refuse(const std::string& method, const std::string& text);

    std::vector<TRecordedCall> Calls() const;
    std::vector<std::string> Methods() const;
    void ClearCalls();

    Variant Invoke(const server::TOperator& caller, std::string_view method, const std::vector<Variant>& args) override;

private:
    mutable std::mutex mutex_;
    std::map<std::string, TReply, std::less<>> replies_;
    std::vector<TRecordedCall> calls_;
};
