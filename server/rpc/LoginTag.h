#pragma once
// How the log names a login it must not show: a login that was refused may
// be a password typed into the wrong field. The tag is a keyed hash (HMAC-
// SHA256) under a key drawn at random for each run of the server and never
// written anywhere, cut to 64 bits: the same login gets the same tag within
// a run, so the log still tells attempts at one login apart from a spray,
// and without the key no text can be tried against it.
#include <string>
#include <string_view>

namespace server {

// "#" and 16 hex digits. Throws std::runtime_error when the system's random
// source or OpenSSL fails.
std::string LoginTag(std::string_view login);

}  // namespace server
