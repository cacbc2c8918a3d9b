#pragma once
// How a command writes a file the IT person named (a note's XML, an export):
// a new file only, never over one that exists, and whole or not at all.
#include <string>

namespace server {

// Writes bytes under a temporary name beside path, makes them durable and
// links them at path. Refuses (FileExists) when path exists; a failure to
// create or to write (FileFailed) names the file and the reason, and leaves
// nothing behind.
void WriteNewFile(const std::string& path, const std::string& bytes);

}  // namespace server
