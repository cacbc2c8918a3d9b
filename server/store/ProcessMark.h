#pragma once
// A process as a record that it holds something names it, so that another
// process can tell whether the holder still lives: the machine's id, its
// boot id, the process id's namespace, the process id and the moment the
// process started (a process id that a later process or a later boot took
// again does not pass for the holder). Linux: read from /etc/machine-id and
// /proc.
#include <string>
#include <string_view>

namespace server {

// This process's mark, "MACHINE-ID BOOT-ID PID-NAMESPACE PID START"; the
// machine's id is "-" where the system keeps none. Fails with EStoreError
// when /proc does not give the rest.
std::string ThisProcessMark();

// Whether mark names a process that has ended: one of this machine from an
// earlier boot (the machine restarted since, its power lost), or one of this
// boot and process namespace that is gone; without a machine's id, only the
// latter. A mark of another machine, of another namespace (a container
// beside this one), or text that is no mark, is never taken for ended: its
// holder may live where this process cannot see it.
bool MarkedProcessEnded(std::string_view mark);

}  // namespace server
