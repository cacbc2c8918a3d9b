// The authority's answers read (processed lots with each event's code, a lot
// refused whole, broken or hostile documents, Latin-1 bytes under a UTF-8
// declaration) and the kept records made from them.
#include <gtest/gtest.h>

#include "LotVerification.h"
#include "ManifestKit.h"
#include "manifest/LotAnswer.h"
#include "manifest/XmlDocument.h"

using namespace server;

namespace {

std::string RetEvento(const std::string& key, int status, const std::string& reason, const std::string& protocol) {
    return "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>AN_1.4.0</verAplic><cOrgao>91</cOrgao>"
           "<cStat>" +
           std::to_string(status) + "</cStat><xMotivo>" + reason + "</xMotivo><chNFe>" + key +
           "</chNFe><tpEvento>210210</tpEvento><xEvento>Ciencia da Operacao</xEvento><nSeqEvento>1</nSeqEvento>"
           "<CNPJDest>11222333000181</CNPJDest><dhRegEvento>2027-01-04T10:30:07-03:00</dhRegEvento>" +
           (protocol.empty() ? "" : "<nProt>" + protocol + "</nProt>") + "</infEvento></retEvento>";
}

std::string Answer(int status, const std::string& reason, const std::string& events) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retEnvEvento versao=\"1.00\" "
           "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>42</idLote><tpAmb>2</tpAmb>"
           "<verAplic>AN_1.4.0</verAplic><cOrgao>91</cOrgao><cStat>" +
           std::to_string(status) + "</cStat><xMotivo>" + reason + "</xMotivo>" + events + "</retEnvEvento>";
}

TEST(LotAnswer, EachEventsCodeIsClassified) {
    const std::string events =
        RetEvento(TestKey(1), 135, "Evento registrado e vinculado a NF-e", "891270000000001") +
        RetEvento(TestKey(2), 136, "Evento registrado, mas não vinculado a NF-e", "891270000000002") +
        RetEvento(TestKey(3), 573, "Rejeição: Duplicidade de evento", "") +
        RetEvento(TestKey(4), 650,
                  "Rejeição: Evento de \"Ciência da Operação\" para NF-e "
                  "Cancelada ou Denegada",
                  "");
    const TLotAnswer answer = ParseLotAnswer(Answer(128, "Lote de evento processado", events));
    EXPECT_TRUE(answer.Processed());
    EXPECT_EQ(answer.LotId, "42");
    EXPECT_EQ(answer.Reason, "Lote de evento processado");
    struct TExpected {
        int Status;
        EEventOutcome Outcome;
        const char* Protocol;
        const char* Reason;
    };
    const TExpected expected[] = {
        {135, EEventOutcome::Registered, "891270000000001", "Evento registrado e vinculado a NF-e"},
        {136, EEventOutcome::RegisteredUnlinked, "891270000000002", "Evento registrado, mas não vinculado a NF-e"},
        {573, EEventOutcome::Duplicate, "", "Rejeição: Duplicidade de evento"},
        {650, EEventOutcome::Refused, "",
         "Rejeição: Evento de \"Ciência da Operação\" para NF-e Cancelada ou Denegada"},
    };
    ASSERT_EQ(answer.Events.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].Status);
        const TEventAnswer& event = answer.Events[i];
        EXPECT_EQ(event.Status, expected[i].Status);
        EXPECT_EQ(event.Outcome, expected[i].Outcome);
        EXPECT_EQ(event.Protocol, expected[i].Protocol);
        EXPECT_EQ(event.Reason, expected[i].Reason);
        EXPECT_EQ(event.AccessKey, TestKey(static_cast<int>(i) + 1));
        EXPECT_EQ(event.EventType, "210210");
        EXPECT_EQ(event.Sequence, 1);
        EXPECT_EQ(event.RegisteredAt, "2027-01-04T10:30:07-03:00");
    }
}

TEST(LotAnswer, ALotRefusedWholeAnswersNoEvent) {
    const TLotAnswer answer = ParseLotAnswer(Answer(489, "Rejeição: CNPJ informado inválido (DV ou zeros)", ""));
    EXPECT_FALSE(answer.Processed());
    EXPECT_EQ(answer.Status, 489);
    EXPECT_EQ(answer.Reason, "Rejeição: CNPJ informado inválido (DV ou zeros)");
    EXPECT_TRUE(answer.Events.empty());
}

