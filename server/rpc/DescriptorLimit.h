#pragma once
// The process's limit of open descriptors: every connection holds one, and
// the usual soft limit (1,024) is far below what the system allows.
#include <cstddef>

namespace server {

// Raises the soft limit to the hard one; returns the limit now in force.
std::size_t RaiseDescriptorLimit();

}  // namespace server
