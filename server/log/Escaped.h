#pragma once
// For naming in a log line what a client or a file sent, without letting it
// forge log lines.
#include <string>
#include <string_view>

#include "core/QuotedText.h"

namespace server {

// text in double quotes, as QuotedText shows it.
inline std::string Escaped(std::string_view text) { return QuotedText(text, '"'); }

}  // namespace server
