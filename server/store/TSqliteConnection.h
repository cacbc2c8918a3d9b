#pragma once
// One SQLite connection to the store's file, with the pragmas every
// connection of the store needs and a cache of its prepared statements
// (keyed by SQL text, so every query is prepared once per connection).
// The schema's version is the file's PRAGMA user_version.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include "TStoreConnection.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class TSqliteConnection : public TStoreConnection {
public:
    enum class TMode { OpenExisting, Create };

    TSqliteConnection(const std::filesystem::path& file, TMode mode, int busyTimeoutMs);
    ~TSqliteConnection() override;
    TSqliteConnection(const TSqliteConnection&) = delete;
    TSqliteConnection& operator=(const TSqliteConnection&) = delete;

    const std::string& Name() const override { return name_; }
    void Execute(std::string_view sql) override;
    void Rollback() noexcept override;
    void BeginMigrations() override;
    int SchemaVersion() override;
    void SetSchemaVersion(int version) override;

    // Frees what SQLite holds for this connection and can do without: the
    // pages of its cache not in use.
    void ReleaseMemory() noexcept;

    const std::filesystem::path& File() const { return file_; }
    // Raises EStoreError for a failed SQLite call, naming the file and doing.
    [[noreturn]] void Fail(std::string_view doing) const;
    int Changes() const;

protected:
    std::unique_ptr<TStoreStatement> Statement(const std::string& sql) override;

private:
    std::filesystem::path file_;
    std::string name_;
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace server
