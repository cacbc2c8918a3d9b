/*
 * Parses the two schemas at construction and validates documents against them, turning libxml2's
 * error callbacks into a single exception. Parsing and validation both register KeepFirst with a
 * TFirstError on the stack, so the first message is at hand once the call returns. Check then
 * climbs from the node at fault to find the event it belongs to.
 */
#include "TManifestSchemas.h"

#include <string>

#include "ManifestMessages.h"
#include "XmlDocument.h"

namespace server {

namespace {

// Node is borrowed from the document being checked and is good only while that document lives;
// Reason is a copy.
struct TFirstError {
    std::string Reason;
    const xmlNode* Node = nullptr;
};

void KeepFirst(void* context, xmlError* error) {
    auto* first = static_cast<TFirstError*>(context);
    // Once a reason is kept, later errors are dropped, as they are often mere consequences of the
    // first.
    if (!first->Reason.empty() || !error || !error->message) return;
    first->Reason = error->message;
    // libxml2 ends its messages with a newline, which would split the text of the reply.
    while (!first->Reason.empty() && (first->Reason.back() == '\n' || first->Reason.back() == ' '))
        first->Reason.pop_back();
    first->Node = static_cast<const xmlNode*>(error->node);
}

xmlSchema* ParseSchema(const std::filesystem::path& file) {
    // libxml2 would print its own warning for a missing file, beside ours.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw Refusal<TManifestText::SchemaUnreadable>(file.string(), std::string("arquivo ausente"));
    TFirstError first;
    xmlSchemaParserCtxt* parser = xmlSchemaNewParserCtxt(file.c_str());
    xmlSchemaSetParserStructuredErrors(parser, KeepFirst, &first);
    xmlSchema* schema = xmlSchemaParse(parser);
    // Freed before the result is tested, so that the throw below leaks nothing; the parsed schema
    // does not depend on its parser.
    xmlSchemaFreeParserCtxt(parser);
    if (!schema)
        throw Refusal<TManifestText::SchemaUnreadable>(file.string(),
                                                       first.Reason.empty() ? "schema inválido" : first.Reason);
    return schema;
}

// The access key of the `evento` that holds node; empty outside one.
std::string AccessKeyAround(const xmlNode* node) {
    for (; node; node = node->parent)
        if (IsElement(node, "evento")) return ChildText(ChildElement(node, "infEvento"), "chNFe");
    return {};
}

void Check(xmlSchema* schema, xmlDoc* doc, const char* schemaName) {
    TFirstError first;
    xmlSchemaValidCtxt* context = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(context, KeepFirst, &first);
    // 0 means valid, a positive result a violation and a negative one an internal error, which may
    // come without a message; hence the fallback reason.
    const int result = xmlSchemaValidateDoc(context, doc);
    xmlSchemaFreeValidCtxt(context);
    if (result == 0) return;
    const std::string reason = first.Reason.empty() ? "falha interna do validador" : first.Reason;
    // An error on a field of infEvento climbs to its evento and yields that note's key. One on
    // idLote climbs past envEvento without meeting an evento, so the key is empty and the document
    // is named instead.
    const std::string accessKey = AccessKeyAround(first.Node);
    if (!accessKey.empty()) throw Refusal<TManifestText::EventAgainstSchema>(accessKey, schemaName, reason);
    const xmlNode* root = xmlDocGetRootElement(doc);
    throw Refusal<TManifestText::DocumentAgainstSchema>(root ? reinterpret_cast<const char*>(root->name) : "vazio",
                                                        schemaName, reason);
}

}  // namespace

TManifestSchemas::TManifestSchemas(const std::filesystem::path& folder) : lot_(ParseSchema(folder / kLotSchema)) {
    try {
        record_ = ParseSchema(folder / kRecordSchema);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the schema
        // already parsed is freed here.
        xmlSchemaFree(lot_);
        throw;
    }
}

TManifestSchemas::~TManifestSchemas() {
    xmlSchemaFree(lot_);
    xmlSchemaFree(record_);
}

void TManifestSchemas::CheckLot(xmlDoc* lot) const { Check(lot_, lot, kLotSchema); }

void TManifestSchemas::CheckRecord(xmlDoc* record) const { Check(record_, record, kRecordSchema); }

}  // namespace server
