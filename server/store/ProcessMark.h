#pragma once
// A process as a record that it holds something names it, so that another
// process on the same machine can tell whether the holder still lives: the
// machine's boot id, the process id and the moment the process started (a
// process id that a later process or a later boot took again does not pass
// for the holder). Linux: read from /proc.
#include <string>
#include <string_view>

namespace server {

// This process's mark, "BOOT-ID PID START". Fails with EStoreError when
// /proc does not give it.
std::string ThisProcessMark();

// Whether mark names a process of this machine, since its last boot, that
// has ended. A mark of another machine or another boot, or one that is no
// mark, is never taken for ended: its holder may live elsewhere.
bool MarkedProcessEnded(std::string_view mark);

}  // namespace server
