#include "Autoriza.h"

#include <openssl/crypto.h>

#include <optional>

#include "SessionRoutines.h"
#include "TNetConnection.h"
#include "core/Exceptions.h"
#include "ui/Dialogs.h"
#include "ui/TApplication.h"

namespace {

constexpr const char* kCaption = "Autorização";
constexpr const char* kRefused = "Senha incorreta ou operação não autorizada.";
constexpr const char* kCancelled = "Operação não autorizada: a senha não foi informada.";

// Wipes the password's memory however Autoriza is left.
class TPasswordWipe {
public:
    explicit TPasswordWipe(std::string& password) : password_(password) {}
    ~TPasswordWipe() {
        if (password_.capacity() > 0) OPENSSL_cleanse(password_.data(), password_.capacity());
    }
    TPasswordWipe(const TPasswordWipe&) = delete;
    TPasswordWipe& operator=(const TPasswordWipe&) = delete;

private:
    std::string& password_;
};

bool Refuse(const char* text) {
    MessageDlg(text, mtWarning, {mbOK}, 0);
    return false;
}

}  // namespace

bool Autoriza(TNetConnection* connection, const std::string& operation) {
    if (!connection) throw Exception("Autoriza of operation " + operation + " needs a connection");
    std::optional<std::string> password =
        Application->Backend().AskPassword(kCaption, "Senha do operador " + Operador() + ":");
    if (!password) return Refuse(kCancelled);
    TPasswordWipe wipe(*password);
    if (!connection->Authorize(operation, *password)) return Refuse(kRefused);
    return true;
}
