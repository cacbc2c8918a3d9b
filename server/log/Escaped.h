#pragma once
// For naming in a log line what a client or a file sent, without letting it
// forge log lines.
#include <string>
#include <string_view>

namespace server {

// text in double quotes, control characters escaped, cut after 80 characters.
std::string Escaped(std::string_view text);

}  // namespace server
