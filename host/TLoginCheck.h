#pragma once
// Asks the application server whether a login and password are an
// operator's, before anything is loaded, so that a login dialog can let the
// person try again. Opens no server object; the password is not kept.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/TServerList.h"

namespace host {

enum class TLoginVerdict {
    Accepted,
    Refused,      // the server knows no such login with that password
    Unreachable,  // no answer: cannot connect, no reply in time, connection lost
    Untrusted,    // the server's certificate is not the one to trust
    Failed,       // the server answered with another error
};

struct TLoginCheck {
    TLoginVerdict Verdict = TLoginVerdict::Failed;
    std::string Detail;  // what went wrong, naming the server; empty when accepted or refused
};

// Asks the servers' server in use, and the next ones while one cannot be
// reached (the list then keeps to the one that answered). The backend's
// progress window shows meanwhile, when one is installed: the check may
// wait its turn for long on a busy server, and is asked again by itself
// while the server answers it is busy.
TLoginCheck CheckLogin(const std::shared_ptr<TServerList>& servers, const std::string& login,
                       std::string_view password);

// What the login dialog tells the person when the server did not accept
// the login; nullopt when it did. A failure's own text names the server,
// says what happened and what to check, so nothing is added to it.
std::optional<std::string> LoginComplaint(const TLoginCheck& check);

}  // namespace host
