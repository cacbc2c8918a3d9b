#pragma once
// What one connection's requests mean, without the sockets: the handshake
// first (server object, GUID, operator login and password), then every call
// as the authenticated operator, routed to the server object; the
// framework's re-authentication is answered here. Instead of the handshake a
// connection may carry one check of a login, and closes after it.
//
// The requests that check a password ($connect, $login, $authorize) are
// answered in two steps, for the check runs elsewhere (TLoginChecks): Handle
// gives the check to run, and Finish the reply once its outcome is known.
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <msgpack.hpp>

#include "TLoginChecks.h"
#include "contract/TServerObject.h"
#include "wire/EWireError.h"
#include "wire/RpcMessage.h"
#include "wire/RpcProtocol.h"

namespace server {

// The reply to send, and whether the connection is to close once it is sent.
struct TRpcReply {
    TEncodedResponse Bytes;
    bool Close = false;
};

// A request whose reply waits for a password check. The caller fills in the
// client's address, runs Password, and passes the outcome to Finish.
struct TRpcCheck {
    TPasswordCheck Password;
    std::uint32_t MsgId = 0;
    std::string Method;
    TServerObject* Object = nullptr;  // $connect: the object the connection opens
};

using TRpcAnswer = std::variant<TRpcReply, TRpcCheck>;

// Where the parts of a reply's streamed packet go, encoded, as the call
// makes them, before its reply; from the thread that builds the packet.
using TPartSink = std::function<void(TEncodedResponse part)>;
// Asked before a call's packet takes more memory, whole or streamed: it
// will hold heldBytes beside the parts sent. Throws EServerError when there
// is no room, for the call to stop with that error; from the thread that
// builds the packet.
using TReplyRoom = std::function<void(std::size_t heldBytes)>;

class TRpcDispatcher {
public:
    // peer: how the log names the client, held by the session, which may learn
    // the client's own address (from a balancer's header) before the handshake.
    TRpcDispatcher(const std::vector<TServerObject*>& objects, const std::string& peer);

    // A call of the server object is always answered at once; given parts,
    // to a client that takes streamed packets, the reply may come after
    // parts of its packet; given room, its packet asks for memory as it grows.
    TRpcAnswer Handle(const msgpack::object& message, const TPartSink& parts = {}, const TReplyRoom& room = {});
    TRpcReply Finish(const TRpcCheck& check, const TCheckOutcome& outcome);
    // The reply to a frame that could not be read; the connection closes after it.
    TRpcReply Refuse(const std::string& why);
    TRpcReply Refuse(const EServerError& notice);
    // The error reply to a call of the server object that is not run for
    // want of room for its reply (why goes to the log); the connection stays
    // open.
    TRpcReply Decline(const msgpack::object& message, const std::string& why);

    bool Authenticated() const { return caller_.has_value(); }
    // The client has asked for packets of the version that streams.
    bool StreamsPackets() const { return packetVersion_ >= RpcProtocol::StreamedPacketVersion; }
    // A call of method may send parts of its reply's packet ahead of it.
    bool MayStream(std::string_view method) const { return StreamsPackets() && object_ && object_->MayStream(method); }
    // A call of method may answer with a big packet: it streams or takes long.
    bool MayAnswerBig(std::string_view method) const {
        return object_ && (object_->MayStream(method) || object_->MayTakeLong(method));
    }
    // A call of method may take long enough to hold up other connections.
    bool MayTakeLong(std::string_view method) const { return object_ && object_->MayTakeLong(method); }
    // The method's name when message calls the server object (what the
    // reply budget admits); nullopt for the front end's own requests and for
    // what Handle will refuse.
    std::optional<std::string_view> ObjectMethod(const msgpack::object& message) const;
    // What tells one call of the server object from another: its method
    // and its arguments as they came (message is one ObjectMethod names).
    static std::string CallKey(const msgpack::object& message);

private:
    TRpcReply Unreadable(const EWireError& error);
    TRpcAnswer Connect(const TRpcRequest& request);
    TRpcAnswer VerifyLogin(const TRpcRequest& request);
    TRpcAnswer Authorize(const TRpcRequest& request);
    TRpcReply AgreePacketVersion(const TRpcRequest& request);
    // The replies to a login's check ($connect, $login) and to $authorize's.
    TRpcReply Admit(const TRpcCheck& check, const TCheckOutcome& outcome);
    TRpcReply Authorized(const TRpcCheck& check, const TCheckOutcome& outcome);
    // Invoke runs the call, with its timing as a debug line when those are
    // written.
    TRpcReply Invoke(const TRpcRequest& request, const TPartSink& parts, const TReplyRoom& room);
    TRpcReply Run(const TRpcRequest& request, const TPartSink& parts, const TReplyRoom& room);
    TRpcReply Answer(std::uint32_t msgId, std::string_view method, const Variant& result);
    // The error reply of refusal, with its text and code.
    TRpcReply Fail(std::uint32_t msgId, const EServerError& refusal, bool close = false);
    TRpcReply InternalError(std::uint32_t msgId, std::string_view method, const std::string& cause, bool close = false);
    TServerObject* FindObject(const std::string& name) const;

    const std::vector<TServerObject*>& objects_;
    const std::string& peer_;
    TServerObject* object_ = nullptr;
    std::optional<TOperator> caller_;
    std::int64_t packetVersion_ = RpcProtocol::WholePacketVersion;
};

}  // namespace server
