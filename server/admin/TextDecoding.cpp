#include "TextDecoding.h"

#include <cerrno>
#include <iconv.h>
#include <memory>
#include <strings.h>

#include "contract/EServerError.h"
#include "store/FieldRules.h"

namespace server {

namespace {

// An encoding's names, and the one iconv reads it as. ISO-8859-1 is read as
// WINDOWS-1252, as the WHATWG encoding rules read "iso-8859-1" and "latin1":
// the files that say so come from Windows programs, where the bytes 0x80 to
// 0x9F are “ ” – € and the like, which ISO-8859-1 would make control
// characters.
struct TEncoding {
    const char* Name;  // as messages name it
    const char* Alias;
    const char* Read;  // as iconv reads it
};

constexpr TEncoding kEncodings[] = {
    {"UTF-8", "UTF8", "UTF-8"}, {"WINDOWS-1252", "CP1252", "WINDOWS-1252"}, {"ISO-8859-1", "LATIN1", "WINDOWS-1252"}};
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool SameName(const char* known, std::string_view name) {
    return name.size() == std::string_view(known).size() && strncasecmp(known, name.data(), name.size()) == 0;
}

const TEncoding& KnownEncoding(std::string_view name) {
    for (const TEncoding& known : kEncodings)
        if (SameName(known.Name, name) || SameName(known.Alias, name)) return known;
    throw EServerError("codificação " + Quoted(name) +
                       " desconhecida; as aceitas são UTF-8, WINDOWS-1252 (ou CP1252) e ISO-8859-1 (ou LATIN1)");
}

struct TIconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

class TLineDecoder {
public:
    explicit TLineDecoder(const TEncoding& encoding) : encoding_(encoding), cd_(iconv_open("UTF-8", encoding.Read)) {
        if (cd_.get() == reinterpret_cast<void*>(-1)) {
            cd_.release();
            throw EServerError(std::string("a conversão de ") + encoding.Read + " para UTF-8 não está disponível");
        }
    }

    // Appends raw, decoded, to out; the problem of its first invalid
    // sequence, if any, to problems.
    void Decode(std::string_view raw, std::size_t line, std::string& out, std::vector<TImportProblem>& problems) {
        iconv(cd(), nullptr, nullptr, nullptr, nullptr);  // a fresh state for every line
        char* in = const_cast<char*>(raw.data());
        std::size_t inLeft = raw.size(), invalid = 0;
        while (inLeft > 0) {
            char buffer[4096];
            char* outAt = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t done = iconv(cd(), &in, &inLeft, &outAt, &outLeft);
            out.append(buffer, static_cast<std::size_t>(outAt - buffer));
            // E2BIG only means the buffer is full: iconv has advanced in and inLeft, and the next
            // round goes on from there with an empty buffer.
            if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
            // EILSEQ, or EINVAL for a sequence cut by the line's end.
            if (invalid++ == 0) problems.push_back({line, InvalidByte(raw, raw.size() - inLeft)});
            out += kReplacement;
            // Skipping one byte by hand guarantees progress, since iconv leaves in at the invalid
            // sequence and would stop there again.
            ++in;
            --inLeft;
        }
    }

private:
    iconv_t cd() const { return static_cast<iconv_t>(cd_.get()); }

    std::string InvalidByte(std::string_view raw, std::size_t at) const {
        static constexpr char hex[] = "0123456789ABCDEF";
        const auto byte = static_cast<unsigned char>(raw[at]);
        std::string message = "o byte 0x" + std::string{hex[byte >> 4], hex[byte & 15]} + " na coluna " +
                              std::to_string(at + 1) + " não é texto válido em " + encoding_.Name;
        if (std::string_view(encoding_.Name) != encoding_.Read)
            message += std::string(" (lido como ") + encoding_.Read + ", que não define esse byte)";
        if (std::string_view(encoding_.Name) == "UTF-8")
            message += " (se o arquivo veio de uma planilha, tente --encoding WINDOWS-1252)";
        return message;
    }

    const TEncoding& encoding_;
    std::unique_ptr<void, TIconvCloser> cd_;
};

}  // namespace

TDecodedText DecodeText(std::istream& in, std::string_view encoding) {
    const TEncoding& known = KnownEncoding(encoding);
    TLineDecoder decoder(known);
    TDecodedText text;
    std::string raw;
    for (std::size_t line = 1; std::getline(in, raw); ++line) {
        std::string_view bytes = raw;
        if (line == 1 && bytes.starts_with(kByteOrderMark)) {
            if (std::string_view(known.Name) != "UTF-8")
                text.Problems.push_back({1, std::string("o arquivo começa pela marca de UTF-8 (BOM), mas a "
                                                        "codificação pedida é ") +
                                                known.Name + "; use --encoding UTF-8"});
            bytes.remove_prefix(kByteOrderMark.size());
        }
        decoder.Decode(bytes, line, text.Utf8, text.Problems);
        text.Utf8 += '\n';
    }
    return text;
}

}  // namespace server
