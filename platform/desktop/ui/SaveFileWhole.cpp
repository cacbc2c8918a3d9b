/*
 * Saves contents by way of a temporary file that takes the place of the target at the last step.
 * The order is create, set permissions, write, flush to disk, close, rename; the first step to
 * fail decides the reported reason, and the temporary file is then removed. System error numbers
 * are turned into messages for the user.
 */
#include "SaveFileWhole.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "core/Exceptions.h"
#include "ui/DesktopMessages.h"

namespace {

std::string Reason(int error) {
    switch (error) {
        case EACCES:
        case EPERM: return std::string(TextOf(TDesktopText::FileNoPermission));
        case ENOENT:
        case ENOTDIR: return std::string(TextOf(TDesktopText::FileNoFolder));
        case ENOSPC:
        case EDQUOT: return std::string(TextOf(TDesktopText::FileDiskFull));
        case EROFS: return std::string(TextOf(TDesktopText::FileReadOnly));
        default: return Message<TDesktopText::FileSystemError>(std::to_string(error));
    }
}

[[noreturn]] void Fail(const std::string& path, int error) {
    throw Exception(Message<TDesktopText::FileWriteFailed>(path, Reason(error)));
}

// The permissions of a new file under the process's umask.
mode_t NewFileMode() {
    // The mask can be read just by setting it, so it is put back at once. A mask of 022 gives 0666
    // & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        // write may take fewer bytes than asked: of 100 bytes it may take 60, and the next round
        // sends the other 40. An interrupted call is simply repeated.
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

void SaveFileWhole(const std::string& path, std::string_view contents) {
    // The temporary file lies in the target's own folder because rename works only within one file
    // system. mkstemp fills in the X characters in place, hence the writable, null-terminated
    // buffer.
    std::string temporary = path + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) Fail(path, errno);
    temporary = name.data();
    // mkstemp creates a file for its owner alone, so the usual permissions are set here. The chain
    // stops at the first failure, and errno is read before close can change it.
    bool saved = ::fchmod(fd, NewFileMode()) == 0 && WriteAll(fd, contents) && ::fsync(fd) == 0;
    int error = saved ? 0 : errno;
    // The file is closed in either case, but an error of close counts only when no earlier one is
    // held.
    if (::close(fd) != 0 && saved) {
        saved = false;
        error = errno;
    }
    if (saved && ::rename(temporary.c_str(), path.c_str()) != 0) {
        saved = false;
        error = errno;
    }
    if (saved) return;
    ::unlink(temporary.c_str());
    // A write that returns 0 need not set errno, so a zero is reported as an input/output error.
    Fail(path, error ? error : EIO);
}
