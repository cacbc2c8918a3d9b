/*
 * Registers the import-notes command and carries it out. Parsing fills an options object shared
 * with the callback, and the callback hands it to ImportNotes. That function opens the CSV before
 * the store, so an unreadable file fails before the database is opened, then passes both to
 * ImportNotesCsv. A summary that comes back is audited, except in a dry run, and printed. An
 * EImportError is instead unfolded into one stderr line per problem and ends as a single
 * EServerError carrying the totals.
 */
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iostream>
#include <memory>

#include "CommandAudit.h"
#include "Commands.h"
#include "admin/NoteImport.h"
#include "contract/EServerError.h"
#include "contract/ServerMessages.h"
#include "core/QuotedText.h"
#include "core/SystemErrorText.h"
#include "rpc/RpcLog.h"
#include "store/TStore.h"
#include "store/TSystemClock.h"

namespace server {

namespace {

struct TImportNotesOptions {
    std::string Db, Csv;
    std::string Encoding = kDefaultEncoding;
    std::string TimeZone = kDefaultTimeZone;
    bool DryRun = false;
};

// Only a count of exactly 1 takes the singular, so zero reads as plural: "0 novas".
std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The part in parentheses qualifies the unchanged notes and is left out when Concluded is zero.
// With New 2, Updated 1, Unchanged 3, Concluded 1 and Refused 0 the text is "2 novas, 1
// atualizada, 3 inalteradas (1 já concluída), 0 linhas recusadas".
std::string Counts(const TImportSummary& s) {
    return Counted(s.New, "nova", "novas") + ", " + Counted(s.Updated, "atualizada", "atualizadas") + ", " +
           Counted(s.Unchanged, "inalterada", "inalteradas") +
           (s.Concluded ? " (" + Counted(s.Concluded, "já concluída", "delas já concluídas") + ")" : "") + ", " +
           Counted(s.Refused, "linha recusada", "linhas recusadas");
}

// The file at path, open for reading; fails naming why it cannot be read,
// which a stream alone would not say (a folder even opens, and reads as an
// empty file).
std::ifstream OpenInput(const std::string& path, const char* kind) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        // errno is copied at once because the calls that build the message may overwrite it.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) throw Refusal<TServerText::InputFileMissing>(Escaped(path));
        if (error == EACCES) throw Refusal<TServerText::InputFileNotPermitted>(Escaped(path));
        throw Refusal<TServerText::InputFileUnreadable>(Escaped(path), SystemErrorText(error));
    }
    if (S_ISDIR(status.st_mode)) throw Refusal<TServerText::InputFileIsFolder>(Escaped(path), kind);
    // stat needs no read permission on the file itself, so a file that passed the checks above can
    // still be refused here, which is why EACCES is tested a second time.
    std::ifstream in(path, std::ios::binary);
    if (in) return in;
    const int error = errno;
    if (error == EACCES) throw Refusal<TServerText::InputFileNotPermitted>(Escaped(path));
    throw Refusal<TServerText::InputFileUnreadable>(Escaped(path), SystemErrorText(error));
}

void ImportNotes(const TImportNotesOptions& options) {
    const TSystemClock clock(options.TimeZone);
    std::ifstream csv = OpenInput(options.Csv, "CSV");
    TStore store({options.Db, false});
    const std::string shownCsv = EscapedText(options.Csv);
    try {
        const TImportSummary summary = ImportNotesCsv(store, csv, {clock.Now(), options.Encoding, options.DryRun});
        // A dry run leaves no audit entry, as its summary only tells what an import would do.
        if (!options.DryRun)
            AuditCommand(store, "notas importadas de " + Escaped(options.Csv) + ": " + Counts(summary));
        std::cout << shownCsv << ": " << Counts(summary)
                  << (options.DryRun ? "; simulação (--dry-run): nada foi gravado" : "; importação gravada")
                  << std::endl;
    } catch (const EImportError& e) {
        for (const TImportProblem& p : e.Problems())
            std::cerr << shownCsv << (p.Line ? ":" + std::to_string(p.Line) : "") << ": " << p.Message << '\n';
        throw EServerError(Escaped(options.Csv) + " recusado com " +
                           Counted(e.Problems().size(), "problema", "problemas") + ": " + Counts(e.Summary()) +
                           "; nada foi gravado" + (options.DryRun ? " (simulação, --dry-run)" : ""));
    }
}

}  // namespace

void AddImportCommands(CLI::App& app) {
    // CLI11 keeps references to these fields and writes them while parsing, after this function
    // has returned. The callback's copy of the shared_ptr keeps them alive until then.
    auto options = std::make_shared<TImportNotesOptions>();
    auto* import = AddDatabaseCommand(
        app, "import-notes",
        "importa as notas recebidas de um arquivo CSV, todas ou nenhuma: notas novas são gravadas, as já gravadas "
        "e ainda não concluídas recebem o status de manifestação e a situação do arquivo, as concluídas ficam como "
        "estão; qualquer linha com problema recusa o arquivo inteiro, e todos os problemas são listados",
        options->Db);
    import->add_option("--csv", options->Csv, "o arquivo CSV, separado por ';' (docs/server.md)")->required();
    import
        ->add_option("--encoding", options->Encoding,
                     "a codificação do arquivo: UTF-8, WINDOWS-1252 (ou CP1252) ou ISO-8859-1 (ou LATIN1, lida como "
                     "WINDOWS-1252)")
        ->capture_default_str();
    import->add_flag("--dry-run", options->DryRun, "confere o arquivo e diz o que faria, sem gravar nada");
    import
        ->add_option("--time-zone", options->TimeZone,
                     "o fuso do relógio do servidor, contra o qual nenhuma data de emissão pode estar no futuro")
        ->capture_default_str()
        ->check(KnownTimeZone());
    import->callback([options] { ImportNotes(*options);
});
}  // namespace server

}  // namespace server
