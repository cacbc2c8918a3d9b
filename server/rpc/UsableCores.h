#pragma once
// The cores this process may run on: those of its affinity (taskset, a
// service's CPUAffinity, a container's cpuset), not every core of the
// machine, so that a server confined to a few does not start a thread and
// an allocator heap for each of the others.
namespace server {

// At least 1.
unsigned UsableCores();

}  // namespace server
