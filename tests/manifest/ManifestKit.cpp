/*
 * Builds the signed lots the tests read: the kit and its signer are made on first use and then
 * shared, and a request goes through both to become the text of a lot.
 */
#include "ManifestKit.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

server::TClientCredential CredentialOf(const TTestA1& a1) {
    server::TClientCredential credential;
    credential.CertificatePem = FileText(a1.Certificate);
    credential.KeyPem = FileText(a1.PrivateKey);
    credential.Subject = "EMPRESA DE TESTE LTDA:" + a1.Cnpj;
    credential.Cnpj = a1.Cnpj;
    return credential;
}

TManifestKit::TManifestKit() : Credential(CredentialOf(A1)) {}

// The static is built on the first call. KitSigner calls this function while building its own, so
// the kit is finished first and destroyed last.
const TManifestKit& Kit() {
    static const TManifestKit kit;
    return kit;
}

const server::TEventSigner& KitSigner() {
    static const server::TEventSigner signer(Kit().Credential);
    return signer;
}

// Thirty fixed digits and number padded to 14 make 44.
std::string TestKey(int number) {
    char tail[16];
    std::snprintf(tail, sizeof tail, "%014d", number);
    return "352601112223330001815500100000" + std::string(tail);
}

server::TLotRequest LotOf(const std::vector<server::TManifestRequest>& events, const std::string& lotId) {
    return {lotId, {"11222333000181", 2, "America/Sao_Paulo"}, events};
}

std::string SignedLot(const server::TLotRequest& request) {
    return server::BuildManifestLot(request, KitSigner(), Kit().Schemas);
}
