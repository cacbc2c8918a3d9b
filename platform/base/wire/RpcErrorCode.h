#pragma once
// The codes an error reply carries beside its text (docs/protocol.md,
// "Error codes"): the text is for the person, the code for the peer, which
// acts on it without reading the words. A code keeps its number for good;
// a new kind of failure gets a new number.
#include <cstdint>

enum class TRpcErrorCode : std::uint32_t {
    // The request and the connection
    UnreadableRequest = 100,
    HandshakeFirst = 101,
    HandshakeArguments = 102,
    UnknownServerObject = 103,
    GuidMismatch = 104,
    LoginRefused = 105,
    AlreadyConnected = 106,
    LoginNotChecked = 107,
    TlsRequired = 108,
    // The call and its arguments
    UnknownMethod = 200,
    ArgumentCount = 201,
    ArgumentKind = 202,
    ArgumentInvalid = 203,
    ArgumentTooLong = 204,
    NotTheOperator = 205,
    // Rights
    OperatorGone = 300,
    RightRefused = 301,
    OperatorDisabled = 302,
    // The data
    Refused = 400,
    UnknownCompany = 401,
    UnknownIe = 402,
    ClosingNotOpen = 403,
    ClosingNotDue = 404,
    // The server
    ServerBusy = 500,
    InternalError = 501,
    // A part the call needs is not set up on this server (the sender of
    // the manifestations).
    NotConfigured = 502,
    // The database: busy for now (the same call may succeed in a moment; a
    // client may retry a read once by itself), unavailable (another server,
    // or this one once the database is back, may succeed), damaged (nothing
    // succeeds until support repairs it).
    StoreBusy = 503,
    StoreUnavailable = 504,
    StoreDamaged = 505,
};
