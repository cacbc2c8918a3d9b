// The events as built: each kind's detail and Id, the justification's
// checks in characters, the lot's bounds and its schema, the zone's offset,
// the splitting into lots.
#include <gtest/gtest.h>

#include <chrono>

#include "ManifestKit.h"
#include "manifest/EventTime.h"
#include "manifest/XmlDocument.h"

using namespace server;

namespace {

// Joins times copies of piece, so a two-byte character is repeated whole: Repeated("ç", 14) is 14
// characters in 28 bytes. Zero or a negative count gives an empty string.
std::string Repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Takes the first evento found from the root and then walks its siblings, skipping nodes of other
// kinds. The pointers belong to lot, so the document must outlive the vector. A lot without events
// gives an empty vector.
std::vector<xmlNode*> Events(xmlDoc* lot) {
    std::vector<xmlNode*> events;
    for (xmlNode* node = FindElement(xmlDocGetRootElement(lot), "evento"); node; node = node->next)
        if (IsElement(node, "evento")) events.push_back(node);
    return events;
}

// Its 42 plain characters lie well inside the limits of 15 to 255, so a test that uses it can't
// fail over the length.
const std::string kJustification = "Mercadoria nunca chegou ao estabelecimento";

TEST(ManifestEvent, EachKindCarriesItsCodeDescriptionAndId) {
    struct TCase {
        EManifestKind Kind;
        const char* Code;
        const char* Description;
        bool Justified;
    };
    const TCase cases[] = {
        {EManifestKind::Confirmation, "210200", "Confirmacao da Operacao", false},
        {EManifestKind::Awareness, "210210", "Ciencia da Operacao", false},
        {EManifestKind::Unknown, "210220", "Desconhecimento da Operacao", false},
        {EManifestKind::NotPerformed, "210240", "Operacao nao Realizada", true},
    };
    std::vector<TManifestRequest> requests;
    // Every request gets a key of its own, and only the kind marked Justified gets a text, because
    // the checks refuse a justification on another event.
    for (int i = 0; i < 4; ++i)
        requests.push_back({TestKey(i + 1), cases[i].Kind, cases[i].Justified ? kJustification : ""});
    const TXmlDoc lot = ParseXml(SignedLot(LotOf(requests, "123456789012345")), "lote");
    EXPECT_EQ(ChildText(xmlDocGetRootElement(lot.get()), "idLote"), "123456789012345");
    const std::vector<xmlNode*> events = Events(lot.get());
    ASSERT_EQ(events.size(), 4u);
    // Compares by position, so it also requires the lot to keep the events in the order of the
    // requests.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].Code);
        const xmlNode* info = ChildElement(events[i], "infEvento");
        // The Id joins "ID", the event's 6 digits, the key's 44 and the sequence in two digits: 54
        // characters, starting with ID210200 for the first case. Note that the same sequence is
        // written "1", without the zero, in nSeqEvento.
        EXPECT_EQ(AttributeText(info, "Id"), std::string("ID") + cases[i].Code + TestKey(i + 1) + "01");
        EXPECT_EQ(ChildText(info, "cOrgao"), "91");
        EXPECT_EQ(ChildText(info, "tpAmb"), "2");
        EXPECT_EQ(ChildText(info, "CNPJ"), "11222333000181");
        EXPECT_EQ(ChildText(info, "chNFe"), TestKey(i + 1));
        EXPECT_EQ(ChildText(info, "tpEvento"), cases[i].Code);
        EXPECT_EQ(ChildText(info, "nSeqEvento"), "1");
        EXPECT_EQ(ChildText(info, "verEvento"), "1.00");
        const xmlNode* detail = ChildElement(info, "detEvento");
        EXPECT_EQ(AttributeText(detail, "versao"), "1.00");
        EXPECT_EQ(ChildText(detail, "descEvento"), cases[i].Description);
        EXPECT_EQ(ChildElement(detail, "xJust") != nullptr, cases[i].Justified);
        // The signature stands beside infEvento inside the evento, and is found only when looked
        // up in the namespace of XML signatures.
        EXPECT_NE(ChildElement(events[i], "Signature", kXmlDsigNamespace), nullptr);
    }
}

