#pragma once
// The documents the tests' stand-in of the DF-e distribution serves, made as
// the authority makes them, each valid against its official schema: a note's
// summary (resNFe), the whole note (procNFe), an event's summary (resEvento)
// and the whole event (procEventoNFe); and the answers around them
// (retDistDFeInt in its SOAP 1.2 envelope, a SOAP Fault).
#include <cstdint>
#include <string>
#include <vector>

#include "dfe/DistributedDocuments.h"

struct TTestNote {
    std::string AccessKey;
    std::string IssuerCnpj = "11222333000181";
    std::string IssuerName = "Fornecedor Exemplo Ltda";
    std::string IssuedAt = "2026-12-01T10:00:00-03:00";
    std::string Value = "100.00";
    int SituationCode = 1;
};

struct TTestEvent {
    std::string AccessKey;
    int EventType = 110111;
    std::string AuthorCnpj = "11222333000181";
    std::string RegisteredAt = "2026-12-02T09:00:04-03:00";
    std::string Protocol = "135260000000002";
};

// A valid access key whose 35th to 43rd digits are number (its check digit
// computed): keys that differ by number.
std::string TestAccessKey(int number);

std::string ResNFeXml(const TTestNote& note);
std::string ProcNFeXml(const TTestNote& note);
std::string ResEventoXml(const TTestEvent& event);
std::string ProcEventoNFeXml(const TTestEvent& event);

// A docZip of xml under schema, packed as the authority packs it.
server::TDocZip DocZipOf(std::uint64_t nsu, const std::string& schema, const std::string& xml);

// retDistDFeInt in the SOAP 1.2 envelope of nfeDistDFeInteresse's answer.
std::string DistributionAnswer(int status, const std::string& reason, std::uint64_t lastNsu, std::uint64_t maxNsu,
                               const std::vector<server::TDocZip>& documents = {});
// A SOAP 1.2 Fault with reason.
std::string SoapFault(const std::string& code, const std::string& reason);
