/*
 * Puts "rpc " before the line and passes it to Log.
 */
#include "RpcLog.h"

#include <string>

namespace server {

void LogRpc(std::string_view line, ELogLevel level) { Log(level, "rpc " + std::string(line)); }

}  // namespace server
