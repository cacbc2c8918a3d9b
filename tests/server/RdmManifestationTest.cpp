// SetManifestacao: what the module checks before the sender of the events
// sees a request, what it hands the sender, and how the outcomes come back.
#include <gtest/gtest.h>

#include "ServerFixture.h"
#include "contract/ServerMessages.h"
#include "contract/TManifestationDesk.h"
#include "data/TDataPacketReader.h"
#include "rdm/TRdmPendencias.h"

using namespace server;
using namespace servertest;

namespace {

// Answers with the outcomes it is given, or fails as told; keeps each
// request it was handed.
class TFakeDesk : public TManifestationDesk {
public:
    // The request is kept before the failure is thrown, so a desk that refuses has still recorded
    // that it was asked. The callback is never called.
    std::vector<TManifestationOutcome> Manifest(const TManifestationRequest& request,
                                                const std::function<void(std::size_t)>&) override {
        requests.push_back(request);
        if (failure) throw *failure;
        return outcomes;
    }

    std::vector<TManifestationRequest> requests;
    std::vector<TManifestationOutcome> outcomes;
    std::optional<EServerError> failure;
};

// Both carry the same flags: the right to manifest is not among them but in the stored record,
// which SetUp gives to ana alone.
const TOperator ana{"ana", true, true};  // may manifest
const TOperator bia{"bia", true, true};  // may not

// 43 characters, within the 15 to 255 that the module accepts.
const std::string kJustification = "Mercadoria não foi entregue ao destinatário";

}  // namespace

class RdmManifestationTest : public StoreTest {
protected:
    // A skip in the base SetUp returns from that function only, so this one has to stop by itself
    // before it uses a store.
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped()) return;
        TOperatorRecord manifester{"ana", HashPassword("secret", kTestIterations), true, true};
        manifester.MayManifest = true;
        store->AddOperator(manifester);
        AddOperator("bia", true, true);
        rdm = std::make_unique<TRdmPendencias>(*store, clock, 0, &desk);
    }

    // Company, IE and the operator's own login are fixed, so a case varies just what it is about.
    // A null on means the fixture's module, which has the desk.
    Variant Manifest(const TOperator& caller, std::vector<std::string> keys, std::int64_t event,
                     const std::string& justification, TRdmPendencias* on = nullptr) {
        std::vector<Variant> list(keys.begin(), keys.end());
        return (on ? on : rdm.get())
            ->Invoke(caller, "SetManifestacao", {"01", "100", Variant(list), event, justification, caller.Login});
    }

    // The refusal's code, then its text.
    std::string Refusal(const std::function<void()>& call) {
        // A call that returns is recorded as a failure, and the empty text it gives then fails the
        // caller's search too. An exception of another type is not caught here.
        try {
            call();
        } catch (const EServerError& e) {
            return std::to_string(static_cast<std::uint32_t>(e.Code())) + " " + e.what();
        }
        ADD_FAILURE() << "the call did not fail";
        return {};
    }

    // clock and desk come before rdm because members are destroyed in reverse order: the module
    // goes before the objects it was given.
    TFixedClock clock{At(2026, 1, 10, 9, 0)};
    TFakeDesk desk;
    std::unique_ptr<TRdmPendencias> rdm;
};

INSTANTIATE_TEST_SUITE_P(Engines, RdmManifestationTest, kEngines, EngineName);

TEST_P(RdmManifestationTest, HandsTheCheckedRequestToTheDeskAndWritesEachOutcomeInItsOrder) {
    // The keys are out of order on purpose (2, 1, 3), so a reply sorted by key would be noticed.
    // Of the three codes only 135 counts as registered, hence the "1 de 3" in the audit line.
    desk.outcomes = {{Key(2), 135, "Evento registrado e vinculado a NF-e", "135260000000001"},
                     {Key(1), 650, "Rejeição: Evento de \"Operação não Realizada\" para NF-e já confirmada", ""},
                     {Key(3), 999, std::string(1200, 'x'), ""}};
    // The audit line goes to stderr, so the capture spans the call and ends before the checks.
    testing::internal::CaptureStderr();
    const TPacketTable packet =
        TDataPacketReader::Read(Manifest(ana, {Key(2), Key(1), Key(3)}, 210240, kJustification).AsDataPacket());
    const std::string log = testing::internal::GetCapturedStderr();

    ASSERT_EQ(desk.requests.size(), 1u);
    const TManifestationRequest& sent = desk.requests[0];
    EXPECT_EQ(sent.Company, "01");
    EXPECT_EQ(sent.Ie, "100");
    EXPECT_EQ(sent.AccessKeys, (std::vector<std::string>{Key(2), Key(1), Key(3)}));
    EXPECT_EQ(sent.Event, TManifestationEvent::NotDone);
    EXPECT_EQ(sent.Justification, kJustification);
    EXPECT_EQ(sent.Operator, "ana");

    ASSERT_EQ(packet.RowCount(), 3u);
    ASSERT_EQ(packet.ColumnCount(), protocol::kManifestationOutcomeColumns.size());
    // Two rows only: the third outcome's text comes back shortened and is checked on its own
    // below.
    for (std::size_t row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(packet.String(0, row), desk.outcomes[row].AccessKey);
        EXPECT_EQ(packet.Integer(1, row), desk.outcomes[row].Code);
        EXPECT_EQ(packet.String(2, row), desk.outcomes[row].Text);
        EXPECT_EQ(packet.String(3, row), desk.outcomes[row].Protocol);
    }
    // The three dots are counted in the column's limit, so kReturnTextMax - 3 letters are kept of
    // the 1200.
    EXPECT_EQ(packet.String(2, 2), std::string(protocol::kReturnTextMax - 3, 'x') + "...")
        << "a text longer than its column is cut to fit, not lost with the packet";
    EXPECT_NE(log.find("auditoria: o operador \"ana\" manifestou o evento 210240 da empresa \"01\" IE \"100\": 1 de 3 "
                       "nota(s) registrada(s)"),
              std::string::npos)
        << log;
}

