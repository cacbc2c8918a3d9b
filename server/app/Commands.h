#pragma once
// The commands of pendencias-server, each given its parsed options. They
// report success on standard output and fail by throwing; main turns a
// failure into a message on standard error and a non-zero exit.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "rdm/TRdmPendencias.h"
#include "rpc/TRpcServer.h"

namespace server {

constexpr const char* kDefaultTimeZone = "America/Sao_Paulo";

struct TInitOptions {
    std::string Db;
    std::optional<int> PasswordIterations;
};
struct TAddOperatorOptions {
    std::string Db, Login;
    bool MayOpen = false, MayConclude = false;
};
struct TAddCompanyOptions {
    std::string Db, Code, Name;
};
struct TAddIeOptions {
    std::string Db, Company, Ie;
    int ClosingDay = 0;
    std::optional<std::string> ClosingDate;
    std::string TimeZone = kDefaultTimeZone;
};
struct TImportNotesOptions {
    std::string Db, Csv;
};
struct TSeedDemoOptions {
    std::string Db, Operator = "demo";
    std::string TimeZone = kDefaultTimeZone;
};
struct TServeOptions {
    std::string Db, Listen = "127.0.0.1";
    std::uint16_t Port = 0;
    std::string TimeZone = kDefaultTimeZone;
    unsigned PacketBuilders = TRdmPendencias::kDefaultPacketBuilders;
    std::size_t ReplyMemoryMib = TRpcServerConfig{}.ReplyMemoryBytes >> 20;
};

void InitCommand(const TInitOptions& options);
void AddOperatorCommand(const TAddOperatorOptions& options);
void AddCompanyCommand(const TAddCompanyOptions& options);
void AddIeCommand(const TAddIeOptions& options);
void ImportNotesCommand(const TImportNotesOptions& options);
void SeedDemoCommand(const TSeedDemoOptions& options);
// Serves until SIGINT or SIGTERM.
void ServeCommand(const TServeOptions& options);

}  // namespace server
