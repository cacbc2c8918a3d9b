// The sender of manifestations against the stand-in of the authority, on
// both engines: lots of up to 20, each note's outcome and status kept, the
// authority's refusals shown as it wrote them, lost answers settled through
// the distribution so that nothing is registered twice, and requests
// refused whole before anything leaves.
#include <gtest/gtest.h>

#include "DfeTestBench.h"
#include "ServerFixture.h"
#include "TEventReceptionStandIn.h"
#include "contract/EServerError.h"
#include "manifestation/AuthorityServices.h"
#include "manifestation/AutomaticCiencia.h"
#include "manifestation/TManifestationSender.h"

using namespace server;
using namespace servertest;

namespace {

class SenderTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // A skip in the base class only leaves its own SetUp, so this one has to stop as well
        // before it touches the store.
        if (IsSkipped()) return;
        AddPair("01", "100", Date(2026, 12, 10));
        store->AddStateRegistration({"01", "200", 10, Date(2026, 12, 10), "11.444.777/0001-61"});
        // Forty-five notes make two full lots and one of 5. Note 1 is also imported under IE 100,
        // which has no CNPJ, for the test of requests refused whole.
        std::vector<TReceivedNote> notes;
        for (int n = 1; n <= 45; ++n) notes.push_back(Note("01", "200", n));
        notes.push_back(Note("01", "100", 1));
        Import(notes);
        bench.Settings.EventReceptionUrl = reception.Url();
        authority = MakeAuthorityServices(bench.Settings);
        sender = std::make_unique<TManifestationSender>(*store, bench.Credentials, *authority, bench.Clock,
                                                        TSenderSettings{2, "America/Sao_Paulo", PM_SCHEMA_DIR});
    }
    void TearDown() override {
        // The sender was built on the store, so it goes before the base class takes its part down.
        sender.reset();
        StoreTest::TearDown();
    }

    // Always asks for IE 200 in the name of ana, with no justification; tests change the fields
    // they are about.
    static TManifestationRequest Request(int first, int last,
                                         TManifestationEvent event = TManifestationEvent::Awareness) {
        TManifestationRequest request{"01", "200", {}, event, "", "ana"};
        for (int n = first; n <= last; ++n) request.AccessKeys.push_back(Key(n));
        return request;
    }

    // Adds each report of the sender to progress, which keeps growing from one call to the next
    // unless a test clears it. The numbers are running totals: 45 keys report 20, 40 and 45.
    std::vector<TManifestationOutcome> Send(const TManifestationRequest& request) {
        return sender->Manifest(request, [this](std::size_t settled) { progress.push_back(settled); });
    }

    // One character per note, in order, with "-" for a note the store doesn't have. The filter on
    // IE matters because note 1 exists under two of them.
    std::string Statuses(int first, int last) {
        std::string all;
        for (int n = first; n <= last; ++n) {
            auto row = Raw().Query(
                "SELECT manifestation_status FROM received_notes WHERE ie = '200' AND "
                "access_key = ?1",
                Key(n));
            all += row.Step() ? std::string(row.Text(0)) : "-";
        }
        return all;
    }

    // How many times the stand-in registered each note's event, for 1..last.
    std::vector<int> Registrations(int last) {
        std::vector<int> times(static_cast<std::size_t>(last), 0);
        for (const TRegisteredEvent& event : reception.Registered())
            for (int n = 1; n <= last; ++n)
                if (event.AccessKey == Key(n)) ++times[static_cast<std::size_t>(n - 1)];
        return times;
    }

    TDfeTestBench bench;
    TEventReceptionStandIn reception{bench.StandIn, bench.Distribution, bench.Schemas};
    std::unique_ptr<TAuthority> authority;
    std::unique_ptr<TManifestationSender> sender;
    std::vector<std::size_t> progress;
};

// Each test below runs once for every engine in kEngines.
INSTANTIATE_TEST_SUITE_P(Engines, SenderTest, kEngines, EngineName);

