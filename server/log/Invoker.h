#pragma once
// Who ran a command, for its audit line: the system user it runs as, and the
// person behind it when that is someone else.
//
// Two witnesses name the person, and neither is taken on its own word:
// - sudo's SUDO_USER and SUDO_UID. Any process may set them, so they count
//   only when a sudo running as root is among the process's ancestors (a
//   user cannot make a root process) and SUDO_UID is the uid of SUDO_USER.
//   Even then the user sudo was asked by may have set them for the command,
//   which is why the login uid is recorded beside them.
// - the kernel's login uid (/proc/self/loginuid), set when the session
//   started and not changed by su or sudo; only a privileged process may set
//   it. Recorded when it differs from the effective user.
// A SUDO_USER that does not hold up is kept as a claim, so the audit shows
// that someone tried.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace server {

// What the process knows of itself, apart from where it learns it, so that
// each case can be tried.
struct TProcessIdentity {
    uid_t EffectiveUid = 0;
    std::optional<uid_t> LoginUid;  // none when unset (a service, a boot script)
    std::optional<std::string> SudoUser, SudoUid;
    bool RootSudoAncestor = false;
    std::function<std::optional<std::string>(uid_t)> NameOf;
    std::function<std::optional<uid_t>(const std::string&)> UidOf;
};

struct TInvoker {
    std::string As;         // the effective user's name
    std::string SudoBy;     // who asked sudo, when sudo's word holds
    std::string LoginBy;    // the session's login user, when not As
    std::string SudoClaim;  // a SUDO_USER that did not hold up
    bool operator==(const TInvoker&) const = default;
};

TInvoker InvokerOf(const TProcessIdentity& identity);

// The identity of this process, from its uids, environment and /proc.
TProcessIdentity OwnIdentity();

// `sudo de "maria", sessão de "joao"`: those of SudoBy, LoginBy and
// SudoClaim that are set; empty when none is.
std::string BehindText(const TInvoker& invoker);
// `"pendencias" (sudo de "maria")`: As, then BehindText when not empty.
std::string InvokerText(const TInvoker& invoker);

}  // namespace server
