#pragma once
// The settings of the authority's web services that fetch-notes and serve
// share (dfe/TDfeSettings.h), as options of both and keys of the config
// file: dfe-environment, dfe-uf-autor, dfe-url, dfe-event-url, dfe-ca-bundle,
// dfe-schema-dir, dfe-connect-timeout, dfe-timeout.
#include <CLI/CLI.hpp>

#include "dfe/TDfeSettings.h"

namespace server {

struct TDfeOptions {
    int Environment = 1;
    std::string UfAutor, Url, EventUrl, CaBundle;
    std::string SchemaDir = InstalledSchemaDir().string();
    unsigned ConnectTimeoutSeconds = 15;
    unsigned TimeoutSeconds = 60;
};

void AddDfeOptions(CLI::App& command, TDfeOptions& options);

// The settings the options give; fails with EDfeError (Setup) without a UF.
TDfeSettings DfeSettingsOf(const TDfeOptions& options);

}  // namespace server