// Sends each text as the justification of a NotPerformed event in a lot of its own. Blanks at the
// ends are dropped before the count, so 20 spaces count 0, while 15 letters with blanks around
// them pass. Positions in the messages count characters from 1: in "Preço em €" the euro sign is
// number 10, though the two bytes of "ç" make it start at byte 11. A byte that isn't valid UTF-8
// is reported as U+FFFD.
TEST(ManifestEvent, JustificationCountsCharactersNotBytes) {
    struct TCase {
        std::string Text;
        std::string Failure;  // empty: accepted
    };
    const std::string key = TestKey(7);
    // "ç" and "é" take two bytes each; the limits are 15 and 255 characters.
    const TCase cases[] = {
        {Repeated("ç", 14), "tem 14 caracteres"},
        {Repeated("ç", 15), ""},
        {"  " + Repeated("é", 15) + "\n", ""},
        {Repeated("é", 255), ""},
        {Repeated("é", 256), "tem 256 caracteres"},
        {"Linha um\r\nlinha dois", ""},
        {"", "tem 0 caracteres"},
        {Repeated(" ", 20), "tem 0 caracteres"},
        {"Preço em € não confere", "posição 10, o caractere U+20AC"},
        {"Texto com byte \xff inválido", "posição 16, o caractere U+FFFD"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // FailureOf gives an empty string when nothing is thrown, which is how acceptance shows
        // here.
        const std::string failure = FailureOf([&] { SignedLot(LotOf({{key, EManifestKind::NotPerformed, c.Text}})); });
        if (c.Failure.empty()) {
            EXPECT_EQ(failure, "");
        } else {
            EXPECT_NE(failure.find(c.Failure), std::string::npos) << failure;
            // The reason alone is not enough: in a lot of up to 20 notes the message has to say
            // which key it is about.
            EXPECT_NE(failure.find(key), std::string::npos) << failure;
        }
    }
}

TEST(ManifestEvent, JustificationIsSentTrimmedAndAsText) {
    // Mixes what XML would take as markup, an entity already written out, quotes, a line break, a
    // tab and blanks at both ends.
    const std::string typed = "  <x>&amp; chegou \"vazia\"\n\tsem nada  ";
    const TXmlDoc lot = ParseXml(SignedLot(LotOf({{TestKey(1), EManifestKind::NotPerformed, typed}})), "lote");
    const xmlNode* detail = ChildElement(ChildElement(Events(lot.get())[0], "infEvento"), "detEvento");
    // The line break and the tab become one space each, hence the two spaces before "sem". The
    // typed &amp; comes back as typed, which needs its ampersand escaped when the lot was written;
    // otherwise the parser would return a bare "&".
    EXPECT_EQ(ChildText(detail, "xJust"), "<x>&amp; chegou \"vazia\"  sem nada");
    // Had the text been pasted in as markup, <x> would have become an element under detEvento.
    EXPECT_EQ(ChildElement(detail, "x"), nullptr);
}

TEST(ManifestEvent, BadRequestsAreRefusedBeforeAnythingIsBuilt) {
    struct TCase {
        const char* Name;
        TLotRequest Request;
        std::string Failure;
    };
    std::vector<TManifestRequest> twenty, twentyOne;
    // Keys 0 to 19 go into twenty and key 20 into twentyOne, which then gets the first twenty put
    // in front. The 21 keys are all different, so only the size of the lot can be the reason to
    // refuse it.
    for (int i = 0; i < 21; ++i) (i < 20 ? twenty : twentyOne).push_back({TestKey(i), EManifestKind::Awareness, ""});
    twentyOne.insert(twentyOne.begin(), twenty.begin(), twenty.end());
    const TManifestRequest one{TestKey(1), EManifestKind::Confirmation, ""};
    // This lot and the next two start from a good one and spoil a single field of the author, so
    // the message can only come from that field.
    TLotRequest badCnpj = LotOf({one});
    badCnpj.Author.Cnpj = "11.222.333/0001-81";
    TLotRequest badEnvironment = LotOf({one});
    badEnvironment.Author.Environment = 3;
    TLotRequest badZone = LotOf({one});
    badZone.Author.TimeZone = "America/Atlantida";
    const TCase cases[] = {
        {"empty", LotOf({}), "Um lote leva de 1 a 20 eventos, mas este tem 0."},
        {"21", LotOf(twentyOne), "Um lote leva de 1 a 20 eventos, mas este tem 21."},
        {"lot id letters", LotOf({one}, "12a"), "O número do lote '12a' deve ter de 1 a 15 dígitos."},
        {"lot id 16", LotOf({one}, "1234567890123456"), "deve ter de 1 a 15 dígitos"},
        {"short key", LotOf({{"3526", EManifestKind::Awareness, ""}}), "A chave de acesso '3526' não tem 44 dígitos"},
        {"twice", LotOf({one, one}), "aparece mais de uma vez no lote com o evento 210200"},
        {"justified awareness", LotOf({{TestKey(2), EManifestKind::Awareness, kJustification}}),
         "só a Operação não Realizada (210240) leva justificativa"},
        {"cnpj", badCnpj, "O CNPJ '11.222.333/0001-81' do autor"},
        {"environment", badEnvironment, "O ambiente 3 não existe"},
        {"zone", badZone, "O fuso horário 'America/Atlantida' não está na base de fusos"},
    };
    // Looks for a part of the message, which lets a case leave out the words around the reason it
    // is about.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string failure = FailureOf([&] { SignedLot(c.Request); });
        EXPECT_NE(failure.find(c.Failure), std::string::npos) << failure;
    }
    // The same note may take two different events in one lot.
    EXPECT_EQ(FailureOf([&] { SignedLot(LotOf({one, {TestKey(1), EManifestKind::Awareness, ""}})); }), "");
    // Twenty is the limit itself and has to pass; the case with 21 above shows the other side of
    // it.
    EXPECT_EQ(FailureOf([&] { SignedLot(LotOf(twenty)); }), "");
}

