#pragma once
// The two messages of the protocol (docs/protocol.md):
//   request  [0, msgid, method, params]
//   response [1, msgid, error, result]   error: nil or a text; with a text,
//                                          result: the error's code or nil
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <msgpack.hpp>

#include "core/Variant.h"

struct TRpcRequest {
    std::uint32_t MsgId = 0;
    std::string Method;
    std::vector<Variant> Params;
};

struct TRpcResponse {
    std::uint32_t MsgId = 0;
    std::optional<std::string> Error;  // set: the call failed, Result is Null
    Variant Result;
    // With Error, the code of the failure (TRpcErrorCode) when the peer gave
    // one; a number this end does not know is kept as it came.
    std::optional<std::uint32_t> ErrorCode = std::nullopt;
};

msgpack::sbuffer EncodeRequest(const TRpcRequest& request);
// A request whose parameters are all texts, packed straight from the caller's
// memory: for parameters (passwords) that must not be copied into values.
msgpack::sbuffer EncodeTextRequest(std::uint32_t msgId, std::string_view method,
                                   const std::vector<std::string_view>& params);
// A response as it goes out: Head, then, when the result is a data packet,
// the packet's own pieces, which are sent from where they are rather than
// copied: a 100,000-row packet is about 16 MB.
struct TEncodedResponse {
    msgpack::sbuffer Head;
    TDataPacket Body;
};

// An error text that is not valid UTF-8 is sent with its bad bytes replaced.
TEncodedResponse EncodeResponse(const TRpcResponse& response);
// [2, "$part", [msgid, bin]], bytes the packet's next bytes, sent as they are.
TEncodedResponse EncodePart(std::uint32_t msgId, TDataPacket bytes);

// Fail with EWireError naming what is wrong, carrying the msgid once it is known.
TRpcRequest DecodeRequest(const msgpack::object& message);
TRpcResponse DecodeResponse(const msgpack::object& message);
