/*
 * Checks the reading of distributed documents: date-time texts, gzip data in base64, and a service
 * answer whose bytes do not match its declared encoding. Sample documents are packed, unpacked and
 * compared with the original text, and damaged input must be reported through Error. A helper
 * writes gzip headers with optional parts, so that the compressed form kept for storage is tried
 * with headers of different lengths.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include "DfeTestDocuments.h"
#include "dfe/DistributedDocuments.h"
#include "dfe/DocZip.h"
#include "dfe/TDistributionClient.h"
#include "dfe/Xml.h"

using namespace server;
using testing::HasSubstr;

namespace {

TEST(DfeDocuments, TheWallClockOfADateTimeIsItsOwnAndBadTextsAreNone) {
    // The offset is dropped, not applied: 10:30:15-03:00 stays 10:30:15. The bad texts include a
    // month 13 and a February 30, so the calendar is checked as well as the layout.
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
    // The step is 65 because each inserted newline shifts the rest by one: breaks go in at 64, 129
    // and so on, leaving lines of 64 characters.
    for (std::size_t at = 64; at < wrapped.size(); at += 65) wrapped.insert(at, "\n");
    EXPECT_EQ(UnpackDocZip(wrapped).Xml, xml);
    const std::string packed = PackDocZip(xml);
    EXPECT_EQ(UnpackDocZip("%%%").Error, "base64 inválido");
    // Dividing by 4 and multiplying again rounds the cut down to whole base64 groups: 1004
    // characters become 502, then 500. The base64 stays valid, and the failure comes from the gzip
    // data ending early.
    EXPECT_THAT(UnpackDocZip(packed.substr(0, packed.size() / 2 / 4 * 4)).Error, HasSubstr("termina antes do fim"));
    // A bomb: 17 MB of zeros stop at the cap instead of filling memory.
    EXPECT_THAT(UnpackDocZip(PackDocZip(std::string(17u << 20, '0'))).Error, HasSubstr("passa de 16 MB"));
}

// The base64 of xml gzipped with a header that carries name, comment, an
// extra field and a header CRC, as gzip writers may.
std::string DocZipWithHeader(const std::string& xml, std::string name, std::string comment, std::string extra,
                             bool headerCrc) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip wrapper, without which deflateSetHeader
    // would fail.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    gz_header header{};
    header.name = name.empty() ? nullptr : reinterpret_cast<Bytef*>(name.data());
    header.comment = comment.empty() ? nullptr : reinterpret_cast<Bytef*>(comment.data());
    header.extra = extra.empty() ? nullptr : reinterpret_cast<Bytef*>(extra.data());
    header.extra_len = static_cast<uInt>(extra.size());
    header.hcrc = headerCrc ? 1 : 0;
    // zlib keeps only a pointer to the header, so header and the strings it points to must live
    // until deflate has written them. The call belongs after deflateInit2 and before the first
    // deflate.
    deflateSetHeader(&stream, &header);
    // A single deflate call has to finish the stream, so the output gets its full room beforehand,
    // with 256 bytes to spare.
    std::string gzip(deflateBound(&stream, static_cast<uLong>(xml.size())) + 256, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(xml.data()));
    stream.avail_in = static_cast<uInt>(xml.size());
    stream.next_out = reinterpret_cast<Bytef*>(gzip.data());
    stream.avail_out = static_cast<uInt>(gzip.size());
    deflate(&stream, Z_FINISH);
    gzip.resize(stream.total_out);
    deflateEnd(&stream);
    // EVP_EncodeBlock also writes a terminating zero, hence the extra byte, but leaves it out of
    // its result. Ten bytes need 16 characters, so the buffer has 17 and is cut to 16.
    std::string base64(4 * ((gzip.size() + 2) / 3) + 1, '\0');
    base64.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                                                           reinterpret_cast<const unsigned char*>(gzip.data()),
                                                           static_cast<int>(gzip.size()))));
    return base64;
}

// What the store keeps of a whole document is the docZip's own deflate data
// in zlib's wrapper: it decompresses to the document whatever the gzip
// header held.
TEST(DfeDocuments, TheKeptFormOfADocZipDecompressesToItsDocument) {
    const std::string xml = ProcNFeXml({TestAccessKey(1)});
    const struct {
        std::string name, comment, extra;
        bool headerCrc;
    } headers[] = {
        {"", "", "", false},
        {"nfe.xml", "", "", false},
        {"", "gerado pela SEFAZ", "", true},
        {"nfe.xml", "comentário", std::string("AB\x02\x00xy", 6), true},
    };
    for (const auto& h : headers) {
        const TUnpacked unpacked = UnpackDocZip(DocZipWithHeader(xml, h.name, h.comment, h.extra, h.headerCrc));
        ASSERT_EQ(unpacked.Error, "") << h.name << "/" << h.comment;
        EXPECT_EQ(unpacked.Xml, xml);
        EXPECT_EQ(Decompress(unpacked.Compressed), xml) << h.name << "/" << h.comment;
    }
    EXPECT_EQ(Decompress(UnpackDocZip(PackDocZip(xml)).Compressed), xml);
    EXPECT_EQ(UnpackDocZip("%%%").Compressed, "");
}

// The authority has published ISO-8859-1 bytes under a UTF-8 declaration;
// an answer that does the same is read, its texts made UTF-8.
TEST(DfeDocuments, AnAnswerInIso88591UnderAUtf8DeclarationIsRead) {
    // The byte E1 is á in ISO-8859-1 but is not valid UTF-8 before an r, so the text must be
    // converted to match the expected reason.
    std::string envelope = DistributionAnswer(137, "Nenhum documento localizado para o destinat\xe1rio", 0, 0);
    TSchemaSet schemas(PM_SCHEMA_DIR);
    // The client takes a transport when constructed, but the answer is passed straight to
    // ReadAnswer, so Post has nothing to deliver.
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
