#pragma once
// libxml2 documents as values, read the one safe way: no network, no
// entities expanded, no DTD loaded, and a document that declares a DOCTYPE
// refused outright (none of the documents exchanged here has one, and a DTD
// is how entity tricks travel). Bytes that are not UTF-8 under a UTF-8 (or
// no) declaration are read as ISO-8859-1: the authority's answers have been
// seen to carry that mistake.
#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>

namespace server {

inline constexpr const char* kNfeNamespace = "http://www.portalfiscal.inf.br/nfe";
inline constexpr const char* kXmlDsigNamespace = "http://www.w3.org/2000/09/xmldsig#";

struct TXmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using TXmlDoc = std::unique_ptr<xmlDoc, TXmlDocFree>;

// A new document whose root is <rootName xmlns=nfe versao="1.00">.
TXmlDoc NewNfeDocument(const char* rootName);

// bytes parsed; what names the document in messages ("a resposta do fisco").
// Fails with EServerError (XmlUnreadable, XmlHasDoctype).
TXmlDoc ParseXml(std::string_view bytes, std::string_view what);

// The document as UTF-8 bytes with its declaration, unindented.
std::string Serialized(xmlDoc* doc);

// A child element <name> in the NF-e namespace holding text as a text node.
xmlNode* AddTextChild(xmlNode* parent, const char* name, std::string_view text);

// The first child element of node named name in namespace ns; nullptr
// when there is none.
xmlNode* ChildElement(const xmlNode* node, const char* name, const char* ns = kNfeNamespace);

// The first element named name in namespace ns at or under node, in
// document order; nullptr when there is none.
xmlNode* FindElement(xmlNode* node, const char* name, const char* ns = kNfeNamespace);

// Whether node is an element named name in namespace ns.
bool IsElement(const xmlNode* node, const char* name, const char* ns = kNfeNamespace);

// The text content of the child <name>; empty when it is missing.
std::string ChildText(const xmlNode* node, const char* name, const char* ns = kNfeNamespace);

// The value of node's attribute name (no namespace); empty when missing.
std::string AttributeText(const xmlNode* node, const char* name);

}  // namespace server
