/*
 * Keeps the wording of connection failures apart from the code that detects them: callers name an
 * id and pass the values, and the Portuguese text comes from one constexpr table. Some entries are
 * whole messages, others are fragments that fill a placeholder of another entry. The id enum and
 * the table run in parallel and must change together, while Catalogue leads from the enum's type
 * to its table. For errors reported by the system, DescribeSystemError supplies the two pieces,
 * cause and advice, that a caller sets into such a message.
 */
#pragma once
// The connection's message catalogue (core/MessageCatalogue.h): what the
// desktop's user reads when the application server cannot be reached,
// does not answer, answers what the client cannot take, or is not the
// server the secure connection (TLS) expects. Each text says which server,
// what happened and what to check.
#include <string>
#include <system_error>

#include "core/MessageCatalogue.h"

// No id has an explicit value, so each one is its position counted from 0: CannotConnect is 0,
// ConnectTimedOut is 1. An id inserted in the middle shifts all those after it, so the numbers
// mean nothing outside one build and should not be stored or logged. A new id needs its text at
// the same position in kConnectionTexts.
enum class TConnectionText {
    CannotConnect,
    ConnectTimedOut,
    NoServerUsable,
    NoHost,
    BadPort,
    NotConnected,
    NoAnswer,
    ConnectionLost,
    ServerClosedConnection,
    ServerClosedIt,
    WrongResponse,
    CallWhileWaiting,
    HandshakeRefused,
    ReplyUnreadable,
    ReplyTooLarge,
    PartOfAnotherReply,
    AuthorizeNotBoolean,
    LoginNotChecked,
    LoginNotTrue,
    BadTimeout,
    BadMaxReplyBytes,
    StepHandshake,
    StepAuthorization,
    StepLoginCheck,
    SystemRefused,
    SystemTimedOut,
    SystemUnreachable,
    SystemReset,
    SystemNameNotFound,
    SystemOther,
    CheckServerRunning,
    CheckNetwork,
    CheckAddress,
    CheckHostName,
    CheckTryAgain,
    TlsCaFileUnreadable,
    TlsHandshakeFailed,
    TlsCertificateRefused,
    TlsCheckedAgainstSystem,
    TlsCheckedAgainstFile,
    TlsFingerprintMismatch,
    TlsEitherFingerprint,
    TlsNoCertificate,
    TlsCertificateExpired,
    TlsCertificateNotYetValid,
    TlsCertificateSelfSigned,
    TlsChainUnknownRoot,
    TlsIssuerUnknown,
    TlsSignatureWrong,
    TlsCertificateOfAnotherHost,
    NoServerAnswered,
    TlsNotTls,
    TlsNothingInCommon,
    TlsOpenSslReason,
    TlsCaFileMissing,
    TlsCaFileNotReadable,
    TlsCaFileNotPem,
};

