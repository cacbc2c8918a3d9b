#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DfeTestBench.h"
#include "DfeTestDocuments.h"
#include "contract/EServerError.h"
#include "dfe/DocZip.h"
#include "dfe/EDfeError.h"

using namespace server;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

std::uint64_t NsuOf(const TDistributedDocument& document) { return document.Nsu; }

// 3600000 ms is one hour. The result is compared for equality with the ledger's NextAskAt, which
// works because the bench's clock does not advance while a fetch runs.
TDateTime AnHourAfter(TDateTime at) { return TDateTime::FromUnixMilliseconds(at.UnixMilliseconds() + 3600000); }

// An ask without AfterNsu, such as one made by access key, shows as the highest 64-bit value, so
// it cannot pass for an ask from NSU 0.
std::vector<std::uint64_t> AskedNsus(const TDistributionStandIn& standIn) {
    std::vector<std::uint64_t> nsus;
    for (const TDistributionAsk& ask : standIn.Asks()) nsus.push_back(ask.AfterNsu.value_or(~0ull));
    return nsus;
}

TEST(DistributionFetch, AFirstFetchFromNsuZeroOverSeveralAnswersStoresEveryDocumentOnce) {
    TDfeTestBench bench;
    const std::string key1 = TestAccessKey(1), key2 = TestAccessKey(2);
    const std::string wholeNote =
        ProcNFeXml({key2, "11222333000181", "Outro Fornecedor", "2026-11-30T23:15:00-02:00", "1234.56", 1});
    // The answer's last NSU is 3 and its highest 7, so the fetch must ask again, from 3. The
    // second answer reaches 7 of 7, which ends the run.
    bench.Distribution.QueueAnswer(DistributionAnswer(138, "Documento localizado", 3, 7,
                                                      {DocZipOf(1, "resNFe_v1.01.xsd", ResNFeXml({key1})),
                                                       DocZipOf(2, "procNFe_v4.00.xsd", wholeNote),
                                                       DocZipOf(3, "resEvento_v1.01.xsd", ResEventoXml({key1}))}));
    // NSUs 4 and 6 are other CNPJs': a gap is the authority's own.
    const std::string event = ProcEventoNFeXml({key2, 210210, TDfeTestBench::kCnpj});
    bench.Distribution.QueueAnswer(
        DistributionAnswer(138, "Documento localizado", 7, 7,
                           {DocZipOf(5, "procEventoNFe_v1.00.xsd", event),
                            DocZipOf(7, "resNFe_v1.01.xsd",
                                     ResNFeXml({TestAccessKey(3), "12345678909", "Pessoa Física",
                                                "2026-12-01T08:00:00-03:00", "0.01", 3}))}));

    const TFetchCounts counts = bench.Fetch.All();

    // Two asks and no third: the run stops by itself once the last NSU equals the highest.
    EXPECT_THAT(AskedNsus(bench.Distribution), ElementsAre(0u, 3u));
    const auto& documents = bench.Ledger.Documents[TDfeTestBench::kCnpj];
    std::vector<std::uint64_t> nsus;
    for (const auto& document : documents) nsus.push_back(NsuOf(document));
    EXPECT_THAT(nsus, ElementsAre(1u, 2u, 3u, 5u, 7u));
    EXPECT_EQ(counts.Applied, 5);
    EXPECT_EQ(counts.Refused, 0);
    EXPECT_THAT(bench.NoticesFrom(ELogLevel::Warning), IsEmpty());

    const auto& summary = std::get<TDistributedNote>(documents[0].Content);
    EXPECT_EQ(summary.AccessKey, key1);
    EXPECT_EQ(summary.IssuerName, "Fornecedor Exemplo Ltda");
    EXPECT_EQ(summary.Value, 100.0);
    // A summary (resNFe) is stored by its fields alone. Only the whole note and the whole event
    // keep their XML, and the checks on them below decompress it and compare it with the text that
    // was sent.
    EXPECT_TRUE(summary.CompressedXml.empty());
    const auto& whole = std::get<TDistributedNote>(documents[1].Content);
    EXPECT_EQ(whole.AccessKey, key2);
    EXPECT_EQ(whole.IssuerName, "Outro Fornecedor");
    // The note says 23:15 at -02:00. Converted to UTC it would be 01:15 on 1 December, another day
    // and another month; the hour is kept as written, without its offset.
    EXPECT_EQ(whole.IssuedAt, TDateTime::Encode({2026, 11, 30, 23, 15, 0, 0}));  // its own wall clock
    EXPECT_EQ(whole.Value, 1234.56);
    EXPECT_EQ(Decompress(whole.CompressedXml), wholeNote);
    const auto& cancellation = std::get<TDistributedEvent>(documents[2].Content);
    EXPECT_EQ(cancellation.EventType, 110111);
    EXPECT_EQ(cancellation.Protocol, "135260000000002");
    const auto& awareness = std::get<TDistributedEvent>(documents[3].Content);
    EXPECT_EQ(awareness.EventType, 210210);
    EXPECT_EQ(awareness.AuthorCnpj, TDfeTestBench::kCnpj);
    EXPECT_EQ(Decompress(awareness.CompressedXml), event);
    const auto& byPerson = std::get<TDistributedNote>(documents[4].Content);
    // The issuer here is a person: the field named for the CNPJ then holds the 11 digits of the
    // CPF, so code reading it must not count on 14.
    EXPECT_EQ(byPerson.IssuerCnpj, "12345678909");
    EXPECT_EQ(byPerson.SituationCode, 3);

    const TDistributionPlace place = bench.Ledger.Places[TDfeTestBench::kCnpj];
    EXPECT_EQ(place.LastNsu, 7u);
    EXPECT_EQ(place.MaxNsu, 7u);
    EXPECT_EQ(place.NextAskAt, AnHourAfter(bench.Clock.At));
}

