/*
 * Turns requests and responses into msgpack bytes and back. The encoders write the four-item array
 * in wire order and leave argument and result values to PackVariant. The decoders first pass the
 * object through Fields, which checks the frame, and only then read the items behind the pointer
 * it returns. A result that is a data packet bypasses the packer: only its head is built, and its
 * bytes travel beside it in Body.
 */
#include "RpcMessage.h"

#include <limits>

#include "EWireError.h"
#include "MsgpackVariant.h"
#include "RpcProtocol.h"
#include "RpcReplyHead.h"
#include "core/Utf8.h"

namespace {

using Packer = msgpack::packer<msgpack::sbuffer>;

// Writes the length and then exactly that many bytes, with no check of the encoding:
// EncodeTextRequest checks its arguments before calling this, and EncodeResponse passes its error
// text through Sanitised.
void PackText(Packer& packer, std::string_view text) {
    packer.pack_str(static_cast<std::uint32_t>(text.size()));
    packer.pack_str_body(text.data(), static_cast<std::uint32_t>(text.size()));
}

std::string Sanitised(std::string_view text) {
    if (Utf8::IsValid(text)) return std::string(text);
    std::string out;
    // The loop has no step of its own: Decode moves offset past what it read.
    for (std::size_t offset = 0; offset < text.size();) Utf8::Append(out, Utf8::Decode(text, offset));
    return out;
}

const char* TypeName(msgpack::type::object_type type) {
    switch (type) {
        case msgpack::type::NIL: return "nil";
        case msgpack::type::BOOLEAN: return "a boolean";
        case msgpack::type::POSITIVE_INTEGER:
        case msgpack::type::NEGATIVE_INTEGER: return "an integer";
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64: return "a float";
        case msgpack::type::STR: return "a text";
        case msgpack::type::BIN: return "bytes";
        case msgpack::type::ARRAY: return "an array";
        case msgpack::type::MAP: return "a map";
        case msgpack::type::EXT: return "an extension";
    }
    // Reached only by a value outside the cases above.
    return "an unknown type";
}

// What stood where a msgid belongs: an integer by its value, since its kind
// alone ("an integer") would not say what is wrong with it.
std::string MsgIdFound(const msgpack::object& field) {
    if (field.type == msgpack::type::POSITIVE_INTEGER) return std::to_string(field.via.u64);
    if (field.type == msgpack::type::NEGATIVE_INTEGER) return std::to_string(field.via.i64);
    return TypeName(field.type);
}

// The fields of a [type, msgid, x, y] message, once its frame is checked.
const msgpack::object* Fields(const msgpack::object& message, std::uint32_t type, const char* what) {
    // The order of the checks matters: the kind is tested before via.array is read, and the size
    // before an item is indexed, so callers may use field[0] to field[3] without checking again.
    if (message.type != msgpack::type::ARRAY)
        throw EWireError(std::string(what) + " must be an array, not " + TypeName(message.type));
    const auto& array = message.via.array;
    if (array.size != 4) throw EWireError(std::string(what) + " must have 4 items, not " + std::to_string(array.size));
    const msgpack::object* field = array.ptr;
    if (field[0].type != msgpack::type::POSITIVE_INTEGER || field[0].via.u64 != type)
        throw EWireError(std::string(what) + " must begin with message type " + std::to_string(type));
    // The upper bound makes the callers' casts to 32 bits lossless. Without it 4294967296 would
    // turn into 0, the id kept for the connection itself.
    if (field[1].type != msgpack::type::POSITIVE_INTEGER ||
        field[1].via.u64 > std::numeric_limits<std::uint32_t>::max())
        throw EWireError(std::string(what) + " needs a msgid of 32 unsigned bits, not " + MsgIdFound(field[1]));
    // Points into message, so it is good only as long as the memory behind message is.
    return field;
}

}  // namespace

msgpack::sbuffer EncodeRequest(const TRpcRequest& request) {
    msgpack::sbuffer buffer;
    Packer packer(buffer);
    packer.pack_array(4);
    packer.pack_uint32(RpcProtocol::RequestType);
    packer.pack_uint32(request.MsgId);
    PackText(packer, request.Method);
    packer.pack_array(static_cast<std::uint32_t>(request.Params.size()));
    for (std::size_t i = 0; i < request.Params.size(); ++i) {
        // An argument that cannot be packed fails the whole request; the half-written buffer is
        // dropped. Positions are counted from 1, so a failure at i = 0 reads "argument 1".
        try {
            PackVariant(packer, request.Params[i]);
        } catch (const EWireError& e) {
            throw EWireError(request.Method + ", argument " + std::to_string(i + 1) + ": " + e.Message());
        }
    }
    return buffer;
}

msgpack::sbuffer EncodeTextRequest(std::uint32_t msgId, std::string_view method,
                                   const std::vector<std::string_view>& params) {
    msgpack::sbuffer buffer;
    Packer packer(buffer);
    packer.pack_array(4);
    packer.pack_uint32(RpcProtocol::RequestType);
    packer.pack_uint32(msgId);
    PackText(packer, method);
    packer.pack_array(static_cast<std::uint32_t>(params.size()));
    for (std::size_t i = 0; i < params.size(); ++i) {
        // PackText would let bad bytes through, so they are stopped here. The error gives the
        // argument's position and not its text, which may be a password.
        if (!Utf8::IsValid(params[i]))
            throw EWireError(std::string(method) + ", argument " + std::to_string(i + 1) + ": text is not valid UTF-8");
        PackText(packer, params[i]);
    }
    return buffer;
}

