/*
 * Works out who stands behind the running process and puts it into words for the log. OwnIdentity
 * gathers the raw facts from the system, InvokerOf weighs them, and BehindText and InvokerText
 * format the result. InvokerOf takes its facts and lookups as a value, so it can be run on made-up
 * identities.
 */
#include "Invoker.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Escaped.h"
#include "LogMessages.h"

namespace server {

namespace {

// The kernel's "unset" login uid, (uid_t)-1.
constexpr uid_t kNoLoginUid = static_cast<uid_t>(-1);
// How far up the process tree sudo is looked for: sudo, then a shell or a
// script or two it ran.
constexpr int kAncestorsLooked = 6;

std::string NameOr(const TProcessIdentity& identity, uid_t uid) {
    const auto name = identity.NameOf ? identity.NameOf(uid) : std::nullopt;
    return name ? *name : "uid " + std::to_string(uid);
}

// Environment variables can be set by whoever starts the command, so SUDO_USER alone proves
// nothing. It counts only with a root sudo among the ancestors and a matching uid: "ana" with
// SUDO_UID "1000" holds up only if the system gives ana uid 1000. A missing fact or lookup means
// no.
bool SudoHoldsUp(const TProcessIdentity& identity) {
    if (!identity.SudoUser || !identity.SudoUid || !identity.RootSudoAncestor || !identity.UidOf) return false;
    const auto uid = identity.UidOf(*identity.SudoUser);
    return uid && std::to_string(*uid) == *identity.SudoUid;
}

std::optional<uid_t> ReadLoginUid() {
    std::ifstream file("/proc/self/loginuid");
    unsigned long long value = 0;
    if (!(file >> value) || value == kNoLoginUid) return std::nullopt;
    return static_cast<uid_t>(value);
}

// From /proc/PID/status: the process's name, its parent and its real and
// effective uids.
struct TProcessStatus {
    std::string Name;
    pid_t Parent = 0;
    uid_t Real = kNoLoginUid, Effective = kNoLoginUid;
};

std::optional<TProcessStatus> ReadStatus(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    if (!file) return std::nullopt;
    TProcessStatus status;
    std::string line;
    // The first word of each line is its key; "Uid: 1000 0 0 0" gives Real 1000 and Effective 0,
    // and the rest is ignored.
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "Name:")
            fields >> status.Name;
        else if (key == "PPid:")
            fields >> status.Parent;
        else if (key == "Uid:")
            fields >> status.Real >> status.Effective;
    }
    return status;
}

bool HasRootSudoAncestor() {
    pid_t pid = getppid();
    // The walk starts at the parent and stops before process 1. A status without a parent leaves
    // 0, which ends it too.
    for (int i = 0; i < kAncestorsLooked && pid > 1; ++i) {
        const auto status = ReadStatus(pid);
        if (!status) return false;
        if (status->Name == "sudo" && status->Real == 0 && status->Effective == 0) return true;
        pid = status->Parent;
    }
    return false;
}

std::optional<std::string> Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

// A sudo user goes either to SudoBy, when it holds up, or to SudoClaim, never to both. If ana
// (1000) logs in and runs the command through sudo, As is "root", SudoBy is "ana", and LoginBy
// stays empty because it would repeat her name.
TInvoker InvokerOf(const TProcessIdentity& identity) {
    TInvoker invoker{NameOr(identity, identity.EffectiveUid), {}, {}, {}};
    if (SudoHoldsUp(identity))
        invoker.SudoBy = *identity.SudoUser;
    else if (identity.SudoUser)
        invoker.SudoClaim = *identity.SudoUser;
    // The login uid is set at login and survives sudo and su, so it tells something new only when
    // it differs from the effective one.
    if (identity.LoginUid && *identity.LoginUid != identity.EffectiveUid) {
        const std::string login = NameOr(identity, *identity.LoginUid);
        if (login != invoker.SudoBy) invoker.LoginBy = login;
    }
    return invoker;
}

TProcessIdentity OwnIdentity() {
    TProcessIdentity identity;
    identity.EffectiveUid = geteuid();
    identity.LoginUid = ReadLoginUid();
    identity.SudoUser = Env("SUDO_USER");
    identity.SudoUid = Env("SUDO_UID");
    // The process tree is walked only when SUDO_USER is set, since the answer matters only then.
    identity.RootSudoAncestor = identity.SudoUser && HasRootSudoAncestor();
    identity.NameOf = [](uid_t uid) -> std::optional<std::string> {
        const passwd* entry = getpwuid(uid);
        // The name is copied at once, because a later getpwuid or getpwnam may overwrite the
        // entry.
        return entry ? std::optional<std::string>(entry->pw_name) : std::nullopt;
    };
    identity.UidOf = [](const std::string& name) -> std::optional<uid_t> {
        const passwd* entry = getpwnam(name.c_str());
        return entry ? std::optional(entry->pw_uid) : std::nullopt;
    };
    return identity;
}

// Empty when nobody else is known, which InvokerText uses to leave out the parentheses.
std::string BehindText(const TInvoker& invoker) {
    std::string behind;
    const auto add = [&behind](const std::string& part) { behind += (behind.empty() ? "" : ", ") + part; };
    if (!invoker.SudoBy.empty()) add(Message<TLogText::SudoBy>(Escaped(invoker.SudoBy)));
    if (!invoker.LoginBy.empty()) add(Message<TLogText::SessionBy>(Escaped(invoker.LoginBy)));
    if (!invoker.SudoClaim.empty()) add(Message<TLogText::SudoClaim>(Escaped(invoker.SudoClaim)));
    return behind;
}

std::string InvokerText(const TInvoker& invoker) {
    const std::string behind = BehindText(invoker);
    return Escaped(invoker.As) + (behind.empty() ? "" : " (" + behind + ")");
}

}  // namespace server
