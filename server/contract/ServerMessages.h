/*
 * Pairs each refusal the server can raise with its Portuguese text and the code the client
 * receives. An enum value is also the position of its entry in one compile-time table, so the enum
 * and the table must change together and in the same order. Refusal takes that value as a template
 * argument, gets the filled text from Message and the code from the table, and returns an
 * EServerError for the caller to throw. The table is constant and nothing here keeps state between
 * calls.
 */
#pragma once
// The server's message catalogue (core/MessageCatalogue.h): the texts of
// its refusals, each with the code the error reply carries beside it
// (wire/RpcErrorCode.h, docs/protocol.md). A refusal is raised where it is
// found, with its entry: throw Refusal<TServerText::UnknownCompany>(...).
#include "EServerError.h"
#include "core/MessageCatalogue.h"
#include "wire/RpcErrorCode.h"

namespace server {

// The values are left implicit, so they count from 0 and serve as table indexes: HandshakeFirst is
// 0, UnknownCompany is 23. Insert, move or remove a value only together with its entry in
// kServerTexts, and give none an explicit number.
enum class TServerText {
    HandshakeFirst,
    ConnectArguments,
    LoginArguments,
    UnknownServerObject,
    GuidMismatch,
    LoginRefused,
    AlreadyConnected,
    // This and the next two share the code LoginNotChecked, apart from LoginRefused, so a client
    // can tell "try again later" from a wrong login or password without reading the text. The two
    // throttled texts take the wait in seconds as their value; LoginChecksBusy takes none.
    ThrottledAddress,
    ThrottledLogin,
    LoginChecksBusy,
    TlsRequired,
    // AuthorizeArguments and PacketVersionArgument have texts of their own but reuse the codes
    // ArgumentCount and ArgumentKind, so several entries may answer with one code and a code does
    // not lead back to a single entry.
    AuthorizeArguments,
    PacketVersionArgument,
    UnknownMethod,
    // The third value stands right after "argumento(s)" with no space between, so it must bring
    // its own leading space or punctuation, or be empty when there is nothing to add.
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
    // The code here is the generic Refused, while ArgumentNotUtf8, the like failure in a call's
    // argument, carries ArgumentInvalid. From this entry to the end, only TextTooLong,
    // NoRoomForReply and InternalError have a more specific code; the others can be told apart by
    // their text alone.
    FieldNotUtf8,
    FieldEmpty,
    TextTooLong,
    CompanyCodeDigits,
    ManifestationDaysRange,
    NoRoomForReply,
    // The text takes only the name of what was being executed and sends the reader to the server's
    // log, so the cause has to be logged where the error is caught or it is lost to support.
    InternalError,
    // This and the next three are bare nouns, not sentences: names to put inside another message,
    // such as the parenthesised place of ArgumentKind. Their code is there because the table has
    // one for every entry.
    ArgumentCompanyCode,
    ArgumentIe,
    ArgumentClosingDate,
    ArgumentOperator,
    CnpjLength,
    CnpjBaseCharacter,
    CnpjCheckDigitCharacter,
    CnpjCheckDigits,
    CnpjTaken,
    // The text says that nothing was saved, so raise it only where no change has been stored or
    // the change is undone.
    CnpjNoLongerTheIes,
    CnpjNoEstablishment,
    FileUnreadable,
    // The first value is a verb in the infinitive that runs straight into the second, the file,
    // and the third is the reason: "gravar", "a.pem" and "disco cheio" give "Não foi possível
    // gravar a.pem: disco cheio."
    FileFailed,
    FileExists,
    PfxNotPkcs12,
    PfxPassword,
    PfxCipher,
    PfxIncomplete,
    PfxKeyMismatch,
    CertificateWithoutCnpj,
    CertificateExpired,
    CertificateServesNone,
    CertificateOtherCompany,
    CertificateFolderOpen,
    CertificateFolderNotFolder,
    CertificateUnknownId,
    NoteUnknown,
    NoteSummaryOnly,
    NoteXmlDamaged,
    ManifestNoKeys,
    // This entry, ManifestNoteNotAwaiting and ManifestNoCertificate tell the operator that nothing
    // was sent. They hold only if the whole request is checked before its first lot goes out.
    ManifestKeyTwice,
    ManifestNoteNotAwaiting,
    ManifestNoEstablishment,
    ManifestNoCertificate,
};

struct TServerMessage {
    // Repeats the entry's position so that the order can be checked against the enum; the lookup
    // in Refusal goes by position and does not read it.
    TServerText Id;
    TRpcErrorCode Code;
    // Places are numbered from 1 in the order the values are passed, and one may appear twice:
    // TextTooLong shows the limit, {4}, in both its sentences. Reordering the places in a text is
    // harmless, renumbering them means changing each caller. The view does not own its characters,
    // so it must point at a literal.
    std::string_view Text;
};

namespace detail {
using enum TRpcErrorCode;
// The codes in the second column are unqualified thanks to the using enum above, which stays
// inside detail so that names such as InternalError do not spill into server. The first column
// keeps its TServerText prefix because many names exist in both enums.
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
    {TServerText::CnpjLength, Refused,
     "O CNPJ {1} não tem 14 caracteres. Informe os 12 da raiz e os 2 dígitos verificadores."},
    {TServerText::CnpjBaseCharacter, Refused, "O CNPJ {1} tem {2} na posição {3}, onde só cabem dígitos e letras A-Z."},
    {TServerText::CnpjCheckDigitCharacter, Refused, "O CNPJ {1} tem {2} na posição {3}, onde só cabe um dígito."},
    {TServerText::CnpjCheckDigits, Refused,
     "O CNPJ {1} tem dígitos verificadores errados (seriam {2}). Verifique o CNPJ."},
    {TServerText::CnpjTaken, Refused, "O CNPJ {1} já é o estabelecimento da IE {2} da empresa {3}; uma IE por CNPJ."},
    {TServerText::CnpjNoLongerTheIes, Refused,
     "O CNPJ {1} não é mais o estabelecimento da IE {2} da empresa {3}; nada foi gravado."},
    {TServerText::CnpjNoEstablishment, Refused, "O CNPJ {1} não é o estabelecimento de nenhuma IE. Veja list-ies."},
    {TServerText::FileUnreadable, Refused,
     "Não foi possível abrir o arquivo {1}. Verifique o caminho e as permissões."},
    {TServerText::FileFailed, Refused, "Não foi possível {1} {2}: {3}."},
    {TServerText::FileExists, Refused, "O arquivo {1} já existe. Escolha outro."},
    {TServerText::PfxNotPkcs12, Refused, "O arquivo {1} não é um arquivo PKCS#12 (.pfx ou .p12)."},
    {TServerText::PfxPassword, Refused, "A senha informada não abre o arquivo {1}. Informe a senha do certificado."},
    {TServerText::PfxCipher, Refused,
     "O arquivo {1} não pôde ser aberto: usa uma cifra que este servidor não conhece, ou está danificado."},
    {TServerText::PfxIncomplete, Refused,
     "O arquivo {1} não traz a chave privada e o certificado juntos; um A1 traz os dois."},
    {TServerText::PfxKeyMismatch, Refused, "A chave privada do arquivo {1} não é a do seu certificado."},
    {TServerText::CertificateWithoutCnpj, Refused,
     "O certificado em {1} ({2}) não traz um CNPJ válido: nem no subjectAltName (otherName 2.16.76.1.3.3) nem no nome "
     "comum, na forma NOME:CNPJ."},
    {TServerText::CertificateExpired, Refused,
     "O certificado de {1} venceu em {2} e não seria usado. Obtenha um certificado novo."},
    {TServerText::CertificateServesNone, Refused,
     "O certificado é do CNPJ {1}, cuja raiz (os 8 primeiros caracteres) não é a de nenhum estabelecimento. Informe "
     "antes o CNPJ das IEs com add-ie ou change-ie --cnpj."},
    {TServerText::CertificateOtherCompany, Refused,
     "O certificado é do CNPJ {1}, de outra empresa que o estabelecimento {2}: a raiz (os 8 primeiros caracteres) "
     "difere."},
    {TServerText::CertificateFolderOpen, Refused,
     "A pasta dos certificados {1} precisa ser só do usuário do serviço (o dono dela, modo 0700), pois guarda as "
     "chaves "
     "privadas. Corrija com chmod 700."},
    {TServerText::CertificateFolderNotFolder, Refused, "A pasta dos certificados {1} não é uma pasta."},
    {TServerText::CertificateUnknownId, Refused,
     "Nenhum certificado guardado tem o identificador {1}. Veja list-certificates."},
    {TServerText::NoteUnknown, Refused, "Nenhuma IE tem a nota {1}. Verifique a chave de acesso."},
    {TServerText::NoteSummaryOnly, Refused,
     "Da nota {1} só veio o resumo (resNFe); o XML completo vem pela distribuição depois da manifestação do "
     "destinatário, como a Ciência da Emissão."},
    {TServerText::NoteXmlDamaged, Refused,
     "O XML guardado da nota {1} está danificado: o banco foi alterado por fora."},
    {TServerText::ManifestNoKeys, Refused, "Nenhuma nota foi indicada para a manifestação."},
    {TServerText::ManifestKeyTwice, Refused, "A nota {1} aparece mais de uma vez no pedido; nada foi enviado."},
    {TServerText::ManifestNoteNotAwaiting, Refused,
     "A nota {1} não é da empresa {2} e IE {3} ou não aguarda conclusão; nada foi enviado."},
    {TServerText::ManifestNoEstablishment, Refused,
     "A IE {1} da empresa {2} não tem o CNPJ do estabelecimento; defina-o (change-ie --cnpj) antes de manifestar."},
    {TServerText::ManifestNoCertificate, Refused,
     "Nenhum certificado guardado e válido fala pelo CNPJ {1}; nada foi enviado. Veja list-certificates."},
};
}  // namespace detail
using detail::kServerTexts;
// Stops the build when the entries do not follow the enum. Without it a misplaced entry would
// still compile, and Refusal would send the code of a different refusal.
static_assert(InIdOrder(kServerTexts));

// The parameter is unnamed because only its type matters: it selects this table by overload, so a
// template that knows just an Id can reach the right catalogue. Returning a reference keeps the
// array's length in the type and copies nothing.
constexpr const auto& Catalogue(TServerText) { return kServerTexts; }

// The refusal of the entry Id with its values, to throw where it is found.
template <auto Id, class... TValues>
EServerError Refusal(const TValues&... values) {
    // For UnknownCompany with the value "01", the index is 23, the code is UnknownCompany and the
    // text begins "A empresa 01 não está cadastrada." The cast is needed because a scoped enum
    // does not convert to an index by itself. The error is only returned, so a call without throw
    // refuses nothing.
    return EServerError(Message<Id>(values...), Catalogue(Id)[static_cast<std::size_t>(Id)].Code);
}

}  // namespace server
