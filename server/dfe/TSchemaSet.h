#pragma once
// The authority's schemas, read from one folder: each entry schema parsed
// once, on first use, and kept for the set's life; validation is then safe
// from any number of threads (libxml2 shares a parsed schema read-only).
// Only the names of the folder's files are ever opened: a schema named by an
// answer (a docZip's schema attribute) is looked up, never taken as a path,
// and includes resolve inside the folder, never over the network.
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace server {

class TSchemaSet {
public:
    explicit TSchemaSet(std::filesystem::path folder);
    ~TSchemaSet();
    TSchemaSet(const TSchemaSet&) = delete;
    TSchemaSet& operator=(const TSchemaSet&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }

    // Whether name is a plain file name of the folder that ends in ".xsd".
    bool Has(const std::string& name) const;

    // The schema's verdict on doc: nullopt when it is valid, else its first
    // errors with their lines. Fails with EDfeError (Setup) when the schema
    // cannot be read or parsed.
    std::optional<std::string> Validate(xmlDoc* doc, const std::string& name) const;

private:
    struct TSchemaFree {
        void operator()(xmlSchema* schema) const { xmlSchemaFree(schema); }
    };
    const xmlSchema& Schema(const std::string& name) const;

    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, std::unique_ptr<xmlSchema, TSchemaFree>> schemas_;
};

}  // namespace server
