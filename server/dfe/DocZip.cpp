#include "DocZip.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <memory>

namespace server {
namespace {

std::optional<std::string> DecodeBase64(std::string_view text) {
    std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> context(EVP_ENCODE_CTX_new(), EVP_ENCODE_CTX_free);
    std::string out(text.size() / 4 * 3 + 3, '\0');
    EVP_DecodeInit(context.get());
    int written = 0, last = 0;
    if (EVP_DecodeUpdate(context.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                         reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size())) < 0)
        return std::nullopt;
    if (EVP_DecodeFinal(context.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &last) < 0)
        return std::nullopt;
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

std::string EncodeBase64(std::string_view bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int size =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(size));
    return out;
}

// windowBits: 15 + 16 for gzip's wrapper, 15 for zlib's. consumed: the
// bytes of packed the stream took, its trailer included.
TUnpacked Inflate(std::string_view packed, int windowBits, std::size_t* consumed = nullptr) {
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK) return {{}, "zlib não iniciou", {}};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    TUnpacked result;
    char chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        result.Xml.append(chunk, sizeof chunk - stream.avail_out);
        if (result.Xml.size() > kMaxDocumentBytes) {
            result.Error = "o documento passa de " + std::to_string(kMaxDocumentBytes >> 20) + " MB";
            break;
        }
        if (status == Z_BUF_ERROR && stream.avail_in == 0) {
            result.Error = "o conteúdo compactado termina antes do fim";
            break;
        }
    }
    if (result.Error.empty() && status != Z_STREAM_END)
        result.Error =
            std::string("conteúdo compactado inválido (") + (stream.msg != nullptr ? stream.msg : "zlib") + ")";
    if (consumed != nullptr) *consumed = stream.total_in;
    inflateEnd(&stream);
    if (!result.Error.empty()) result.Xml.clear();
    return result;
}

std::string Deflate(std::string_view xml, int windowBits) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(xml.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(xml.data()));
    stream.avail_in = static_cast<uInt>(xml.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

constexpr int kGzip = 15 + 16;
constexpr int kZlib = 15;
// Either wrapper, as zlib tells them apart by their headers.
constexpr int kZlibOrGzip = 15 + 32;

// The length of a gzip member's header (RFC 1952: 10 bytes, then the
// extra field, the name, the comment and the header's CRC that its flags
// announce); nullopt when the member is shorter.
std::optional<std::size_t> GzipHeaderLength(std::string_view gzip) {
    constexpr unsigned char kHeaderCrc = 2, kExtra = 4, kName = 8, kComment = 16;
    std::size_t at = 10;
    if (gzip.size() < at) return std::nullopt;
    const auto flags = static_cast<unsigned char>(gzip[3]);
    if (flags & kExtra) {
        if (gzip.size() < at + 2) return std::nullopt;
        at += 2 + (static_cast<unsigned char>(gzip[at]) |
                   static_cast<std::size_t>(static_cast<unsigned char>(gzip[at + 1])) << 8);
    }
    for (const unsigned char text : {kName, kComment}) {
        if (!(flags & text)) continue;
        at = gzip.find('\0', at);
        if (at == std::string_view::npos) return std::nullopt;
        ++at;
    }
    if (flags & kHeaderCrc) at += 2;
    if (at > gzip.size()) return std::nullopt;
    return at;
}

// The deflate data of the gzip member of memberBytes that inflated to xml,
// as a zlib stream: zlib's header for a 32 KB window (gzip's deflate never
// uses more), the data, the Adler-32 of xml, most significant byte first.
// Empty when the member's bounds cannot be found.
std::string ZlibOfGzip(std::string_view gzip, std::size_t memberBytes, std::string_view xml) {
    constexpr std::size_t kTrailer = 8;  // CRC-32 and size
    const std::optional<std::size_t> header = GzipHeaderLength(gzip);
    if (!header || memberBytes > gzip.size() || memberBytes < *header + kTrailer) return {};
    std::string zlib = "\x78\x9c";
    zlib.append(gzip.substr(*header, memberBytes - kTrailer - *header));
    const uLong check =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(xml.data()), static_cast<uInt>(xml.size()));
    for (int shift = 24; shift >= 0; shift -= 8) zlib += static_cast<char>((check >> shift) & 0xff);
    return zlib;
}

}  // namespace

TUnpacked UnpackDocZip(std::string_view base64) {
    const std::optional<std::string> gzip = DecodeBase64(base64);
    if (!gzip) return {{}, "base64 inválido", {}};
    std::size_t memberBytes = 0;
    TUnpacked unpacked = Inflate(*gzip, kGzip, &memberBytes);
    if (!unpacked.Error.empty()) return unpacked;
    unpacked.Compressed = ZlibOfGzip(*gzip, memberBytes, unpacked.Xml);
    // Bounds inflate accepted are always found; should one not be, the
    // document is compressed anew rather than kept without its XML.
    if (unpacked.Compressed.empty()) unpacked.Compressed = Compress(unpacked.Xml);
    return unpacked;
}

std::string PackDocZip(std::string_view xml) { return EncodeBase64(Deflate(xml, kGzip)); }

std::string Compress(std::string_view xml) { return Deflate(xml, kZlib); }

std::optional<std::string> Decompress(std::string_view compressed) {
    TUnpacked result = Inflate(compressed, kZlibOrGzip);
    if (!result.Error.empty()) return std::nullopt;
    return std::move(result.Xml);
}

}  // namespace server
