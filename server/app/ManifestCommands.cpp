// manifest: the recipient's manifestation of notes of one company and IE,
// sent to the authority from the command line (for scripts), each key's
// outcome printed; the exit is non-zero when any note was not registered.
#include <fstream>
#include <iostream>

#include "Commands.h"
#include "EUsageError.h"
#include "ManifestationDesk.h"
#include "contract/EServerError.h"
#include "contract/ServerMessages.h"
#include "core/QuotedText.h"
#include "log/Escaped.h"
#include "protocol/RdmPendenciasContract.h"
#include "store/FieldRules.h"
#include "store/TSystemClock.h"

namespace server {

namespace {

// Keys and KeysFile are two ways of naming the notes, and the parser accepts only one of them; an
// empty KeysFile means that no file was given.
struct TManifestOptions {
    std::string Db, Company, Ie, Event, KeysFile, Justification, Operator, Certificates;
    std::vector<std::string> Keys;
    std::string TimeZone = kDefaultTimeZone;
    TDfeOptions Dfe;
};

// The spellings that --event accepts. A name added here is recognised by EventOf at once, but the
// texts of its error message and of the option's help are written by hand and must be extended
// too.
constexpr std::pair<const char*, TManifestationEvent> kEventNames[] = {
    {"ciencia", TManifestationEvent::Awareness},
    {"confirmacao", TManifestationEvent::Confirmation},
    {"desconhecimento", TManifestationEvent::Unknown},
    {"nao-realizada", TManifestationEvent::NotDone},
};

// Takes either the name or the enumerator's number in decimal, so "ciencia" and the number of
// Awareness give the same event. The comparison is exact: "Ciencia" with a capital is refused.
TManifestationEvent EventOf(const std::string& text) {
    for (const auto& [name, event] : kEventNames)
        if (text == name || text == std::to_string(static_cast<int>(event))) return event;
    throw EUsageError("--event " + Escaped(text) +
                      " não é um evento: use ciencia, confirmacao, desconhecimento ou nao-realizada (ou 210210, "
                      "210200, 210220, 210240)");
}

// A key as typed, its blanks (groups of four) dropped.
std::string KeyOf(const std::string& text) {
    // Dropping '\r' lets a key file with Windows line ends work, since getline leaves that
    // character at the end of the line. "3519 0112\r" becomes "35190112". Other characters stay in
    // the key, as nothing is validated here.
    std::string key;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r') key += c;
    return key;
}

// The keys of the file, one a line; blank lines are passed over.
std::vector<std::string> KeysOfFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw EServerError("não foi possível ler o arquivo de chaves " + Escaped(path));
    std::vector<std::string> keys;
    // A line holding only blanks becomes an empty key and is skipped like an empty line. Order and
    // repeated keys are kept as they stand in the file.
    for (std::string line; std::getline(in, line);)
        if (std::string key = KeyOf(line); !key.empty()) keys.push_back(key);
    // The loop above ends both at the end of the file and on a read error. Without this test a
    // failed read would pass for a shorter file, and only some of its keys would be sent.
    if (in.bad()) throw EServerError("a leitura do arquivo de chaves " + Escaped(path) + " falhou");
    return keys;
}

// Gives back the login only if the operator exists, is enabled and holds the right to manifest,
// tested in that order so that the message names the first obstacle. Nobody is asked for a
// password: the login just says in whose name the command sends.
std::string OperatorOf(TStore& store, const std::string& login) {
    const std::optional<TOperatorRecord> record = store.FindOperator(login);
    if (!record) throw EServerError("o operador " + Escaped(login) + " não existe");
    if (!record->Enabled) throw EServerError("o operador " + Escaped(login) + " está desativado");
    if (!record->MayManifest) throw Refusal<TServerText::MayNotManifest>(Quoted(login));
    return login;
}

// Checks the cheap things first: the event and then the operator are resolved while the request is
// being built, so a mistake in either stops the command before the key file is read or the desk
// opened. The outcomes are then printed one by one, and the exception at the end is what tells a
// script that some note was left without its event.
void Manifest(const TManifestOptions& options) {
    const TSystemClock clock(options.TimeZone);
    TStore store({options.Db, false});
    TManifestationRequest request{options.Company,
                                  options.Ie,
                                  {},
                                  EventOf(options.Event),
                                  options.Justification,
                                  OperatorOf(store, options.Operator)};
    // Typed keys go through the same KeyOf as those of the file, so a key may be given on the
    // command line in quoted groups of four.
    for (const std::string& key : options.Keys) request.AccessKeys.push_back(KeyOf(key));
    if (!options.KeysFile.empty())
        for (std::string& key : KeysOfFile(options.KeysFile)) request.AccessKeys.push_back(std::move(key));
    // The desk is declared after the store and the clock it is given, and is therefore destroyed
    // before them. Keep that order.
    auto desk = OpenManifestationDesk(store, options.Db, options.Certificates, clock, options.Dfe, options.TimeZone);
    // Counts the keys as asked for, repeated ones included; the progress lines and the final
    // message both measure against it.
    const std::size_t total = request.AccessKeys.size();
    const auto outcomes = desk->Sender().Manifest(request, [total](std::size_t settled) {
        std::cout << settled << " de " << total << " nota(s) resolvida(s)" << std::endl;
    });
    std::size_t refused = 0;
    for (const TManifestationOutcome& outcome : outcomes) {
        // A note counts as registered only with both a registered return code and a protocol;
        // either one alone is not enough. Of three outcomes, one with a good code but an empty
        // protocol makes refused 1, and the command ends with "1 de 3 nota(s) sem o evento
        // registrado".
        refused += protocol::IsRegisteredReturnCode(outcome.Code) && !outcome.Protocol.empty() ? 0 : 1;
        // The code's text and the protocol come from the authority's reply.
        std::cout << outcome.AccessKey << "  " << outcome.Code << "  " << EscapedText(outcome.Text)
                  << (outcome.Protocol.empty() ? std::string() : "  protocolo " + EscapedText(outcome.Protocol))
                  << std::endl;
    }
    if (refused > 0)
        throw EServerError(std::to_string(refused) + " de " + std::to_string(total) +
                           " nota(s) sem o evento registrado; veja as linhas acima");
}

}  // namespace

