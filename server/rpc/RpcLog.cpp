#include "RpcLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "core/Utf8.h"

namespace server {

void LogRpc(std::string_view line) {
    static std::mutex mutex;
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    const std::lock_guard lock(mutex);
    std::fprintf(stderr, "%s rpc %.*s\n", stamp, static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

std::string Escaped(std::string_view text) {
    constexpr std::size_t shown = 80;
    std::string out = "\"";
    std::size_t count = 0;
    for (std::size_t offset = 0; offset < text.size();) {
        if (++count > shown) {
            out += "...";
            break;
        }
        const char32_t c = Utf8::Decode(text, offset);
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
            out += escaped;
        } else {
            Utf8::Append(out, c);
        }
    }
    return out + "\"";
}

}  // namespace server
