#include "FetchCommands.h"

#include <iostream>

#include "CommandAudit.h"
#include "Commands.h"
#include "FetchSources.h"
#include "contract/EServerError.h"
#include "dfe/DfeMessages.h"
#include "dfe/EDfeError.h"
#include "dfe/TCurlSoapTransport.h"
#include "dfe/TDistributionFetch.h"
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

// One fetch: the schemas, the transport and the client made from settings,
// over the sources.
class TFetchRun {
public:
    TFetchRun(TFetchSources& sources, const TClock& clock, const TDfeSettings& settings, TFetchNotice notice)
        : settings_(settings),
          schemas_(settings_.SchemaDir),
          transport_({settings_.CaBundle, settings_.ConnectTimeout, settings_.TotalTimeout}),
          client_(settings_, transport_, schemas_),
          fetch_(*sources.Ledger, *sources.Credentials, client_, schemas_, clock, settings_.Environment,
                 std::move(notice)) {}

    TDistributionFetch& Fetch() { return fetch_; }

private:
    TDfeSettings settings_;
    TSchemaSet schemas_;
    TCurlSoapTransport transport_;
    TDistributionClient client_;
    TDistributionFetch fetch_;
};

void FetchNotes(const TFetchNotesOptions& options) {
    const TSystemClock clock(options.TimeZone);
    if (!options.Key.empty() && options.Cnpj.empty())
        throw EServerError("--key precisa de --cnpj: o CNPJ do estabelecimento que consulta a chave");
    TStore store({options.Db, false});
    TFetchSources sources = OpenFetchSources(store, CertificateFolderOf(options.Db, options.CertificateFolder));
    TFetchRun run(sources, clock, DfeSettingsOf(options.Dfe),
                  [](ELogLevel, const std::string& text) { std::cout << text << std::endl; });
    run.Fetch().SetDryRun(options.DryRun);
    TFetchCounts counts;
    if (!options.Key.empty())
        counts = run.Fetch().Key(options.Cnpj, options.Key);
    else if (!options.Cnpj.empty())
        counts = run.Fetch().One(options.Cnpj);
    else
        counts = run.Fetch().All();
    if (!options.DryRun)
        AuditCommand("notas buscadas na distribuição DF-e" +
                     (options.Cnpj.empty() ? std::string() : " do CNPJ " + Escaped(options.Cnpj)) + ": " +
                     std::to_string(counts.Applied) + " documento(s) gravado(s)");
    if (options.DryRun) std::cout << "simulação (--dry-run): nada foi gravado" << std::endl;
    if (counts.Failed > 0)
        throw EServerError(std::to_string(counts.Failed) + " estabelecimento(s) com falha; veja as mensagens acima");
}

}  // namespace

std::unique_ptr<TFetchSchedule> StartScheduledFetch(TStore& store, const std::filesystem::path& certificateFolder,
                                                    const TClock& clock, const TDfeOptions& options,
                                                    std::chrono::minutes every) {
    std::optional<TFetchSources> sources;
    try {
        sources = OpenFetchSources(store, certificateFolder);
    } catch (const EServerError& e) {
        // As with the certificates' warnings: the desktops are served all the same.
        LogError("dfe tpAmb=" + std::to_string(options.Environment) + " the scheduled fetch is off: " + e.what());
        return nullptr;
    }
    if (!sources->AnyCertificate) {
        LogInfo("dfe tpAmb=" + std::to_string(options.Environment) +
                " the scheduled fetch is off: no A1 certificate is kept");
        return nullptr;
    }
    TDfeSettings settings;
    try {
        settings = DfeSettingsOf(options);
    } catch (const EDfeError& e) {
        // The desktops are served all the same; the fetch waits for its settings.
        LogError("dfe tpAmb=" + std::to_string(options.Environment) + " the scheduled fetch is off: " + e.what());
        return nullptr;
    }
    LogInfo(DfeLogPrefix(settings.Environment) + " the scheduled fetch runs every " + std::to_string(every.count()) +
            " minutes");
    auto shared = std::make_shared<TFetchSources>(std::move(*sources));
    return std::make_unique<TFetchSchedule>(every, [shared, &clock, settings] {
        try {
            TFetchRun run(*shared, clock, settings, {});
            run.Fetch().All();
        } catch (const std::exception& e) {
            LogError(DfeLogPrefix(settings.Environment) + " the scheduled fetch failed: " + e.what());
        }
    });
}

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
    fetch->add_option("--time-zone", options->TimeZone, "o fuso do relógio do servidor")->capture_default_str();
    AddCertificateFolderOption(*fetch, options->CertificateFolder);
    AddDfeOptions(*fetch, options->Dfe);
    fetch->callback([options] { FetchNotes(*options); });
}

}  // namespace server