// Each refusal comes before the desk is asked, with its code and a text
// naming what failed.
TEST_P(RdmManifestationTest, RefusesWhatTheDeskMustNeverSeeSayingWhy) {
    // Built without a desk, for the case that expects 502.
    TRdmPendencias withoutDesk(*store, clock, 0);
    std::string badDigit = Key(1);
    // Changes the last digit and nothing else: a 0 becomes 1, any other digit becomes 0. The key
    // keeps its length and its digits, so what is left to refuse is the check digit.
    badDigit.back() = badDigit.back() == '0' ? '1' : '0';
    // Each expected text is a fragment looked for in "code text". The list of 101 repeats one key
    // and is still refused for its count, so the count is checked before duplicates. "  curta
    // demais  " has 16 characters with its blanks, enough to pass the minimum of 15, but 12
    // without them, so the blanks are dropped before counting.
    const struct {
        const TOperator& caller;
        std::vector<std::string> keys;
        std::int64_t event;
        std::string justification;
        TRdmPendencias* on;
        std::string expected;
    } cases[] = {
        {bia, {Key(1)}, 210210, "", nullptr, "301 O operador 'bia' não tem permissão para manifestar notas."},
        {ana, {}, 210210, "", nullptr, "203 SetManifestacao: o argumento 3 (chaves de acesso) deve ter de 1 a 100"},
        {ana, std::vector<std::string>(101, Key(1)), 210210, "", nullptr, "mas veio com 101."},
        {ana, {Key(1) + "0"}, 210210, "", nullptr, "204 O campo chaves de acesso, item 1"},
        {ana, {badDigit}, 210210, "", nullptr, "203 SetManifestacao: a chave de acesso"},
        {ana, {Key(1), Key(2), Key(1)}, 210210, "", nullptr, "veio 2 vezes; informe cada nota uma vez"},
        {ana, {Key(1)}, 110111, "", nullptr, "203 SetManifestacao: o código do evento 110111 não é de uma"},
        {ana, {Key(1)}, 210240, "  curta demais  ", nullptr, "tem 12 caractere(s); informe de 15 a 255"},
        {ana, {Key(1)}, 210240, std::string(256, 'a'), nullptr, "204 O campo justificativa"},
        // 14 characters in 28 bytes: counted as characters.
        {ana, {Key(1)}, 210240, "ãããããããããããããã", nullptr, "tem 14 caractere(s)"},
        {ana, {Key(1)}, 210200, kJustification, nullptr, "Só a Operação não Realizada leva justificativa"},
        {ana, {Key(1)}, 210210, "", &withoutDesk, "502 Este servidor de aplicação não envia manifestações"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::string refusal = Refusal([&] { Manifest(c.caller, c.keys, c.event, c.justification, c.on); });
        EXPECT_NE(refusal.find(c.expected), std::string::npos) << refusal;
    }
    // Manifest takes strings alone, so a list with an integer in it has to go to Invoke directly.
    const auto wrongKinds = Refusal([&] {
        rdm->Invoke(ana, "SetManifestacao", {"01", "100", Variant(std::vector<Variant>{Key(1), 7}), 210210, "", "ana"});
    });
    EXPECT_EQ(wrongKinds.substr(0, 4), "202 ") << wrongKinds;
    EXPECT_NE(wrongKinds.find("o item 2 do argumento 3 (chaves de acesso) deve ser texto"), std::string::npos)
        << wrongKinds;
    // Manifest passes the caller's own login; naming another operator needs Invoke too.
    const auto otherOperator = Refusal([&] {
        rdm->Invoke(ana, "SetManifestacao", {"01", "100", Variant(std::vector<Variant>{Key(1)}), 210210, "", "bia"});
    });
    EXPECT_EQ(otherOperator.substr(0, 4), "205 ") << otherOperator;
    EXPECT_TRUE(desk.requests.empty()) << "a refused call reached the desk";
    // 15 characters once the blanks at the ends are dropped, as the sender sends them.
    desk.outcomes = {{Key(1), 135, "Evento registrado", "1"}};
    // 19 characters in all, 15 without the blanks: exactly the minimum, so the call goes through.
    EXPECT_NO_THROW(Manifest(ana, {Key(1)}, 210240, "  " + std::string(15, 'j') + "  "));
}

TEST_P(RdmManifestationTest, TheDesksRefusalReachesTheClientAsItIs) {
    // The 400 is the number of TRpcErrorCode::Refused, put in front by Refusal; the desk's text
    // follows with nothing added.
    desk.failure = EServerError("a chave 1 não é da empresa 01, IE 100", TRpcErrorCode::Refused);
    EXPECT_EQ(Refusal([&] { Manifest(ana, {Key(1)}, 210210, ""); }), "400 a chave 1 não é da empresa 01, IE 100");
}
