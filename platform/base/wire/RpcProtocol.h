#pragma once
// The fixed words of the msgpack-RPC protocol between the client framework
// and the application server (docs/protocol.md).
#include <cstdint>
#include <string_view>

namespace RpcProtocol {

inline constexpr std::uint32_t RequestType = 0;
inline constexpr std::uint32_t ResponseType = 1;
inline constexpr std::uint32_t NotificationType = 2;

// Never used by a request: a response with this id is about the connection
// itself (a frame that could not be read), and the server closes it after.
inline constexpr std::uint32_t ConnectionMsgId = 0;

// The handshake: [server object name, GUID, login, password] -> true.
inline constexpr std::string_view ConnectMethod = "$connect";
// The framework's re-authentication of an operation: [operation, password] -> boolean.
inline constexpr std::string_view AuthorizeMethod = "$authorize";
// A check of an operator's login alone, for a login dialog: the only call of
// its connection, [login, password] -> true; the server closes it after.
inline constexpr std::string_view LoginMethod = "$login";
// The text of the code 107 error reply that means the server's password
// checks were all taken while this login waited: no verdict, and nothing
// counted against it, so a client may ask again by itself a little later.
// (The other 107 replies, too many failed logins, say when to try again.)
inline constexpr std::string_view LoginChecksBusyText =
    "O servidor de aplicação está ocupado verificando outros logins. Tente de novo em alguns segundos.";

// The newest data packet version a client reads: [version] -> the version
// the server will send, the lower of the two. A client that never asks gets
// version 1, whole in its response.
inline constexpr std::string_view PacketVersionMethod = "$packetVersion";
inline constexpr std::int64_t WholePacketVersion = 1;
inline constexpr std::int64_t StreamedPacketVersion = 2;
// Version 2's packets stream: before the response that ends a reply's packet,
// the server may send its first bytes in notifications
// [2, "$part", [msgid, bin]], group by group as they are built.
inline constexpr std::string_view PartMethod = "$part";

// Decoding limits that hold whatever the frame size limit: they keep a few
// bytes of input from making the decoder reserve much memory.
inline constexpr std::size_t MaxArrayItems = 65536;
inline constexpr std::size_t MaxNesting = 32;
inline constexpr std::size_t MaxMethodNameBytes = 255;

// The msgpack extension type of timestamps.
inline constexpr std::int8_t TimestampExtType = -1;

}  // namespace RpcProtocol
