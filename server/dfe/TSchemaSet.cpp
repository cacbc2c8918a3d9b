/*
 * Parses schemas by name on first use, keeps them in a map under a mutex, and validates documents
 * against them. Has vets the name before a path is built from it, Schema finds or parses, and
 * Validate runs the check outside the lock. Errors of both parsing and validation are gathered in
 * a TErrorList, whose text ends up in the exception or the verdict.
 */
#include "TSchemaSet.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <vector>

#include "DfeMessages.h"
#include "EDfeError.h"

namespace server {
namespace {

// The schemas' own errors and the validators', gathered instead of printed.
struct TErrorList {
    std::vector<std::string> Lines;
    static void Add(void* self, const xmlError* error) {
        auto& lines = static_cast<TErrorList*>(self)->Lines;
        // Only the first five errors are kept, so a badly broken document still gives a short
        // message.
        if (lines.size() >= 5) return;
        std::string text = error->message != nullptr ? error->message : "";
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        lines.push_back(error->line > 0 ? "linha " + std::to_string(error->line) + ": " + text : text);
    }
    std::string Text() const {
        std::string text;
        for (const std::string& line : Lines) text += (text.empty() ? "" : "; ") + line;
        return text.empty() ? "erro sem descrição" : text;
    }
};

void AddError(void* self, xmlErrorPtr error) { TErrorList::Add(self, error); }

// Includes and imports of the schemas are local files; anything else (an
// http:// location) is refused rather than fetched.
xmlParserInputPtr LocalFilesOnly(const char* url, const char* id, xmlParserCtxtPtr context) {
    const std::string location = url != nullptr ? url : "";
    if (location.find("://") != std::string::npos && location.rfind("file://", 0) != 0) return nullptr;
    static const xmlExternalEntityLoader fallback = xmlNoNetExternalEntityLoader;
    return fallback(url, id, context);
}

}  // namespace

TSchemaSet::TSchemaSet(std::filesystem::path folder) : folder_(std::move(folder)) {
    // Once, before libxml2 is used from more than one thread.
    xmlInitParser();
    // The loader is global to the process, so it also governs XML parsed outside this class.
    xmlSetExternalEntityLoader(LocalFilesOnly);
}

TSchemaSet::~TSchemaSet() = default;

bool TSchemaSet::Has(const std::string& name) const {
    // The minimum of 5 asks for a character before the extension: "a.xsd" passes, ".xsd" does not.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == ".." || name.size() < 5 ||
        name.compare(name.size() - 4, 4, ".xsd") != 0)
        return false;
    std::error_code error;
    return std::filesystem::is_regular_file(folder_ / name, error);
}

const xmlSchema& TSchemaSet::Schema(const std::string& name) const {
    // Held through the parse, so threads asking for the same schema at once parse it once. The
    // returned reference outlives the lock because map entries stay in place and none is erased.
    std::lock_guard lock(mutex_);
    auto found = schemas_.find(name);
    if (found != schemas_.end()) return *found->second;
    if (!Has(name))
        throw EDfeError(EDfeFailure::Setup,
                        Message<TDfeText::SchemaUnreadable>(name, folder_.string(), "arquivo não encontrado"));
    const std::string path = (folder_ / name).string();
    TErrorList errors;
    std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> parser(
        xmlSchemaNewParserCtxt(path.c_str()), xmlSchemaFreeParserCtxt);
    xmlSchemaSetParserStructuredErrors(parser.get(), AddError, &errors);
    std::unique_ptr<xmlSchema, TSchemaFree> schema(xmlSchemaParse(parser.get()));
    // A failed parse is not stored, so the next call tries the file again.
    if (!schema)
        throw EDfeError(EDfeFailure::Setup, Message<TDfeText::SchemaUnreadable>(name, folder_.string(), errors.Text()));
    return *schemas_.emplace(name, std::move(schema)).first->second;
}

std::optional<std::string> TSchemaSet::Validate(xmlDoc* doc, const std::string& name) const {
    const xmlSchema& schema = Schema(name);
    // A validation context holds the state of one run, so each call makes its own; only the schema
    // is shared.
    std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> validator(
        xmlSchemaNewValidCtxt(const_cast<xmlSchema*>(&schema)), xmlSchemaFreeValidCtxt);
    TErrorList errors;
    xmlSchemaSetValidStructuredErrors(validator.get(), AddError, &errors);
    // Anything but 0 counts as a refusal, including libxml2's internal failure (-1), which may
    // leave no error line and then reads "erro sem descrição".
    if (xmlSchemaValidateDoc(validator.get(), doc) == 0) return std::nullopt;
    return errors.Text();
}

}  // namespace server