TEST_P(SenderTest, KeysGoInLotsOfTwentyAndEachNoteIsRegisteredOnce) {
    struct TCase {
        int Keys;
        std::vector<std::size_t> Progress;
    };
    for (const TCase& c : {TCase{20, {20}}, TCase{45, {20, 40, 45}}}) {
        SCOPED_TRACE(c.Keys);
        progress.clear();
        // Both cases include notes 1 to 20, and an event already registered is not sent again, so
        // the second case needs a different event to fill its lots.
        const auto event = c.Keys == 20 ? TManifestationEvent::Awareness : TManifestationEvent::Confirmation;
        const auto outcomes = Send(Request(1, c.Keys, event));
        ASSERT_EQ(outcomes.size(), static_cast<std::size_t>(c.Keys));
        for (int n = 1; n <= c.Keys; ++n) {
            EXPECT_EQ(outcomes[static_cast<std::size_t>(n - 1)].AccessKey, Key(n));
            EXPECT_EQ(outcomes[static_cast<std::size_t>(n - 1)].Code, 135);
            EXPECT_FALSE(outcomes[static_cast<std::size_t>(n - 1)].Protocol.empty());
        }
        EXPECT_EQ(progress, c.Progress);
        // The newer event decides the status: notes 1 to 20 go from 4 to 1 with the second case.
        EXPECT_EQ(Statuses(1, c.Keys), std::string(static_cast<std::size_t>(c.Keys), c.Keys == 20 ? '4' : '1'));
        // The event's value as a number is its code in the store. The record kept must be the
        // whole processed event, not just the outcome's code.
        ASSERT_TRUE(store->ManifestationXml(Key(1), static_cast<int>(event), 1));
        EXPECT_NE(store->ManifestationXml(Key(1), static_cast<int>(event), 1)->find("<procEventoNFe"),
                  std::string::npos);
    }
    // The first case made one lot of 20, the second made 20, 20 and 5.
    EXPECT_EQ(reception.LotSizes(), (std::vector<std::size_t>{20, 20, 20, 5}));
    EXPECT_TRUE(store->UnsettledManifestations().empty());
    for (const std::string& refusal : reception.Refusals()) EXPECT_EQ(refusal, "");
}

TEST_P(SenderTest, TheAuthoritysRefusalsShowWithItsTextAndTheOthersRegister) {
    const std::string text = "Rejeição: Evento de \"Ciência da Operação\" para NF-e Cancelada ou Denegada";
    reception.Reject(Key(2), 650, text);
    // 136 is still a registration: the note gets a protocol and status 4 like one with 135, while
    // 650 gives no protocol and status 5.
    reception.Reject(Key(3), 136, "Evento registrado, mas não vinculado a NF-e");
    auto outcomes = Send(Request(1, 3));
    EXPECT_EQ(outcomes[1].Code, 650);
    EXPECT_EQ(outcomes[1].Text, text);
    EXPECT_TRUE(outcomes[1].Protocol.empty());
    EXPECT_EQ(outcomes[0].Code, 135);
    EXPECT_EQ(outcomes[2].Code, 136);
    EXPECT_FALSE(outcomes[2].Protocol.empty());
    EXPECT_EQ(Statuses(1, 3), "454");
    // The authority's words are also kept in the store, not only returned to the caller.
    EXPECT_EQ(store->Manifestation(Key(2), 210210, 1)->Reason, text);

    // A lot refused whole leaves each of its notes with the lot's text.
    reception.RefuseNextLot(489, "Rejeição: CNPJ informado inválido");
    outcomes = Send(Request(4, 5));
    // There is no answer per event in this case, so both notes take the code and the text of the
    // lot.
    for (const auto& outcome : outcomes) EXPECT_EQ(outcome.Code, 489);
    EXPECT_EQ(outcomes[0].Text, "Rejeição: CNPJ informado inválido");
    EXPECT_EQ(Statuses(4, 5), "55");
}

TEST_P(SenderTest, ADuplicateIsRegisteredOnlyWhenTheDistributionShowsItOurs) {
    Send(Request(1, 1));
    // Our record of the registered event is gone (another server of ours
    // sent it, say): the authority answers 573 and the distribution has it.
    Raw().Run("DELETE FROM manifestation_events");
    reception.Reject(Key(2), 573, "Rejeição: Duplicidade de evento");
    // Both notes get 573, so the code alone can't decide. The distribution has the event of note
    // 1, which gets its protocol and status 4; it has none for note 2, which counts as refused
    // with status 5.
    const auto outcomes = Send(Request(1, 2));
    EXPECT_EQ(outcomes[0].Code, 573);
    EXPECT_FALSE(outcomes[0].Protocol.empty());
    EXPECT_EQ(outcomes[1].Code, 573);
    EXPECT_TRUE(outcomes[1].Protocol.empty());
    EXPECT_EQ(Statuses(1, 2), "45");
    // Note 1 was sent twice but registered once, and the duplicate made up for note 2 registered
    // nothing.
    EXPECT_EQ(Registrations(2), (std::vector<int>{1, 0}));
}

