#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DfeTestDocuments.h"
#include "dfe/DistributedDocuments.h"
#include "dfe/DocZip.h"
#include "dfe/TDistributionClient.h"
#include "dfe/Xml.h"

using namespace server;
using testing::HasSubstr;

namespace {

TEST(DfeDocuments, TheWallClockOfADateTimeIsItsOwnAndBadTextsAreNone) {
    EXPECT_EQ(WallClockOf("2026-12-01T10:30:15-03:00"), TDateTime::Encode({2026, 12, 1, 10, 30, 15, 0}));
    EXPECT_EQ(WallClockOf("2026-12-01T10:30:15"), TDateTime::Encode({2026, 12, 1, 10, 30, 15, 0}));
    for (const char* bad : {"", "2026-12-01", "2026-13-01T10:30:15-03:00", "2026-02-30T10:30:15-03:00",
                            "2026-12-01 10:30:15", "20x6-12-01T10:30:15-03:00"})
        EXPECT_EQ(WallClockOf(bad), std::nullopt) << bad;
}

TEST(DfeDocuments, ADocZipUnpacksToItsDocumentAndDamageIsNamed) {
    const std::string xml = ResNFeXml({TestAccessKey(1)});
    EXPECT_EQ(UnpackDocZip(PackDocZip(xml)).Xml, xml);
    std::string wrapped = PackDocZip(xml);
    for (std::size_t at = 64; at < wrapped.size(); at += 65) wrapped.insert(at, "\n");
    EXPECT_EQ(UnpackDocZip(wrapped).Xml, xml);
    const std::string packed = PackDocZip(xml);
    EXPECT_EQ(UnpackDocZip("%%%").Error, "base64 inválido");
    EXPECT_THAT(UnpackDocZip(packed.substr(0, packed.size() / 2 / 4 * 4)).Error, HasSubstr("termina antes do fim"));
    // A bomb: 17 MB of zeros stop at the cap instead of filling memory.
    EXPECT_THAT(UnpackDocZip(PackDocZip(std::string(17u << 20, '0'))).Error, HasSubstr("passa de 16 MB"));
}

// The authority has published ISO-8859-1 bytes under a UTF-8 declaration;
// an answer that does the same is read, its texts made UTF-8.
TEST(DfeDocuments, AnAnswerInIso88591UnderAUtf8DeclarationIsRead) {
    std::string envelope = DistributionAnswer(137, "Nenhum documento localizado para o destinat\xe1rio", 0, 0);
    TSchemaSet schemas(PM_SCHEMA_DIR);
    struct TNoTransport : TSoapTransport {
        std::string Post(const TSoapOperation&, const std::string&, const std::string&,
                         const TClientCredential&) override {
            return {};
        }
    } transport;
    TDfeSettings settings;
    settings.Environment = TDfeEnvironment::Homologation;
    TDistributionClient client(settings, transport, schemas);
    EXPECT_EQ(client.ReadAnswer(envelope).Reason, "Nenhum documento localizado para o destinatário");
}

}  // namespace
