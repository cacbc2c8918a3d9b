#pragma once
// The front end's log: one line per event on standard error, stamped with
// the UTC time, whole lines even when several connections write at once.
// Nothing that a client sends is written unquoted, and no password ever.
#include <string>
#include <string_view>

namespace server {

void LogRpc(std::string_view line);

// text in double quotes, control characters escaped, cut after 80 characters:
// for naming what a client sent without letting it forge log lines.
std::string Escaped(std::string_view text);

}  // namespace server
