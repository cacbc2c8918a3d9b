#pragma once
// How the client makes sure it talks to the right application server before
// it sends a password: TLS, with the server's certificate checked against
// pinned SHA-256 fingerprints, or against a CA file and the host name, or,
// when neither is given, against the system's certificate authorities and
// the host name. Plain TCP only when asked for (loopback and tests; the
// server must be told so too).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TServerTrust {
    bool PlainTcp = false;
    std::string CaFile;  // PEM file of the authorities that may sign the server's certificate
    // The certificates taken, by their SHA-256 as NormalisedFingerprint gives
    // it: the server's must be one of them. Several when each of several
    // servers has its own, or while a renewed certificate replaces the old.
    std::vector<std::string> PinnedSha256;

    static TServerTrust Plain() { return {true, {}, {}}; }
    static TServerTrust Pinned(std::string fingerprint) { return {false, {}, {std::move(fingerprint)}}; }
};

// A SHA-256 fingerprint as "AB:CD:...:EF" (32 bytes in upper-case hex),
// from 64 hex digits in either case, with or without colons, with or without
// a leading "sha256:" or "SHA256 Fingerprint=" (as `openssl x509
// -fingerprint -sha256` prints it); nullopt when the text is not one.
std::optional<std::string> NormalisedFingerprint(std::string_view text);
