#include "TRpcDispatcher.h"

#include <strings.h>

#include "RpcLog.h"
#include "contract/ServerMessages.h"
#include "wire/EWireError.h"
#include "wire/RpcProtocol.h"

namespace server {
namespace {

bool AllTexts(const std::vector<Variant>& params, std::size_t count) {
    if (params.size() != count) return false;
    for (const Variant& param : params)
        if (param.Kind() != Variant::TKind::Text) return false;
    return true;
}

bool SameGuid(const std::string& a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

TRpcDispatcher::TRpcDispatcher(TAuthenticator& auth, const std::vector<TServerObject*>& objects, std::string peer)
    : auth_(auth), objects_(objects), peer_(std::move(peer)) {}

TRpcReply TRpcDispatcher::Refuse(const std::string& why) {
    LogRpc(peer_ + ": " + why + "; closing");
    return Fail(RpcProtocol::ConnectionMsgId, EServerError(why, TRpcErrorCode::UnreadableRequest), true);
}

TRpcReply TRpcDispatcher::Decline(const msgpack::object& message, const std::string& why) {
    TRpcRequest request;
    try {
        request = DecodeRequest(message);
    } catch (const EWireError&) {
        return Handle(message);  // refused as unreadable before anything runs
    }
    LogRpc(peer_ + ": " + Escaped(request.Method) + " declined: " + why);
    return Fail(request.MsgId, Refusal<TServerText::NoRoomForReply>(Escaped(request.Method)));
}

TRpcReply TRpcDispatcher::Handle(const msgpack::object& message) {
    TRpcRequest request;
    try {
        request = DecodeRequest(message);
    } catch (const EWireError& e) {
        // Without a msgid the client cannot tell which call failed: the reply
        // is about the connection. Before the handshake nothing is let by.
        if (!e.MsgId()) return Refuse(e.Message());
        if (!Authenticated()) LogRpc(peer_ + ": " + e.Message() + " before the handshake; closing");
        return Fail(*e.MsgId(), EServerError(e.Message(), TRpcErrorCode::UnreadableRequest), !Authenticated());
    }
    if (!Authenticated()) {
        if (request.Method == RpcProtocol::ConnectMethod) return Connect(request);
        if (request.Method == RpcProtocol::LoginMethod) return VerifyLogin(request);
        LogRpc(peer_ + ": called " + Escaped(request.Method) + " before the handshake; closing");
        return Fail(request.MsgId, Refusal<TServerText::HandshakeFirst>(RpcProtocol::ConnectMethod), true);
    }
    if (request.Method == RpcProtocol::ConnectMethod)
        return Fail(request.MsgId, Refusal<TServerText::AlreadyConnected>(Escaped(caller_->Login)));
    if (request.Method == RpcProtocol::AuthorizeMethod) return Authorize(request);
    return Invoke(request);
}

std::optional<std::string_view> TRpcDispatcher::ObjectMethod(const msgpack::object& message) const {
    if (!Authenticated() || message.type != msgpack::type::ARRAY || message.via.array.size != 4) return std::nullopt;
    const msgpack::object& method = message.via.array.ptr[2];
    if (method.type != msgpack::type::STR || message.via.array.ptr[3].type != msgpack::type::ARRAY) return std::nullopt;
    const std::string_view name(method.via.str.ptr, method.via.str.size);
    if (name == RpcProtocol::ConnectMethod || name == RpcProtocol::AuthorizeMethod) return std::nullopt;
    return name;
}

TServerObject* TRpcDispatcher::FindObject(const std::string& name) const {
    for (TServerObject* object : objects_)
        if (object->Name() == name) return object;
    return nullptr;
}

TRpcReply TRpcDispatcher::Connect(const TRpcRequest& request) {
    if (!AllTexts(request.Params, 4))
        return Fail(request.MsgId, Refusal<TServerText::ConnectArguments>(RpcProtocol::ConnectMethod), true);
    const std::string name = request.Params[0].AsString();
    const std::string guid = request.Params[1].AsString();
    const std::string login = request.Params[2].AsString();
    TServerObject* object = FindObject(name);
    if (!object) {
        LogRpc(peer_ + ": handshake refused: unknown server object " + Escaped(name));
        return Fail(request.MsgId, Refusal<TServerText::UnknownServerObject>(Escaped(name)), true);
    }
    if (!SameGuid(guid, object->Guid())) {
        LogRpc(peer_ + ": handshake refused: GUID " + Escaped(guid) + " does not match server object " + Escaped(name));
        return Fail(request.MsgId, Refusal<TServerText::GuidMismatch>(Escaped(guid), Escaped(name)), true);
    }
    TRpcReply refusal;
    std::optional<TOperator> caller = Authenticate(request, "handshake", login, request.Params[3].AsString(), refusal);
    if (!caller) return refusal;
    object_ = object;
    caller_ = std::move(caller);
    LogRpc(peer_ + ": operator " + Escaped(caller_->Login) + " connected to " + Escaped(name));
    return Answer(request, Variant(true));
}

TRpcReply TRpcDispatcher::VerifyLogin(const TRpcRequest& request) {
    if (!AllTexts(request.Params, 2))
        return Fail(request.MsgId, Refusal<TServerText::LoginArguments>(RpcProtocol::LoginMethod), true);
    TRpcReply refusal;
    const std::optional<TOperator> verified =
        Authenticate(request, "login check", request.Params[0].AsString(), request.Params[1].AsString(), refusal);
    if (!verified) return refusal;
    LogRpc(peer_ + ": login of operator " + Escaped(verified->Login) + " verified; closing");
    TRpcReply reply = Answer(request, Variant(true));
    reply.Close = true;
    return reply;
}

std::optional<TOperator> TRpcDispatcher::Authenticate(const TRpcRequest& request, std::string_view step,
                                                      const std::string& login, const std::string& password,
                                                      TRpcReply& refusal) {
    std::optional<TOperator> found;
    try {
        found = auth_.Authenticate(login, password);
    } catch (const std::exception& e) {
        refusal = InternalError(request, e.what(), true);
        return std::nullopt;
    }
    if (!found) {
        LogRpc(peer_ + ": " + std::string(step) + " refused for login " + Escaped(login) +
               ": login or password refused");
        refusal = Fail(request.MsgId, Refusal<TServerText::LoginRefused>(), true);
    }
    return found;
}

TRpcReply TRpcDispatcher::Authorize(const TRpcRequest& request) {
    if (!AllTexts(request.Params, 2))
        return Fail(request.MsgId, Refusal<TServerText::AuthorizeArguments>(RpcProtocol::AuthorizeMethod));
    try {
        const bool granted = auth_.Authorize(*caller_, request.Params[1].AsString(), request.Params[0].AsString());
        if (!granted)
            LogRpc(peer_ + ": operator " + Escaped(caller_->Login) + " not authorized for " +
                   Escaped(request.Params[0].AsString()));
        return Answer(request, Variant(granted));
    } catch (const EServerError& e) {
        return Fail(request.MsgId, e);
    } catch (const std::exception& e) {
        return InternalError(request, e.what());
    }
}

TRpcReply TRpcDispatcher::Invoke(const TRpcRequest& request) {
    try {
        const Variant result = object_->Invoke(*caller_, request.Method, request.Params);
        if (result.IsError()) return Fail(request.MsgId, EServerError(result.ErrorText()));
        return Answer(request, result);
    } catch (const EServerError& e) {
        return Fail(request.MsgId, e);
    } catch (const std::exception& e) {
        return InternalError(request, e.what());
    } catch (...) {
        return InternalError(request, "unknown exception");
    }
}

TRpcReply TRpcDispatcher::Answer(const TRpcRequest& request, const Variant& result) {
    try {
        return {EncodeResponse({request.MsgId, std::nullopt, result, std::nullopt}), false};
    } catch (const EWireError& e) {
        return InternalError(request, "its result cannot be sent: " + e.Message());
    }
}

TRpcReply TRpcDispatcher::Fail(std::uint32_t msgId, const EServerError& refusal, bool close) {
    return {EncodeResponse({msgId, refusal.what(), Variant(), static_cast<std::uint32_t>(refusal.Code())}), close};
}

TRpcReply TRpcDispatcher::InternalError(const TRpcRequest& request, const std::string& cause, bool close) {
    LogRpc(peer_ + ": " + Escaped(request.Method) + " failed: " + cause);
    return Fail(request.MsgId, Refusal<TServerText::InternalError>(Escaped(request.Method)), close);
}

}  // namespace server