TEST(DistributionFetch, TheNextRunAsksFromTheKeptNsuAndARepeatedAnswerAppliesNothingTwice) {
    TDfeTestBench bench;
    // Last NSU 42, highest 50, and no time to wait for, so the run may ask at once.
    bench.Ledger.Places[TDfeTestBench::kCnpj] = {42, 50, std::nullopt};
    // An answer that repeats NSU 42, which the store already holds.
    bench.Distribution.QueueAnswer(
        DistributionAnswer(138, "Documento localizado", 44, 44,
                           {DocZipOf(42, "resNFe_v1.01.xsd", ResNFeXml({TestAccessKey(42)})),
                            DocZipOf(44, "resNFe_v1.01.xsd", ResNFeXml({TestAccessKey(44)}))}));

    const TFetchCounts counts = bench.Fetch.One(TDfeTestBench::kCnpj);

    EXPECT_THAT(AskedNsus(bench.Distribution), ElementsAre(42u));
    // Apply returns nothing, so the fetch itself must leave NSU 42 out of its count: two documents
    // came, one is above 42, and Applied is 1.
    EXPECT_EQ(counts.Applied, 1);
    ASSERT_EQ(bench.Ledger.Documents[TDfeTestBench::kCnpj].size(), 1u);
    EXPECT_EQ(bench.Ledger.Documents[TDfeTestBench::kCnpj][0].Nsu, 44u);
}

