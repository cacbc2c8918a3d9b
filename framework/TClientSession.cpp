#include "TClientSession.h"

#include <openssl/crypto.h>

#include "FrameworkMessages.h"
#include "core/Exceptions.h"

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

void TClientSession::SetHost(std::string host) { host_ = std::move(host); }

void TClientSession::SetPort(int port) {
    if (port < 1 || port > 65535) throw Exception(Message<TFrameworkText::SessionBadPort>(std::to_string(port)));
    port_ = port;
}

void TClientSession::Clear() {
    login_.clear();
    WipePassword();
    host_.clear();
    port_ = 0;
    serverTrust_ = {};
}

void TClientSession::WipePassword() {
    // The whole buffer, not only the text: a shorter password may have
    // followed a longer one in the same storage.
    if (password_.capacity() > 0) OPENSSL_cleanse(password_.data(), password_.capacity());
    password_.clear();
}
