/*
 * Turns the chosen environment into what the service clients need: tpAmb's digit, each service's
 * address and the log prefix. An address given in the settings replaces the published one whole.
 */
#include "TDfeSettings.h"

#include "DfeMessages.h"
#include "EDfeError.h"

namespace server {

std::string EnvironmentDigit(TDfeEnvironment environment) {
    return environment == TDfeEnvironment::Production ? "1" : "2";
}

// There is no fallback for other numbers: 0 or 3 throws, so a mistyped setting cannot quietly
// select one of the two environments.
TDfeEnvironment EnvironmentOf(int tpAmb) {
    if (tpAmb == 1) return TDfeEnvironment::Production;
    if (tpAmb == 2) return TDfeEnvironment::Homologation;
    throw EDfeError(EDfeFailure::Setup, Message<TDfeText::EnvironmentRange>(std::to_string(tpAmb)));
}

std::string PublishedDistributionUrl(TDfeEnvironment environment) {
    return environment == TDfeEnvironment::Production
               ? "https://www1.nfe.fazenda.gov.br/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx"
               : "https://hom1.nfe.fazenda.gov.br/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx";
}

std::string DistributionUrlOf(const TDfeSettings& settings) {
    return settings.DistributionUrl.empty() ? PublishedDistributionUrl(settings.Environment) : settings.DistributionUrl;
}

// The hosts do not follow one pattern: production uses www here and www1 for the distribution,
// while homologation uses hom1 for both. One address cannot be derived from the other by changing
// the path.
std::string PublishedEventReceptionUrl(TDfeEnvironment environment) {
    return environment == TDfeEnvironment::Production
               ? "https://www.nfe.fazenda.gov.br/NFeRecepcaoEvento4/NFeRecepcaoEvento4.asmx"
               : "https://hom1.nfe.fazenda.gov.br/NFeRecepcaoEvento4/NFeRecepcaoEvento4.asmx";
}

std::string EventReceptionUrlOf(const TDfeSettings& settings) {
    return settings.EventReceptionUrl.empty() ? PublishedEventReceptionUrl(settings.Environment)
                                              : settings.EventReceptionUrl;
}

std::filesystem::path InstalledSchemaDir() { return PM_INSTALLED_SCHEMA_DIR; }

std::string DfeLogPrefix(TDfeEnvironment environment) { return "dfe tpAmb=" + EnvironmentDigit(environment); }

}  // namespace server
