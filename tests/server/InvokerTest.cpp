// Who an audit line names for a command: the effective user always, the
// person behind it only as far as sudo's word holds up or the session's
// login uid says, and a SUDO_USER anyone could have set kept as a claim.
#include <gtest/gtest.h>

#include <map>

#include "log/Invoker.h"

using namespace server;

namespace {

// Feeds made-up process identities to InvokerOf and compares both the invoker it returns and the
// text InvokerText makes of it. The names come from this small table instead of the machine's
// accounts, so the results do not depend on where the tests run. Uids missing from it, such as
// 1500, play the part of users that do not exist.
const std::map<uid_t, std::string> kUsers = {{0, "root"}, {998, "pendencias"}, {1000, "maria"}, {1001, "joao"}};

// Builds what a process would know of itself. The last flag says whether a sudo run by root is
// among its ancestors, and an empty optional stands for a login uid or variable that is not there.
TProcessIdentity Identity(uid_t effective, std::optional<uid_t> login, std::optional<std::string> sudoUser,
                          std::optional<std::string> sudoUid, bool rootSudoAncestor) {
    TProcessIdentity identity{effective, login, std::move(sudoUser), std::move(sudoUid), rootSudoAncestor, {}, {}};
    identity.NameOf = [](uid_t uid) -> std::optional<std::string> {
        const auto found = kUsers.find(uid);
        return found == kUsers.end() ? std::nullopt : std::optional(found->second);
    };
    // Searches the table by name, so a case can give a SUDO_UID that disagrees with SUDO_USER:
    // maria is 1000, and 1001 beside her name is joao's.
    identity.UidOf = [](const std::string& name) -> std::optional<uid_t> {
        for (const auto& [uid, user] : kUsers)
            if (user == name) return uid;
        return std::nullopt;
    };
    return identity;
}

}  // namespace

TEST(Invoker, NamesThePersonOnlyAsFarAsTheWitnessesHoldUp) {
    // Expected lists the effective user, the person sudo vouches for, the session's user and the
    // unconfirmed claim. Sudo is believed only with the ancestor present and SUDO_UID matching the
    // name's uid. The session is left empty when it adds nobody new: login uid 1000 under maria's
    // own confirmed sudo gives only "maria" in the second place, while under joao's sudo both are
    // named. In the last case the newline must come out as the four characters \x0A, keeping the
    // text on one line.
    const struct {
        const char* Case;
        TProcessIdentity Identity;
        TInvoker Expected;
        std::string Text;
    } cases[] = {
        {"a user's own command", Identity(1000, 1000, {}, {}, false), {"maria", "", "", ""}, R"("maria")"},
        {"a service, no login uid", Identity(998, {}, {}, {}, false), {"pendencias", "", "", ""}, R"("pendencias")"},
        {"sudo -u pendencias by maria",
         Identity(998, 1000, "maria", "1000", true),
         {"pendencias", "maria", "", ""},
         R"("pendencias" (sudo de "maria"))"},
        {"sudo by maria to root",
         Identity(0, 1000, "maria", "1000", true),
         {"root", "maria", "", ""},
         R"("root" (sudo de "maria"))"},
        {"sudo that execs in place, seen by the login uid alone",
         Identity(998, 1000, "maria", "1000", false),
         {"pendencias", "", "maria", "maria"},
         R"("pendencias" (sessão de "maria", SUDO_USER "maria" não confirmado))"},
        {"su - pendencias by maria",
         Identity(998, 1000, {}, {}, false),
         {"pendencias", "", "maria", ""},
         R"("pendencias" (sessão de "maria"))"},
        {"SUDO_USER set by an ordinary user",
         Identity(998, 998, "maria", "1000", false),
         {"pendencias", "", "", "maria"},
         R"("pendencias" (SUDO_USER "maria" não confirmado))"},
        {"SUDO_UID that is not SUDO_USER's",
         Identity(998, 998, "maria", "1001", true),
         {"pendencias", "", "", "maria"},
         R"("pendencias" (SUDO_USER "maria" não confirmado))"},
        {"SUDO_USER without SUDO_UID",
         Identity(998, 998, "maria", {}, true),
         {"pendencias", "", "", "maria"},
         R"("pendencias" (SUDO_USER "maria" não confirmado))"},
        {"SUDO_USER of no user",
         Identity(998, 998, "ninguem", "1005", true),
         {"pendencias", "", "", "ninguem"},
         R"("pendencias" (SUDO_USER "ninguem" não confirmado))"},
        {"joao's sudo inside maria's session",
         Identity(998, 1000, "joao", "1001", true),
         {"pendencias", "joao", "maria", ""},
         R"("pendencias" (sudo de "joao", sessão de "maria"))"},
        {"a login uid of no user",
         Identity(998, 1500, {}, {}, false),
         {"pendencias", "", "uid 1500", ""},
         R"("pendencias" (sessão de "uid 1500"))"},
        {"a name that would forge a line",
         Identity(998, 998, "x\"\nauditoria: y", "1000", false),
         {"pendencias", "", "", "x\"\nauditoria: y"},
         R"("pendencias" (SUDO_USER "x"\x0Aauditoria: y" não confirmado))"},
    };
    // Both checks go on after a failure and carry the case's name, so one run shows every case
    // that is wrong.
    for (const auto& c : cases) {
        const TInvoker invoker = InvokerOf(c.Identity);
        EXPECT_EQ(invoker, c.Expected) << c.Case;
        EXPECT_EQ(InvokerText(invoker), c.Text) << c.Case;
    }
}