TEST(LotAnswer, Latin1BytesUnderAUtf8DeclarationAreRead) {
    std::string bytes =
        Answer(128, "Lote de evento processado", RetEvento(TestKey(1), 650, "Rejeição: Ciência fora do prazo", ""));
    // The same text as ISO-8859-1: "ç" (C3 A7) -> E7, "ã" (C3 A3) -> E3, "ê" (C3 AA) -> EA.
    for (const auto& [utf8, latin1] : {std::pair{"\xc3\xa7", "\xe7"}, {"\xc3\xa3", "\xe3"}, {"\xc3\xaa", "\xea"}})
        for (std::size_t at; (at = bytes.find(utf8)) != std::string::npos;) bytes.replace(at, 2, latin1);
    const TLotAnswer answer = ParseLotAnswer(bytes);
    ASSERT_EQ(answer.Events.size(), 1u);
    EXPECT_EQ(answer.Events[0].Reason, "Rejeição: Ciência fora do prazo");
}

TEST(LotAnswer, AnswersInsideAnEnvelopeAreFound) {
    const std::string inner =
        Answer(128, "Lote de evento processado",
               RetEvento(TestKey(1), 135, "Evento registrado e vinculado a NF-e", "891270000000001"));
    const std::string envelope =
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4\">" +
        inner.substr(inner.find("?>") + 2) + "</nfeResultMsg></soap:Body></soap:Envelope>";
    EXPECT_EQ(ParseLotAnswer(envelope).Events.at(0).Protocol, "891270000000001");
}

TEST(LotAnswer, BrokenAnswersAreRefusedSayingWhy) {
    struct TCase {
        const char* Name;
        std::string Bytes;
        const char* Failure;
    };
    const TCase cases[] = {
        {"empty", "", "Não foi possível ler a resposta do fisco como XML: "},
        {"cut", Answer(128, "ok", "").substr(0, 120), "Não foi possível ler a resposta do fisco como XML: "},
        {"html", "<html><body>Service Unavailable</body></html>", "A resposta do fisco não tem retEnvEvento."},
        {"no status", "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>1</idLote></retEnvEvento>",
         "A resposta do fisco não tem cStat do lote."},
        {"status text", Answer(128, "ok", "").replace(Answer(128, "ok", "").find("128"), 3, "abc"),
         "A resposta do fisco traz cStat do lote inválido: 'abc'."},
        {"event status",
         Answer(128, "ok", RetEvento(TestKey(1), 135, "x", ""))
             .replace(Answer(128, "ok", RetEvento(TestKey(1), 135, "x", "")).find("135"), 3, ""),
         "A resposta do fisco traz cStat do evento inválido: ''."},
        {"doctype",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
         "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\"><cStat>128</cStat><xMotivo>&e;</xMotivo>"
         "</retEnvEvento>",
         "Não foi possível ler a resposta do fisco: o documento traz uma declaração DOCTYPE"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string failure = FailureOf([&] { ParseLotAnswer(c.Bytes); });
        EXPECT_NE(failure.find(c.Failure), std::string::npos) << failure;
    }
}

TEST(LotAnswer, TheRecordJoinsTheSignedEventAndItsAnswer) {
    const std::string lot =
        SignedLot(LotOf({{TestKey(1), EManifestKind::Confirmation, ""}, {TestKey(2), EManifestKind::Awareness, ""}}));
    const TLotAnswer answer =
        ParseLotAnswer(Answer(128, "Lote de evento processado",
                              RetEvento(TestKey(2), 135, "Evento registrado e vinculado a NF-e", "891270000000001")));
    const std::string record = BuildEventRecord(lot, answer.Events.at(0), Kit().Schemas);

    const TXmlDoc doc = ParseXml(record, "registro");
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    EXPECT_TRUE(IsElement(root, "procEventoNFe"));
    const xmlNode* event = ChildElement(root, "evento");
    EXPECT_EQ(AttributeText(ChildElement(event, "infEvento"), "Id"), "ID210210" + TestKey(2) + "01");
    EXPECT_EQ(ChildText(ChildElement(ChildElement(root, "retEvento"), "infEvento"), "nProt"), "891270000000001");
    // The event keeps its signature: the record verifies as the lot did.
    const auto checks = VerifyLotSignatures(record);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].Problem, "");

    TEventAnswer stranger = answer.Events.at(0);
    stranger.AccessKey = TestKey(9);
    EXPECT_EQ(FailureOf([&] { BuildEventRecord(lot, stranger, Kit().Schemas); }),
              "O lote não tem o evento 210210 da nota " + TestKey(9) + " que a resposta do fisco registrou.");
}

}  // namespace
