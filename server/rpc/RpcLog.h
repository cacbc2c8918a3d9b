#pragma once
// The front end's lines in the server's log (log/Log.h), each starting with
// "rpc". Nothing that a client sends is written unquoted (Escaped), and no
// password ever.
#include <string_view>

#include "log/Escaped.h"
#include "log/Log.h"

namespace server {

void LogRpc(std::string_view line, ELogLevel level = ELogLevel::Info);

}  // namespace server
