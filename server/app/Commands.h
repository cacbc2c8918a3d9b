#pragma once
// The commands of pendencias-server. Each group adds its subcommands to the
// program's parser; a subcommand's callback runs the command once its options
// are parsed. Commands report success on standard output and fail by
// throwing; main turns a failure into a message on standard error and a
// non-zero exit.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <optional>
#include <string>

#include "core/TDateTime.h"

namespace server {

constexpr const char* kDefaultTimeZone = "America/Sao_Paulo";

// A subcommand that works on the store given by its required --db: a SQLite
// file or a PostgreSQL connection string (store/TStoreEngine.h).
CLI::App* AddDatabaseCommand(CLI::App& app, const char* name, const char* description, std::string& db);

// The date an option gives as YYYY-MM-DD; fails with EUsageError naming
// what the date is for and the text.
TDateTime DateOption(const std::string& what, const std::string& text);

// The check of a --time-zone option: a zone of the system's database, so
// that an unknown one is refused as the command line's mistake.
CLI::Validator KnownTimeZone();
// An option naming a company by its code, taken as CompanyCodeForm
// (store/FieldRules.h) writes it, so that every command finds "01" from "1".
CLI::Option* AddCompanyOption(CLI::App& command, const char* name, std::string& code, const char* description);
CLI::Option* AddCompanyOption(CLI::App& command, const char* name, std::optional<std::string>& code,
                              const char* description);

// --allow-readable-store: without it, the command refuses a database file
// that other users may read (store/StoreFiles.h).
void AddAllowReadableStoreFlag(CLI::App& command, bool& allow);
// Unless allowed, refuses a database file open to other users as the
// setup's mistake (EUsageError, exit code 2): running again cannot mend it.
void RequirePrivateStoreUnlessAllowed(const std::string& database, bool allowReadable);

void AddStoreCommands(CLI::App& app);       // init
void AddBackupCommands(CLI::App& app);      // backup
void AddOperatorCommands(CLI::App& app);    // add-, list-, show-, change-, remove-operator
void AddCompanyCommands(CLI::App& app);     // add-, list-, show-, change-, remove-company
void AddIeCommands(CLI::App& app);          // add-, list-, show-, change-, remove-ie
void AddConclusionCommands(CLI::App& app);  // conclusions
void AddAuditCommands(CLI::App& app);       // audit
void AddImportCommands(CLI::App& app);      // import-notes
void AddDemoCommands(CLI::App& app);        // seed-demo
void AddServeCommand(CLI::App& app);        // serve, until SIGINT or SIGTERM
void AddFetchCommands(CLI::App& app);       // fetch-notes
void AddManifestCommands(CLI::App& app);    // manifest

// show-note and export-note-xml: a received note and its whole XML.
void AddNoteCommands(CLI::App& app);
// add-, list-, remove-certificate: the companies' A1 certificates.
void AddCertificateCommands(CLI::App& app);
// --certificates DIR, the folder of the companies' A1 certificates
// (certs/TCertificateKeeper.h); empty: the default for the store.
void AddCertificateFolderOption(CLI::App& command, std::string& folder);
// The folder a command's --certificates means: folder itself, or when it is
// empty the default beside the store db.
std::filesystem::path CertificateFolderOf(const std::string& db, const std::string& folder);
// A warning in the log for each kept certificate that has expired or
// expires within kCertificateWarningDays of now.
void WarnOfEndingCertificates(const std::string& db, const std::string& folder, TDateTime now);

}  // namespace server
