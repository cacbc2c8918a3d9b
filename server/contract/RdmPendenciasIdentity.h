#pragma once
// How clients name the remote data module rdmPendencias in the handshake.
// The screen's layout carries the same two texts; its test checks them
// against these.
#include <string_view>

namespace server {

inline constexpr std::string_view kRdmPendenciasName = "XNR47300.rdmPendencias";
inline constexpr std::string_view kRdmPendenciasGuid = "{14B2C613-5177-472B-9361-6E1603D10E83}";

}  // namespace server