TEST_P(SenderTest, ALostAnswerIsSettledThroughTheDistributionAndNothingGoesTwice) {
    reception.HoldNextAnswer();
    auto outcomes = Send(Request(1, 3));
    for (const auto& outcome : outcomes) {
        // The same call to Manifest still ends with 135 and a protocol, since the sender looks the
        // events up in the distribution before it returns.
        EXPECT_EQ(outcome.Code, 135) << outcome.Text;
        EXPECT_FALSE(outcome.Protocol.empty());
    }
    EXPECT_EQ(Statuses(1, 3), "444");
    EXPECT_TRUE(store->UnsettledManifestations().empty());

    // The operator tries again: the kept answers stand, nothing is sent.
    const std::size_t lots = reception.LotSizes().size();
    outcomes = Send(Request(1, 3));
    EXPECT_EQ(outcomes[2].Code, 135);
    // The number of lots was taken just before the second try, so an equal number shows that the
    // kept outcomes were enough.
    EXPECT_EQ(reception.LotSizes().size(), lots);
    EXPECT_EQ(Registrations(3), (std::vector<int>{1, 1, 1}));
}

TEST_P(SenderTest, AnEventTheAnswerLeftOutIsSettledThroughTheDistribution) {
    // The event is registered but missing from the answer; the registrations counted at the end
    // confirm that it did arrive.
    reception.Omit(Key(2));
    const auto outcomes = Send(Request(1, 3));
    EXPECT_EQ(outcomes[1].Code, 135) << outcomes[1].Text;
    // The text tells the operator where the outcome came from, as the authority's own answer had
    // none for this note.
    EXPECT_NE(outcomes[1].Text.find("a distribuição confirmou"), std::string::npos) << outcomes[1].Text;
    EXPECT_EQ(Statuses(1, 3), "444");
    EXPECT_TRUE(store->UnsettledManifestations().empty());
    EXPECT_EQ(Registrations(3), (std::vector<int>{1, 1, 1}));
}

TEST_P(SenderTest, RecordsLeftSentAreSettledBeforeTheNextLotAndResentOnce) {
    // A lot the authority registered before the server stopped, its
    // answer never kept; and one recorded as sent that never left (the
    // server stopped between the two).
    reception.HoldNextAnswer();
    Send(Request(3, 3));
    // Send has already settled this note through the distribution, so its record is put back to
    // sent to look like one a stopped server left behind.
    Raw().Run("UPDATE manifestation_events SET state = 'sent' WHERE access_key = ?1", Key(3));
    store->RecordSentLot({store->NextManifestationLot(),
                          TDfeTestBench::kCnpj,
                          "01",
                          "200",
                          "ana",
                          At(2026, 12, 2, 9, 0),
                          {{Key(1), 210210, 1, ""}, {Key(2), 210210, 1, ""}}});

    // Counts both kinds of leftovers: note 3, found registered, and notes 1 and 2, which have to
    // be sent now.
    EXPECT_EQ(sender->SettleLeftSent("servidor"), 3u);
    EXPECT_TRUE(store->UnsettledManifestations().empty());
    EXPECT_EQ(Statuses(1, 3), "444");
    // Note 3 keeps its single registration from before, which shows that the authority was asked
    // about it before anything was resent.
    EXPECT_EQ(Registrations(3), (std::vector<int>{1, 1, 1}));
}

// The record left over belongs to a note of the request itself. It goes first in a lot of its own
// and is refused, and that outcome has to serve the request too.
TEST_P(SenderTest, ARecordLeftSentOfTheRequestGoesOnceEvenWhenRefused) {
    store->RecordSentLot({store->NextManifestationLot(),
                          TDfeTestBench::kCnpj,
                          "01",
                          "200",
                          "ana",
                          At(2026, 12, 2, 9, 0),
                          {{Key(1), 210210, 1, ""}}});
    reception.Reject(Key(1), 650, "Rejeição: NF-e cancelada");
    const auto outcomes = Send(Request(1, 2));
    EXPECT_EQ(outcomes[0].Code, 650);
    EXPECT_EQ(outcomes[1].Code, 135);
    // Had note 1 been sent again with the request, the second lot would hold 2 events instead of
    // 1.
    EXPECT_EQ(reception.LotSizes(), (std::vector<std::size_t>{1, 1}));
    EXPECT_EQ(progress.back(), 2u);
}

