/*
 * Turns text into a libxml2 document, reads elements and attributes out of it by local name, and
 * writes documents or elements back as text. The lookups accept a null node and pass the absence
 * on, so calls can be chained and checked once at the end. Nodes they return belong to the
 * document and die with it, while strings are copies.
 */
#include "Xml.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include "core/Utf8.h"

namespace server {
namespace {

std::string Latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    // Each ISO-8859-1 byte is its own code point: 0xE7 becomes the two bytes C3 A7.
    for (unsigned char c : text) Utf8::Append(out, c);
    return out;
}

std::string Trimmed(const char* message) {
    std::string text = message != nullptr ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

TXmlParse ParseXml(std::string_view text) {
    const std::string converted = Utf8::IsValid(text) ? std::string() : Latin1ToUtf8(text);
    // An empty converted means the text was already UTF-8; text that fails the check has at least
    // one byte, so its conversion is never empty.
    const std::string_view input = converted.empty() ? text : std::string_view(converted);
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(xmlNewParserCtxt(), xmlFreeParserCtxt);
    TXmlParse result;
    if (!context) {
        result.Error = "libxml2 sem memória";
        return result;
    }
    // The text was made UTF-8 above, whatever its declaration says.
    const char* encoding = converted.empty() ? nullptr : "UTF-8";
    // With a null encoding libxml2 goes by the text's own declaration; "UTF-8" overrides it.
    // Without the recover option, malformed text gives no document at all.
    result.Doc.reset(xmlCtxtReadMemory(context.get(), input.data(), static_cast<int>(input.size()), nullptr, encoding,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!result.Doc) {
        const xmlError* error = xmlCtxtGetLastError(context.get());
        result.Error = error != nullptr ? "linha " + std::to_string(error->line) + ": " + Trimmed(error->message)
                                        : "documento vazio";
        return result;
    }
    // A DTD is only flagged here and the document is still returned; refusing it is up to the
    // caller.
    result.HasDtd = result.Doc->intSubset != nullptr || result.Doc->extSubset != nullptr;
    return result;
}

std::string XmlText(xmlDoc* doc) {
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &bytes, &size, "UTF-8");
    // The string copies the bytes, since libxml2 allocated them and they must go back through
    // xmlFree.
    std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    xmlFree(bytes);
    return text;
}

std::string XmlText(const xmlNode* element) {
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), xmlBufferFree);
    // Level 0 and format 0 add no indentation, so whitespace inside the element stays as it was.
    xmlNodeDump(buffer.get(), element->doc, const_cast<xmlNode*>(element), 0, 0);
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                       static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}

bool HasLocalName(const xmlNode* node, std::string_view name) {
    // libxml2 keeps the prefix apart from the name, so "x:infNFe" matches "infNFe".
    return node != nullptr && node->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(node->name);
}

const xmlNode* ChildElement(const xmlNode* parent, std::string_view name) {
    if (parent == nullptr) return nullptr;
    for (const xmlNode* child = parent->children; child != nullptr; child = child->next)
        if (HasLocalName(child, name)) return child;
    return nullptr;
}

const xmlNode* FirstChildElement(const xmlNode* parent) {
    if (parent == nullptr) return nullptr;
    for (const xmlNode* child = parent->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE) return child;
    return nullptr;
}

const xmlNode* PathElement(const xmlNode* parent, std::initializer_list<std::string_view> path) {
    const xmlNode* node = parent;
    // A missing step makes node null and the remaining steps keep it null; an empty path gives
    // parent itself.
    for (std::string_view name : path) node = ChildElement(node, name);
    return node;
}

// An element that is there but empty gives an empty string, so a caller can tell it from a missing
// one.
std::optional<std::string> ContentOf(const xmlNode* element) {
    if (element == nullptr) return std::nullopt;
    xmlChar* content = xmlNodeGetContent(element);
    std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

std::optional<std::string> AttributeOf(const xmlNode* element, const char* name) {
    if (element == nullptr) return std::nullopt;
    // xmlGetProp returns null for a missing attribute, while one written as "" gives an empty
    // string.
    xmlChar* value = xmlGetProp(element, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) return std::nullopt;
    std::string text = reinterpret_cast<const char*>(value);
    xmlFree(value);
    return text;
}

TXmlDoc CopyAsDocument(const xmlNode* element) {
    TXmlDoc doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    // The 1 asks for a deep copy; the source document is left untouched and may be freed before
    // the copy.
    xmlNode* copy = xmlDocCopyNode(const_cast<xmlNode*>(element), doc.get(), 1);
    xmlDocSetRootElement(doc.get(), copy);
    // Namespaces declared above element are declared again on the copy.
    xmlReconciliateNs(doc.get(), copy);
    return doc;
}

}  // namespace server