TEncodedResponse EncodePart(std::uint32_t msgId, TDataPacket bytes) {
    TEncodedResponse encoded;
    // The size is read before the next line moves bytes away.
    encoded.Head = EncodePartHead(msgId, bytes.Size());
    encoded.Body = std::move(bytes);
    return encoded;
}

TEncodedResponse EncodeResponse(const TRpcResponse& response) {
    TEncodedResponse encoded;
    // An error takes precedence: with Error set, a packet in Result is not sent. Otherwise Head
    // ends with the packet's length and Body must follow it directly on the stream.
    if (!response.Error && response.Result.Kind() == Variant::TKind::DataPacket) {
        encoded.Body = response.Result.AsDataPacket();
        encoded.Head = EncodePacketResponseHead(response.MsgId, encoded.Body.Size());
        return encoded;
    }
    Packer packer(encoded.Head);
    packer.pack_array(4);
    packer.pack_uint32(RpcProtocol::ResponseType);
    packer.pack_uint32(response.MsgId);
    // The third item tells the peer which case it has. A failure with code 201 goes out as [1,
    // msgid, text, 201], one without a code as [1, msgid, text, nil], and a success as [1, msgid,
    // nil, result].
    if (response.Error) {
        PackText(packer, Sanitised(*response.Error));
        if (response.ErrorCode)
            packer.pack_uint32(*response.ErrorCode);
        else
            packer.pack_nil();
    } else {
        packer.pack_nil();
        PackVariant(packer, response.Result);
    }
    return encoded;
}

TRpcRequest DecodeRequest(const msgpack::object& message) {
    const msgpack::object* field = Fields(message, RpcProtocol::RequestType, "a request");
    TRpcRequest request;
    request.MsgId = static_cast<std::uint32_t>(field[1].via.u64);
    // A request of the wrong shape, like one with the msgid of the server's
    // notices, is about the stream, not about one call: it carries no msgid.
    if (request.MsgId == RpcProtocol::ConnectionMsgId)
        throw EWireError("a request must not use msgid 0, which is kept for the server's notices");
    if (field[2].type != msgpack::type::STR)
        throw EWireError(std::string("the method name must be a text, not ") + TypeName(field[2].type));
    // Tested before the name is copied: 255 bytes pass, 256 are refused. From here on the errors
    // carry the msgid, so they can be tied to this one call.
    if (field[2].via.str.size > RpcProtocol::MaxMethodNameBytes)
        throw EWireError("a method name of " + std::to_string(field[2].via.str.size) + " bytes is too long",
                         request.MsgId);
    request.Method.assign(field[2].via.str.ptr, field[2].via.str.size);
    if (!Utf8::IsValid(request.Method)) throw EWireError("the method name is not valid UTF-8", request.MsgId);
    if (field[3].type != msgpack::type::ARRAY)
        throw EWireError(std::string("the arguments of a request must be an array, not ") + TypeName(field[3].type));
    const auto& params = field[3].via.array;
    // The count comes from the peer; in a message cut by TFrameReader it is at most 65536, which
    // bounds this reservation.
    request.Params.reserve(params.size);
    for (std::uint32_t i = 0; i < params.size; ++i) {
        try {
            request.Params.push_back(UnpackVariant(params.ptr[i]));
        } catch (const EWireError& e) {
            // UnpackVariant sees only the value, so the method and the argument's position,
            // counted from 1, are filled in here before the fault is passed on. The first bad
            // argument ends the decoding.
            std::optional<TWireTextFault> textFault = e.TextFault();
            if (textFault) {
                textFault->Method = request.Method;
                textFault->Argument = i + 1;
            }
            throw EWireError(request.Method + ", argument " + std::to_string(i + 1) + ": " + e.Message(), request.MsgId,
                             textFault);
        }
    }
    return request;
}

TRpcResponse DecodeResponse(const msgpack::object& message) {
    const msgpack::object* field = Fields(message, RpcProtocol::ResponseType, "a response");
    TRpcResponse response;
    response.MsgId = static_cast<std::uint32_t>(field[1].via.u64);
    // A text here means failure even when it is empty: Error is then set to an empty string, and
    // Result keeps its default.
    if (field[2].type == msgpack::type::STR) {
        std::string text(field[2].via.str.ptr, field[2].via.str.size);
        if (!Utf8::IsValid(text)) throw EWireError("the error text of a response is not valid UTF-8", response.MsgId);
        response.Error = std::move(text);
        // Peers that give no code send nil; anything else but a code is
        // not ours to read.
        if (field[3].type == msgpack::type::POSITIVE_INTEGER &&
            field[3].via.u64 <= std::numeric_limits<std::uint32_t>::max())
            response.ErrorCode = static_cast<std::uint32_t>(field[3].via.u64);
        return response;
    }
    if (field[2].type != msgpack::type::NIL)
        throw EWireError(std::string("the error of a response must be nil or a text, not ") + TypeName(field[2].type),
                         response.MsgId);
    // Rethrown to add the msgid, which UnpackVariant does not know.
    try {
        response.Result = UnpackVariant(field[3]);
    } catch (const EWireError& e) {
        throw EWireError("the result of a response: " + e.Message(), response.MsgId);
    }
    return response;
}
