#pragma once
// The server's message catalogue (core/MessageCatalogue.h): the texts of
// its refusals, each with the code the error reply carries beside it
// (wire/RpcErrorCode.h, docs/protocol.md). A refusal is raised where it is
// found, with its entry: throw Refusal<TServerText::UnknownCompany>(...).
#include "EServerError.h"
#include "core/MessageCatalogue.h"
#include "wire/RpcErrorCode.h"

namespace server {

enum class TServerText {
    HandshakeFirst,
    ConnectArguments,
    LoginArguments,
    UnknownServerObject,
    GuidMismatch,
    LoginRefused,
    AlreadyConnected,
    ThrottledAddress,
    ThrottledLogin,
    LoginChecksBusy,
    TlsRequired,
    AuthorizeArguments,
    PacketVersionArgument,
    UnknownMethod,
    ArgumentCount,
    ArgumentKind,
    ArgumentNotUtf8,
    ArgumentHasNul,
    NotTheOperator,
    OperatorGone,
    OperatorDisabled,
    MayNotOpenScreen,
    MayNotConclude,
    UnknownCompany,
    UnknownIe,
    ClosingNotOpen,
    ClosingNotDue,
    FieldNotUtf8,
    FieldEmpty,
    TextTooLong,
    CompanyCodeDigits,
    ManifestationDaysRange,
    NoRoomForReply,
    InternalError,
    ArgumentCompanyCode,
    ArgumentIe,
    ArgumentClosingDate,
    ArgumentOperator,
};

struct TServerMessage {
    TServerText Id;
    TRpcErrorCode Code;
    std::string_view Text;
};

namespace detail {
using enum TRpcErrorCode;
inline constexpr TServerMessage kServerTexts[] = {
    {TServerText::HandshakeFirst, HandshakeFirst, "A primeira chamada de uma conexão deve ser {1}."},
    {TServerText::ConnectArguments, HandshakeArguments,
     "{1} precisa de 4 textos: nome do objeto servidor, GUID, login e senha."},
    {TServerText::LoginArguments, HandshakeArguments, "{1} precisa de 2 textos: login e senha."},
    {TServerText::UnknownServerObject, UnknownServerObject,
     "O objeto servidor {1} não existe neste servidor de aplicação. Verifique se o módulo e o servidor são da mesma "
     "versão."},
    {TServerText::GuidMismatch, GuidMismatch,
     "O GUID {1} não é o do objeto servidor {2}. Verifique se o módulo e o servidor são da mesma versão."},
    {TServerText::LoginRefused, LoginRefused, "Login ou senha recusados."},
    {TServerText::AlreadyConnected, AlreadyConnected, "Esta conexão já está aberta para o operador {1}."},
    {TServerText::ThrottledAddress, LoginNotChecked,
     "Houve logins recusados demais vindos deste computador. Tente de novo em {1} s."},
    {TServerText::ThrottledLogin, LoginNotChecked,
     "Houve logins recusados demais para este login. Tente de novo em {1} s."},
    {TServerText::LoginChecksBusy, LoginNotChecked,
     "O servidor de aplicação está ocupado verificando outros logins. Tente de novo em alguns segundos."},
    {TServerText::TlsRequired, TlsRequired,
     "Este servidor de aplicação só aceita conexões TLS. Tire plain-tcp do host.ini e configure pin-sha256 ou "
     "ca-file (TCP simples precisa ser pedido dos dois lados)."},
    {TServerText::AuthorizeArguments, ArgumentCount, "{1} precisa de 2 textos: operação e senha."},
    {TServerText::PacketVersionArgument, ArgumentKind,
     "{1} precisa de 1 número inteiro a partir de 1: a versão de pacote de dados mais nova que o cliente lê."},
    {TServerText::UnknownMethod, UnknownMethod,
     "O método {1} não existe em {2}. Verifique se o módulo e o servidor são da mesma versão."},
    {TServerText::ArgumentCount, ArgumentCount, "{1} espera {2} argumento(s){3}, mas recebeu {4}."},
    {TServerText::ArgumentKind, ArgumentKind, "{1}: o argumento {2} ({3}) deve ser {4}, mas veio {5}."},
    {TServerText::ArgumentNotUtf8, ArgumentInvalid, "{1}: o argumento {2} ({3}) não é UTF-8 válido (byte {4})."},
    {TServerText::ArgumentHasNul, ArgumentInvalid,
     "{1}: o argumento {2} ({3}), {4}, contém um caractere nulo, que nenhum texto cadastrado tem."},
    {TServerText::NotTheOperator, NotTheOperator,
     "{1}: o operador {2} informado não é o operador conectado, {3}. Entre de novo no sistema."},
    {TServerText::OperatorGone, OperatorGone,
     "O operador {1} não está mais cadastrado. Entre no sistema com um operador cadastrado."},
    {TServerText::OperatorDisabled, OperatorDisabled,
     "O operador {1} está desativado. Peça ao administrador do sistema que o reative."},
    {TServerText::MayNotOpenScreen, RightRefused,
     "O operador {1} não tem permissão para abrir esta tela. Peça a permissão ao administrador do sistema."},
    {TServerText::MayNotConclude, RightRefused,
     "O operador {1} não tem permissão para concluir manifestações. Peça a permissão ao administrador do sistema."},
    {TServerText::UnknownCompany, UnknownCompany, "A empresa {1} não está cadastrada. Verifique o código da empresa."},
    {TServerText::UnknownIe, UnknownIe, "A empresa {1} não tem a IE {2}. Verifique a IE informada."},
    {TServerText::ClosingNotOpen, ClosingNotOpen,
     "A empresa {1}, IE {2}, não tem fechamento aberto em {3}; o fechamento em vigor é em {4}. Atualize a tela e "
     "tente de novo."},
    {TServerText::ClosingNotDue, ClosingNotDue,
     "O fechamento da empresa {1}, IE {2}, em {3} ainda não chegou. Conclua-o a partir dessa data."},
    {TServerText::FieldNotUtf8, Refused, "O campo {1} não é UTF-8 válido (byte {2}). Corrija a codificação do texto."},
    {TServerText::FieldEmpty, Refused, "O campo {1} deve ser informado."},
    {TServerText::TextTooLong, ArgumentTooLong,
     "O campo {1} ({2}) tem {3} caracteres, mais que os {4} permitidos. Informe no máximo {4} caracteres."},
    {TServerText::CompanyCodeDigits, Refused, "O código da empresa {1} deve ter dois dígitos, como '01'."},
    {TServerText::ManifestationDaysRange, Refused,
     "O prazo de manifestação de {1} dias não está entre 1 e {2} dias. Informe o prazo da empresa em dias."},
    {TServerText::NoRoomForReply, ServerBusy,
     "O servidor de aplicação não tem memória livre agora para a resposta de {1}. Tente de novo em instantes."},
    {TServerText::InternalError, InternalError,
     "Erro interno do servidor de aplicação ao executar {1}; o log do servidor tem os detalhes. Avise o suporte."},
    {TServerText::ArgumentCompanyCode, Refused, "código da empresa"},
    {TServerText::ArgumentIe, Refused, "IE"},
    {TServerText::ArgumentClosingDate, Refused, "data de fechamento"},
    {TServerText::ArgumentOperator, Refused, "operador"},
};
}  // namespace detail
using detail::kServerTexts;
static_assert(InIdOrder(kServerTexts));

constexpr const auto& Catalogue(TServerText) { return kServerTexts; }

// The refusal of the entry Id with its values, to throw where it is found.
template <auto Id, class... TValues>
EServerError Refusal(const TValues&... values) {
    return EServerError(Message<Id>(values...), Catalogue(Id)[static_cast<std::size_t>(Id)].Code);
}

}  // namespace server
