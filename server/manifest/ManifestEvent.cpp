/*
 * Checks what a manifestation event is made of and builds its unsigned XML. CheckAccessKey and
 * CheckAuthor are run by the caller before NewEvent, which does not repeat them; the justification
 * is checked inside NewEvent as it is written. EventId is the link between sending and answer: the
 * Id set here is the one BuildEventRecord rebuilds to find the event again.
 */
#include "ManifestEvent.h"

#include <algorithm>
#include <cstdio>

#include "ManifestMessages.h"
#include "XmlDocument.h"
#include "core/Utf8.h"

namespace server {

namespace {

const xmlChar* Xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// True for an empty text, so callers test the length as well.
bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsBlank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n'; }

// The gap from U+007F to U+009F leaves out the control characters between ASCII and the printable
// upper half of Latin-1.
bool SchemaAccepts(char32_t c) { return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF); }

std::string CodePointName(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

}  // namespace

std::string EventId(std::string_view tpEvento, std::string_view accessKey, int sequence) {
    char digits[8];
    // Two digits at least: 1 becomes "01".
    std::snprintf(digits, sizeof digits, "%02d", sequence);
    return "ID" + std::string(tpEvento) + std::string(accessKey) + digits;
}

void CheckAccessKey(std::string_view accessKey) {
    if (accessKey.size() != 44 || !AllDigits(accessKey))
        throw Refusal<TManifestText::AccessKeyForm>(std::string(accessKey));
}

// TimeZone is not looked at here; an unknown zone is refused by LocalTimestamp.
void CheckAuthor(const TEventAuthor& author) {
    if (author.Cnpj.size() != 14 || !AllDigits(author.Cnpj)) throw Refusal<TManifestText::AuthorCnpjForm>(author.Cnpj);
    if (author.Environment != 1 && author.Environment != 2)
        throw Refusal<TManifestText::EnvironmentCode>(std::to_string(author.Environment));
}

std::string CheckedJustification(const TManifestRequest& request) {
    const bool needsOne = request.Kind == EManifestKind::NotPerformed;
    // Bytes that are not UTF-8 become U+FFFD, which the check of characters
    // then names by position.
    std::u32string text;
    // The loop has no step of its own: Decode moves at past what it read.
    for (std::size_t at = 0; at < request.Justification.size();) text += Utf8::Decode(request.Justification, at);
    if (!needsOne) {
        // Blanks alone count as no justification, so a form field left with spaces does not block
        // the other kinds.
        if (std::all_of(text.begin(), text.end(), IsBlank)) return {};
        throw Refusal<TManifestText::JustificationNotAllowed>(request.AccessKey,
                                                              std::string(KindInfo(request.Kind).Code));
    }
    const auto first = std::find_if_not(text.begin(), text.end(), IsBlank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlank).base();
    // For a text of blanks only, first is the end and last the beginning; the comparison avoids
    // building a string from a reversed range, and the empty result then fails the length check.
    std::u32string sent = first < last ? std::u32string(first, last) : std::u32string();
    // Blanks are replaced one for one, not merged: a line break of "\r\n" becomes two spaces and
    // counts as two characters. "  Carga\ndevolvida hoje " is sent as "Carga devolvida hoje", 20
    // characters.
    std::replace_if(sent.begin(), sent.end(), IsBlank, U' ');
    if (sent.size() < kJustificationMin || sent.size() > kJustificationMax)
        throw Refusal<TManifestText::JustificationLength>(request.AccessKey, std::to_string(sent.size()));
    // The position reported counts from 1 in the trimmed text, so it can be lower than in what was
    // typed. An en dash is named as U+2013.
    for (std::size_t i = 0; i < sent.size(); ++i)
        if (!SchemaAccepts(sent[i]))
            throw Refusal<TManifestText::JustificationCharacter>(request.AccessKey, std::to_string(i + 1),
                                                                 CodePointName(sent[i]));
    return Utf8::FromUtf32(sent);
}

TXmlDoc NewEvent(const TManifestRequest& request, const TEventAuthor& author, const std::string& eventTime) {
    const TManifestKindInfo& kind = KindInfo(request.Kind);
    const std::string id = EventId(kind.Code, request.AccessKey);
    TXmlDoc doc = NewNfeDocument("evento");
    xmlNode* event = xmlDocGetRootElement(doc.get());
    xmlNode* info = xmlNewChild(event, event->ns, Xml("infEvento"), nullptr);
    xmlAttr* idAttribute = xmlNewProp(info, Xml("Id"), Xml(id.c_str()));
    // The Id attribute alone is plain text to libxml2, as no DTD declares it an ID; without this
    // call a lookup by "#ID..." would not find infEvento.
    xmlAddID(nullptr, doc.get(), Xml(id.c_str()), idAttribute);
    // The children appear in the order of these calls, and the schema fixes that order, so a new
    // field must be added in its place.
    AddTextChild(info, "cOrgao", "91");
    AddTextChild(info, "tpAmb", std::to_string(author.Environment));
    AddTextChild(info, "CNPJ", author.Cnpj);
    AddTextChild(info, "chNFe", request.AccessKey);
    AddTextChild(info, "dhEvento", eventTime);
    AddTextChild(info, "tpEvento", kind.Code);
    // The same constant is EventId's default, which keeps the Id's last two digits in step with
    // nSeqEvento.
    AddTextChild(info, "nSeqEvento", std::to_string(kManifestSequence));
    AddTextChild(info, "verEvento", "1.00");
    xmlNode* detail = xmlNewChild(info, event->ns, Xml("detEvento"), nullptr);
    xmlNewProp(detail, Xml("versao"), Xml("1.00"));
    AddTextChild(detail, "descEvento", kind.Description);
    // Empty for the kinds without a justification, and then xJust is left out altogether instead
    // of being sent empty.
    const std::string justification = CheckedJustification(request);
    if (!justification.empty()) AddTextChild(detail, "xJust", justification);
    return doc;
}

}  // namespace server