// After 137, and after 656, the CNPJ waits an hour: asked again before, the
// fetch sends nothing and says until when; an hour later it asks.
TEST(DistributionFetch, NoneFoundAndConsumptionRefusedMakeTheNextAskWaitAnHour) {
    struct TCase {
        int Status;
        const char* Reason;
        std::uint64_t LastNsu;  // the place after the answer
        const char* Says;
    };
    // Both answers carry last NSU 9. After 137 the place takes it, 5 becoming 9; after 656 it
    // stays at 5, since moving it would pass over documents that were never delivered. The bench's
    // clock starts at 10:00:00, hence 11:00:00 as the time of the next ask.
    const TCase cases[] = {
        {137, "Nenhum documento localizado", 9, "CNPJ 11444777000161: NSU 9 de 9"},
        {656, "Consumo Indevido", 5,
         "consumo indevido (cStat 656): Consumo Indevido. A próxima consulta será a partir "
         "de 2026-12-02 11:00:00"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Status);
        TDfeTestBench bench;
        bench.Ledger.Places[TDfeTestBench::kCnpj] = {5, 9, std::nullopt};
        bench.Distribution.QueueAnswer(DistributionAnswer(c.Status, c.Reason, 9, 9));

        bench.Fetch.All();
        EXPECT_EQ(bench.Ledger.Places[TDfeTestBench::kCnpj].LastNsu, c.LastNsu);
        EXPECT_EQ(bench.Ledger.Places[TDfeTestBench::kCnpj].NextAskAt, AnHourAfter(bench.Clock.At));
        EXPECT_THAT(testing::PrintToString(bench.NoticesFrom(ELogLevel::Info)), HasSubstr(c.Says));

        bench.Clock.AddMinutes(59);
        const TFetchCounts early = bench.Fetch.All();
        EXPECT_EQ(early.Skipped, 1);
        EXPECT_EQ(bench.Distribution.Asks().size(), 1u);
        // The last notice of a run is its summary. Waiting for the hour is not counted there as a
        // failure.
        EXPECT_THAT(bench.Notices.back().Text, HasSubstr("0 com falha"));
        EXPECT_THAT(testing::PrintToString(bench.NoticesFrom(ELogLevel::Info)),
                    HasSubstr("O CNPJ 11444777000161 só pode ser consultado de novo a partir de 2026-12-02 11:00:00"));

        // Exactly 11:00:00: the limit itself is already allowed. No answer is queued for this
        // second ask, so only the number of requests is checked.
        bench.Clock.AddMinutes(1);
        bench.Fetch.All();
        EXPECT_EQ(bench.Distribution.Asks().size(), 2u);
    }
}

