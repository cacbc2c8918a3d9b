// The manifest command as a script runs it: the real binary on a database
// of its own, the stand-in of the authority on 127.0.0.1, every option
// explicit. Killed (SIGKILL) while the authority holds an answer it has
// registered, and run again, it registers every event once.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <thread>

#include "AdminCommands.h"
#include "DfeTestBench.h"
#include "TEventReceptionStandIn.h"
#include "data/TDataPacketReader.h"
#include "framework/SessionRoutines.h"
#include "framework/TClientSession.h"
#include "framework/TNetConnection.h"
#include "protocol/RdmPendenciasContract.h"

using namespace servertest;

namespace {

class ManifestCommandTest : public AdminCommandsTest {
protected:
    void SetUp() override {
        Init();
        Ok({"add-company", "--code", "01", "--name", "Empresa Um"});
        Ok({"add-ie", "--company", "01", "--ie", "200", "--closing-day", "10", "--closing-date", "2026-12-10", "--cnpj",
            TDfeTestBench::kCnpj});
        Ok({"add-certificate", "--pfx", bench.Company.Pfx.string()}, bench.Company.Password + "\n");
        Ok({"add-operator", "--login", "ana", "--may-open", "--may-manifest"}, "segredo-da-ana\n");
        // Twenty-five notes are more than one lot holds: a request for them all makes a lot of 20
        // and a second of 5.
        WithStore([](server::TStore& store) {
            std::vector<server::TReceivedNote> notes;
            for (int n = 1; n <= 25; ++n)
                notes.push_back({"01", "200", Key(n), "Emitente", At(2026, 12, 1, 10, 0), 10.0, '0', '1'});
            store.ImportNotes(notes);
        });
    }