// The placeholder numbers are a contract with the callers: the first value passed goes to {1}, so
// renumbering a text swaps its values without a compile error. The punctuation around a
// placeholder tells what the value must bring. ConnectionLost puts a period after {3}, so
// ServerClosedIt, a fragment in lower case, gives "caiu durante {2}: o servidor a encerrou." In
// NoServerUsable {2} follows the colon directly, so its value has to bring its own separator.
// Where a literal is split over lines, the space that ends a piece keeps the words apart.
inline constexpr TMessage<TConnectionText> kConnectionTexts[] = {
    {TConnectionText::CannotConnect, "Não foi possível conectar ao servidor de aplicação em {1}: {2}. {3}"},
    {TConnectionText::ConnectTimedOut,
     "O servidor de aplicação em {1} não aceitou a conexão em {2} ms. Verifique a rede e se o servidor de aplicação "
     "está em execução."},
    {TConnectionText::NoServerUsable,
     "Nenhum dos {1} servidores de aplicação configurados pôde ser usado; cada um foi tentado, nesta ordem:{2}"},
    {TConnectionText::NoHost,
     "Não é possível conectar ao servidor de aplicação: nenhum endereço de servidor foi configurado. Informe o "
     "servidor nas configurações."},
    {TConnectionText::BadPort,
     "Não é possível conectar ao servidor de aplicação em {1}: a porta {2} não está entre 1 e 65535. Corrija a porta "
     "nas configurações."},
    {TConnectionText::NotConnected, "Não há conexão com o servidor de aplicação em {1}."},
    {TConnectionText::NoAnswer,
     "O servidor de aplicação em {1} não respondeu a {2} em {3} ms. Tente de novo; se persistir, verifique o servidor "
     "de aplicação."},
    {TConnectionText::ConnectionLost,
     "A conexão com o servidor de aplicação em {1} caiu durante {2}: {3}. Tente de novo; se persistir, verifique a "
     "rede e o servidor de aplicação."},
    {TConnectionText::ServerClosedConnection, "O servidor de aplicação em {1} encerrou a conexão: {2}"},
    {TConnectionText::ServerClosedIt, "o servidor a encerrou"},
    {TConnectionText::WrongResponse,
     "O servidor de aplicação em {1} respondeu à requisição {2} em vez da {3}; a conexão foi encerrada. Tente de "
     "novo."},
    {TConnectionText::CallWhileWaiting,
     "Não é possível chamar {1}: outra chamada ao servidor de aplicação ainda aguarda resposta. Aguarde o fim dela."},
    {TConnectionText::HandshakeRefused, "O servidor de aplicação em {1} recusou a conexão: {2}"},
    {TConnectionText::ReplyUnreadable,
     "A resposta do servidor de aplicação em {1} a {2} não pôde ser lida ({3}); a conexão foi encerrada. Avise o "
     "suporte."},
    {TConnectionText::ReplyTooLarge, "a resposta passa de {1} bytes"},
    {TConnectionText::PartOfAnotherReply,
     "a resposta à requisição {1} veio depois de partes da resposta à requisição {2}"},
    {TConnectionText::AuthorizeNotBoolean,
     "O servidor de aplicação em {1} respondeu à autorização de {2} com um valor do tipo {3}, não com um valor "
     "lógico. Avise o suporte."},
    {TConnectionText::LoginNotChecked, "O servidor de aplicação em {1} não verificou o login: {2}"},
    {TConnectionText::LoginNotTrue,
     "O servidor de aplicação em {1} respondeu à verificação do login com um valor do tipo {2}, não com verdadeiro. "
     "Avise o suporte."},
    {TConnectionText::BadTimeout, "{1} deve ser um número positivo de milissegundos, não {2}."},
    {TConnectionText::BadMaxReplyBytes, "MaxReplyBytes deve ser positivo, não {1}."},
    {TConnectionText::StepHandshake, "a abertura da conexão"},
    {TConnectionText::StepAuthorization, "a autorização de {1}"},
    {TConnectionText::StepLoginCheck, "a verificação do login"},
    {TConnectionText::SystemRefused, "a conexão foi recusada"},
    {TConnectionText::SystemTimedOut, "o tempo de espera se esgotou"},
    {TConnectionText::SystemUnreachable, "a rede não alcança o servidor"},
    {TConnectionText::SystemReset, "a conexão foi interrompida pelo outro lado"},
    {TConnectionText::SystemNameNotFound, "o nome {1} não foi encontrado"},
    {TConnectionText::SystemOther, "o sistema informou \"{1}\""},
    {TConnectionText::CheckServerRunning,
     "Verifique se o servidor de aplicação está em execução e se o endereço e a porta nas configurações estão "
     "corretos."},
    {TConnectionText::CheckNetwork, "Verifique a rede e se o servidor de aplicação está ligado."},
    {TConnectionText::CheckAddress, "Verifique a rede e o endereço do servidor nas configurações."},
    {TConnectionText::CheckHostName, "Verifique o nome do servidor nas configurações e o serviço de nomes da rede."},
    {TConnectionText::CheckTryAgain, "Tente de novo; se persistir, verifique a rede e o servidor de aplicação."},
    {TConnectionText::TlsCaFileUnreadable,
     "Não foi possível ler o arquivo de autoridades certificadoras {1} para verificar o servidor de aplicação em {2}: "
     "{3}"},
    {TConnectionText::TlsHandshakeFailed,
     "A conexão segura (TLS) com o servidor de aplicação em {1} falhou: {2}. Verifique se o servidor usa TLS e se o "
     "endereço e a porta estão certos."},
    {TConnectionText::TlsCertificateRefused,
     "O certificado do servidor de aplicação em {1} foi recusado: {2} (verificado com {3})."},
    {TConnectionText::TlsCheckedAgainstSystem, "as autoridades certificadoras do sistema"},
    {TConnectionText::TlsCheckedAgainstFile, "as autoridades certificadoras de {1}"},
    {TConnectionText::TlsFingerprintMismatch,
     "O certificado do servidor de aplicação em {1} não é o esperado: a impressão digital SHA-256 esperada é {2}, a "
     "recebida é {3}. A conexão foi recusada. Se o certificado do servidor foi trocado, atualize pin-sha256 no "
     "host.ini."},
    {TConnectionText::TlsEitherFingerprint, "{1} ou {2}"},
    {TConnectionText::TlsNoCertificate,
     "O servidor de aplicação em {1} não apresentou certificado; a conexão foi recusada."},
    {TConnectionText::TlsCertificateExpired, "o certificado expirou"},
    {TConnectionText::TlsCertificateNotYetValid, "o certificado ainda não é válido"},
    {TConnectionText::TlsCertificateSelfSigned, "o certificado é autoassinado"},
    {TConnectionText::TlsChainUnknownRoot, "a cadeia do certificado termina numa autoridade desconhecida"},
    {TConnectionText::TlsIssuerUnknown, "o emissor do certificado não é conhecido"},
    {TConnectionText::TlsSignatureWrong, "a assinatura do certificado não confere"},
    {TConnectionText::TlsCertificateOfAnotherHost, "o certificado não é de {1}"},
    // A load balancer with no server behind it accepts and closes at once.
    {TConnectionText::NoServerAnswered,
     "O servidor de aplicação em {1} encerrou a conexão sem responder: nenhum servidor respondeu ali (um balanceador "
     "de carga sem servidor ativo encerra assim cada conexão). Verifique se os servidores de aplicação estão em "
     "execução."},
    {TConnectionText::TlsNotTls, "o servidor não respondeu em TLS (a porta pode ser de conexões sem TLS)"},
    {TConnectionText::TlsNothingInCommon,
     "o servidor e este computador não têm uma versão de TLS ou uma cifra em comum"},
    // OpenSSL's own reason, in English, for the support.
    {TConnectionText::TlsOpenSslReason, "erro de TLS (motivo do OpenSSL: {1})"},
    {TConnectionText::TlsCaFileMissing, "o arquivo não existe"},
    {TConnectionText::TlsCaFileNotReadable, "o arquivo não pode ser lido por este usuário (confira as permissões)"},
    {TConnectionText::TlsCaFileNotPem, "o arquivo não traz certificados no formato PEM (motivo do OpenSSL: {1})"},
};
// Evaluated by the compiler, so a table that InIdOrder rejects stops the build and not the user's
// session. For example, LoginNotChecked stands between AuthorizeNotBoolean and LoginNotTrue in the
// enum, and its text must stand between theirs in the table too.
static_assert(InIdOrder(kConnectionTexts));

// The parameter has no name because only its type counts: overload resolution on TConnectionText
// picks this table among the catalogues of other enums. The result is a reference to the array
// itself, so nothing is copied and the number of entries stays part of the type.
constexpr const auto& Catalogue(TConnectionText) { return kConnectionTexts; }

// What the system said of a failed connection, in the user's words (the
// common errors translated, any other one quoted as the system gave it),
// and what the user should check for it. host names the server for a name
// that was not found.
struct TSystemErrorText {
    // The cause, worded to stand inside a sentence: CannotConnect sets it between a colon and a
    // period of its own, so a final period here would be doubled. TClientChannel also uses it
    // alone, for a failed handshake and for a connection lost during a call.
    std::string What;
    // The advice, a sentence of its own with its period, since CannotConnect ends with it and adds
    // nothing after. TClientChannel uses it only when the lookup or the connect fails;
    // ConnectionLost and TlsHandshakeFailed already carry their own advice.
    std::string Check;
};
// Meant for a code that holds an error: TClientChannel tests the code before each call. While
// connecting, it passes the bare host name, which is what the user has to correct when the name is
// not found; during a call it passes the endpoint text, as the lookup has succeeded by then.
TSystemErrorText DescribeSystemError(const std::error_code& error, const std::string& host);
