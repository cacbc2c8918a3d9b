#pragma once
// The client of NFeDistribuicaoDFe (operation nfeDistDFeInteresse): builds
// distDFeInt 1.01, checks it against its schema before it leaves (a request
// the schema refuses is never sent), posts it, checks the answer against
// retDistDFeInt 1.01 and reads it. What the answer's documents hold is read
// apart (DistributedDocuments.h), one by one, so that one bad document does
// not cost the others.
#include <cstdint>
#include <string>
#include <vector>

#include "DistributedDocuments.h"
#include "TDfeSettings.h"
#include "TSchemaSet.h"
#include "TSoapTransport.h"

namespace server {

// The operation, for this client and for the tests' stand-in.
const TSoapOperation& DistributionOperation();

struct TDistributionAnswer {
    int Status = 0;             // cStat: 138 documents, 137 none, 656 refused for consumption
    std::string Reason;         // xMotivo
    std::uint64_t LastNsu = 0;  // ultNSU
    std::uint64_t MaxNsu = 0;   // maxNSU
    std::vector<TDocZip> Documents;
};

class TDistributionClient {
public:
    TDistributionClient(const TDfeSettings& settings, TSoapTransport& transport, const TSchemaSet& schemas);

    // distNSU: the documents after lastNsu.
    TDistributionAnswer AfterNsu(const TClientCredential& credential, const std::string& cnpj, std::uint64_t lastNsu);
    // consChNFe: the documents of one access key.
    TDistributionAnswer OfKey(const TClientCredential& credential, const std::string& cnpj,
                              const std::string& accessKey);

    // The answer read from an envelope's text, as a call reads it: for the
    // benchmark. Fails as a call does (MalformedReply, SoapFault).
    TDistributionAnswer ReadAnswer(const std::string& envelope) const;

private:
    TDistributionAnswer Ask(const TClientCredential& credential, const std::string& request);
    std::string Request(const std::string& cnpj, const std::string& query) const;

    const TDfeSettings& settings_;
    TSoapTransport& transport_;
    const TSchemaSet& schemas_;
};

// An NSU as distDFeInt writes it: 15 digits.
std::string NsuText(std::uint64_t nsu);

}  // namespace server
