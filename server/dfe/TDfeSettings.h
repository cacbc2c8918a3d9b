#pragma once
// The installation's settings of the authority's web services: the
// environment (tpAmb), each service's address in it, the CA bundle the
// authority's certificates are checked against, the schemas' folder and the
// timeouts. The published addresses are the defaults; the config file or the
// command line may replace any of them.
#include <chrono>
#include <filesystem>
#include <string>

namespace server {

enum class TDfeEnvironment { Production = 1, Homologation = 2 };

struct TDfeSettings {
    TDfeEnvironment Environment = TDfeEnvironment::Production;
    // cUFAutor: the IBGE code of the state of the companies that ask.
    std::string UfAutor;
    // Empty: the published address of the environment.
    std::string DistributionUrl;
    // NFeRecepcaoEvento4 of the national environment (cOrgao 91), where the
    // recipient's manifestations go; empty: the published address.
    std::string EventReceptionUrl;
    // The ICP-Brasil chain the authority's server certificates lead to; empty
    // takes the system's store (which does not carry it: set it).
    std::filesystem::path CaBundle;
    std::filesystem::path SchemaDir;
    std::chrono::milliseconds ConnectTimeout{std::chrono::seconds(15)};
    std::chrono::milliseconds TotalTimeout{std::chrono::seconds(60)};
};

// tpAmb's digit: "1" or "2".
std::string EnvironmentDigit(TDfeEnvironment environment);
// The environment of tpAmb's digit; fails with EDfeError (Setup) for another.
TDfeEnvironment EnvironmentOf(int tpAmb);

// The published address of NFeDistribuicaoDFe in environment.
std::string PublishedDistributionUrl(TDfeEnvironment environment);
// settings.DistributionUrl, or the published address when it is empty.
std::string DistributionUrlOf(const TDfeSettings& settings);

// The published address of the national NFeRecepcaoEvento4 in environment.
std::string PublishedEventReceptionUrl(TDfeEnvironment environment);
// settings.EventReceptionUrl, or the published address when it is empty.
std::string EventReceptionUrlOf(const TDfeSettings& settings);

// Where the installed server keeps the schemas.
std::filesystem::path InstalledSchemaDir();

// The prefix of every log line of the clients: "dfe tpAmb=2".
std::string DfeLogPrefix(TDfeEnvironment environment);

}  // namespace server
