/*
 * Adds the tests' defaults to a server command line, placing them by whether args already holds a
 * --config.
 */
#include "ServerArguments.h"

#include <algorithm>

std::vector<std::string> ServerArguments(std::vector<std::string> args) {
    const auto config = std::find(args.begin(), args.end(), "--config");
    if (config != args.end()) {
        args.insert(config, kNoSystemLog);
        return args;
    }
    args.insert(args.end(), {kNoSystemLog, "--config", kNoServerConfig});
    return args;
}
