/*
 * Keeps the Portuguese texts in one compile-time table, a row per id, so that code elsewhere names
 * an id and hands over only the values. Callers write Message<TDfeText::X>(...), and the arguments
 * fill {1}, {2} and so on by position. The enum and the table have to be changed together and in
 * the same order, which a static_assert checks. The texts hold no state and do no logging or
 * throwing: the caller decides whether the result becomes an EDfeError, a refused document's
 * reason or a line of output.
 */
#pragma once
// The catalogue of the authority's web-service clients and of the DF-e
// fetch (core/MessageCatalogue.h): what the IT person reads on the terminal
// of fetch-notes and in the log of serve when a call to the authority fails,
// a document is refused, or an establishment is skipped.
#include "core/MessageCatalogue.h"

namespace server {

// The enumerators' order is part of the contract with kDfeTexts, so a new one goes in the same
// place in both lists. UnwrapReply throws with SoapFault, NotXml, ReplyWithDtd and ReplyShape,
// which concern an answer as a whole. ReadDocZip uses DocumentUndecodable, DocumentUnknownSchema,
// DocumentInvalid and DocumentUnreadable, which concern a single docZip and leave the rest of the
// answer usable.
enum class TDfeText {
    Connect,
    Timeout,
    Tls,
    HttpStatus,
    SoapFault,
    NotXml,
    ReplyWithDtd,
    ReplyShape,
    ReplyInvalid,
    ReplyEnvironment,
    RequestInvalid,
    SchemaUnreadable,
    DocumentUndecodable,
    DocumentUnknownSchema,
    DocumentInvalid,
    DocumentUnreadable,
    DocumentBelowPlace,
    Refused,
    ConsumptionRefused,
    NoCredential,
    CredentialUnreadable,
    LeaseHeld,
    NotBefore,
    WithoutCnpj,
    NoProgress,
    Progress,
    WouldStore,
    EstablishmentDone,
    Summary,
    UnknownCnpj,
    UfAutorMissing,
    UfAutorDigits,
    EnvironmentRange,
    Asking,
    Answered,
};

// One row of the catalogue. It stays a plain aggregate of constant values so that the whole table
// can be built and checked at compile time.
struct TDfeMessage {
    // Repeats the enumerator beside its text, which is what lets the order check compare a row
    // with its position.
    TDfeText Id;
    // A view of a string literal, so it stays valid for the whole run and nobody owns it.
    // Renumbering a placeholder means changing the argument order at the calls that use this id.
    std::string_view Text;
};

namespace detail {
// Placeholders count from 1 and follow the order of the caller's arguments. ReadDocZip passes the
// NSU and then the schema to DocumentUnknownSchema, so NSU 123 with resNFe_v9.xsd reads "O
// documento NSU 123 tem o schema resNFe_v9.xsd, que este servidor não conhece." and so on. Some
// placeholders stand inside a sentence, such as {2} in ReplyShape after "não traz", so the
// argument must be a phrase that fits there, in Portuguese and with its article where one is due.
inline constexpr TDfeMessage kDfeTexts[] = {
    {TDfeText::Connect,
     "Não foi possível conectar ao serviço {1} em {2}: {3}. Verifique a rede e o endereço configurado."},
    {TDfeText::Timeout, "O serviço {1} em {2} não respondeu a tempo ({3}). Tente de novo mais tarde."},
    {TDfeText::Tls,
     "A conexão segura com o serviço {1} em {2} falhou: {3}. Verifique o certificado A1 do estabelecimento e o "
     "arquivo de autoridades (dfe-ca-bundle)."},
    {TDfeText::HttpStatus, "O serviço {1} em {2} respondeu com o status HTTP {3}."},
    {TDfeText::SoapFault, "O serviço {1} recusou o pedido (SOAP Fault): {2}"},
    {TDfeText::NotXml, "A resposta do serviço {1} não é um XML bem formado: {2}"},
    {TDfeText::ReplyWithDtd, "A resposta do serviço {1} traz uma DTD, que o serviço nunca envia; foi recusada."},
    {TDfeText::ReplyShape, "A resposta do serviço {1} não traz {2}."},
    {TDfeText::ReplyInvalid, "A resposta do serviço {1} não segue o schema {2}: {3}"},
    {TDfeText::ReplyEnvironment,
     "A resposta do serviço {1} é do ambiente tpAmb {2}, não do tpAmb {3} configurado; nada foi gravado. Verifique "
     "dfe-url e dfe-environment."},
    {TDfeText::RequestInvalid, "O pedido ao serviço {1} não segue o schema {2} e não foi enviado: {3}"},
    {TDfeText::SchemaUnreadable, "O schema {1} não pôde ser lido na pasta {2}: {3}. Verifique a opção dfe-schema-dir."},
    {TDfeText::DocumentUndecodable,
     "O documento NSU {1} ({2}) não pôde ser decodificado (base64 e gzip): {3}. Ele não foi gravado."},
    {TDfeText::DocumentUnknownSchema,
     "O documento NSU {1} tem o schema {2}, que este servidor não conhece. Ele não foi gravado."},
    {TDfeText::DocumentInvalid, "O documento NSU {1} não segue o schema {2}: {3}. Ele não foi gravado."},
    {TDfeText::DocumentUnreadable, "O documento NSU {1} ({2}) não traz {3}. Ele não foi gravado."},
    {TDfeText::DocumentBelowPlace,
     "O documento NSU {1} da chave {2} não passa do último NSU guardado ({3}), e o registro não o grava de novo."},
    {TDfeText::Refused, "O serviço recusou a consulta do CNPJ {1}: cStat {2}, {3}"},
    {TDfeText::ConsumptionRefused,
     "O serviço recusou a consulta do CNPJ {1} por consumo indevido (cStat 656): {2}. A próxima consulta será a "
     "partir de {3}."},
    {TDfeText::NoCredential,
     "Não há certificado A1 válido para o CNPJ {1} (empresa {2}, IE {3}); o estabelecimento foi pulado."},
    {TDfeText::CredentialUnreadable,
     "O certificado A1 do CNPJ {1} não pôde ser aberto: {2}; o estabelecimento foi pulado."},
    {TDfeText::LeaseHeld, "Outra busca está em andamento para o CNPJ {1}; o estabelecimento foi pulado."},
    {TDfeText::NotBefore, "O CNPJ {1} só pode ser consultado de novo a partir de {2}; o estabelecimento foi pulado."},
    {TDfeText::WithoutCnpj, "A empresa {1}, IE {2}, não tem CNPJ cadastrado e não é consultada."},
    {TDfeText::NoProgress,
     "O serviço respondeu ao CNPJ {1} com o ultNSU {2}, que não passa do último NSU guardado ({3}); a busca deste "
     "estabelecimento parou aqui."},
    {TDfeText::Progress, "CNPJ {1}: NSU {2} de {3}, {4} documento(s) gravado(s) até agora."},
    {TDfeText::WouldStore, "NSU {1} {2}: chave {3}, {4}"},
    {TDfeText::EstablishmentDone, "CNPJ {1}: {2} documento(s) gravado(s), {3} recusado(s); último NSU {4}."},
    {TDfeText::Summary,
     "Busca concluída: {1} estabelecimento(s) consultado(s), {2} documento(s) gravado(s), {3} documento(s) "
     "recusado(s), {4} estabelecimento(s) pulado(s), {5} com falha."},
    {TDfeText::UnknownCnpj, "O CNPJ {1} não é o de nenhuma IE cadastrada."},
    {TDfeText::UfAutorMissing,
     "Falta o código da UF do autor da consulta (dfe-uf-autor, dois dígitos, por exemplo 35 para SP)."},
    {TDfeText::UfAutorDigits, "O código da UF do autor tem dois dígitos (por exemplo 35 para SP), não '{1}'."},
    {TDfeText::EnvironmentRange, "O ambiente {1} não existe: use 1 (produção) ou 2 (homologação)."},
    {TDfeText::Asking, "CNPJ {1}: pedindo os documentos depois do NSU {2}."},
    {TDfeText::Answered,
     "CNPJ {1}: o serviço respondeu em {2} ms com cStat {3} ({4}), {5} documento(s), ultNSU {6}, maxNSU {7}."},
};
// A row out of its enumerator's place stops the build here.
static_assert(InIdOrder(kDfeTexts), "kDfeTexts must follow TDfeText's order");
}  // namespace detail

// Overload resolution on the enum's type picks this catalogue; the parameter has no name because
// its value plays no part. It returns a reference to the array, so the number of rows stays part
// of the type.
constexpr const auto& Catalogue(TDfeText) { return detail::kDfeTexts; }

}  // namespace server
