#pragma once
// The one loop by which the server writes a file's bytes whole and makes
// them durable, for the files it publishes under a temporary name first
// (the certificates the keeper keeps, a note's exported XML).
#include <string_view>

namespace server {

// Writes every byte of bytes to fd (again after an interruption) and
// fsyncs it. False when a write or the fsync failed, with errno saying why.
bool WriteWholeAndSync(int fd, std::string_view bytes);

}  // namespace server
