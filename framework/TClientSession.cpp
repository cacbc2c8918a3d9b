#include "TClientSession.h"

#include <openssl/crypto.h>

TClientSession& TClientSession::Instance() {
    static TClientSession session;
    return session;
}

TClientSession::~TClientSession() { WipePassword(); }

void TClientSession::SetLogin(std::string login) { login_ = std::move(login); }

void TClientSession::SetPassword(std::string_view password) {
    WipePassword();
    password_.assign(password);
}

std::string TClientSession::Host() const { return servers_->Empty() ? std::string() : servers_->Current().Host; }

int TClientSession::Port() const { return servers_->Empty() ? 0 : servers_->Current().Port; }

void TClientSession::Clear() {
    login_.clear();
    WipePassword();
    SetServers({});
}

void TClientSession::WipePassword() {
    // The whole buffer, not only the text: a shorter password may have
    // followed a longer one in the same storage.
    if (password_.capacity() > 0) OPENSSL_cleanse(password_.data(), password_.capacity());
    password_.clear();
}
