#include "ServerArguments.h"

#include <algorithm>

std::vector<std::string> ServerArguments(std::vector<std::string> args) {
    if (std::find(args.begin(), args.end(), "--config") != args.end()) return args;
    args.insert(args.end(), {"--config", kNoServerConfig});
    return args;
}
