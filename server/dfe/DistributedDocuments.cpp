/*
 * Turns the docZips of an answer into typed notes and events, or into refusals that carry a
 * reason. ReadDocZip takes one docZip through the schema lookup, unpacking, parsing and
 * validation, then picks a field reader by the expected root. The field readers report a missing
 * or unreadable field by throwing TMissing, which ReadDocZip turns into a refusal, so it never
 * reaches a caller. ReadDocZips runs the same work on several threads that share only a counter
 * and the read-only input, each result going to a slot of its own.
 */
#include "DistributedDocuments.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <exception>
#include <optional>
#include <thread>

#include "DfeMessages.h"
#include "DocZip.h"
#include "Xml.h"

namespace server {
namespace {

// What a document lacks, for the refusal's text.
struct TMissing {
    // Completes "não traz {3}" in DocumentUnreadable, so it is a Portuguese noun phrase with its
    // article, such as "a chave (chNFe)".
    std::string What;
};

// An element that is absent and one that is empty are refused alike, so callers get a non-empty
// text.
std::string Required(const xmlNode* parent, std::initializer_list<std::string_view> path, const char* what) {
    std::optional<std::string> text = ContentOf(PathElement(parent, path));
    if (!text || text->empty()) throw TMissing{what};
    return *text;
}

// CNPJ is tried first, then CPF. Either ends up in IssuerCnpj or AuthorCnpj, so those fields may
// hold a person's CPF of 11 digits instead of a CNPJ.
std::string PartyOf(const xmlNode* parent, const char* what) {
    if (auto cnpj = ContentOf(ChildElement(parent, "CNPJ"))) return *cnpj;
    if (auto cpf = ContentOf(ChildElement(parent, "CPF"))) return *cpf;
    throw TMissing{what};
}

// A time that is present but unreadable is reported with the same words as a missing one.
TDateTime RequiredTime(const xmlNode* parent, std::initializer_list<std::string_view> path, const char* what) {
    std::optional<TDateTime> time = WallClockOf(Required(parent, path, what));
    if (!time) throw TMissing{what};
    return *time;
}

// The whole text has to be a number that fits an int: "01" gives 1, while "1a", "1 " and an
// overflowing number refuse the document.
int RequiredInt(const xmlNode* parent, std::initializer_list<std::string_view> path, const char* what) {
    const std::string text = Required(parent, path, what);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) throw TMissing{what};
    return value;
}

// An absent element gives nullopt and the document is still accepted; one that is present but
// unreadable refuses it. "1234.56" is read whole, while "1234,56" stops at the comma and is
// refused.
std::optional<double> Amount(const xmlNode* element) {
    std::optional<std::string> text = ContentOf(element);
    if (!text) return std::nullopt;
    // The schema's TDec_1302: digits, a point, two decimals; read with no
    // locale's separators.
    double value = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size()) throw TMissing{"um valor (vNF) legível"};
    return value;
}

// The fields are direct children of the root. CompressedXml is left unset, since a summary is not
// the note itself.
TDistributedNote ReadSummary(const xmlNode* root) {
    TDistributedNote note;
    note.AccessKey = Required(root, {"chNFe"}, "a chave (chNFe)");
    note.IssuerCnpj = PartyOf(root, "o CNPJ ou CPF do emitente");
    note.IssuerName = Required(root, {"xNome"}, "o nome do emitente (xNome)");
    note.IssuedAt = RequiredTime(root, {"dhEmi"}, "a data de emissão (dhEmi)");
    note.Value = Amount(ChildElement(root, "vNF"));
    note.SituationCode = RequiredInt(root, {"cSitNFe"}, "a situação (cSitNFe)");
    return note;
}

// A procNFe's situation from its protocol's cStat: 100 (and 150, late)
// authorised, 110, 301, 302, 303 denied.
int SituationOfProtocol(int status) {
    // The results share SituationCode with the cSitNFe that ReadSummary stores, so both must keep
    // the same scale: 302 gives 2, 100 gives 1.
    if (status == 110 || (status >= 301 && status <= 303)) return 2;
    return 1;
}

