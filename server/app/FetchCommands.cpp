/*
 * Fetches notes and events from the distribution once, on demand. The options choose the scope:
 * one access key, one establishment or all of them. FetchNotes opens the store and the
 * certificates, builds a TFetchRun over them and reports the counts it returns. The clock and the
 * sources are declared before the run because it keeps using them and they must outlive it.
 */
#include <iostream>

#include "CommandAudit.h"
#include "Commands.h"
#include "DfeOptions.h"
#include "EUsageError.h"
#include "FetchRun.h"
#include "FetchSources.h"
#include "contract/EServerError.h"
#include "dfe/DfeMessages.h"
#include "log/Escaped.h"
#include "store/TSystemClock.h"

namespace server {

namespace {

struct TFetchNotesOptions {
    std::string Db, Cnpj, Key;
    std::string CertificateFolder;  // empty: the store's default
    std::string TimeZone = kDefaultTimeZone;
    bool DryRun = false;
    TDfeOptions Dfe;
};

void FetchNotes(const TFetchNotesOptions& options) {
    const TSystemClock clock(options.TimeZone);
    // Refused before the store is opened: a key is looked up in the name of an establishment, so
    // it means nothing without its CNPJ.
    if (!options.Key.empty() && options.Cnpj.empty())
        throw EUsageError("--key precisa de --cnpj: o CNPJ do estabelecimento que consulta a chave");
    TStore store({options.Db, false});
    TFetchSources sources = OpenFetchSources(store, CertificateFolderOf(options.Db, options.CertificateFolder));
    // The notice drops the level, so every message goes to standard output, flushed line by line
    // to show progress during a long fetch.
    TFetchRun run(sources, clock, DfeSettingsOf(options.Dfe),
                  [](ELogLevel, const std::string& text) { std::cout << text << std::endl; });
    // Must be set before the fetch starts below.
    run.Fetch().SetDryRun(options.DryRun);
    TFetchCounts counts;
    // The narrowest scope is tested first, since --key comes together with --cnpj and would
    // otherwise be taken as a fetch of the whole establishment.
    if (!options.Key.empty())
        counts = run.Fetch().Key(options.Cnpj, options.Key);
    else if (!options.Cnpj.empty())
        counts = run.Fetch().One(options.Cnpj);
    else
        counts = run.Fetch().All();
    // A simulation leaves no audit line, as it records nothing.
    if (!options.DryRun)
        AuditCommand(store, "notas buscadas na distribuição DF-e" +
                                (options.Cnpj.empty() ? std::string() : " do CNPJ " + Escaped(options.Cnpj)) + ": " +
                                std::to_string(counts.Applied) + " documento(s) gravado(s)");
    if (options.DryRun) std::cout << "simulação (--dry-run): nada foi gravado" << std::endl;
    // Thrown last, so that documents already recorded are audited even when some establishments
    // failed; the exception still makes the command fail.
    if (counts.Failed > 0)
        throw EServerError(std::to_string(counts.Failed) + " estabelecimento(s) com falha; veja as mensagens acima");
}

}  // namespace

void AddFetchCommands(CLI::App& app) {
    auto options = std::make_shared<TFetchNotesOptions>();
    auto* fetch = AddDatabaseCommand(
        app, "fetch-notes",
        "busca na distribuição DF-e da SEFAZ as notas e os eventos recebidos pelos CNPJs das IEs, com o certificado "
        "A1 de cada empresa, a partir do último NSU guardado",
        options->Db);
    fetch->add_option("--cnpj", options->Cnpj, "só o estabelecimento deste CNPJ (14 dígitos)");
    fetch->add_option("--key", options->Key, "só os documentos desta chave de acesso (consChNFe), com --cnpj");
    fetch->add_flag("--dry-run", options->DryRun, "consulta e mostra o que gravaria, sem gravar nada");
    fetch->add_option("--time-zone", options->TimeZone, "o fuso do relógio do servidor")
        ->capture_default_str()
        ->check(KnownTimeZone());
    AddCertificateFolderOption(*fetch, options->CertificateFolder);
    AddDfeOptions(*fetch, options->Dfe);
    fetch->callback([options] { FetchNotes(*options); });
}

}  // namespace server
