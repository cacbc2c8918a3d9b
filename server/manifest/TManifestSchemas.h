#pragma once
// The authority's schemas of the manifestation lot and of its kept record,
// read once from a folder (schemas/nfe; its README lists the files) and shared by
// every check after: a parsed schema is only read by validation, so any
// number of threads may check documents against one TManifestSchemas.
#include <libxml/xmlschemas.h>

#include <filesystem>

namespace server {

inline constexpr const char* kLotSchema = "envConfRecebto_v1.00.xsd";
inline constexpr const char* kRecordSchema = "procConfRecebtoNFe_v1.00.xsd";

class TManifestSchemas {
public:
    // Fails with EServerError (SchemaUnreadable) naming the file.
    explicit TManifestSchemas(const std::filesystem::path& folder);
    ~TManifestSchemas();
    TManifestSchemas(const TManifestSchemas&) = delete;
    TManifestSchemas& operator=(const TManifestSchemas&) = delete;

    // Fail with EServerError on the first violation: EventAgainstSchema
    // naming the note when it lies inside an `evento`, else
    // DocumentAgainstSchema; the text carries the schema's reason.
    void CheckLot(xmlDoc* lot) const;
    void CheckRecord(xmlDoc* record) const;

private:
    xmlSchema* lot_ = nullptr;
    xmlSchema* record_ = nullptr;
};

}  // namespace server
