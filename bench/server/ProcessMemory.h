#pragma once
// A process's memory as the kernel counts it, in MiB.
#include <sys/types.h>

namespace bench {

struct TProcessMemory {
    double ResidentMiB = 0;  // VmRSS: resident now
    double PeakMiB = 0;      // VmHWM: the most resident since the process started
};

// Read from /proc/<pid>/status; throws std::runtime_error naming the file
// when it cannot be read or lacks either line.
TProcessMemory MemoryOf(pid_t pid);

}  // namespace bench
