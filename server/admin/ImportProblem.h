#pragma once
// A problem an import found, by the line of its file.
#include <cstddef>
#include <string>

namespace server {

struct TImportProblem {
    std::size_t Line = 0;  // from 1; 0 for the file as a whole
    std::string Message;
};

}  // namespace server