// Every way a call can fail: the message says what failed, the place and the
// store stay as they were, and the fetch goes on to the next establishment.
TEST(DistributionFetch, EveryFaultOfTheServiceGivesItsMessageAndChangesNothing) {
    const std::string valid = DistributionAnswer(137, "Nenhum documento localizado", 9, 9);
    std::string ofProduction = valid;
    // The text replaced, "<tpAmb>2", is 8 characters long, and so is the new one. The answer still
    // follows its schema, so only the comparison with the configured environment can refuse it.
    ofProduction.replace(ofProduction.find("<tpAmb>2"), 8, "<tpAmb>1");
    std::string withoutStatus = valid;
    // Takes out the whole cStat element, tags included. The XML stays well formed and fails only
    // against the schema.
    withoutStatus.erase(withoutStatus.find("<cStat>"), std::string("<cStat>137</cStat>").size());
    struct TCase {
        const char* Name;
        TStandInReply Reply;
        const char* Says;
    };
    // The first two cases share HTTP status 500 and differ in the body: a SOAP Fault has to be
    // looked for before the status is reported, or the service's own reason would be lost. The DTD
    // case cuts the answer after the XML declaration's "?>" and puts the DOCTYPE before the rest.
    // The case that never answers lasts as long as the bench's total timeout, 2 seconds.
    const TCase cases[] = {
        {"HTTP 500", {TStandInReply::TKind::Whole, 500, "<html>erro</html>"}, "respondeu com o status HTTP 500"},
        {"SOAP Fault",
         {TStandInReply::TKind::Whole, 500, SoapFault("Receiver", "Servico paralisado momentaneamente")},
         "recusou o pedido (SOAP Fault): Servico paralisado momentaneamente (soap:Receiver)"},
        {"cut short",
         {TStandInReply::TKind::CutShort, 200, valid},
         "Não foi possível conectar ao serviço NFeDistribuicaoDFe"},
        {"never answers", {TStandInReply::TKind::NeverAnswer, 200, ""}, "não respondeu a tempo (2 s)"},
        {"not XML", {TStandInReply::TKind::Whole, 200, "<soap:Envelope><retDist"}, "não é um XML bem formado: linha 1"},
        {"a DTD",
         {TStandInReply::TKind::Whole, 200, "<!DOCTYPE x [<!ENTITY e \"e\">]>" + valid.substr(valid.find("?>") + 2)},
         "traz uma DTD"},
        {"no envelope", {TStandInReply::TKind::Whole, 200, "<retDistDFeInt/>"}, "não traz o envelope SOAP"},
        {"against its schema",
         {TStandInReply::TKind::Whole, 200, withoutStatus},
         "não segue o schema retDistDFeInt_v1.01.xsd: linha 1"},
        {"of the other environment",
         {TStandInReply::TKind::Whole, 200, ofProduction},
         "é do ambiente tpAmb 1, não do tpAmb 2 configurado"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDfeTestBench bench;
        bench.Ledger.Held.push_back({"11222333000181", "2", "999"});
        bench.Credentials.ByCnpj["11222333000181"] = bench.Credential();
        bench.Ledger.Places[TDfeTestBench::kCnpj] = {5, 9, std::nullopt};
        bench.Distribution.Queue(c.Reply);

        const TFetchCounts counts = bench.Fetch.All();

        // A call that failed counts as asked too: one Failed among two Asked.
        EXPECT_EQ(counts.Failed, 1);
        EXPECT_EQ(counts.Asked, 2);  // the second establishment still asked
        const std::vector<std::string> errors = bench.NoticesFrom(ELogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_THAT(errors[0], HasSubstr(c.Says));
        EXPECT_EQ(bench.Ledger.Places[TDfeTestBench::kCnpj].LastNsu, 5u);
        // No wait is set after a fault, unlike after 137 or 656, so the next run may ask again at
        // once from NSU 5.
        EXPECT_FALSE(bench.Ledger.Places[TDfeTestBench::kCnpj].NextAskAt);
        EXPECT_EQ(bench.Ledger.Applies, 1);  // the second establishment's 137
    }
}

TEST(DistributionFetch, ACertificateEitherSideDoesNotTrustIsATlsFailureAndNothingIsAsked) {
    struct TCase {
        const char* Name;
        bool OwnCaBundle;  // the client trusts the authority's CA
        bool TrustedClient;
    };
    // One side is broken at a time, so each failure has a single cause: first the client checks
    // the server against a stranger's CA, then the server is shown a certificate that the
    // authority it trusts did not issue.
    for (const TCase c : {TCase{"server not trusted", false, true}, TCase{"client not trusted", true, false}}) {
        SCOPED_TRACE(c.Name);
        TDfeTestBench bench;
        const TTestAuthority strangeServer = MakeCertificateSignedByAuthority(bench.Dir.Path(), "stranger");
        const TTestA1 strangeCompany = MakeTestA1(bench.Dir.Path(), "stranger-a1", TDfeTestBench::CompanyOptions());
        server::TDfeSettings settings = bench.Settings;
        if (!c.OwnCaBundle) settings.CaBundle = strangeServer.CaFile;
        // The bench's transport was given its CA bundle when it was built, so changed settings
        // need a transport and a client of their own.
        TCurlSoapTransport transport({settings.CaBundle, settings.ConnectTimeout, settings.TotalTimeout});
        TDistributionClient client(settings, transport, bench.Schemas);
        server::TClientCredential credential = bench.Credential();
        if (!c.TrustedClient) {
            credential.CertificatePem = FileText(strangeCompany.Certificate);
            credential.KeyPem = FileText(strangeCompany.PrivateKey);
        }
        // The exception is caught rather than just expected, because its kind and its text are
        // both checked. Both cases give the same message, and the text compared stops before the
        // port.
        try {
            client.AfterNsu(credential, TDfeTestBench::kCnpj, 0);
            ADD_FAILURE() << "the call went through";
        } catch (const EDfeError& e) {
            EXPECT_EQ(e.Kind(), EDfeFailure::Tls) << e.what();
            EXPECT_THAT(e.what(), HasSubstr("A conexão segura com o serviço NFeDistribuicaoDFe em https://127.0.0.1:"));
        }
        EXPECT_THAT(bench.Distribution.Asks(), IsEmpty());
    }
}

// A document that cannot be read is refused whole, with a line naming its
// NSU and why; the others of the answer are stored, and the place moves past
// it.
TEST(DistributionFetch, DocumentsThatCannotBeReadAreRefusedAndCountedAndTheOthersStored) {
    TDfeTestBench bench;
    TTestNote badSituation{TestAccessKey(3)};
    // The XML is well formed and its schema is a known one; only this value makes the document
    // fail validation.
    badSituation.SituationCode = 9;
    TDocZip notGzip{4, "resNFe_v1.01.xsd", "bm90IGd6aXA="};
    TDocZip cut = DocZipOf(5, "resNFe_v1.01.xsd", ResNFeXml({TestAccessKey(5)}));
    // Dividing first gives about half the length in whole groups of four characters: 300 becomes
    // 37 * 4 = 148, where a plain half, 150, would split a group. The cut must show when the
    // document is decoded, not when the answer is validated.
    cut.Content.resize(cut.Content.size() / 8 * 4);  // still base64, as the answer's schema wants
    bench.Distribution.QueueAnswer(DistributionAnswer(138, "Documento localizado", 6, 6,
                                                      {DocZipOf(1, "resNFe_v1.01.xsd", ResNFeXml({TestAccessKey(1)})),
                                                       DocZipOf(2, "resCTe_v1.00.xsd", "<resCTe/>"),
                                                       DocZipOf(3, "resNFe_v1.01.xsd", ResNFeXml(badSituation)),
                                                       notGzip, cut, DocZipOf(6, "../../etc/passwd", "<x/>")}));

    const TFetchCounts counts = bench.Fetch.All();

    EXPECT_EQ(counts.Applied, 1);
    EXPECT_EQ(counts.Refused, 5);
    ASSERT_EQ(bench.Ledger.Documents[TDfeTestBench::kCnpj].size(), 1u);
    // The place goes to 6 although five of the six documents were refused. Held back at 1, it
    // would make every later run receive and refuse the same five again.
    EXPECT_EQ(bench.Ledger.Places[TDfeTestBench::kCnpj].LastNsu, 6u);
    // The warnings come in NSU order, one for each refused document. A schema name made of path
    // segments is treated like any other unknown name and quoted as it came.
    EXPECT_THAT(bench.NoticesFrom(ELogLevel::Warning),
                ElementsAre(HasSubstr("NSU 2 tem o schema resCTe_v1.00.xsd, que este servidor não conhece"),
                            HasSubstr("NSU 3 não segue o schema resNFe_v1.01.xsd: linha 1"),
                            HasSubstr("NSU 4 (resNFe_v1.01.xsd) não pôde ser decodificado"),
                            HasSubstr("NSU 5 (resNFe_v1.01.xsd) não pôde ser decodificado"),
                            HasSubstr("NSU 6 tem o schema ../../etc/passwd, que este servidor não conhece")));
    EXPECT_THAT(bench.Notices.back().Text, HasSubstr("1 documento(s) gravado(s), 5 documento(s) recusado(s)"));
}

// A request its schema refuses is refused in the client: nothing leaves.
TEST(DistributionFetch, ARequestTheSchemaRefusesNeverLeavesTheClient) {
    struct TCase {
        const char* Cnpj;
        const char* UfAutor;
        const char* Key;  // consChNFe when given
    };
    // In the fourth case the UF holds a closing tag. Escaped, it is one long value that is no UF,
    // so the schema refuses it; pasted in raw, it would change the structure of the request.
    const TCase cases[] = {
        {"1144477700016", "35", nullptr},                                         // 13 digits
        {"11444777000161", "", nullptr},                                          // no UF
        {"11444777000161", "99", nullptr},                                        // no such UF
        {"11444777000161", "35</cUFAutor><x>", nullptr},                          // markup in a setting stays text
        {"11444777000161", "35", "3526121122233300018155001000000001100000001"},  // 43 digits
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Cnpj + std::string(" ") + c.UfAutor);
        TDfeTestBench bench;
        server::TDfeSettings settings = bench.Settings;
        settings.UfAutor = c.UfAutor;
        TDistributionClient client(settings, bench.Transport, bench.Schemas);
        try {
            if (c.Key != nullptr)
                client.OfKey(bench.Credential(), c.Cnpj, c.Key);
            else
                client.AfterNsu(bench.Credential(), c.Cnpj, 0);
            ADD_FAILURE() << "the request was sent";
        } catch (const EDfeError& e) {
            EXPECT_EQ(e.Kind(), EDfeFailure::RequestInvalid);
            EXPECT_THAT(e.what(), HasSubstr("não segue o schema distDFeInt_v1.01.xsd e não foi enviado"));
        }
        EXPECT_THAT(bench.Distribution.Asks(), IsEmpty());
    }
}

// The stand-in refuses what the authority refuses, so that a client passing
// against it passes for the right reasons: another SOAP action, SOAP 1.1's
// envelope, the other environment.
TEST(DistributionStandIn, RefusesRequestsTheAuthorityWouldRefuse) {
    TDfeTestBench bench;
    const TSoapOperation& right = DistributionOperation();
    const std::string message =
        "<distDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><tpAmb>2</"
        "tpAmb><cUFAutor>35</cUFAutor><CNPJ>11444777000161</CNPJ><distNSU><ultNSU>"
        "000000000000000</ultNSU></distNSU></distDFeInt>";
    std::string soap11 = WrapInEnvelope(right, message);
    soap11.replace(soap11.find("2003/05/soap-envelope"), 21, "schemas.xmlsoap.org/soap/envelope/");
    std::string production = WrapInEnvelope(right, message);
    production.replace(production.find("<tpAmb>2"), 8, "<tpAmb>1");
    struct TCase {
        const char* Name;
        TSoapOperation Operation;
        std::string Envelope;
        const char* Refusal;
    };
    // Each case departs from a good request in one respect. The last erases 27 characters: 6 for
    // the opening tag, 14 digits and 7 for the closing tag.
    const TCase cases[] = {
        {"another action",
         {right.Service, right.Namespace, "nfeConsultaNF"},
         WrapInEnvelope(right, message),
         "content type"},
        {"SOAP 1.1", right, soap11, "not SOAP 1.2"},
        {"production", right, production, "tpAmb is not 2"},
        {"no CNPJ", right, WrapInEnvelope(right, std::string(message).erase(message.find("<CNPJ>"), 27)),
         "distDFeInt:"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            // Posted straight through the transport, because the client validates its requests and
            // would not send the one without a CNPJ.
            bench.Transport.Post(c.Operation, bench.Distribution.Url(), c.Envelope, bench.Credential());
            ADD_FAILURE() << "the stand-in took it";
        } catch (const EDfeError& e) {
            EXPECT_EQ(e.Kind(), EDfeFailure::SoapFault) << e.what();
        }
        // A refused request is recorded as well, with its reason. This must be an ASSERT, as
        // back() on an empty list is undefined; the reason then shows that the case failed for the
        // fault it was built with.
        ASSERT_FALSE(bench.Distribution.Asks().empty());
        EXPECT_THAT(bench.Distribution.Asks().back().Refusal, HasSubstr(c.Refusal));
    }
}

TEST(DistributionFetch, OneKeyIsAskedWithConsChNFeAndLeavesThePlaceWhereItWas) {
    TDfeTestBench bench;
    bench.Ledger.Places[TDfeTestBench::kCnpj] = {5, 9, std::nullopt};
    const std::string key = TestAccessKey(77);
    bench.Distribution.QueueAnswer(DistributionAnswer(138, "Documento localizado", 9, 9,
                                                      {DocZipOf(8, "procNFe_v4.00.xsd", ProcNFeXml({key}))}));

    const TFetchCounts counts = bench.Fetch.Key(TDfeTestBench::kCnpj, key);

    ASSERT_EQ(bench.Distribution.Asks().size(), 1u);
    EXPECT_EQ(bench.Distribution.Asks()[0].AccessKey, key);
    EXPECT_EQ(counts.Applied, 1);
    // The document was NSU 8, yet the last NSU stays 5. Moved to 8, the place would make the next
    // run pass over 6 and 7, which this query by key did not bring.
    EXPECT_EQ(bench.Ledger.Places[TDfeTestBench::kCnpj].LastNsu, 5u);

    // A document at or below the kept NSU, which the ledger would skip, is
    // said, never counted as stored.
    bench.Distribution.QueueAnswer(DistributionAnswer(138, "Documento localizado", 9, 9,
                                                      {DocZipOf(4, "procNFe_v4.00.xsd", ProcNFeXml({key}))}));
    // The place is still at 5, so NSU 4 is not above it: the document counts as refused, with a
    // warning, although its XML is good.
    const TFetchCounts again = bench.Fetch.Key(TDfeTestBench::kCnpj, key);
    EXPECT_EQ(again.Applied, 0);
    EXPECT_EQ(again.Refused, 1);
    EXPECT_THAT(bench.NoticesFrom(ELogLevel::Warning),
                ElementsAre("O documento NSU 4 da chave " + key +
                            " não passa do último NSU guardado (5), e o registro não o grava de novo."));
}

// A certificate whose kept file cannot be opened fails its establishment
// alone; the next is still asked.
TEST(DistributionFetch, ACertificateThatCannotBeOpenedFailsItsEstablishmentAlone) {
    // Throws whichever CNPJ is asked for, which is not the same as returning nothing: an empty
    // result means there is no certificate and the establishment is skipped, while an exception
    // counts as a failure.
    struct TBrokenKeeper : TCredentialSource {
        std::optional<TClientCredential> ForCnpj(const std::string&, TDateTime) override {
            throw EServerError("o arquivo do certificado 'EMPRESA' não pôde ser aberto");
        }
    };
    TDfeTestBench bench;
    TBrokenKeeper keeper;
    // The bench's fetch is bound to the bench's credentials, so another is built around this
    // keeper. Its notices go to the bench's list so that NoticesFrom can read them.
    TDistributionFetch fetch(bench.Ledger, keeper, bench.Client, bench.Schemas, bench.Clock,
                             TDfeEnvironment::Homologation, [&](ELogLevel level, const std::string& text) {
                                 bench.Notices.push_back({level, text});
                             });
    bench.Ledger.Held.push_back({"11222333000181", "2", "999"});

    const TFetchCounts counts = fetch.All();

    // Two failures show that the exception was caught for each establishment in turn; had it ended
    // the run, the second CNPJ would have no error of its own.
    EXPECT_EQ(counts.Failed, 2);
    EXPECT_THAT(bench.Distribution.Asks(), IsEmpty());
    EXPECT_THAT(bench.NoticesFrom(ELogLevel::Error),
                ElementsAre("O certificado A1 do CNPJ 11444777000161 não pôde ser aberto: o arquivo do certificado "
                            "'EMPRESA' não pôde ser aberto; o estabelecimento foi pulado.",
                            HasSubstr("CNPJ 11222333000181")));
}

TEST(DistributionFetch, AnEstablishmentLeasedElsewhereOrWithoutCertificateIsSkippedWithItsReason) {
    TDfeTestBench bench;
    bench.Ledger.Held.push_back({"11222333000181", "2", "999"});
    bench.Ledger.Unnumbered.push_back({"", "3", "888"});
    // The leased CNPJ does have a credential and the other one has none, so each is skipped for
    // its own reason.
    bench.Ledger.LeasedElsewhere.insert(TDfeTestBench::kCnpj);

    const TFetchCounts counts = bench.Fetch.All();

    // The establishment without a CNPJ gets a notice but is not counted among the skipped.
    EXPECT_EQ(counts.Skipped, 2);
    EXPECT_THAT(bench.Distribution.Asks(), IsEmpty());
    EXPECT_THAT(bench.NoticesFrom(ELogLevel::Info),
                ElementsAre("A empresa 3, IE 888, não tem CNPJ cadastrado e não é consultada.",
                            "Outra busca está em andamento para o CNPJ 11444777000161; o estabelecimento foi pulado.",
                            "Não há certificado A1 válido para o CNPJ 11222333000181 (empresa 2, IE 999); o "
                            "estabelecimento foi pulado.",
                            HasSubstr("0 estabelecimento(s) consultado(s)")));
}

TEST(DistributionFetch, ADryRunShowsWhatItWouldStoreAndKeepsEveryPlace) {
    TDfeTestBench bench;
    bench.Distribution.QueueAnswer(DistributionAnswer(
        138, "Documento localizado", 1, 1, {DocZipOf(1, "resNFe_v1.01.xsd", ResNFeXml({TestAccessKey(1)}))}));
    bench.Fetch.SetDryRun(true);

    const TFetchCounts counts = bench.Fetch.All();

    // In a dry run Applied counts what would have been stored. The ledger moves a place only in
    // Apply, so zero calls to it also mean that no place changed.
    EXPECT_EQ(counts.Applied, 1);
    EXPECT_EQ(bench.Ledger.Applies, 0);
    EXPECT_THAT(bench.NoticesFrom(ELogLevel::Info),
                testing::Contains("NSU 1 resNFe_v1.01.xsd: chave " + TestAccessKey(1) + ", Fornecedor Exemplo Ltda"));
}

// Every line of the log names the environment, and no line holds the
// certificate's key or its file's password, whatever happened.
TEST(DistributionFetch, TheLogNamesTheEnvironmentAndNeverHoldsTheKey) {
    TDfeTestBench bench;
    // The answer stops at NSU 2 of 3, so the fetch asks again and meets the fault queued next. One
    // run thus logs both a refused document and a failed call.
    bench.Distribution.QueueAnswer(DistributionAnswer(138, "Documento localizado", 2, 3,
                                                      {DocZipOf(2, "resX.xsd", "<x/>")}));
    bench.Distribution.Queue({TStandInReply::TKind::Whole, 500, SoapFault("Receiver", "falha")});
    testing::internal::CaptureStderr();
    bench.Fetch.All();
    const std::string log = testing::internal::GetCapturedStderr();

    std::istringstream lines(log);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) EXPECT_THAT(line, HasSubstr(" dfe tpAmb=2 "));
    // Without a minimum, an empty log would pass the check made on each line.
    EXPECT_GE(count, 3);
    EXPECT_EQ(log.find(bench.Company.Password), std::string::npos);
    const std::string key = bench.Credential().KeyPem;
    // The key is searched for line by line, so that even one line of it in the log is found. The
    // BEGIN and END lines are left out, being the same in any key of that type.
    std::istringstream keyLines(key);
    for (std::string line; std::getline(keyLines, line);)
        if (line.find("-----") == std::string::npos) {
            EXPECT_EQ(log.find(line), std::string::npos);
        }
}

}  // namespace
