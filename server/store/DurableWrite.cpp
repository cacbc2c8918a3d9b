/*
 * Repeats write until the whole text is taken, since one call may take only part of it, and then
 * has fsync push it to the disk.
 */
#include "DurableWrite.h"

#include <unistd.h>

#include <cerrno>

namespace server {

bool WriteWholeAndSync(int fd, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            // A write of 0 bytes sets no errno, so the caller gets this one as its reason.
            errno = EIO;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0;
}

}  // namespace server
