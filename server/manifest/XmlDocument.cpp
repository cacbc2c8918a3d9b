/*
 * Wraps libxml2 for building, parsing, searching and writing the XML of the manifestation code.
 * TXmlDoc owns a document, while the plain node pointers point into it and die with it. The
 * lookups by element name rest on IsElement, which compares the namespace as well as the name.
 * Strings that libxml2 allocates are copied into std::string and freed at once.
 */
#include "XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <limits>

#include "ManifestMessages.h"
#include "core/Utf8.h"

namespace server {

namespace {

const xmlChar* Xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// Whether the declaration names an encoding other than UTF-8, which libxml2
// then honours; a document that declares ISO-8859-1 is read as it says.
bool DeclaresOtherEncoding(std::string_view bytes) {
    // Only the first 200 bytes are searched, and the declaration must begin at the very first one;
    // a declaration that closes later counts as none.
    const std::string_view head = bytes.substr(0, std::min<std::size_t>(bytes.size(), 200));
    const std::size_t end = head.find("?>");
    if (!head.starts_with("<?xml") || end == std::string_view::npos) return false;
    const std::string_view declaration = head.substr(0, end);
    const std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return false;
    const std::size_t quote = declaration.find_first_of("\"'", at);
    if (quote == std::string_view::npos) return false;
    // Five characters settle it, and | 0x20 folds the letters to lower case: utf-8 and UTF-8 both
    // match, while ISO-8859-1 is cut to ISO-8 and counts as another encoding.
    const std::string_view name = declaration.substr(quote + 1, 5);
    return !(name.size() == 5 && (name[0] | 0x20) == 'u' && (name[1] | 0x20) == 't' && (name[2] | 0x20) == 'f' &&
             name[3] == '-' && name[4] == '8');
}

}  // namespace

TXmlDoc NewNfeDocument(const char* rootName) {
    TXmlDoc doc(xmlNewDoc(Xml("1.0")));
    xmlNode* root = xmlNewDocNode(doc.get(), nullptr, Xml(rootName), nullptr);
    xmlDocSetRootElement(doc.get(), root);
    // Declaring the namespace does not put the root in it; xmlSetNs does that, and AddTextChild
    // then passes it on from parent to child.
    xmlSetNs(root, xmlNewNs(root, Xml(kNfeNamespace), nullptr));
    xmlNewProp(root, Xml("versao"), Xml("1.00"));
    return doc;
}

// A lone byte E7 without a declaration is not valid UTF-8, so Latin-1 is forced and it reads as ç.
// With ISO-8859-1 declared, encoding stays null and libxml2 follows the declaration.
TXmlDoc ParseXml(std::string_view bytes, std::string_view what) {
    const std::string whatText(what);
    // libxml2 takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw Refusal<TManifestText::XmlUnreadable>(whatText, std::string("documento grande demais"), std::string("0"));
    // The BOM and a declaration's encoding are libxml2's to read; bytes that
    // break UTF-8 without declaring another encoding are read as Latin-1.
    const char* encoding = !Utf8::IsValid(bytes) && !DeclaresOtherEncoding(bytes) ? "ISO-8859-1" : nullptr;
    xmlParserCtxt* context = xmlNewParserCtxt();
    if (!context) throw Refusal<TManifestText::XmlUnreadable>(whatText, std::string("sem memória"), std::string("0"));
    TXmlDoc doc(xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        // The error belongs to the context, so its message and line are copied before the context
        // is freed.
        const xmlError* error = xmlCtxtGetLastError(context);
        std::string reason = error && error->message ? error->message : "documento vazio";
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
        const std::string line = std::to_string(error ? error->line : 0);
        xmlFreeParserCtxt(context);
        throw Refusal<TManifestText::XmlUnreadable>(whatText, reason, line);
    }
    xmlFreeParserCtxt(context);
    // The document is already owned by doc, so this throw frees it too.
    if (doc->intSubset || doc->extSubset) throw Refusal<TManifestText::XmlHasDoctype>(whatText);
    return doc;
}

std::string Serialized(xmlDoc* doc) {
    xmlChar* text = nullptr;
    int size = 0;
    // Written without indentation: white space added inside a signed infEvento would change its
    // digest and break the signature.
    xmlDocDumpMemoryEnc(doc, &text, &size, "UTF-8");
    std::string bytes(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
    xmlFree(text);
    return bytes;
}

xmlNode* AddTextChild(xmlNode* parent, const char* name, std::string_view text) {
    xmlNode* child = xmlNewChild(parent, parent->ns, Xml(name), nullptr);
    // The text goes in as a node of its own because xmlNewChild would read an ampersand in its
    // content as the start of an entity. Here it is kept as a plain character and escaped when the
    // document is written.
    xmlAddChild(child, xmlNewTextLen(reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size())));
    return child;
}

bool IsElement(const xmlNode* node, const char* name, const char* ns) {
    // A null node gives false, and so does an element without a namespace, even when its name
    // matches.
    return node && node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, Xml(name)) && node->ns &&
           xmlStrEqual(node->ns->href, Xml(ns));
}

xmlNode* ChildElement(const xmlNode* node, const char* name, const char* ns) {
    if (!node) return nullptr;
    // Looks at direct children only; FindElement is the one that descends.
    for (xmlNode* child = node->children; child; child = child->next)
        if (IsElement(child, name, ns)) return child;
    return nullptr;
}

xmlNode* FindElement(xmlNode* node, const char* name, const char* ns) {
    for (; node; node = node->next) {
        if (IsElement(node, name, ns)) return node;
        // The recursion starts at the first child and the loop covers its siblings, so a match
        // deep in an earlier branch is found before a shallower one in a later branch.
        if (node->type == XML_ELEMENT_NODE)
            if (xmlNode* found = FindElement(node->children, name, ns)) return found;
    }
    return nullptr;
}

std::string ChildText(const xmlNode* node, const char* name, const char* ns) {
    const xmlNode* child = ChildElement(node, name, ns);
    if (!child) return {};
    // Joins the text of all descendants. The result is allocated for the caller, so it is copied
    // and then freed.
    xmlChar* text = xmlNodeGetContent(child);
    std::string value = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return value;
}

std::string AttributeText(const xmlNode* node, const char* name) {
    xmlChar* text = xmlGetNoNsProp(node, Xml(name));
    std::string value = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return value;
}

}  // namespace server
