/*
 * Writes to a temporary file first and gives it the final name by link only once its bytes are
 * synced. Unlike rename, link fails when the name exists, so a file that appears after the access
 * check is not overwritten.
 */
#include "WriteNewFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "contract/ServerMessages.h"
#include "core/SystemErrorText.h"
#include "store/DurableWrite.h"

namespace server {

void WriteNewFile(const std::string& path, const std::string& bytes) {
    if (::access(path.c_str(), F_OK) == 0) throw Refusal<TServerText::FileExists>(path);
    const std::string temporary = path + ".novo";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) throw Refusal<TServerText::FileFailed>("criar", temporary, SystemErrorText(errno));
    const bool ok = WriteWholeAndSync(fd, bytes);
    // Read before close, which may change errno.
    const std::string why = SystemErrorText(errno);
    ::close(fd);
    if (!ok || ::link(temporary.c_str(), path.c_str()) != 0) {
        const std::string error = ok ? SystemErrorText(errno) : why;
        ::unlink(temporary.c_str());
        throw Refusal<TServerText::FileFailed>("gravar", path, error);
    }
    ::unlink(temporary.c_str());
}

}  // namespace server