TEST_P(SenderTest, ARequestRefusedWholeSendsNothing) {
    struct TCase {
        const char* Name;
        TManifestationRequest Request;
        std::string Says;
    };
    auto notDone = [](std::string justification) {
        TManifestationRequest request = Request(1, 2, TManifestationEvent::NotDone);
        request.Justification = std::move(justification);
        return request;
    };
    // Two good notes and one the store doesn't have: the whole request must fall, not just the
    // unknown key.
    TManifestationRequest other = Request(1, 2);
    other.AccessKeys.push_back(Key(99));
    TManifestationRequest twice = Request(1, 2);
    twice.AccessKeys.push_back(Key(1));
    TManifestationRequest onAwareness = Request(1, 1);
    onAwareness.Justification = "uma justificativa qualquer";
    // Note 1 exists under IE 100 too, so the missing CNPJ is the only thing that can stop this
    // request.
    TManifestationRequest noCnpj = Request(1, 1);
    noCnpj.Ie = "100";
    const TCase cases[] = {
        {"14 characters", notDone("Mercadoria dev"), "14"},
        {"14 characters in 18 bytes", notDone("ção ção ção çã"), "14"},
        {"256 characters", notDone(std::string(256, 'x')), "256"},
        {"none", notDone(""), "justificativa"},
        {"a justification on another event", onAwareness, "justificativa"},
        {"a note of another IE", other, Key(99)},
        {"a note twice", twice, "mais de uma vez"},
        {"an IE without CNPJ", noCnpj, "CNPJ"},
        {"no keys", TManifestationRequest{"01", "200", {}, TManifestationEvent::Awareness, "", "ana"}, "Nenhuma"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            Send(c.Request);
            // Reached only when Send returns normally. An exception of another type isn't caught
            // below and fails the test as well.
            ADD_FAILURE() << "not refused";
        } catch (const EServerError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(reception.LotSizes().empty());
    // Refused before the records are written: a row left here as sent would later be taken for an
    // event to settle.
    EXPECT_EQ(Count("SELECT count(*) FROM manifestation_events"), 0);
    EXPECT_EQ(Statuses(1, 2), "00");

    // Comes last because it leaves the bench without credentials. The request is good in every
    // other way, so the refusal is about the missing certificate.
    bench.Credentials.ByCnpj.clear();
    EXPECT_THROW(Send(Request(1, 1)), EServerError);
    EXPECT_TRUE(reception.LotSizes().empty());
}

TEST_P(SenderTest, TheAutomaticCienciaGoesForEachSummaryOfACompanyThatWantsIt) {
    // Makes a summary when xml is empty and a full note otherwise. The schema's name is chosen
    // before xml is moved from, as the values inside braces are evaluated from left to right.
    auto summary = [](std::uint64_t nsu, int n, std::string xml = "") {
        return TDistributedDocument{
            nsu, xml.empty() ? "resNFe_v1.01.xsd" : "procNFe_v4.00.xsd",
            TDistributedNote{Key(n), "12345678000195", "Emitente", At(2026, 12, 1, 10, 0), 10.0, 1, std::move(xml)}};
    };
    const TEstablishment here{TDfeTestBench::kCnpj, "01", "200"};
    // Notes 60 and 61 arrive as summaries and 62 as a full note, so one call covers both kinds.
    store->Apply(here, {summary(1, 60), summary(2, 61), summary(3, 62, "eJwrSS0uAQAEXQHB")}, {3, 3, {}});
    EXPECT_EQ(SendAutomaticCiencia(*store, *sender, "servidor"), 0u) << "the company did not ask for it";

    store->ChangeCompany("01", {.AutoCiencia = true});
    EXPECT_TRUE(store->Company("01").AutoCiencia);
    // Only the two summaries get the event. The summaries that came in before the company turned
    // it on count too.
    EXPECT_EQ(SendAutomaticCiencia(*store, *sender, "servidor"), 2u);
    // Note 62 stays at 0 because it came in full.
    EXPECT_EQ(Statuses(60, 62), "440");
    EXPECT_EQ(SendAutomaticCiencia(*store, *sender, "servidor"), 0u) << "each note once";
    // A single lot with both events over the three calls; the calls that returned 0 sent nothing.
    EXPECT_EQ(reception.LotSizes(), (std::vector<std::size_t>{2}));
}

}  // namespace
