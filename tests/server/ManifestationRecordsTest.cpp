// The store's records of the manifestation events on both engines: lot
// numbers from the store, records written "sent" before the lot leaves, the
// answers kept with each note's manifestation status.
#include <gtest/gtest.h>

#include "ServerFixture.h"

using namespace server;
using namespace servertest;

namespace {

constexpr int kConfirmation = 210200, kAwareness = 210210, kUnknown = 210220, kNotDone = 210240;

// Gives each test four notes of one company and IE that await conclusion, and short ways to build
// a lot and the answers to it.
class ManifestationRecordsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // lines below would run with no store made ready.
        if (IsSkipped()) return;
        AddPair("01", "100", Date(2026, 1, 10));
        Import({Note("01", "100", 1), Note("01", "100", 2), Note("01", "100", 3), Note("01", "100", 4)});
    }

    // Takes a new lot number from the store at each call, so two lots of one test differ even when
    // their events are the same. The events carry the number 1, which the answers and the lookups
    // in the tests repeat to find the same record.
    TSentLot Lot(std::vector<std::pair<int, int>> noteAndType) {
        TSentLot lot{store->NextManifestationLot(), "11222333000181", "01", "100", "ana", At(2026, 1, 6, 9, 0), {}};
        for (auto [n, type] : noteAndType) lot.Events.push_back({Key(n), type, 1, ""});
        return lot;
    }

    static TManifestationAnswer Registered(int n, int type) {
        return {Key(n),
                type,
                1,
                EManifestationState::Registered,
                135,
                "Evento registrado e vinculado a NF-e",
                "135260000000001",
                "2026-01-06T09:00:01-03:00",
                "<procEventoNFe/>"};
    }
    static TManifestationAnswer Refused(int n, int type) {
        return {Key(n), type, 1, EManifestationState::Refused, 650, "Rejeição: Evento de \"Ciência\" já informado",
                "",     "",   ""};
    }

    // Reads the column past the store's own methods. A note that is not there gives an empty text,
    // which no expected status matches.
    std::string Status(int n) {
        auto row = Raw().Query("SELECT manifestation_status FROM received_notes WHERE access_key = ?1", Key(n));
        return row.Step() ? std::string(row.Text(0)) : "";
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, ManifestationRecordsTest, kEngines, EngineName);

TEST_P(ManifestationRecordsTest, LotNumbersComeFromTheStoreAndAreNeverGivenTwice) {
    const std::int64_t first = store->NextManifestationLot();
    // A second store on the same database goes on from the first one's number, so the count has to
    // live in the database and not in the object.
    TStore other({Db()});
    EXPECT_EQ(other.NextManifestationLot(), first + 1);
    EXPECT_EQ(store->NextManifestationLot(), first + 2);
}

TEST_P(ManifestationRecordsTest, EachAnswerSetsItsNotesStatusAndSettlesItsRecord) {
    const TSentLot lot = Lot({{1, kConfirmation}, {2, kUnknown}, {3, kNotDone}, {4, kAwareness}});
    store->RecordSentLot(lot);
    ASSERT_EQ(store->UnsettledManifestations().size(), 4u);
    EXPECT_EQ(store->UnsettledManifestations()[0].Operator, "ana");

    store->RecordAnswers(lot.LotId, {Registered(1, kConfirmation), Registered(2, kUnknown), Registered(3, kNotDone),
                                     Refused(4, kAwareness)});
    EXPECT_TRUE(store->UnsettledManifestations().empty());
    // The registered confirmation, unknown and not-done events give 1, 2 and 3. The refused
    // Ciência of note 4 still moves its note, to 5.
    EXPECT_EQ(Status(1) + Status(2) + Status(3) + Status(4), "1235");
    const auto refused = store->Manifestation(Key(4), kAwareness, 1);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->State, EManifestationState::Refused);
    EXPECT_EQ(refused->Reason, "Rejeição: Evento de \"Ciência\" já informado");
    EXPECT_EQ(store->ManifestationXml(Key(1), kConfirmation, 1).value_or(""), "<procEventoNFe/>");
    // A refused event has a record with its reason but no XML to give back.
    EXPECT_FALSE(store->ManifestationXml(Key(4), kAwareness, 1));

    // A Ciência never takes back a conclusive manifestation.
    const TSentLot later = Lot({{1, kAwareness}});
    store->RecordSentLot(later);
    store->RecordAnswers(later.LotId, {Registered(1, kAwareness)});
    EXPECT_EQ(Status(1), "1");
}

TEST_P(ManifestationRecordsTest, AResentEventBelongsToItsNewLotOnly) {
    const TSentLot lost = Lot({{1, kAwareness}, {2, kAwareness}});
    store->RecordSentLot(lost);
    const TSentLot again = Lot({{2, kAwareness}});
    // Note 2's record now carries the second lot's number, while note 1's stays with the lost lot.
    store->RecordSentLot(again);

    // The lost lot's answer, should it come late, no longer speaks for note 2.
    store->RecordAnswers(lost.LotId, {Registered(1, kAwareness), Refused(2, kAwareness)});
    const auto unsettled = store->UnsettledManifestations();
    ASSERT_EQ(unsettled.size(), 1u);
    EXPECT_EQ(unsettled[0].LotId, again.LotId);
    // Note 1 took 4 from the lost lot's answer. Note 2 is still 0: the refusal that came with that
    // answer found its record under another lot and changed nothing.
    EXPECT_EQ(Status(1) + Status(2), "40");

    store->RecordAnswers(again.LotId, {Registered(2, kAwareness)});
    EXPECT_EQ(Status(2), "4");

    // Sent again by a server that had not seen it registered: the record
    // and its procEventoNFe stay, and that lot's answer does not touch them.
    const TSentLot late = Lot({{2, kAwareness}});
    // The event is already registered here, so recording it as sent must not turn its record back
    // to unsettled or drop its XML.
    store->RecordSentLot(late);
    store->RecordAnswers(late.LotId, {Refused(2, kAwareness)});
    EXPECT_EQ(store->Manifestation(Key(2), kAwareness, 1)->State, EManifestationState::Registered);
    EXPECT_EQ(store->ManifestationXml(Key(2), kAwareness, 1).value_or(""), "<procEventoNFe/>");
    EXPECT_EQ(Status(2), "4");
}

TEST_P(ManifestationRecordsTest, OnlyNotesAwaitingConclusionOfThePairMayBeManifested) {
    AddPair("01", "200", Date(2026, 1, 10));
    Import({Note("01", "200", 9)});
    // Key 9 is a note of the other IE and key 77 of none. Both come back, in the order they were
    // asked for, while the pair's own notes 1 and 2 are left out.
    EXPECT_EQ(store->NotesNotAwaiting("01", "100", {Key(1), Key(9), Key(2), Key(77)}),
              (std::vector<std::string>{Key(9), Key(77)}));
}

}  // namespace
