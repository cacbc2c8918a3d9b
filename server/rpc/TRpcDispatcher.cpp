/*
 * Turns one connection's decoded messages into replies or password checks. Handle decodes the
 * request and picks its path by whether caller_ is set: before that only a handshake or a login
 * check is taken, afterwards calls go through Invoke and Run to the server object. A password
 * check leaves as a TRpcCheck and comes back through Finish, which changes the connection's state
 * only when a handshake is accepted. Replies are built by Answer, Fail and InternalError, and the
 * Close flag they carry tells the session whether the connection goes on.
 */
#include "TRpcDispatcher.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "RpcLog.h"
#include "contract/ServerMessages.h"
#include "log/LogMessages.h"
#include "wire/EWireError.h"
#include "wire/RpcProtocol.h"

namespace server {
namespace {

// The count must match exactly, so a caller may index params up to count - 1 and read each as text
// once this returns true.
bool AllTexts(const std::vector<Variant>& params, std::size_t count) {
    if (params.size() != count) return false;
    for (const Variant& param : params)
        if (param.Kind() != Variant::TKind::Text) return false;
    return true;
}

// Letter case is ignored. Lengths are compared first, so strncasecmp stays within both texts and a
// mere prefix does not match.
bool SameGuid(const std::string& a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The stream of one call's packet: each piece goes to the sink, when there
// is one, as a part of the reply to the call's msgid; the packet's growth
// asks room of room, when there is one.
class TPartsOf final : public TPacketStream {
public:
    // Keeps references to sink and room, not copies: both must outlive the stream, which Run
    // creates for a single call.
    TPartsOf(std::uint32_t msgId, const TPartSink& sink, const TReplyRoom& room)
        : msgId_(msgId), sink_(sink), room_(room) {}
    bool Open() const override { return static_cast<bool>(sink_); }
    // Calls the sink without testing it, so a sender asks Open first; an empty std::function would
    // throw here.
    void Send(TDataPacket bytes) override { sink_(EncodePart(msgId_, std::move(bytes))); }
    void Reserve(std::size_t heldBytes) override {
        // When room throws, the exception passes through the code building the packet up to Run,
        // which turns it into the call's error reply.
        if (room_) room_(heldBytes);
    }

private:
    std::uint32_t msgId_;
    const TPartSink& sink_;
    const TReplyRoom& room_;
};

}  // namespace

TRpcDispatcher::TRpcDispatcher(const std::vector<TServerObject*>& objects, const std::string& peer)
    : objects_(objects), peer_(peer) {}

TRpcReply TRpcDispatcher::Refuse(const std::string& why) {
    return Refuse(EServerError(why, TRpcErrorCode::UnreadableRequest));
}

TRpcReply TRpcDispatcher::Refuse(const EServerError& notice) {
    LogRpc(peer_ + ": " + notice.what() + "; closing");
    return Fail(RpcProtocol::ConnectionMsgId, notice, true);
}

TRpcReply TRpcDispatcher::Decline(const msgpack::object& message, const std::string& why) {
    // The request is decoded for its msgid and method, so that the client can match the error to
    // its call; nothing is run.
    TRpcRequest request;
    try {
        request = DecodeRequest(message);
    } catch (const EWireError& e) {
        return Unreadable(e);  // refused as unreadable before anything runs
    }
    LogRpc(peer_ + ": " + Escaped(request.Method) + " declined: " + why);
    return Fail(request.MsgId, Refusal<TServerText::NoRoomForReply>(Escaped(request.Method)));
}

TRpcAnswer TRpcDispatcher::Handle(const msgpack::object& message, const TPartSink& parts, const TReplyRoom& room) {
    TRpcRequest request;
    try {
        request = DecodeRequest(message);
    } catch (const EWireError& e) {
        return Unreadable(e);
    }
    // The handshake gate: any other method closes the connection, so nothing below runs without
    // caller_ set.
    if (!Authenticated()) {
        if (request.Method == RpcProtocol::ConnectMethod) return Connect(request);
        if (request.Method == RpcProtocol::LoginMethod) return VerifyLogin(request);
        LogRpc(peer_ + ": called " + Escaped(request.Method) + " before the handshake; closing");
        return Fail(request.MsgId, Refusal<TServerText::HandshakeFirst>(RpcProtocol::ConnectMethod), true);
    }
    // A repeated handshake gets an error but keeps the connection, its operator and its object as
    // they were.
    if (request.Method == RpcProtocol::ConnectMethod)
        return Fail(request.MsgId, Refusal<TServerText::AlreadyConnected>(Escaped(caller_->Login)));
    if (request.Method == RpcProtocol::AuthorizeMethod) return Authorize(request);
    if (request.Method == RpcProtocol::PacketVersionMethod) return AgreePacketVersion(request);
    return Invoke(request, parts, room);
}

TRpcReply TRpcDispatcher::Finish(const TRpcCheck& check, const TCheckOutcome& outcome) {
    // A failure that carries a code is passed on with its own text. One without a code is logged
    // in full, and the client gets the general internal error. Either closes the connection before
    // the handshake, while a failed $authorize leaves it open.
    if (outcome.Kind == TCheckOutcome::TKind::Failed && outcome.Code)
        return Fail(check.MsgId, EServerError(outcome.Text, *outcome.Code), !Authenticated());
    if (outcome.Kind == TCheckOutcome::TKind::Failed)
        return InternalError(check.MsgId, check.Method, outcome.Text, !Authenticated());
    return check.Method == RpcProtocol::AuthorizeMethod ? Authorized(check, outcome) : Admit(check, outcome);
}

// Without a msgid the client cannot tell which call failed: the reply is
// about the connection. Before the handshake nothing is let by.
// A text argument that is not UTF-8 was read whole: it is the argument that
// is wrong, not the request.
TRpcReply TRpcDispatcher::Unreadable(const EWireError& error) {
    if (!error.MsgId()) return Refuse(error.Message());
    if (!Authenticated()) LogRpc(peer_ + ": " + error.Message() + " before the handshake; closing");
    const std::optional<TWireTextFault>& text = error.TextFault();
    if (text && text->Argument > 0)
        return Fail(*error.MsgId(),
                    Refusal<TServerText::RequestTextNotUtf8>(Escaped(text->Method), std::to_string(text->Argument),
                                                             std::to_string(text->Byte)),
                    !Authenticated());
    return Fail(*error.MsgId(), EServerError(error.Message(), TRpcErrorCode::UnreadableRequest), !Authenticated());
}

// Looks at the raw message without decoding it: four elements, the method third and the arguments
// fourth. The name returned points into the message's own memory, so it is good only while the
// message lives.
std::optional<std::string_view> TRpcDispatcher::ObjectMethod(const msgpack::object& message) const {
    if (!Authenticated() || message.type != msgpack::type::ARRAY || message.via.array.size != 4) return std::nullopt;
    const msgpack::object& method = message.via.array.ptr[2];
    if (method.type != msgpack::type::STR || message.via.array.ptr[3].type != msgpack::type::ARRAY) return std::nullopt;
    const std::string_view name(method.via.str.ptr, method.via.str.size);
    if (name == RpcProtocol::ConnectMethod || name == RpcProtocol::AuthorizeMethod ||
        name == RpcProtocol::PacketVersionMethod)
        return std::nullopt;
    return name;
}

// Reads elements 2 and 3 unchecked, hence the need for a message ObjectMethod has accepted. Each
// packed value carries its own length, so two calls cannot run together into one key: method "ab"
// with ["c"] gives 3 bytes for the name and 3 for the arguments.
std::string TRpcDispatcher::CallKey(const msgpack::object& message) {
    msgpack::sbuffer key;
    msgpack::pack(key, message.via.array.ptr[2]);
    msgpack::pack(key, message.via.array.ptr[3]);
    return std::string(key.data(), key.size());
}

// Names match exactly, letter case included, and the first match wins; nullptr when there is none.
TServerObject* TRpcDispatcher::FindObject(const std::string& name) const {
    for (TServerObject* object : objects_)
        if (object->Name() == name) return object;
    return nullptr;
}

TRpcAnswer TRpcDispatcher::Connect(const TRpcRequest& request) {
    // Arguments are the object's name, its GUID, the login and the password, checked in that order
    // of cost: the password check is handed out only once object and GUID agree. Each refusal
    // closes the connection.
    if (!AllTexts(request.Params, 4))
        return Fail(request.MsgId, Refusal<TServerText::ConnectArguments>(RpcProtocol::ConnectMethod), true);
    const std::string name = request.Params[0].AsString();
    const std::string guid = request.Params[1].AsString();
    TServerObject* object = FindObject(name);
    if (!object) {
        LogRpc(peer_ + ": handshake refused: unknown server object " + Escaped(name));
        return Fail(request.MsgId, Refusal<TServerText::UnknownServerObject>(Escaped(name)), true);
    }
    if (!SameGuid(guid, object->Guid())) {
        LogRpc(peer_ + ": handshake refused: GUID " + Escaped(guid) + " does not match server object " + Escaped(name));
        return Fail(request.MsgId, Refusal<TServerText::GuidMismatch>(Escaped(guid), Escaped(name)), true);
    }
    TPasswordCheck password{{}, request.Params[2].AsString(), request.Params[3].AsString(), {}, {}};
    // The object travels in the check rather than into object_, so the connection stays
    // unauthenticated until Admit sees the outcome.
    return TRpcCheck{std::move(password), request.MsgId, request.Method, object};
}

TRpcAnswer TRpcDispatcher::VerifyLogin(const TRpcRequest& request) {
    if (!AllTexts(request.Params, 2))
        return Fail(request.MsgId, Refusal<TServerText::LoginArguments>(RpcProtocol::LoginMethod), true);
    TPasswordCheck password{{}, request.Params[0].AsString(), request.Params[1].AsString(), {}, {}};
    // No object goes with this check: Admit closes after a login check and does not read it.
    return TRpcCheck{std::move(password), request.MsgId, request.Method, nullptr};
}

TRpcAnswer TRpcDispatcher::Authorize(const TRpcRequest& request) {
    if (!AllTexts(request.Params, 2))
        return Fail(request.MsgId, Refusal<TServerText::AuthorizeArguments>(RpcProtocol::AuthorizeMethod));
    // The login is the connection's own operator, not something the client sends: the request
    // gives just the operation and a password, in that order.
    TPasswordCheck password{{}, caller_->Login, request.Params[1].AsString(), caller_, request.Params[0].AsString()};
    return TRpcCheck{std::move(password), request.MsgId, request.Method, nullptr};
}

// A refused login is named in the log by its tag alone: it may be a
// password typed into the login field.
TRpcReply TRpcDispatcher::Admit(const TRpcCheck& check, const TCheckOutcome& outcome) {
    const bool handshake = check.Method == RpcProtocol::ConnectMethod;
    if (outcome.Kind != TCheckOutcome::TKind::Accepted) {
        // Refused: checked and wrong; otherwise not checked (throttled, or no room to check).
        const bool refused = outcome.Kind == TCheckOutcome::TKind::Refused;
        // A refused login gets one fixed text that does not say whether login or password was
        // wrong; an unchecked one gets the outcome's own text and a code that tells the two apart.
        const EServerError refusal =
            refused ? Refusal<TServerText::LoginRefused>() : EServerError(outcome.Text, TRpcErrorCode::LoginNotChecked);
        // A wrong password is a security event; a login left unchecked is not.
        LogRpc(peer_ + ": " + (handshake ? "handshake" : "login check") + " refused for login " + outcome.LoginTag +
                   ": " + (refused ? "login or password refused" : outcome.Text),
               refused ? ELogLevel::Warning : ELogLevel::Info);
        return Fail(check.MsgId, refusal, true);
    }
    // A verified login leaves caller_ empty, so the connection does not become authenticated by
    // it; the reply is true and then it closes.
    if (!handshake) {
        LogRpc(peer_ + ": login of operator " + Escaped(outcome.Operator->Login) + " verified; closing");
        TRpcReply reply = Answer(check.MsgId, check.Method, Variant(true));
        reply.Close = true;
        return reply;
    }
    // Set together, and nowhere else: Run dereferences both on the strength of Authenticated(),
    // which tests caller_ alone. Connect has made sure that Object is not null.
    object_ = check.Object;
    caller_ = outcome.Operator;
    LogRpc(peer_ + ": operator " + Escaped(caller_->Login) + " connected to " + Escaped(object_->Name()));
    return Answer(check.MsgId, check.Method, Variant(true));
}

TRpcReply TRpcDispatcher::Authorized(const TRpcCheck& check, const TCheckOutcome& outcome) {
    // A check that was not made is an error, so the client does not take it for a wrong password.
    // A refusal is an ordinary answer of false, and the connection stays open.
    if (outcome.Kind == TCheckOutcome::TKind::Deferred)
        return Fail(check.MsgId, EServerError(outcome.Text, TRpcErrorCode::LoginNotChecked));
    const bool granted = outcome.Kind == TCheckOutcome::TKind::Accepted;
    if (!granted)
        LogRpc(peer_ + ": operator " + Escaped(caller_->Login) + " not authorized for " +
                   Escaped(check.Password.Operation),
               ELogLevel::Warning);
    return Answer(check.MsgId, check.Method, Variant(granted));
}

// The newest version both ends read; from then on the connection's replies
// may stream.
TRpcReply TRpcDispatcher::AgreePacketVersion(const TRpcRequest& request) {
    const std::vector<Variant>& params = request.Params;
    // The order of the tests matters: the size before params[0] is touched, the kind before it is
    // read as an integer.
    if (params.size() != 1 || params[0].Kind() != Variant::TKind::Integer || params[0].AsInteger() < 1)
        return Fail(request.MsgId, Refusal<TServerText::PacketVersionArgument>(RpcProtocol::PacketVersionMethod));
    // A client asking for more than StreamedPacketVersion is given that version; one asking for
    // less gets its own number back, and its packets stay whole. A later request replaces the
    // earlier agreement.
    packetVersion_ = std::min(params[0].AsInteger(), RpcProtocol::StreamedPacketVersion);
    return Answer(request.MsgId, request.Method, Variant(packetVersion_));
}

TRpcReply TRpcDispatcher::Invoke(const TRpcRequest& request, const TPartSink& parts, const TReplyRoom& room) {
    // The clock and the formatting are spent only when debug lines are written.
    if (!LogWritten(ELogLevel::Debug)) return Run(request, parts, room);
    const auto start = std::chrono::steady_clock::now();
    TRpcReply reply = Run(request, parts, room);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.3f", took.count());
    // Turns "12.345" into "12,345".
    std::replace(ms, ms + std::strlen(ms), '.', ',');  // the decimal comma of the log's Portuguese
    LogRpc(Message<TLogText::CallTook>(peer_, Escaped(request.Method), ms), ELogLevel::Debug);
    return reply;
}

// A whole packet goes through the stream too when it asks room as it grows.
TRpcReply TRpcDispatcher::Run(const TRpcRequest& request, const TPartSink& parts, const TReplyRoom& room) {
    try {
        // Declared before the stream and as a named object, because the stream keeps a reference
        // to the sink chosen; a temporary would be gone by the time the call runs.
        const TPartSink noParts;
        TPartsOf stream(request.MsgId, StreamsPackets() ? parts : noParts, room);
        const Variant result = stream.Open() || room
                                   ? object_->InvokeStreamed(*caller_, request.Method, request.Params, stream)
                                   : object_->Invoke(*caller_, request.Method, request.Params);
        // An object may report failure by an error value as well as by an exception; both become
        // an error reply on an open connection.
        if (result.IsError()) return Fail(request.MsgId, EServerError(result.ErrorText()));
        return Answer(request.MsgId, request.Method, result);
    } catch (const EServerError& e) {
        return Fail(request.MsgId, e);
    } catch (const std::exception& e) {
        return InternalError(request.MsgId, request.Method, e.what());
    } catch (...) {
        return InternalError(request.MsgId, request.Method, "unknown exception");
    }
}

TRpcReply TRpcDispatcher::Answer(std::uint32_t msgId, std::string_view method, const Variant& result) {
    try {
        return {EncodeResponse({msgId, std::nullopt, result, std::nullopt}), false};
    } catch (const EWireError& e) {
        return InternalError(msgId, method, "its result cannot be sent: " + e.Message());
    }
}

TRpcReply TRpcDispatcher::Fail(std::uint32_t msgId, const EServerError& refusal, bool close) {
    return {EncodeResponse({msgId, refusal.what(), Variant(), static_cast<std::uint32_t>(refusal.Code())}), close};
}

TRpcReply TRpcDispatcher::InternalError(std::uint32_t msgId, std::string_view method, const std::string& cause,
                                        bool close) {
    // The cause is written to the log alone; the client is told just which method failed.
    LogRpc(peer_ + ": " + Escaped(method) + " failed: " + cause, ELogLevel::Error);
    return Fail(msgId, Refusal<TServerText::InternalError>(Escaped(method)), close);
}

}  // namespace server
