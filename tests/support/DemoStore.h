#pragma once
// The store the end-to-end tests log in to, made by the real pendencias-server:
// init, the demo data for operator demo, and operators leitor, who may open
// the screen, and nada, who may do nothing. Stores seeded so on one day hold
// the same companies, IEs, closings and notes.
#include <filesystem>
#include <string>
#include <vector>

inline constexpr const char* DemoLogin = "demo";
inline constexpr const char* DemoPassword = "demo-senha";
inline constexpr const char* LeitorPassword = "leitor-senha";
inline constexpr const char* NadaPassword = "nada-senha";

// program: the pendencias-server binary. Throws std::runtime_error naming
// the command that failed, with the server's own words.
void SeedDemoStore(const std::string& program, const std::filesystem::path& database);

// Runs an admin command of the server to its end (60 s at most), input on
// its standard input; throws like SeedDemoStore when it fails.
void RunServerCommand(const std::string& program, const std::vector<std::string>& args, const std::string& input = {});
