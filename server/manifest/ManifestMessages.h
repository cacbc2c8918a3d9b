/*
 * Ties each failure of the manifestation code to an error code and a Portuguese text, in a table
 * fixed at compile time. The enum names the failures, kManifestTexts holds their rows in the same
 * order, and a static_assert guards that order. Catalogue hands the table to code that knows only
 * the type of an id.
 */
#pragma once
// The texts of the manifestation events' failures (core/MessageCatalogue.h),
// each with the code an error reply carries beside it. A failure is raised
// where it is found: throw Refusal<TManifestText::LotSize>(...).
#include "contract/ServerMessages.h"

namespace server {

// The order is part of the contract with kManifestTexts: a new id needs its row at the same place
// in the table.
enum class TManifestText {
    AccessKeyForm,
    AuthorCnpjForm,
    EnvironmentCode,
    UnknownTimeZone,
    JustificationLength,
    // Takes the note, the position and the character, in that order.
    JustificationCharacter,
    JustificationNotAllowed,
    EventTwiceInLot,
    // The text spells out the limit of 20, so it has to change together with kLotMaxEvents.
    LotSize,
    LotIdForm,
    // Its argument is the name of the start step that failed, such as xmlSecInit.
    XmlSecurityStart,
    CredentialKey,
    CredentialCertificate,
    // Raised after key and certificate have each been read, when their public keys differ.
    KeyNotOfCertificate,
    SigningFailed,
    SchemaUnreadable,
    // Chosen when the first violation lies inside an evento whose access key can be read;
    // DocumentAgainstSchema takes the other cases and names the root element instead.
    EventAgainstSchema,
    DocumentAgainstSchema,
    // Takes the document's name, the reason and the line; the line is 0 when the parser has no
    // position to give, as for input that is too large.
    XmlUnreadable,
    XmlHasDoctype,
    AnswerWithout,
    AnswerField,
    RecordWithoutEvent,
    SignatureMissing,
    // The text puts the # before {3} itself, so the event's Id is passed without it, while {2} is
    // shown just as given.
    SignatureReference,
    EventIdTwice,
    SignatureInvalid,
    SignerWithoutCnpj,
    // Takes the note, the author's CNPJ and the certificate's CNPJ; swapping the last two would
    // still compile and blame the wrong side.
    SignerNotAuthor,
    LotWithoutEvents,
};

// The rows are brace-initialised, so the order of the fields matters. Text is only a view and
// needs storage that outlives the table, which string literals give.
struct TManifestMessage {
    TManifestText Id;
    TRpcErrorCode Code;
    std::string_view Text;
};

namespace detail {
using enum TRpcErrorCode;
// Placeholders count from 1 and follow the arguments of the throw: EventTwiceInLot is raised with
// the access key and then the event's code, which fill {1} and {2}. Refused marks failures of the
// input, the credential or the authority's answer, InternalError those of the installation or of
// signing itself. The detail namespace keeps the names that using enum brings in out of server.
inline constexpr TManifestMessage kManifestTexts[] = {
    {TManifestText::AccessKeyForm, Refused, "A chave de acesso '{1}' não tem 44 dígitos. Verifique a chave da nota."},
    {TManifestText::AuthorCnpjForm, Refused,
     "O CNPJ '{1}' do autor do evento não tem 14 dígitos. Verifique o CNPJ do estabelecimento."},
    {TManifestText::EnvironmentCode, Refused, "O ambiente {1} não existe: use 1 (produção) ou 2 (homologação)."},
    {TManifestText::UnknownTimeZone, Refused,
     "O fuso horário '{1}' não está na base de fusos do sistema ({2}). Informe um nome como America/Sao_Paulo."},
    {TManifestText::JustificationLength, Refused,
     "A justificativa da nota {1} tem {2} caracteres; a de Operação não Realizada deve ter de 15 a 255 caracteres."},
    {TManifestText::JustificationCharacter, Refused,
     "A justificativa da nota {1} tem, na posição {2}, o caractere {3}, que o fisco não aceita. Use letras, "
     "números, espaços e pontuação comuns."},
    {TManifestText::JustificationNotAllowed, Refused,
     "A nota {1} traz justificativa no evento {2}; só a Operação não Realizada (210240) leva justificativa."},
    {TManifestText::EventTwiceInLot, Refused,
     "A nota {1} aparece mais de uma vez no lote com o evento {2}. Envie cada evento de uma nota uma vez só."},
    {TManifestText::LotSize, Refused, "Um lote leva de 1 a 20 eventos, mas este tem {1}."},
    {TManifestText::LotIdForm, Refused, "O número do lote '{1}' deve ter de 1 a 15 dígitos."},
    {TManifestText::XmlSecurityStart, InternalError,
     "A biblioteca de assinatura XML não pôde ser iniciada ({1}). Verifique a instalação do servidor."},
    {TManifestText::CredentialKey, Refused,
     "A chave privada do certificado {1} não pôde ser lida. Cadastre o certificado A1 de novo."},
    {TManifestText::CredentialCertificate, Refused,
     "O certificado {1} não pôde ser lido. Cadastre o certificado A1 de novo."},
    {TManifestText::KeyNotOfCertificate, Refused,
     "A chave privada cadastrada não é a do certificado {1}. Cadastre o certificado A1 de novo, do mesmo arquivo "
     ".pfx."},
    {TManifestText::SigningFailed, InternalError,
     "A assinatura do evento da nota {1} falhou com o certificado {2}. O log do servidor tem os detalhes."},
    {TManifestText::SchemaUnreadable, InternalError,
     "O schema {1} não pôde ser lido: {2}. Verifique a instalação do servidor."},
    {TManifestText::EventAgainstSchema, Refused, "O evento da nota {1} não passa no schema {2}: {3}"},
    {TManifestText::DocumentAgainstSchema, Refused, "O documento {1} não passa no schema {2}: {3}"},
    {TManifestText::XmlUnreadable, Refused, "Não foi possível ler {1} como XML: {2} (linha {3})."},
    {TManifestText::XmlHasDoctype, Refused,
     "Não foi possível ler {1}: o documento traz uma declaração DOCTYPE, que estes documentos não têm."},
    {TManifestText::AnswerWithout, Refused, "A resposta do fisco não tem {1}."},
    {TManifestText::AnswerField, Refused, "A resposta do fisco traz {1} inválido: '{2}'."},
    {TManifestText::RecordWithoutEvent, Refused,
     "O lote não tem o evento {1} da nota {2} que a resposta do fisco registrou."},
    {TManifestText::SignatureMissing, Refused, "O evento da nota {1} não está assinado."},
    {TManifestText::SignatureReference, Refused,
     "A assinatura do evento da nota {1} aponta para '{2}', não para o próprio evento ('#{3}')."},
    {TManifestText::EventIdTwice, Refused,
     "O Id '{1}' do evento da nota {2} já é o de outro evento do lote; cada evento tem o seu."},
    {TManifestText::SignatureInvalid, Refused, "A assinatura do evento da nota {1} não confere: {2}."},
    {TManifestText::SignerWithoutCnpj, Refused, "O certificado que assinou o evento da nota {1} ({2}) não traz CNPJ."},
    {TManifestText::SignerNotAuthor, Refused,
     "O evento da nota {1} tem como autor o CNPJ {2}, mas foi assinado pelo certificado do CNPJ {3}."},
    {TManifestText::LotWithoutEvents, Refused, "O lote não tem nenhum evento."},
};
}  // namespace detail
using detail::kManifestTexts;
// Checked by the compiler, so a misplaced row stops the build instead of giving a failure the text
// of another.
static_assert(InIdOrder(kManifestTexts));

// The argument's value is not read: its type alone selects this overload. Returning a reference to
// the array keeps its length in the type.
constexpr const auto& Catalogue(TManifestText) { return kManifestTexts; }

}  // namespace server