void AddManifestCommands(CLI::App& app) {
    auto options = std::make_shared<TManifestOptions>();
    auto* manifest = AddDatabaseCommand(
        app, "manifest",
        "envia à SEFAZ a manifestação do destinatário de notas de uma empresa e IE, em lotes de até 20, assinada com o "
        "certificado A1 do estabelecimento, e mostra o resultado de cada nota",
        options->Db);
    AddCompanyOption(*manifest, "--company", options->Company, "o código da empresa")->required();
    manifest->add_option("--ie", options->Ie, "a inscrição estadual")->required();
    manifest
        ->add_option("--event", options->Event,
                     "o evento: ciencia (210210), confirmacao (210200), desconhecimento (210220) ou nao-realizada "
                     "(210240)")
        ->required();
    auto* keys = manifest->add_option("--key", options->Keys, "a chave de acesso de uma nota (pode repetir)");
    auto* file = manifest->add_option("--keys", options->KeysFile, "um arquivo com uma chave de acesso por linha");
    // Rules out giving both forms; the callback below rules out giving neither.
    keys->excludes(file);
    manifest->add_option("--justification", options->Justification,
                         "a justificativa de nao-realizada, de 15 a 255 caracteres");
    manifest
        ->add_option("--operator", options->Operator, "o operador (login) em nome de quem se envia, para a auditoria")
        ->required();
    manifest->add_option("--time-zone", options->TimeZone, "o fuso do relógio do servidor")
        ->capture_default_str()
        ->check(KnownTimeZone());
    AddCertificateFolderOption(*manifest, options->Certificates);
    AddDfeOptions(*manifest, options->Dfe);
    manifest->callback([options] {
        // Thrown before Manifest is entered, so a command that names no notes does not open the
        // database.
        if (options->Keys.empty() && options->KeysFile.empty())
            throw EUsageError("diga as notas: --key (uma ou mais vezes) ou --keys ARQUIVO");
        Manifest(*options);
    });
}

}  // namespace server
