#pragma once
// What one connection's requests mean, without the sockets: the handshake
// first (server object, GUID, operator login and password), then every call
// as the authenticated operator, routed to the server object; the
// framework's re-authentication is answered here. Instead of the handshake a
// connection may carry one check of a login, and closes after it.
#include <optional>
#include <string>
#include <vector>

#include <msgpack.hpp>

#include "contract/TAuthenticator.h"
#include "contract/TServerObject.h"
#include "wire/RpcMessage.h"

namespace server {

// The reply to send, and whether the connection is to close once it is sent.
struct TRpcReply {
    TEncodedResponse Bytes;
    bool Close = false;
};

class TRpcDispatcher {
public:
    TRpcDispatcher(TAuthenticator& auth, const std::vector<TServerObject*>& objects, std::string peer);

    TRpcReply Handle(const msgpack::object& message);
    // The reply to a frame that could not be read; the connection closes after it.
    TRpcReply Refuse(const std::string& why);
    // The error reply to a call of the server object that is not run for
    // want of room for its reply (why goes to the log); the connection stays
    // open.
    TRpcReply Decline(const msgpack::object& message, const std::string& why);

    bool Authenticated() const { return caller_.has_value(); }
    // The method's name when message calls the server object (what the
    // reply budget admits); nullopt for the front end's own requests and for
    // what Handle will refuse.
    std::optional<std::string_view> ObjectMethod(const msgpack::object& message) const;

private:
    TRpcReply Connect(const TRpcRequest& request);
    TRpcReply VerifyLogin(const TRpcRequest& request);
    // The operator with this login and password; nullopt when refused, and
    // then refusal holds the reply, which closes the connection. step names
    // the call in the log.
    std::optional<TOperator> Authenticate(const TRpcRequest& request, std::string_view step, const std::string& login,
                                          const std::string& password, TRpcReply& refusal);
    TRpcReply Authorize(const TRpcRequest& request);
    TRpcReply Invoke(const TRpcRequest& request);
    TRpcReply Answer(const TRpcRequest& request, const Variant& result);
    // The error reply of refusal, with its text and code.
    TRpcReply Fail(std::uint32_t msgId, const EServerError& refusal, bool close = false);
    TRpcReply InternalError(const TRpcRequest& request, const std::string& cause, bool close = false);
    TServerObject* FindObject(const std::string& name) const;

    TAuthenticator& auth_;
    const std::vector<TServerObject*>& objects_;
    std::string peer_;
    TServerObject* object_ = nullptr;
    std::optional<TOperator> caller_;
};

}  // namespace server
