// show-note and export-note-xml: one received note, with what the DF-e
// distribution gave of it, and the whole note's XML as the authority gave it.
#include <cstdio>
#include <iostream>
#include <memory>

#include "CommandAudit.h"
#include "Commands.h"
#include "TextTable.h"
#include "WriteNewFile.h"
#include "contract/ServerMessages.h"
#include "core/SystemErrorText.h"
#include "dfe/DocZip.h"
#include "rpc/RpcLog.h"
#include "store/AccessKey.h"
#include "store/DateText.h"
#include "store/TStore.h"

namespace server {

namespace {

// Shared by both commands; To is filled only by export-note-xml and stays empty for show-note.
struct TNoteOptions {
    std::string Db, Key, To;
};

// Normalizes first and validates the result, so the spaces that the help text allows do not count
// as errors. Both commands call it before opening the store, which means a malformed key is
// reported without the database being opened, and the normalized key is the one used in lookups
// and messages.
std::string CheckedKey(const std::string& written) {
    const std::string key = NormalizedAccessKey(written);
    if (const auto problem = AccessKeyProblem(key)) throw EServerError(*problem);
    return key;
}

// A type outside this list gets a general name instead of an error. PrintEvents shows the number
// in a column of its own, so such an event can still be identified.
const char* EventName(int type) {
    switch (type) {
        case 110111: return "Cancelamento";
        case 210200: return "Confirmação da Operação";
        case 210210: return "Ciência da Emissão";
        case 210220: return "Desconhecimento da Operação";
        case 210240: return "Operação não Realizada";
        default: return "outro evento";
    }
}

// Keeps two cases apart: no code at all means that the distribution did not bring the note, while
// a code other than 1, 2 or 3 did arrive but has no name here.
const char* DistributedSituation(const std::optional<int>& code) {
    if (!code) return "não veio pela distribuição";
    switch (*code) {
        case 1: return "autorizada";
        case 2: return "uso denegado";
        case 3: return "cancelada";
        default: return "desconhecida";
    }
}

// Absent and zero are different: no value reads "sem valor", 0 reads "0.00", and 1234.5 reads
// "1234.50". snprintf cuts the text at 31 characters rather than write past the buffer.
std::string ValueText(const std::optional<double>& value) {
    if (!value) return "sem valor";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", *value);
    return text;
}

// The status and the situation are single characters, turned into one-character strings so that
// they print as the letter or digit itself and not as a character code.
void PrintNote(const TNoteDetail& detail) {
    const TReceivedNote& note = detail.Note;
    PrintFields(std::cout, {{"empresa", note.Company},
                            {"IE", note.Ie},
                            {"chave de acesso", note.AccessKey},
                            {"emitente", note.IssuerName},
                            {"CNPJ/CPF do emitente", detail.IssuerCnpj.value_or("-")},
                            {"emissão", FormatDateTime(note.IssuedAt)},
                            {"valor", ValueText(note.Value)},
                            {"status da manifestação", std::string(1, note.ManifestationStatus)},
                            {"situação", std::string(1, note.Situation)},
                            {"concluída", YesNo(detail.Concluded)},
                            {"na distribuição", DistributedSituation(detail.DistributedSituation)},
                            {"XML completo", detail.XmlKept ? "guardado" : "não (só o resumo)"}});
}

void PrintEvents(const std::vector<TNoteEvent>& events) {
    TTextTable table({"Registrado em", "Evento", "Tipo", "Sequência", "Autor", "Protocolo", "XML"});
    for (const TNoteEvent& event : events)
        table.Add({FormatDateTime(event.RegisteredAt), EventName(event.EventType), std::to_string(event.EventType),
                   std::to_string(event.Sequence), event.Author, event.Protocol, event.XmlKept ? "guardado" : "-"});
    table.Print(std::cout, "nenhum evento recebido");
}

// One access key may give several details, and each is printed as a block followed by an empty
// line. The events are printed once, after all the blocks, from the first detail; front() is valid
// because an empty result has already been refused.
void ShowNote(const TNoteOptions& options) {
    const std::string key = CheckedKey(options.Key);
    TStore store({options.Db, false});
    const std::vector<TNoteDetail> details = store.NoteDetails(key);
    if (details.empty()) throw Refusal<TServerText::NoteUnknown>(key);
    for (const TNoteDetail& detail : details) {
        PrintNote(detail);
        std::cout << '\n';
    }
    std::cout << "eventos:\n";
    PrintEvents(details.front().Events);
}

// Written whole under a temporary name and renamed to path, which must not
// exist: an export never replaces a file.
void ExportNoteXml(const TNoteOptions& options) {
    const std::string key = CheckedKey(options.Key);
    TStore store({options.Db, false});
    const std::optional<std::string> compressed = store.NoteXml(key);
    // NoteXml gives nothing both for a note that is not in the store and for one kept only as a
    // summary. The second lookup tells them apart, so that the user learns which it is.
    if (!compressed) {
        if (store.NoteDetails(key).empty()) throw Refusal<TServerText::NoteUnknown>(key);
        throw Refusal<TServerText::NoteSummaryOnly>(key);
    }
    // The store hands the XML over compressed; content that cannot be expanded is refused here,
    // before a file is created.
    const std::optional<std::string> xml = Decompress(*compressed);
    if (!xml) throw Refusal<TServerText::NoteXmlDamaged>(key);
    WriteNewFile(options.To, *xml);
    // Audited after the write, so an export that failed with an exception leaves no entry claiming
    // that it happened.
    AuditCommand(store, "XML da nota " + key + " exportado para " + Escaped(options.To));
    // The size is that of the expanded XML written to the file, not of the compressed form in the
    // store.
    std::cout << "XML da nota " << key << " gravado em " << options.To << " (" << xml->size() << " bytes)" << std::endl;
}

}  // namespace

void AddNoteCommands(CLI::App& app) {
    auto show = std::make_shared<TNoteOptions>();
    auto* showCommand =
        AddDatabaseCommand(app, "show-note",
                           "mostra uma nota recebida, o que a distribuição de DF-e trouxe dela e seus eventos",
                           show->Db);
    showCommand->add_option("--key", show->Key, "a chave de acesso, 44 dígitos (espaços aceitos)")->required();
    showCommand->callback([show] { ShowNote(*show); });

    // A separate options object for the second command, so the two share no values. Its callback
    // holds the shared_ptr because CLI11 fills the fields by reference after this function
    // returns.
    auto exported = std::make_shared<TNoteOptions>();
    auto* exportCommand =
        AddDatabaseCommand(app, "export-note-xml",
                           "grava o XML completo da nota (procNFe), como a autoridade o entregou", exported->Db);
    exportCommand->add_option("--key", exported->Key, "a chave de acesso, 44 dígitos (espaços aceitos)")->required();
    exportCommand->add_option("--to", exported->To, "o arquivo a criar (não substitui um existente)")
        ->required()
        ->type_name("ARQUIVO");
    exportCommand->callback([exported] { ExportNoteXml(*exported); });
}

}  // namespace server
