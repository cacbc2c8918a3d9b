#pragma once
// libxml2 as the web-service clients use it: documents owned by a
// unique_ptr, parsed the one safe way (no network, no entities substituted,
// no DTD accepted, errors kept rather than printed), and the few reads of
// elements by local name that the authority's documents need.
#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace server {

struct TXmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using TXmlDoc = std::unique_ptr<xmlDoc, TXmlDocFree>;

// The parse's outcome: the document, or libxml2's first error with its
// line ("linha 3: ...").
struct TXmlParse {
    TXmlDoc Doc;
    std::string Error;
    bool HasDtd = false;
};

// Parses text with XML_PARSE_NONET and without entity substitution. Text
// that is not UTF-8 is taken as ISO-8859-1 and converted first: the
// authority has published ISO-8859-1 bytes under a UTF-8 declaration.
TXmlParse ParseXml(std::string_view text);

// The document as UTF-8 text with its declaration.
std::string XmlText(xmlDoc* doc);
// The element and what it holds, as text, without a declaration.
std::string XmlText(const xmlNode* element);

// The first child element named name (local name, any namespace).
const xmlNode* ChildElement(const xmlNode* parent, std::string_view name);
// The first child element, whatever its name.
const xmlNode* FirstChildElement(const xmlNode* parent);
// The element at the end of a path of local names from parent.
const xmlNode* PathElement(const xmlNode* parent, std::initializer_list<std::string_view> path);
// The element's text content, or nullopt for no element.
std::optional<std::string> ContentOf(const xmlNode* element);
std::optional<std::string> AttributeOf(const xmlNode* element, const char* name);
bool HasLocalName(const xmlNode* node, std::string_view name);

// A new document whose root is a copy of element, namespaces carried over.
TXmlDoc CopyAsDocument(const xmlNode* element);

}  // namespace server