TEST(ManifestEvent, TheSchemaNamesTheNoteAndItsReason) {
    // A document built past the checks: the schema is the last guard, and
    // says which note it refuses.
    TXmlDoc lot = ParseXml(
        SignedLot(LotOf({{TestKey(1), EManifestKind::Awareness, ""}, {TestKey(2), EManifestKind::Awareness, ""}})),
        "lote");
    // Index 1 is the second note. The first stays good, so the message must pick the right event
    // and not simply name the first of the lot.
    xmlNode* info = ChildElement(Events(lot.get())[1], "infEvento");
    xmlNodeSetContent(ChildElement(info, "cOrgao"), reinterpret_cast<const xmlChar*>("99"));
    // The document was changed after it was signed, so its signature no longer fits the content;
    // the test asks only for the schema's verdict.
    const std::string failure = FailureOf([&] { Kit().Schemas.CheckLot(lot.get()); });
    EXPECT_NE(failure.find("O evento da nota " + TestKey(2) + " não passa no schema envConfRecebto_v1.00.xsd: "),
              std::string::npos)
        << failure;
    EXPECT_NE(failure.find("cOrgao"), std::string::npos) << failure;
}

TEST(ManifestEvent, AMissingSchemaIsNamed) {
    // Building the object is the whole test: the missing folder has to show in the constructor,
    // not at the first lot that is checked.
    const std::string failure = FailureOf([] { TManifestSchemas schemas(Kit().Dir.Path() / "sem-schemas"); });
    EXPECT_NE(failure.find("O schema " + (Kit().Dir.Path() / "sem-schemas" / kLotSchema).string() +
                           " não pôde ser lido"),
              std::string::npos)
        << failure;
}

TEST(ManifestEvent, TheMomentCarriesTheZonesOffsetOfThatDay) {
    using namespace std::chrono;
    struct TCase {
        const char* Zone;
        sys_seconds Utc;
        const char* Local;
    };
    // The offset comes from the zone's rules on the given day, not from a fixed number per zone:
    // São Paulo is at -03:00 in the first case and at -02:00 in the second. In Manaus 02:00 less
    // four hours is 22:00 of the day before, so the date moves too. UTC is written as +00:00, not
    // as Z.
    const TCase cases[] = {
        {"America/Sao_Paulo", sys_days{2027y / January / 4} + 13h + 30min + 5s, "2027-01-04T10:30:05-03:00"},
        // São Paulo's summer time of 2018-2019, which its later rules dropped.
        {"America/Sao_Paulo", sys_days{2018y / December / 1} + 12h, "2018-12-01T10:00:00-02:00"},
        {"America/Manaus", sys_days{2027y / January / 4} + 2h, "2027-01-03T22:00:00-04:00"},
        {"America/Noronha", sys_days{2027y / June / 30} + 23h + 59min + 59s, "2027-06-30T21:59:59-02:00"},
        {"UTC", sys_days{2027y / January / 4}, "2027-01-04T00:00:00+00:00"},
    };
    for (const TCase& c : cases) EXPECT_EQ(LocalTimestamp(c.Utc, c.Zone), c.Local) << c.Zone;
}

// Checks sizes at the edges: no keys give no lot rather than an empty one, 45 give 20, 20 and 5,
// and 60 give three full lots with no empty fourth.
TEST(ManifestEvent, KeysAreSplitIntoLotsOfTwenty) {
    for (const auto& [count, sizes] : std::vector<std::pair<int, std::vector<std::size_t>>>{
             {0, {}}, {1, {1}}, {20, {20}}, {21, {20, 1}}, {45, {20, 20, 5}}, {60, {20, 20, 20}}}) {
        std::vector<std::string> keys;
        for (int i = 0; i < count; ++i) keys.push_back(TestKey(i));
        const auto lots = SplitIntoLots(keys);
        std::vector<std::size_t> got;
        std::vector<std::string> joined;
        for (const auto& lot : lots) {
            got.push_back(lot.size());
            joined.insert(joined.end(), lot.begin(), lot.end());
        }
        EXPECT_EQ(got, sizes) << count;
        // The lots laid end to end must equal the input, which shows that no key is lost, repeated
        // or moved.
        EXPECT_EQ(joined, keys) << count;
    }
}

}  // namespace
