#pragma once
// What the network front end needs of a remote data module: its name and
// GUID for the handshake, and late-bound calls of its methods by name.
#include <string>
#include <string_view>
#include <vector>

#include "EServerError.h"
#include "TOperator.h"
#include "TPacketStream.h"
#include "core/Variant.h"

namespace server {

class TServerObject {
public:
    virtual ~TServerObject() = default;
    // What a handshake names the object by; for rdmPendencias
    // protocol::kRdmPendenciasName and kRdmPendenciasGuid
    // (protocol/RdmPendenciasContract.h).
    virtual std::string_view Name() const = 0;
    virtual std::string_view Guid() const = 0;

    // Runs method with args on behalf of caller. A failure the client must
    // see (unknown method, bad arguments, refused right, no such closing)
    // throws EServerError, whose text goes back in the error reply; any other
    // exception is logged and answered with a generic error text.
    virtual Variant Invoke(const TOperator& caller, std::string_view method, const std::vector<Variant>& args) = 0;
    // Whether method's reply may stream, through InvokeStreamed.
    virtual bool MayStream(std::string_view /*method*/) const { return false; }
    // Whether a call of method may take long enough (a query over many
    // notes, a write of many) to hold up the other connections served
    // beside its own; such a call runs apart from them.
    virtual bool MayTakeLong(std::string_view /*method*/) const { return false; }
    // Invoke for a client that may take the reply's data packet streamed: a
    // method may send its first bytes to stream while it builds the rest.
    // By default the reply is whole.
    virtual Variant InvokeStreamed(const TOperator& caller, std::string_view method, const std::vector<Variant>& args,
                                   TPacketStream&) {
        return Invoke(caller, method, args);
    }

    // The front end is quiet after big replies: the object frees what it
    // keeps for the next calls and can do without (caches), before the
    // allocator gives free memory back to the system.
    virtual void ReleaseMemory() {}
};

}  // namespace server