// The key and the status come from the protocol (protNFe), the other fields from the note proper
// (infNFe). compressedXml is the packed form UnpackDocZip already made, kept so that the full XML
// goes along with the fields.
TDistributedNote ReadWholeNote(const xmlNode* root, const std::string& compressedXml) {
    const xmlNode* info = PathElement(root, {"NFe", "infNFe"});
    TDistributedNote note;
    note.AccessKey = Required(root, {"protNFe", "infProt", "chNFe"}, "a chave (protNFe/infProt/chNFe)");
    note.IssuerCnpj = PartyOf(ChildElement(info, "emit"), "o CNPJ ou CPF do emitente");
    note.IssuerName = Required(info, {"emit", "xNome"}, "o nome do emitente (emit/xNome)");
    note.IssuedAt = RequiredTime(info, {"ide", "dhEmi"}, "a data de emissão (ide/dhEmi)");
    note.Value = Amount(PathElement(info, {"total", "ICMSTot", "vNF"}));
    note.SituationCode =
        SituationOfProtocol(RequiredInt(root, {"protNFe", "infProt", "cStat"}, "o cStat do protocolo"));
    note.CompressedXml = compressedXml;
    return note;
}

TDistributedEvent ReadEventSummary(const xmlNode* root) {
    TDistributedEvent event;
    event.AccessKey = Required(root, {"chNFe"}, "a chave (chNFe)");
    event.EventType = RequiredInt(root, {"tpEvento"}, "o tipo do evento (tpEvento)");
    event.Sequence = RequiredInt(root, {"nSeqEvento"}, "a sequência do evento (nSeqEvento)");
    event.AuthorCnpj = PartyOf(root, "o CNPJ ou CPF do autor");
    event.RegisteredAt = RequiredTime(root, {"dhRecbto"}, "a data do registro (dhRecbto)");
    event.Protocol = Required(root, {"nProt"}, "o protocolo (nProt)");
    return event;
}

// The event has two halves: evento says what its author declared, retEvento how it was registered.
// The time and the protocol must come from the second, while the key, type, sequence and author
// come from the first.
TDistributedEvent ReadWholeEvent(const xmlNode* root, const std::string& compressedXml) {
    const xmlNode* info = PathElement(root, {"evento", "infEvento"});
    const xmlNode* registered = PathElement(root, {"retEvento", "infEvento"});
    TDistributedEvent event;
    event.AccessKey = Required(info, {"chNFe"}, "a chave (evento/infEvento/chNFe)");
    event.EventType = RequiredInt(info, {"tpEvento"}, "o tipo do evento (tpEvento)");
    event.Sequence = RequiredInt(info, {"nSeqEvento"}, "a sequência do evento (nSeqEvento)");
    event.AuthorCnpj = PartyOf(info, "o CNPJ ou CPF do autor");
    event.RegisteredAt = RequiredTime(registered, {"dhRegEvento"}, "a data do registro (retEvento/dhRegEvento)");
    event.Protocol = Required(registered, {"nProt"}, "o protocolo (retEvento/nProt)");
    event.CompressedXml = compressedXml;
    return event;
}

// The schemas this server reads, by the docZip's schema attribute's name,
// and the root each one's document has.
struct TKnownSchema {
    // Includes the version, so another version of the same schema is unknown until it has a row.
    std::string_view Name;
    std::string_view Root;
};
// A new row also needs a branch in ReadDocZip, whose last else reads any remaining root as a whole
// event.
constexpr TKnownSchema kKnownSchemas[] = {
    {"resNFe_v1.01.xsd", "resNFe"},
    {"procNFe_v4.00.xsd", "nfeProc"},
    {"resEvento_v1.01.xsd", "resEvento"},
    {"procEventoNFe_v1.00.xsd", "procEventoNFe"},
};

// The match is exact, case included. The pointer is into a static table and stays valid.
const TKnownSchema* KnownSchema(const std::string& name) {
    for (const TKnownSchema& known : kKnownSchemas)
        if (known.Name == name) return &known;
    return nullptr;
}

}  // namespace

