#include "CommandAudit.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "rpc/AuditLog.h"
#include "rpc/RpcLog.h"

namespace server {

namespace {

std::string UserName(uid_t uid) {
    const passwd* entry = getpwuid(uid);
    return entry ? entry->pw_name : "uid " + std::to_string(uid);
}

// The user who ran the command; under sudo, also who asked for it.
std::string CommandUser() {
    std::string user = Escaped(UserName(getuid()));
    const char* sudoUser = std::getenv("SUDO_USER");
    if (sudoUser && getuid() == 0) user += " (sudo de " + Escaped(sudoUser) + ")";
    return user;
}

}  // namespace

void AuditCommand(const std::string& what) { LogAudit("usuário " + CommandUser() + ": " + what); }

const char* YesNo(bool value) { return value ? "sim" : "não"; }

}  // namespace server
