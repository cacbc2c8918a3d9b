/*
 * Asks the operator for the password again and lets the server decide on the operation. A missing
 * connection raises before any dialog opens; a cancelled dialog or the server's refusal goes
 * through Refuse, which shows a warning and gives false.
 */
#include "Autoriza.h"

#include <openssl/crypto.h>

#include <optional>

#include "FrameworkMessages.h"
#include "SessionRoutines.h"
#include "TNetConnection.h"
#include "core/Exceptions.h"
#include "ui/Dialogs.h"
#include "ui/TApplication.h"

namespace {

// Wipes the password's memory however Autoriza is left.
class TPasswordWipe {
public:
    explicit TPasswordWipe(std::string& password) : password_(password) {}
    ~TPasswordWipe() {
        // Covers the whole capacity, since bytes of an earlier, longer text may lie beyond the
        // current size.
        if (password_.capacity() > 0) OPENSSL_cleanse(password_.data(), password_.capacity());
    }
    TPasswordWipe(const TPasswordWipe&) = delete;
    TPasswordWipe& operator=(const TPasswordWipe&) = delete;

private:
    std::string& password_;
};

bool Refuse(TFrameworkText text) {
    MessageDlg(std::string(TextOf(text)), mtWarning, {mbOK}, 0);
    return false;
}

}  // namespace

bool Autoriza(TNetConnection* connection, const std::string& operation) {
    if (!connection) throw Exception(Message<TFrameworkText::AuthorizeWithoutConnection>(operation));
    std::optional<std::string> password =
        Application->Backend().AskPassword(std::string(TextOf(TFrameworkText::AuthorizeCaption)),
                                           Message<TFrameworkText::AuthorizePrompt>(Operador()));
    if (!password) return Refuse(TFrameworkText::AuthorizeCancelled);
    // Declared after the null check because it holds a reference into the optional; it is
    // destroyed before password, also when Authorize throws.
    TPasswordWipe wipe(*password);
    if (!connection->Authorize(operation, *password)) return Refuse(TFrameworkText::AuthorizeRefused);
    return true;
}
