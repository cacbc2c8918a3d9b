#pragma once
// The packing of the documents an answer carries (a docZip's content is the
// base64 of the gzip of the XML) and of the documents the store keeps
// (zlib-compressed, TDistributedNote::CompressedXml).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// No document of the authority comes near it; a docZip that would inflate
// past it is refused, not held in memory.
constexpr std::size_t kMaxDocumentBytes = 16u << 20;

struct TUnpacked {
    std::string Xml;
    std::string Error;  // empty when Xml holds the document
    // Xml as the store keeps it (Compress's form), made from the docZip's own
    // compressed data; empty when Xml is.
    std::string Compressed;
};

// The XML inside a docZip's content: base64 (line breaks allowed) of gzip.
// Compressed is the gzip's deflate data rewrapped as zlib's (RFC 1950: its
// header, the same data, the XML's Adler-32), which costs no second
// compression of the document.
TUnpacked UnpackDocZip(std::string_view base64);

// The other way, for the tests' stand-in and the benchmark.
std::string PackDocZip(std::string_view xml);

// zlib's compress2 of xml, and its inverse, which also takes gzip's form.
std::string Compress(std::string_view xml);
std::optional<std::string> Decompress(std::string_view compressed);

}  // namespace server
