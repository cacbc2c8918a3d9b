#include "TlsTexts.h"

#include <openssl/x509_vfy.h>

namespace TlsTexts {

std::string CannotReadCaFile(const std::string& endpoint, const std::string& file, const std::string& reason) {
    return "Não foi possível ler o arquivo de autoridades certificadoras " + file +
           " para verificar o servidor de aplicação em " + endpoint + ": " + reason;
}

std::string HandshakeFailed(const std::string& endpoint, const std::string& reason) {
    return "A conexão segura (TLS) com o servidor de aplicação em " + endpoint + " falhou: " + reason +
           ". Verifique se o servidor usa TLS e se o endereço e a porta estão certos.";
}

std::string CertificateRefused(const std::string& endpoint, const std::string& reason, const std::string& caFile) {
    const std::string against =
        caFile.empty() ? "as autoridades certificadoras do sistema" : "as autoridades certificadoras de " + caFile;
    return "O certificado do servidor de aplicação em " + endpoint + " foi recusado: " + reason + " (verificado com " +
           against + ").";
}

std::string FingerprintMismatch(const std::string& endpoint, const std::vector<std::string>& pinned,
                                const std::string& received) {
    std::string expected;
    for (const std::string& fingerprint : pinned) expected += (expected.empty() ? "" : " ou ") + fingerprint;
    return "O certificado do servidor de aplicação em " + endpoint +
           " não é o esperado: a impressão digital SHA-256 esperada é " + expected + ", a recebida é " + received +
           ". A conexão foi recusada. Se o certificado do servidor foi trocado, atualize pin-sha256 no host.ini.";
}

std::string NoCertificate(const std::string& endpoint) {
    return "O servidor de aplicação em " + endpoint + " não apresentou certificado; a conexão foi recusada.";
}

std::string VerifyReason(long code, const std::string& host) {
    switch (code) {
        case X509_V_ERR_CERT_HAS_EXPIRED: return "o certificado expirou";
        case X509_V_ERR_CERT_NOT_YET_VALID: return "o certificado ainda não é válido";
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT: return "o certificado é autoassinado";
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
            return "a cadeia do certificado termina numa autoridade desconhecida";
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE: return "o emissor do certificado não é conhecido";
        case X509_V_ERR_CERT_SIGNATURE_FAILURE: return "a assinatura do certificado não confere";
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH: return "o certificado não é de " + host;
        default: return X509_verify_cert_error_string(code);
    }
}

}  // namespace TlsTexts
