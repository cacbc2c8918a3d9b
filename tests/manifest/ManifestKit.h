#pragma once
// What the manifestation tests share: an A1 certificate of a test authority
// for the CNPJ 11222333000181, its credential and signer, the schemas of
// the source tree, and access keys and lots made from them. Made once per
// test program: RSA 2048 keys take a while.
#include <filesystem>
#include <string>
#include <vector>

#include "TTempDir.h"
#include "TTestA1.h"
#include "manifest/ManifestLot.h"
#include "manifest/TEventSigner.h"
#include "manifest/TManifestSchemas.h"

struct TManifestKit {
    TTempDir Dir{"pm-manifest-"};
    TTestA1Authority Authority{Dir.Path()};
    TTestA1 A1 = Authority.Issue("empresa");
    server::TClientCredential Credential;
    server::TManifestSchemas Schemas{PM_MANIFEST_SCHEMAS};

    TManifestKit();
};

const TManifestKit& Kit();
const server::TEventSigner& KitSigner();

// The credential of a certificate read from its PEM files.
server::TClientCredential CredentialOf(const TTestA1& a1);

// An access key of 44 digits ending in number.
std::string TestKey(int number);

// A lot of the kit's company (in America/Sao_Paulo, homologation).
server::TLotRequest LotOf(const std::vector<server::TManifestRequest>& events, const std::string& lotId = "1");

// The lot of request, signed by the kit.
std::string SignedLot(const server::TLotRequest& request);

// The text of the EServerError that call raised; empty when none.
template <class F>
std::string FailureOf(F&& call) {
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}
