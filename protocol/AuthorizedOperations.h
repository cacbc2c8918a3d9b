#pragma once
// The operations the framework's Autoriza asks the server to authorise
// with the operator's password again ($authorize, docs/protocol.md), and so
// the right each one needs: the server's authenticator and the desktop's
// callers name them from here.
#include <string_view>

namespace protocol {

// The conclusion of a closing: the right to conclude.
inline constexpr std::string_view kConcludeOperation = "OP_DEVE_AUTENTICADA";
// The recipient's events sent from the screen's list: the right to manifest.
inline constexpr std::string_view kManifestOperation = "OP_MANIFESTA_NOTAS";

}  // namespace protocol
