// An answer of the DF-e distribution as the fetch reads it: the SOAP 1.2
// envelope, retDistDFeInt against its schema, then every docZip unpacked,
// checked against the schema it names and read. Whatever the bytes, the
// outcome is an answer, a refused document or an EDfeError: never a crash,
// nor a document read from a name that is not one of the folder's schemas.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dfe/EDfeError.h"
#include "dfe/TDistributionClient.h"

namespace {

struct TNoTransport : server::TSoapTransport {
    std::string Post(const server::TSoapOperation&, const std::string&, const std::string&,
                     const server::TClientCredential&) override {
        return {};
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const server::TSchemaSet schemas(PM_SCHEMA_DIR);
    static TNoTransport transport;
    static const server::TDfeSettings settings = [] {
        server::TDfeSettings s;
        s.Environment = server::TDfeEnvironment::Homologation;
        return s;
    }();
    static server::TDistributionClient client(settings, transport, schemas);
    try {
        const server::TDistributionAnswer answer =
            client.ReadAnswer(std::string(reinterpret_cast<const char*>(data), size));
        for (const server::TDocZip& docZip : answer.Documents) server::ReadDocZip(docZip, schemas);
    } catch (const server::EDfeError&) {
    }
    return 0;
}