// The length test comes first because the fixed positions read below go up to index 18. Whatever
// follows the seconds is not looked at.
std::optional<TDateTime> WallClockOf(const std::string& text) {
    // AAAA-MM-DDThh:mm:ss, then an offset (or none).
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    // Fails unless the number fills the whole slice, so "1:" is not taken as 1.
    auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
        int value = 0;
        auto [end, error] = std::from_chars(text.data() + at, text.data() + at + length, value);
        if (error != std::errc() || end != text.data() + at + length) return std::nullopt;
        return value;
    };
    auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
    auto hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    // Encode's exception for values it does not accept becomes nullopt, so callers have one kind
    // of failure to handle.
    try {
        return TDateTime::Encode({*year, *month, *day, *hour, *minute, *second, 0});
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

TReadDocument ReadDocZip(const TDocZip& docZip, const TSchemaSet& schemas) {
    const std::string nsu = std::to_string(docZip.Nsu);
    auto refuse = [&](std::string reason) { return TRefusedDocument{docZip.Nsu, docZip.Schema, std::move(reason)}; };
    // Looked up before unpacking, so an unknown schema costs no decompression and Validate is
    // asked only for names in the table.
    const TKnownSchema* known = KnownSchema(docZip.Schema);
    if (known == nullptr) return refuse(Message<TDfeText::DocumentUnknownSchema>(nsu, docZip.Schema));
    TUnpacked unpacked = UnpackDocZip(docZip.Content);
    if (!unpacked.Error.empty())
        return refuse(Message<TDfeText::DocumentUndecodable>(nsu, docZip.Schema, unpacked.Error));
    TXmlParse parsed = ParseXml(unpacked.Xml);
    if (!parsed.Doc) return refuse(Message<TDfeText::DocumentUndecodable>(nsu, docZip.Schema, parsed.Error));
    if (parsed.HasDtd)
        return refuse(Message<TDfeText::DocumentInvalid>(nsu, docZip.Schema, "o documento traz uma DTD"));
    if (auto invalid = schemas.Validate(parsed.Doc.get(), docZip.Schema))
        return refuse(Message<TDfeText::DocumentInvalid>(nsu, docZip.Schema, *invalid));
    // The node belongs to parsed.Doc, which outlives the readers below; they copy what they need
    // into strings.
    const xmlNode* root = xmlDocGetRootElement(parsed.Doc.get());
    TDistributedDocument document;
    document.Nsu = docZip.Nsu;
    document.Schema = docZip.Schema;
    try {
        // Validation alone does not settle the root, since a schema may accept any of its global
        // elements. The branches below rely on this check.
        if (!HasLocalName(root, known->Root)) throw TMissing{"o elemento " + std::string(known->Root)};
        if (known->Root == "resNFe")
            document.Content = ReadSummary(root);
        else if (known->Root == "nfeProc")
            document.Content = ReadWholeNote(root, unpacked.Compressed);
        else if (known->Root == "resEvento")
            document.Content = ReadEventSummary(root);
        else
            document.Content = ReadWholeEvent(root, unpacked.Compressed);
    } catch (const TMissing& missing) {
        return refuse(Message<TDfeText::DocumentUnreadable>(nsu, docZip.Schema, missing.What));
    }
    return document;
}

std::vector<TReadDocument> ReadDocZips(const std::vector<TDocZip>& docZips, const TSchemaSet& schemas) {
    // A docZip's slot holds its document or what it threw.
    std::vector<std::optional<TReadDocument>> read(docZips.size());
    // An exception that left a thread's function would end the process, so each is kept here for
    // the calling thread.
    std::vector<std::exception_ptr> failed(docZips.size());
    // The increment hands every index to exactly one thread, so the slots need no lock.
    std::atomic<std::size_t> next{0};
    auto readOn = [&] {
        for (std::size_t i = next++; i < docZips.size(); i = next++) {
            try {
                read[i] = ReadDocZip(docZips[i], schemas);
            } catch (...) {
                failed[i] = std::current_exception();
            }
        }
    };
    // hardware_concurrency may return 0, hence the max. With 50 docZips on 8 cores this gives 4,
    // with 2 docZips 2, and with none 0, where no thread starts.
    const std::size_t helpers =
        std::min<std::size_t>({kDocZipReaders, std::max(1u, std::thread::hardware_concurrency()), docZips.size()});
    // Declared after the slots and the counter, so that if starting a thread throws, the
    // destructor joins the others while those still exist.
    std::vector<std::jthread> threads;
    // Starts at 1 because the calling thread is a reader too.
    for (std::size_t t = 1; t < helpers; ++t) threads.emplace_back(readOn);
    readOn();
    threads.clear();  // joins them
    std::vector<TReadDocument> documents;
    documents.reserve(docZips.size());
    for (std::size_t i = 0; i < docZips.size(); ++i) {
        // Going by index makes the reported failure the first in the docZips' order, whichever
        // thread failed first. A slot without an exception holds a document or a refusal.
        if (failed[i]) std::rethrow_exception(failed[i]);
        documents.push_back(std::move(*read[i]));
    }
    return documents;
}

}  // namespace server