    // Builds the arguments for notes first to last, one --key per note, with the options in more
    // at the end. A last below first adds no keys, which ServeArguments relies on.
    std::vector<std::string> Manifest(int first, int last, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"manifest",
                                         "--db",
                                         Db(),
                                         "--company",
                                         "01",
                                         "--ie",
                                         "200",
                                         "--operator",
                                         "ana",
                                         "--time-zone",
                                         "America/Sao_Paulo",
                                         "--dfe-environment",
                                         "2",
                                         "--dfe-uf-autor",
                                         "35",
                                         "--dfe-url",
                                         bench.Distribution.Url(),
                                         "--dfe-event-url",
                                         reception.Url(),
                                         "--dfe-ca-bundle",
                                         bench.Server.CaFile.string(),
                                         "--dfe-schema-dir",
                                         PM_SCHEMA_DIR,
                                         "--dfe-timeout",
                                         "30",
                                         "--dfe-connect-timeout",
                                         "5"};
        for (int n = first; n <= last; ++n) args.insert(args.end(), {"--key", Key(n)});
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // Runs args and kills it (SIGKILL) once the stand-in has registered
    // registered events and holds its answer.
    void KillOnceRegistered(const std::vector<std::string>& args, std::size_t registered) {
        reception.HoldNextAnswer();
        TChildProcess command(PM_SERVER_BIN, ServerArguments(args));
        // (A wait for its exit would end it: poll the stand-in instead.)
        for (int wait = 0; wait < 3000 && reception.Registered().size() < registered; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Checks for the exact number: with 25 keys, more than 20 would mean that a second lot
        // left before the first was answered.
        ASSERT_EQ(reception.Registered().size(), registered);
        command.Kill();
    }

    // Each of notes 1..last registered once at the stand-in.
    void ExpectRegisteredOnce(int last) {
        std::map<std::string, int> times;
        for (const TRegisteredEvent& event : reception.Registered()) ++times[event.AccessKey];
        EXPECT_EQ(times.size(), static_cast<std::size_t>(last));
        for (const auto& [key, count] : times) EXPECT_EQ(count, 1) << key;
    }

    // serve on this store with the same settings of the authority as
    // Manifest's, over plain TCP on a port of its own.
    std::vector<std::string> ServeArguments() {
        std::vector<std::string> args = Manifest(0, -1);
        args.erase(args.begin(), args.begin() + 3);  // "manifest --db Db()"
        args.insert(args.begin(), {"serve", "--db", Db(), "--plain-tcp", "--listen", "127.0.0.1", "--port", "0",
                                   "--fetch-every", "600"});
        // Removes each option together with its value. The position is looked up anew every time,
        // since erasing from the vector invalidates earlier iterators. Manifest always writes
        // these three, so the search finds them.
        for (const char* option : {"--company", "--ie", "--operator"}) {
            auto at = std::find(args.begin(), args.end(), option);
            args.erase(at, at + 2);
        }
        return args;
    }

    // Joins the status of each note into one string, in the order of the notes. "454" reads as
    // notes 1 and 3 with the awareness registered (4) and note 2 refused (5); 0 is a note with no
    // outcome yet.
    std::string Statuses(int first, int last) {
        std::string all;
        for (int n = first; n <= last; ++n)
            all +=
                std::to_string(Count("SELECT CAST(manifestation_status AS INTEGER) FROM received_notes WHERE "
                                     "access_key = '" +
                                     Key(n) + "'"));
        return all;
    }

    TDfeTestBench bench;
    TEventReceptionStandIn reception{bench.StandIn, bench.Distribution, bench.Schemas};
};

TEST_F(ManifestCommandTest, PrintsEachKeysOutcomeAndFailsWhenOneIsNotRegistered) {
    reception.Reject(Key(2), 650, "Rejeição: NF-e cancelada");
    // The three keys go in one lot, so the refusal of note 2 must not keep its neighbours from
    // being registered.
    const TCommandResult run = Run(Manifest(1, 3, {"--event", "ciencia"}));
    EXPECT_NE(run.Exit, 0);
    EXPECT_NE(run.Out.find(Key(1) + "  135  Evento registrado e vinculado a NF-e  protocolo "), std::string::npos)
        << run.Out;
    EXPECT_NE(run.Out.find(Key(2) + "  650  Rejeição: NF-e cancelada"), std::string::npos) << run.Out;
    // A refused note counts as settled here, because the authority has answered for it. The line
    // on the error output counts those left without a registered event, and these make the exit
    // code differ from 0.
    EXPECT_NE(run.Out.find("3 de 3 nota(s) resolvida(s)"), std::string::npos) << run.Out;
    EXPECT_NE(run.Err.find("1 de 3 nota(s) sem o evento registrado"), std::string::npos) << run.Err;
    EXPECT_EQ(Statuses(1, 3), "454");

    // A wrong justification never leaves: nothing sent, nothing recorded.
    const TCommandResult refused = Run(Manifest(4, 4, {"--event", "nao-realizada", "--justification", "curta demais"}));
    EXPECT_NE(refused.Exit, 0);
    EXPECT_NE(refused.Err.find("12 caracteres"), std::string::npos) << refused.Err;
    EXPECT_EQ(Count("SELECT count(*) FROM manifestation_events WHERE access_key = '" + Key(4) + "'"), 0);
    // The one lot is that of the first run; a second would mean that the refused justification had
    // been sent.
    EXPECT_EQ(reception.LotSizes().size(), 1u);

    // Nor does an event in the name of an operator without the right.
    Ok({"add-operator", "--login", "bia", "--may-open"}, "segredo-da-bia\n");
    // Takes the arguments of a good request and changes only the operator's name, so the missing
    // right is the one reason left to refuse it.
    std::vector<std::string> asBia = Manifest(4, 4, {"--event", "ciencia"});
    *std::find(asBia.begin(), asBia.end(), "ana") = "bia";
    const TCommandResult notAllowed = Run(asBia);
    EXPECT_NE(notAllowed.Exit, 0);
    EXPECT_NE(notAllowed.Err.find("não tem permissão para manifestar notas"), std::string::npos) << notAllowed.Err;
    EXPECT_EQ(reception.LotSizes().size(), 1u);
}

TEST_F(ManifestCommandTest, KilledWhileTheAuthorityHoldsItsAnswerThenRunAgainRegistersEachEventOnce) {
    const std::vector<std::string> args = Manifest(1, 25, {"--event", "ciencia"});
    // The first lot (20) is registered and its answer held.
    KillOnceRegistered(args, 20);
    // The 20 events were recorded as sent before the authority's answer, so they outlive the kill
    // and tell the next run what may already be registered. The other 5 have no record yet.
    EXPECT_EQ(Count("SELECT count(*) FROM manifestation_events WHERE state = 'sent'"), 20);
    // A note's status waits for the outcome, so the 20 that were sent still show 0 like the rest.
    EXPECT_EQ(Statuses(1, 25), std::string(25, '0'));

    // The same arguments again: this run has to settle the 20 left over and send the 5 that never
    // went.
    const TCommandResult again = Run(args);
    EXPECT_EQ(again.Exit, 0) << again.Out << again.Err;
    EXPECT_EQ(Statuses(1, 25), std::string(25, '4'));
    EXPECT_EQ(Count("SELECT count(*) FROM manifestation_events WHERE state = 'registered'"), 25);
    ExpectRegisteredOnce(25);
}

TEST_F(ManifestCommandTest, ServeSettlesWhatAKilledCommandLeftSentWhenItStarts) {
    // Notes 1 to 3 are known to the authority, and only the answer is missing from the store.
    KillOnceRegistered(Manifest(1, 3, {"--event", "ciencia"}), 3);
    // And a lot recorded as sent that never left.
    WithStore([](server::TStore& store) {
        // Writes the record without sending anything, as if the server had stopped between the two
        // steps. The authority knows nothing of note 4, so this event really has to be sent,
        // unlike the three above.
        store.RecordSentLot({store.NextManifestationLot(),
                             TDfeTestBench::kCnpj,
                             "01",
                             "200",
                             "ana",
                             At(2026, 12, 2, 9, 0),
                             {{Key(4), 210210, 1, ""}}});
    });
    TChildProcess serve(PM_SERVER_BIN, ServerArguments(ServeArguments()));
    ASSERT_TRUE(serve.WaitForLine("listening on", std::chrono::seconds(30))) << serve.Err();
    // Being ready to listen doesn't mean that the leftovers are settled, so the test polls the
    // store for up to about 30 seconds until no record is in the state sent.
    for (int wait = 0; wait < 3000 && Count("SELECT count(*) FROM manifestation_events WHERE state = 'sent'") > 0;
         ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(serve.Terminate(std::chrono::seconds(30)), 0) << serve.Err();
    // The two kinds of leftovers end alike: the first three are recognised as registered and the
    // fourth is sent now.
    EXPECT_EQ(Statuses(1, 4), "4444");
    ExpectRegisteredOnce(4);
}

// The whole path a desktop takes: SetManifestacao on a served store, sent
// by serve's sender to the authority's stand-in, each note's outcome in the
// reply and its status in the list.
TEST_F(ManifestCommandTest, SetManifestacaoOnAServerRegistersTheEventsAndTheListShowsThem) {
    reception.Reject(Key(3), 650, "Rejeição: NF-e cancelada");
    TChildProcess serve(PM_SERVER_BIN, ServerArguments(ServeArguments()));
    const std::optional<std::string> listening = serve.WaitForLine("listening on", std::chrono::seconds(30));
    ASSERT_TRUE(listening) << serve.Err();
    // Takes the digits after the last colon of the line, since the port was chosen when the server
    // started.
    const auto port = static_cast<std::uint16_t>(std::stoi(listening->substr(listening->rfind(':') + 1)));
    // The session is one object for the whole test program, so what is set here would stay for
    // later tests if it weren't cleared at the end.
    TClientSession& session = TClientSession::Instance();
    session.SetServers(TServerList({{"127.0.0.1", port}}, TServerTrust::Plain()));
    session.SetLogin("ana");
    session.SetPassword("segredo-da-ana");
    TNetConnection connection(nullptr);
    connection.SetServerName(std::string(protocol::kRdmPendenciasName));
    connection.SetServerGUID(std::string(protocol::kRdmPendenciasGuid));
    connection.SetThrowException(false);
    // Fills in host and port from the session when the connection is about to open. The callback
    // holds connection by reference, so both have to live in the same scope.
    connection.BeforeConnect = [&](TObject*) {
        connection.SetHost(WebURL());
        connection.SetPort(WebPort());
    };

    std::vector<Variant> keys;
    for (int n = 1; n <= 3; ++n) keys.emplace_back(Key(n));
    const Variant reply =
        connection.AppServer().Call("SetManifestacao", {Variant("01"), Variant("200"), Variant(std::move(keys)),
                                                        Variant(std::int64_t{210200}), Variant(""), Variant("ana")});
    // A failure of the call is read from the reply, and its text is shown when the test stops
    // here.
    ASSERT_FALSE(reply.IsError()) << reply.ErrorText();
    const TPacketTable outcomes = TDataPacketReader::Read(reply.AsDataPacket());
    ASSERT_EQ(outcomes.RowCount(), 3u);
    const std::size_t code = *outcomes.FindColumn("CDRETORNO"), text = *outcomes.FindColumn("DSRETORNO");
    // The rows follow the order of the keys in the call, so row 2 is note 3, the refused one.
    EXPECT_EQ(outcomes.Integer(code, 0), 135);
    EXPECT_EQ(outcomes.Integer(code, 1), 135);
    EXPECT_EQ(outcomes.Integer(code, 2), 650);
    EXPECT_EQ(outcomes.String(text, 2), "Rejeição: NF-e cancelada");

    const Variant list = connection.AppServer().Call("getPendencias", {Variant("01"), Variant("200")});
    ASSERT_FALSE(list.IsError()) << list.ErrorText();
    const TPacketTable notes = TDataPacketReader::Read(list.AsDataPacket());
    const std::size_t key = *notes.FindColumn("NRACESSONFE"), status = *notes.FindColumn("IDSTATUSMANIF");
    // Collects the statuses by key, so the order of the notes in the list doesn't matter.
    std::map<std::string, std::string> statusOf;
    for (std::size_t row = 0; row < notes.RowCount(); ++row)
        statusOf[std::string(notes.String(key, row))] = notes.String(status, row);
    // Notes 1 and 2 are confirmed (1), note 3 was refused (5) and note 4 was not in the call (0).
    // The awareness of the other tests gives 4 instead.
    EXPECT_EQ(statusOf[Key(1)] + statusOf[Key(2)] + statusOf[Key(3)] + statusOf[Key(4)], "1150");
    connection.Close();
    session.Clear();
    EXPECT_EQ(serve.Terminate(std::chrono::seconds(30)), 0) << serve.Err();
    // Two and not three: the refused event is not among those registered.
    ExpectRegisteredOnce(2);
}

}  // namespace
