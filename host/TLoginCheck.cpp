/*
 * Tries a login over a connection of its own and turns the outcome, answer or exception, into a
 * verdict with a detail text. LoginComplaint then makes of it what the person reads, if anything.
 * A progress window is held up for as long as the check runs.
 */
#include "TLoginCheck.h"

#include "HostMessages.h"
#include "net/ESocketError.h"
#include "net/ETrustError.h"
#include "net/TSocketConnection.h"
#include "ui/TApplication.h"

namespace host {

namespace {

// The progress window while the check waits, when there is a window system
// to show it (an unattended run has none).
class TCheckingProgress {
public:
    // The backend is looked up once, so the window is hidden through the same one that showed it;
    // with none, both steps do nothing.
    TCheckingProgress() : backend_(Application->BackendOrNull()) {
        if (backend_) backend_->ShowProgress(nullptr, kWorking, Text(THostText::LoginChecking));
    }
    ~TCheckingProgress() {
        if (backend_) backend_->HideProgress();
    }
    TCheckingProgress(const TCheckingProgress&) = delete;
    TCheckingProgress& operator=(const TCheckingProgress&) = delete;

private:
    static constexpr int kWorking = 0;  // the animation of something being done
    TUserInterfaceBackend* backend_;
};

}  // namespace

TLoginCheck CheckLogin(const std::shared_ptr<TServerList>& servers, const std::string& login,
                       std::string_view password) {
    // Declared before the connection, so it is destroyed after it: the window goes once the
    // connection is gone, on every way out.
    const TCheckingProgress progress;
    TSocketConnection connection;
    connection.SetServers(servers);
    connection.SetLogin(login);
    connection.SetPassword(password);
    // Handlers are tried from the top, so the general Exception comes last.
    try {
        return {connection.VerifyLogin() ? TLoginVerdict::Accepted : TLoginVerdict::Refused, {}};
    } catch (const ETrustError& e) {
        return {TLoginVerdict::Untrusted, e.Message()};
    } catch (const ESocketError& e) {
        return {TLoginVerdict::Unreachable, e.Message()};
    } catch (const Exception& e) {
        return {TLoginVerdict::Failed, e.Message()};
    }
}

std::optional<std::string> LoginComplaint(const TLoginCheck& check) {
    switch (check.Verdict) {
        case TLoginVerdict::Accepted: return std::nullopt;
        case TLoginVerdict::Refused: return Text(THostText::LoginRefused);
        case TLoginVerdict::Untrusted:
        case TLoginVerdict::Unreachable:
        case TLoginVerdict::Failed: break;
    }
    // The three failures share this way out, as their texts were taken from the exceptions.
    return check.Detail;
}

}  // namespace host
