#pragma once
// What the receiving side checks of a lot's signatures, for the tests and
// for the stand-in of the authority (test kit, not product): each `evento`'s signature verified
// with the certificate its own KeyInfo carries, its reference pointing at
// that event's infEvento, and the author's CNPJ base (the first 8 digits)
// that of the certificate (its ICP-Brasil otherName 2.16.76.1.3.3, or the
// "NAME:CNPJ" common name). Whether the certificate chains to a trusted
// authority is not checked here: that is the TLS peer's and the keeper's.
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct TEventSignatureCheck {
    std::string AccessKey;
    std::string Problem;  // empty when the signature holds; else why not, in Portuguese

    bool Holds() const { return Problem.empty(); }
};

// One check per `evento`, in the lot's order. Fails with EServerError when
// lotXml is not XML or has no event.
std::vector<TEventSignatureCheck> VerifyLotSignatures(std::string_view lotXml);

}  // namespace server
