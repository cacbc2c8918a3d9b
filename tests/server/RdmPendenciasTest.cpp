/*
 * Exercises the module behind the closing screen by invoking its methods by name, as a client
 * would, on a real store of each engine. RdmTest registers three operators with different rights
 * and builds the module on the fixture's store and a fixed clock. A test registers company and IE
 * pairs with a closing date, imports notes, makes calls, and checks the reply packet, the
 * refusal's code and text, or the rows left in the database. "Today" is what the clock says, so
 * tests move it to let a closing come due. The cases follow a closing from not yet come, through
 * due and concluded, to its move to a later month. ResumoFechamentosTest adds the overview of due
 * closings on the same fixture.
 */
#include <gtest/gtest.h>

#include "ServerFixture.h"
#include "contract/TOperator.h"
#include "data/TDataPacketReader.h"
#include "data/TFieldKind.h"
#include "protocol/RdmPendenciasContract.h"
#include "rdm/TRdmPendencias.h"
#include "store/EStoreError.h"

using namespace server;
using namespace servertest;

namespace {

// What a client relies on in a column. The defaulted equality lets a test compare a whole list at
// once, so an added, missing or moved column fails as surely as a wrong kind or size.
struct TColumnShape {
    std::string Name;
    TFieldKind Kind;
    // The lists below give a width for String columns and 0 for the other kinds.
    int Size;
    bool FixedChar;
    bool operator==(const TColumnShape&) const = default;
};

// The packet of a reply, read as the screen's datasets read it.
TPacketTable Packet(const Variant& reply) { return TDataPacketReader::Read(reply.AsDataPacket()); }

// Kept in the packet's order, since the tests read columns by position.
std::vector<TColumnShape> Shape(const TPacketTable& table) {
    std::vector<TColumnShape> shape;
    for (std::size_t c = 0; c < table.ColumnCount(); ++c) {
        const TPacketColumn& column = table.Column(c);
        shape.push_back({column.Name, column.Kind, column.Size, column.FixedChar});
    }
    return shape;
}

// Positions matter: the filter test reads 0 as the date, 1 the company, 2 its name and 3 the IE.
const std::vector<TColumnShape> kFilterColumns = {
    {"DTFECHMANIF", TFieldKind::DateTime, 0, false},
    {"CDEMPRESA", TFieldKind::String, 2, false},
    {"NMEMPRESA", TFieldKind::String, 40, false},
    {"CDINSCESTA", TFieldKind::String, 16, false},
};

// Read by position as well, with the value at 5. IDSITUACAO is the one column of fixed width;
// IDSTATUSMANIF is also one character long but is not fixed, so the flag cannot be told from the
// size.
const std::vector<TColumnShape> kPendingColumns = {
    {"NRACESSONFE", TFieldKind::String, 50, false}, {"NMRAZSOCEMIT", TFieldKind::String, 250, false},
    {"DTEMISSAO", TFieldKind::DateTime, 0, false},  {"IDSTATUSMANIF", TFieldKind::String, 1, false},
    {"IDSITUACAO", TFieldKind::String, 1, true},    {"VRNOTAFISC", TFieldKind::Float, 0, false},
    {"CDEMPRESA", TFieldKind::String, 2, false},    {"NMEMPRESA", TFieldKind::String, 40, false},
};

// These are the operators as a session holds them. SetUp stores records with the same rights;
// tests that change the stored record afterwards show which of the two the module goes by.
const TOperator ana{"ana", true, true};    // may open and conclude
const TOperator bia{"bia", true, false};   // may open only
const TOperator cid{"cid", false, false};  // neither

}  // namespace

class RdmTest : public StoreTest {
protected:
    // Stops after a skipped base SetUp, which returns only from itself and may leave no store to
    // build on.
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped()) return;
        AddOperator("ana", true, true);
        AddOperator("bia", true, false);
        AddOperator("cid", false, false);
        rdm = std::make_unique<TRdmPendencias>(*store, clock);
    }

    // Goes through Invoke and not through a method of the class, so that finding the name and
    // checking the arguments are part of what each test covers.
    Variant Call(const TOperator& caller, std::string_view method, std::vector<Variant> args = {}) {
        return rdm->Invoke(caller, method, args);
    }

    // The error text of a call that must fail.
    // The refusal's code, then its text: "401 A empresa '77' não está cadastrada. ..."
    std::string Refusal(const TOperator& caller, std::string_view method, std::vector<Variant> args = {}) {
        // The code is put before the text so that one comparison covers both. A call that succeeds
        // adds a failure and returns an empty string, which matches no expected refusal.
        try {
            Call(caller, method, std::move(args));
        } catch (const EServerError& e) {
            return std::to_string(static_cast<std::uint32_t>(e.Code())) + " " + e.what();
        }
        ADD_FAILURE() << method << " did not fail";
        return {};
    }

    // Names the caller as the operator, since the module refuses any other login with 205.
    bool AbreTela(const TOperator& caller) { return Call(caller, "getAbreTela", {caller.Login}).AsBoolean(); }

    // Returns the reply so that a test can check that it is null. Like AbreTela it passes the
    // caller's own login; the case of another login calls the method by name.
    Variant Conclude(const TOperator& caller, const std::string& company, const std::string& ie, TDateTime date) {
        return Call(caller, "SetConclusao", {company, ie, date, caller.Login});
    }

    // Today is 2026-01-10 at 09:00 until a test sets the clock. Declared before rdm, it is
    // destroyed after the module that was given it.
    TFixedClock clock{At(2026, 1, 10, 9, 0)};
    std::unique_ptr<TRdmPendencias> rdm;
};

// Runs each TEST_P of RdmTest once for each engine in kEngines, so an expectation here has to hold
// on all of them unless the test asks which engine it is on.
INSTANTIATE_TEST_SUITE_P(Engines, RdmTest, kEngines, EngineName);

TEST_P(RdmTest, NamesItselfForTheHandshake) {
    EXPECT_EQ(rdm->Name(), protocol::kRdmPendenciasName);
    EXPECT_EQ(rdm->Guid(), protocol::kRdmPendenciasGuid);
}

// Every declared method is served (a call of the wrong count is refused by
// its own check, not as unknown) and runs where its declaration says; the
// table is what the front end relies on.
TEST_P(RdmTest, ServesEveryDeclaredMethodAndSchedulesItAsDeclared) {
    // Written out here and not taken from the contract, so a changed declaration has to be changed
    // in this table too.
    const struct {
        std::string_view Method;
        bool MayStream, MayTakeLong;
    } cases[] = {
        {"getAbreTela", false, false},        {"AtualizaDatasPendencias", false, true},
        {"getFiltroPendencia", false, false}, {"getPendencias", true, true},
        {"SetConclusao", false, true},        {"getResumoFechamentos", false, true},
        {"SetManifestacao", false, true},
    };
    // A method added to the contract without a row here fails at this line instead of going
    // untested.
    ASSERT_EQ(std::size(cases), protocol::kRdmMethods.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Method);
        EXPECT_EQ(rdm->MayStream(c.Method), c.MayStream);
        EXPECT_EQ(rdm->MayTakeLong(c.Method), c.MayTakeLong);
        // Five arguments suit none of the methods: they take 0, 1, 2, 4 or, for SetManifestacao,
        // 6. Despite the variable's name that last one gets too few. The 201 shows that the method
        // was found and its count was checked.
        const std::vector<Variant> tooMany(5, Variant());
        EXPECT_EQ(Refusal(ana, c.Method, tooMany).substr(0, 4), "201 ");
    }
    // "getpendencias" differs from a declared method in one capital, so names are matched exactly.
    for (std::string_view unknown : {"getpendencias", "", "$part"}) {
        EXPECT_FALSE(rdm->MayStream(unknown)) << unknown;
        EXPECT_FALSE(rdm->MayTakeLong(unknown)) << unknown;
    }
}

// Adds one condition at a time: a closing that is still to come, one due today without notes, and
// then the note that turns the answer to yes. The conclusion at the end turns it back to no.
TEST_P(RdmTest, AbreTelaSaysYesOnlyForAClosingThatHasComeIsOpenAndHasNotes) {
    EXPECT_FALSE(AbreTela(ana)) << "nothing registered";
    AddPair("01", "100", Date(2026, 1, 11));  // tomorrow
    Import({Note("01", "100", 1)});
    EXPECT_FALSE(AbreTela(ana)) << "not come yet";
    AddPair("02", "200", Date(2026, 1, 10));  // today, no notes
    EXPECT_FALSE(AbreTela(ana)) << "nothing awaits conclusion";
    Import({Note("02", "200", 2)});
    EXPECT_TRUE(AbreTela(ana)) << "today, open, with a note";
    EXPECT_TRUE(AbreTela(bia));
    // A missing right is answered with a plain no here, while the data methods refuse the same
    // operator with 301.
    EXPECT_FALSE(AbreTela(cid)) << "no right to open the screen";
    Conclude(ana, "02", "200", Date(2026, 1, 10));
    EXPECT_FALSE(AbreTela(ana)) << "concluded";
}

// The closing is of December 10 and the clock is moved to February 3, so later monthly dates have
// passed. A closing that was not concluded must still keep its date, through getAbreTela and
// through an explicit refresh.
TEST_P(RdmTest, AbreTelaKeepsAnEarlierClosingThatIsStillOpen) {
    AddPair("01", "100", Date(2025, 12, 10));
    Import({Note("01", "100", 1)});
    clock.Set(At(2026, 2, 3, 8, 0));
    EXPECT_TRUE(AbreTela(ana)) << "a closing of December that nobody concluded";
    Call(ana, "AtualizaDatasPendencias");
    EXPECT_TRUE(AbreTela(ana)) << "the refresh dropped an open closing";
    EXPECT_EQ(Packet(Call(ana, "getFiltroPendencia")).RowCount(), 1u);
}

// The login is compared exactly: an empty one and one in capitals are refused like another
// operator's.
TEST_P(RdmTest, AbreTelaRefusesAnOperatorOtherThanTheCaller) {
    EXPECT_EQ(Refusal(ana, "getAbreTela", {"bia"}),
              "205 getAbreTela: o operador 'bia' informado não é o operador conectado, 'ana'. Entre de novo no "
              "sistema.");
    EXPECT_NE(Refusal(ana, "getAbreTela", {""}).find("não é o operador conectado"), std::string::npos);
    EXPECT_NE(Refusal(ana, "getAbreTela", {"ANA"}).find("não é o operador conectado"), std::string::npos);
}

TEST_P(RdmTest, ArgumentsAreCheckedForCountKindSizeAndEncoding) {
    // Whole texts are compared, since they are what the user reads. 17 nines are one past the IE's
    // limit of 16. The byte FF occurs in no UTF-8 text. The string with the null is built with its
    // length, because a plain literal would end at the null and arrive as "0".
    const struct {
        std::string method;
        std::vector<Variant> args;
        std::string error;
    } cases[] = {
        {"getPendencias", {"01", 123}, "202 getPendencias: o argumento 2 (IE) deve ser texto, mas veio inteiro."},
        {"getPendencias",
         {Variant(), "1"},
         "202 getPendencias: o argumento 1 (código da empresa) deve ser texto, mas veio vazio."},
        {"getPendencias", {"01"}, "201 getPendencias espera 2 argumento(s) (código da empresa, IE), mas recebeu 1."},
        {"getPendencias",
         {"001", "1"},
         "204 O campo código da empresa ('001') tem 3 caracteres, mais que os 2 permitidos. Informe no máximo 2 "
         "caracteres."},
        {"getPendencias",
         {"01", std::string(17, '9')},
         "204 O campo IE ('99999999999999999') tem 17 caracteres, mais que os 16 permitidos. Informe no máximo 16 "
         "caracteres."},
        {"getPendencias", {"01", "\xFF"}, "203 getPendencias: o argumento 2 (IE) não é UTF-8 válido (byte 0)."},
        {"getPendencias",
         {std::string("0\0", 2), "1"},
         "203 getPendencias: o argumento 1 (código da empresa), '0\\x00', contém um caractere nulo, que nenhum "
         "texto cadastrado tem."},
        {"getFiltroPendencia", {"x"}, "201 getFiltroPendencia espera 0 argumento(s), mas recebeu 1."},
        {"AtualizaDatasPendencias", {1}, "201 AtualizaDatasPendencias espera 0 argumento(s), mas recebeu 1."},
        {"getAbreTela", {}, "201 getAbreTela espera 1 argumento(s) (operador), mas recebeu 0."},
        {"getAbreTela", {true}, "202 getAbreTela: o argumento 1 (operador) deve ser texto, mas veio lógico."},
        {"SetConclusao",
         {"01", "1", "2026-01-10", "ana"},
         "202 SetConclusao: o argumento 3 (data de fechamento) deve ser data e hora, mas veio texto."},
        {"SetConclusao",
         {"01", "1", Date(2026, 1, 10)},
         "201 SetConclusao espera 4 argumento(s) (código da empresa, IE, data de fechamento, operador), mas recebeu "
         "3."},
        {"getpendencias",
         {"01", "1"},
         "200 O método 'getpendencias' não existe em " + std::string(protocol::kRdmPendenciasName) +
             ". Verifique se o módulo e o servidor são da mesma versão."},
        {"",
         {},
         "200 O método '' não existe em " + std::string(protocol::kRdmPendenciasName) +
             ". Verifique se o módulo e o servidor são da mesma versão."},
    };
    // The caller is ana, who has both rights, so no refusal here comes from a permission.
    for (const auto& c : cases) EXPECT_EQ(Refusal(ana, c.method, c.args), c.error) << c.method;
}

// The pairs are registered out of order. Of the five, 01/500 drops out for having no notes and
// 03/100 because its closing is on the 20th, which leaves three rows.
TEST_P(RdmTest, FiltroListsTheDueOpenClosingsWithNotesByCompanyAndIe) {
    AddPair("02", "300", Date(2026, 1, 10));
    AddPair("01", "900", Date(2026, 1, 5));
    AddPair("01", "100", Date(2026, 1, 10));
    AddPair("01", "500", Date(2026, 1, 10));  // no notes
    AddPair("03", "100", Date(2026, 1, 20));  // not come
    Import({Note("02", "300", 1), Note("01", "900", 2), Note("01", "100", 3), Note("03", "100", 4)});
    const TPacketTable filter = Packet(Call(bia, "getFiltroPendencia"));
    EXPECT_EQ(Shape(filter), kFilterColumns);
    ASSERT_EQ(filter.RowCount(), 3u);
    // By company and then IE, not by date: 01/100 closes on the 10th and still comes before
    // 01/900, which closes on the 5th.
    const std::pair<std::string, std::string> order[] = {{"01", "100"}, {"01", "900"}, {"02", "300"}};
    for (std::size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(filter.String(1, r), order[r].first);
        EXPECT_EQ(filter.String(2, r), "Empresa " + order[r].first);
        EXPECT_EQ(filter.String(3, r), order[r].second);
    }
    // The dates show that each row keeps its own closing, the past one as well as today's.
    EXPECT_EQ(filter.DateTime(0, 0), Date(2026, 1, 10));
    EXPECT_EQ(filter.DateTime(0, 1), Date(2026, 1, 5));
}

TEST_P(RdmTest, PendenciasHaveTheEightColumnsAndOnlyTheAwaitingNotesOfThePair) {
    AddPair("01", "100", Date(2026, 1, 10));
    AddPair("01", "200", Date(2026, 1, 10));
    // Note 1 gets the latest issue date and a distinct name, status and situation, so the row it
    // ends up in can be recognised and no column can be taken for another.
    auto later = Note("01", "100", 1);
    later.IssuedAt = At(2026, 1, 6, 0, 0);
    later.IssuerName = "Comércio São João Ltda";
    later.ManifestationStatus = '5';
    later.Situation = '6';
    auto withoutValue = Note("01", "100", 2);
    // An absent value and a value of zero are different things and must stay so in the packet.
    withoutValue.Value.reset();
    auto zero = Note("01", "100", 3);
    zero.Value = 0.0;
    // The same moment as note 2 has by default, so the access key has to settle their order.
    zero.IssuedAt = At(2026, 1, 5, 10, 30);
    // The note of IE 200 is there to be left out: four notes are imported and three rows come
    // back.
    Import({later, withoutValue, zero, Note("01", "200", 4)});
    const TPacketTable pending = Packet(Call(bia, "getPendencias", {"01", "100"}));
    EXPECT_EQ(Shape(pending), kPendingColumns);
    ASSERT_EQ(pending.RowCount(), 3u);
    // By issue date-time, then access key.
    EXPECT_EQ(pending.String(0, 0), Key(2));
    // Notes 2 and 3 were both issued on January 5 at 10:30 and go by key; note 1, of January 6 at
    // 00:00, comes last although its key is the lowest.
    EXPECT_EQ(pending.String(0, 1), Key(3));
    EXPECT_EQ(pending.String(0, 2), Key(1));
    EXPECT_TRUE(pending.IsNull(5, 0)) << "an absent value became a number";
    EXPECT_FALSE(pending.IsNull(5, 1)) << "zero became absent";
    EXPECT_EQ(pending.Float(5, 1), 0.0);
    EXPECT_EQ(pending.String(1, 2), "Comércio São João Ltda");
    EXPECT_EQ(pending.DateTime(2, 2), At(2026, 1, 6, 0, 0));
    EXPECT_EQ(pending.DateTime(2, 0), At(2026, 1, 5, 10, 30));
    EXPECT_EQ(pending.String(3, 2), "5");
    EXPECT_EQ(pending.String(4, 2), "6");
    EXPECT_EQ(pending.String(6, 2), "01");
    EXPECT_EQ(pending.String(7, 2), "Empresa 01");
}

// A list this long is built while the query steps, batch by batch: every
// note must come out whole and in the query's order.
TEST_P(RdmTest, PendenciasOfManyNotesAreEveryNoteInTheOrderOfTheQuery) {
    AddPair("01", "100", Date(2026, 1, 10));
    // The notes vary, so a row that is swapped, repeated or lost between batches shows up as a
    // mismatch.
    Import(VariedNotes("01", "100", 0, 5000));
    struct TExpected {
        std::string key, issuer;
        TDateTime issuedAt;
        std::string status;
        std::optional<double> value;
    };
    std::vector<TExpected> expected;
    // The expected list comes from the store's own walk over the same pair, so the test holds the
    // packet to the query's order without stating that order again. The fields are copied because
    // they are used after the callback has returned.
    store->ForEachAwaitingNote("01", "100", [&](const TAwaitingNote& n) {
        expected.push_back({std::string(n.AccessKey), std::string(n.IssuerName), n.IssuedAt,
                            std::string(n.ManifestationStatus), n.Value});
    });
    const TPacketTable pending = Packet(Call(bia, "getPendencias", {"01", "100"}));
    ASSERT_EQ(pending.RowCount(), expected.size());
    // The checks in this loop are ASSERTs: the first wrong row ends the test, where EXPECTs could
    // print thousands of failures after a single shift.
    for (std::size_t r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(pending.String(0, r), expected[r].key);
        ASSERT_EQ(pending.String(1, r), expected[r].issuer);
        ASSERT_EQ(pending.DateTime(2, r), expected[r].issuedAt);
        ASSERT_EQ(pending.String(3, r), expected[r].status);
        ASSERT_EQ(pending.IsNull(5, r), !expected[r].value);
        // Read only when present; the line before has already checked that both sides agree on
        // whether it is.
        if (expected[r].value) {
            ASSERT_EQ(pending.Float(5, r), *expected[r].value);
        }
        ASSERT_EQ(pending.String(7, r), "Empresa 01");
    }
}

// A stored date out of the packet's range fails the call naming it, for a
// short list and for one long enough to be built on a second thread.
TEST_P(RdmTest, PendenciasWithABrokenStoredDateFailNamingIt) {
    AddPair("01", "100", Date(2026, 1, 10));
    // Ten notes take the short way and 5000 the way with a second thread, where the failure has to
    // cross back to the caller.
    for (int count : {10, 5000}) {
        SCOPED_TRACE(count);
        // The second round makes notes from number 0 again, so those of the first have to go
        // before the import.
        Raw().Execute("DELETE FROM received_notes");
        std::vector<server::TReceivedNote> notes;
        for (int n = 0; n < count; ++n) notes.push_back(Note("01", "100", n));
        Import(notes);
        // Only a database changed behind the store's back holds such a date.
        if (OnPostgres()) {
            // The table's own check would refuse such a date. It is not put back, so the second
            // round finds it gone, and IF EXISTS lets that pass.
            Raw().Execute("ALTER TABLE received_notes DROP CONSTRAINT IF EXISTS received_notes_issued_at_check");
            Raw().Run("UPDATE received_notes SET issued_at = 253402300800000 WHERE access_key = ?1", Key(count - 1));
        } else {
            // SQLite can suspend its checks for the connection, so they are off for this one
            // update and on again after it.
            Raw().Execute("PRAGMA ignore_check_constraints = ON");
            Raw().Run("UPDATE received_notes SET issued_at = 253402300800000 WHERE access_key = ?1", Key(count - 1));
            Raw().Execute("PRAGMA ignore_check_constraints = OFF");
        }
        try {
            // The call must throw. If it returned a packet, the next line would record the
            // failure.
            Call(bia, "getPendencias", {"01", "100"});
            ADD_FAILURE() << "a broken date was sent";
        } catch (const EStoreError& e) {
            // The text has to give both the stored number and the note's key, so that whoever
            // maintains the database can find the row. With 10 notes that is Key(9), with 5000 it
            // is Key(4999).
            EXPECT_NE(std::string(e.what()).find("guarda a data de emissão 253402300800000 da nota '" + Key(count - 1) +
                                                 "'"),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST_P(RdmTest, PendenciasOfAnUnknownOrEmptyPairAreAnEmptyPacketWithTheColumns) {
    // None of the three pairs is registered here. Reading one is not an error: the answer has the
    // columns and no rows, whereas SetConclusao refuses an unknown company with 401.
    for (const auto& [company, ie] : {std::pair{"99", "1"}, {"", ""}, {"01", ""}}) {
        const TPacketTable pending = Packet(Call(bia, "getPendencias", {company, ie}));
        EXPECT_EQ(Shape(pending), kPendingColumns);
        EXPECT_EQ(pending.RowCount(), 0u);
    }
}

TEST_P(RdmTest, TheDataMethodsNeedTheRightToOpenTheScreen) {
    // The arguments are of the right count and kind, so the missing right is the one reason to
    // refuse. The same text is expected from all three methods.
    for (const auto& [method, args] : {std::pair<std::string, std::vector<Variant>>{"getFiltroPendencia", {}},
                                       {"getPendencias", {"01", "1"}},
                                       {"AtualizaDatasPendencias", {}}})
        EXPECT_EQ(Refusal(cid, method, args),
                  "301 O operador 'cid' não tem permissão para abrir esta tela. Peça a permissão ao administrador "
                  "do sistema.")
            << method;
}

TEST_P(RdmTest, ARemovedOperatorGetsNoListInAnOpenSession) {
    AddPair("01", "100", Date(2026, 1, 10));
    Import({Note("01", "100", 1)});
    // The session's bia still says that she may open the screen. The refusal shows that the stored
    // record is consulted on each call, so a removal takes effect without a new login.
    store->RemoveOperator("bia");
    for (const auto& [method, args] :
         {std::pair<std::string, std::vector<Variant>>{"getFiltroPendencia", {}}, {"getPendencias", {"01", "100"}}})
        EXPECT_EQ(Refusal(bia, method, args),
                  "300 O operador 'bia' não está mais cadastrado. Entre no sistema com um operador cadastrado.")
            << method;
}

TEST_P(RdmTest, ConclusionRecordsOnceTakesTheNotesOutAndARepeatSucceeds) {
    // A second IE of the same company, due the same day, shows that a conclusion takes the notes
    // of its own pair alone.
    AddPair("01", "100", Date(2026, 1, 10));
    AddPair("01", "200", Date(2026, 1, 10));
    Import({Note("01", "100", 1), Note("01", "100", 2), Note("01", "200", 3)});
    EXPECT_TRUE(Conclude(ana, "01", "100", Date(2026, 1, 10)).IsNull());
    EXPECT_EQ(Awaiting("01", "100"), 0u);
    EXPECT_EQ(Awaiting("01", "200"), 1u) << "another IE's notes were taken";
    // The client may send a conclusion again, for instance after losing the reply. The repeat gets
    // the same null answer and adds no row, as the count of 1 below shows.
    EXPECT_TRUE(Conclude(ana, "01", "100", Date(2026, 1, 10)).IsNull()) << "a repeat must succeed";
    EXPECT_EQ(Count("SELECT count(*) FROM conclusions"), 1);
    // The row records who concluded, when by the module's clock (09:00), and how many notes were
    // taken: 2, the third being of IE 200.
    EXPECT_EQ(Count("SELECT count(*) FROM conclusions WHERE company = '01' AND ie = '100' AND closing_date = "
                    "'2026-01-10' AND operator = 'ana' AND concluded_at = '2026-01-10 09:00:00' AND notes = 2"),
              1);
}

TEST_P(RdmTest, ADisabledOperatorSeesNothingAndMayDoNothingInAnOpenSession) {
    AddPair("01", "100", Date(2026, 1, 10));
    Import({Note("01", "100", 1)});
    // Sets the Enabled flag and nothing else, so the record still holds both rights and what
    // follows is due to the disabling.
    store->ChangeOperator("ana", {.Enabled = false});
    EXPECT_FALSE(AbreTela(ana));
    for (const auto& [method, args] :
         {std::pair<std::string, std::vector<Variant>>{"getFiltroPendencia", {}}, {"getPendencias", {"01", "100"}}})
        EXPECT_EQ(Refusal(ana, method, args),
                  "302 O operador 'ana' está desativado. Peça ao administrador do sistema que o reative.")
            << method;
    // SetConclusao answers a disabled operator with 301, the missing permission, and not with the
    // 302 that the data methods give. A client that tells the codes apart sees both.
    EXPECT_EQ(Refusal(ana, "SetConclusao", {"01", "100", Date(2026, 1, 10), "ana"}),
              "301 O operador 'ana' não tem permissão para concluir manifestações. Peça a permissão ao "
              "administrador do sistema.");
    EXPECT_EQ(Count("SELECT count(*) FROM conclusions"), 0);
}

TEST_P(RdmTest, EachRecordedConclusionLeavesAnAuditLineAndARepeatNone) {
    AddPair("01", "100", Date(2026, 1, 10));
    Import({Note("01", "100", 1), Note("01", "100", 2)});
    // The capture takes in both conclusions, so that a second audit line would be found in the
    // same text.
    testing::internal::CaptureStderr();
    Conclude(ana, "01", "100", Date(2026, 1, 10));
    Conclude(ana, "01", "100", Date(2026, 1, 10));
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string line =
        "auditoria: o operador \"ana\" concluiu o fechamento de 2026-01-10 da empresa \"01\" "
        "IE \"100\": 2 nota(s)\n";
    // An ASSERT because the next line uses the position found: npos + 1 wraps to 0, and the search
    // would then start from the beginning.
    ASSERT_NE(log.find(line), std::string::npos) << log;
    // Starts one character past the start of the first line, so that line's own "auditoria" is not
    // found again and any match would be a second entry.
    EXPECT_EQ(log.find("auditoria", log.find(line) + 1), std::string::npos) << "a repeat writes nothing: " << log;
}

TEST_P(RdmTest, ConclusionIsRefusedWithoutTheRightOrAnOpenClosingAndWritesNothing) {
    AddPair("01", "100", Date(2026, 1, 10));
    // Open and with a note, but ten days ahead: the case for 404, which is told apart from the 403
    // for a date that is not the pair's closing.
    AddPair("01", "300", Date(2026, 1, 20));
    Import({Note("01", "100", 1), Note("01", "300", 2)});
    // Each case is wrong in one respect, from the caller's right and the login to the date, the
    // IE, the company and a closing still to come. Empty strings are looked up like any code and
    // give 401.
    const struct {
        TOperator caller;
        std::vector<Variant> args;
        std::string error;
    } cases[] = {
        {bia,
         {"01", "100", Date(2026, 1, 10), "bia"},
         "301 O operador 'bia' não tem permissão para concluir manifestações. Peça a permissão ao administrador do "
         "sistema."},
        {ana,
         {"01", "100", Date(2026, 1, 10), "bia"},
         "205 SetConclusao: o operador 'bia' informado não é o operador conectado, 'ana'. Entre de novo no "
         "sistema."},
        {ana,
         {"01", "100", Date(2026, 1, 9), "ana"},
         "403 A empresa '01', IE '100', não tem fechamento aberto em 09/01/2026; o fechamento em vigor é em "
         "10/01/2026. Atualize a tela e tente de novo."},
        {ana,
         {"01", "999", Date(2026, 1, 10), "ana"},
         "402 A empresa '01' não tem a IE '999'. Verifique a IE informada."},
        {ana,
         {"77", "100", Date(2026, 1, 10), "ana"},
         "401 A empresa '77' não está cadastrada. Verifique o código da empresa."},
        {ana,
         {"", "", Date(2026, 1, 10), "ana"},
         "401 A empresa '' não está cadastrada. Verifique o código da empresa."},
        {ana,
         {"01", "300", Date(2026, 1, 20), "ana"},
         "404 O fechamento da empresa '01', IE '300', em 20/01/2026 ainda não chegou. Conclua-o a partir dessa "
         "data."},
    };
    for (const auto& c : cases) EXPECT_EQ(Refusal(c.caller, "SetConclusao", c.args), c.error);
    // A conclusion writes in two places, its own row and the mark on the notes it takes. Both are
    // counted, so a refusal that left half of the work done would be seen.
    EXPECT_EQ(Count("SELECT count(*) FROM conclusions"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM received_notes WHERE conclusion IS NOT NULL"), 0);
}

TEST_P(RdmTest, TheTimeOfDayOfTheClosingDateDoesNotCount) {
    AddPair("01", "100", Date(2026, 1, 10));
    Import({Note("01", "100", 1)});
    // 15:45 is later than the clock's 09:00 on the same day. Were the time counted, the closing
    // would not match the stored date or would seem not to have come.
    Conclude(ana, "01", "100", At(2026, 1, 10, 15, 45));
    EXPECT_EQ(Count("SELECT count(*) FROM conclusions WHERE closing_date = '2026-01-10'"), 1);
}

// The two IEs differ only in that one is concluded, so whatever moves one date and not the other
// is the conclusion.
TEST_P(RdmTest, AtualizaDatasMovesAConcludedClosingOnOnceAndNeverAnOpenOne) {
    AddPair("01", "100", Date(2026, 1, 10));  // will be concluded
    AddPair("01", "200", Date(2026, 1, 10));  // stays open
    Import({Note("01", "100", 1), Note("01", "200", 2)});
    Conclude(ana, "01", "100", Date(2026, 1, 10));
    // bia may only open the screen, and that is enough to ask for the refresh.
    EXPECT_TRUE(Call(bia, "AtualizaDatasPendencias").IsNull());
    // Reads the stored date directly, so the check does not pass through the module being tested.
    // The IE alone finds the row because both pairs have different ones. The text is copied before
    // the query goes away.
    const auto closingOf = [&](const char* ie) {
        auto q = Raw().Query("SELECT closing_date FROM state_registrations WHERE ie = ?1", ie);
        q.Step();
        return std::string(q.Text(0));
    };
    EXPECT_EQ(closingOf("100"), "2026-02-10");
    EXPECT_EQ(closingOf("200"), "2026-01-10");
    // By March 1 the new closing of IE 100, February 10, has itself passed without being
    // concluded. It is now an open closing and must stay, however many times the refresh runs.
    clock.Set(At(2026, 3, 1, 8, 0));
    Call(bia, "AtualizaDatasPendencias");
    Call(bia, "AtualizaDatasPendencias");
    EXPECT_EQ(closingOf("100"), "2026-02-10") << "an open closing moved, or the refresh is not idempotent";
    EXPECT_EQ(closingOf("200"), "2026-01-10");
}

// A conclusion made late covers the closings that passed meanwhile: it took
// every note then waiting, so the next closing is the first after that day.
TEST_P(RdmTest, ALateConclusionMovesOnPastTheClosingsItCovered) {
    AddPair("01", "100", Date(2026, 1, 10));
    Import({Note("01", "100", 1)});
    // The conclusion of January 10 is made on March 15. One month on would be February 10, already
    // past, as is March 10; the first closing after the day of the conclusion is April 10.
    clock.Set(At(2026, 3, 15, 16, 0));
    Conclude(ana, "01", "100", Date(2026, 1, 10));
    Call(bia, "AtualizaDatasPendencias");
    EXPECT_EQ(Count("SELECT count(*) FROM state_registrations WHERE closing_date = '2026-04-10'"), 1);
}

// The screen asks for the refresh only after a yes; without getAbreTela
// moving a concluded closing on itself, the next one would never show.
TEST_P(RdmTest, TheNextClosingShowsWithoutAnyoneAskingForTheRefresh) {
    AddPair("01", "100", Date(2026, 1, 10));
    Import({Note("01", "100", 1)});
    Conclude(ana, "01", "100", Date(2026, 1, 10));
    // This note arrives after the first conclusion, so it was not taken by it and waits for the
    // next closing.
    Import({Note("01", "100", 2)});
    // The day of the next closing. No refresh is asked for: getAbreTela has to move the date from
    // January 10 to February 10 itself and then find it due, open and with a note.
    clock.Set(At(2026, 2, 10, 8, 0));
    EXPECT_TRUE(AbreTela(ana));
    // Accepted only if the stored closing really is February 10; with another date the answer
    // would be 403.
    EXPECT_TRUE(Conclude(ana, "01", "100", Date(2026, 2, 10)).IsNull());
    EXPECT_EQ(Count("SELECT count(*) FROM conclusions"), 2);
}

namespace {

// The tests below read these by the positions in the enum that follows, so the two have to change
// together.
const std::vector<TColumnShape> kOverviewColumns = {
    {"CDEMPRESA", TFieldKind::String, 2, false},      {"NMEMPRESA", TFieldKind::String, 40, false},
    {"CDINSCESTA", TFieldKind::String, 16, false},    {"DTFECHMANIF", TFieldKind::DateTime, 0, false},
    {"QTNOTAS", TFieldKind::Integer, 0, false},       {"VRNOTAS", TFieldKind::Float, 0, false},
    {"DTEMISSAO", TFieldKind::DateTime, 0, false},    {"NRDIASPRAZO", TFieldKind::Integer, 0, false},
    {"DTPRAZO", TFieldKind::DateTime, 0, false},      {"NRDIASRESTANTES", TFieldKind::Integer, 0, false},
    {"DTREFERENCIA", TFieldKind::DateTime, 0, false},
};

// One position for each column of kOverviewColumns, in the same order. DIAS stands for
// NRDIASRESTANTES (9) and DTREF for DTREFERENCIA (10); the others keep the column's name.
enum { CDEMPRESA, NMEMPRESA, CDINSCESTA, DTFECHMANIF, QTNOTAS, VRNOTAS, DTEMISSAO, NRDIASPRAZO, DTPRAZO, DIAS, DTREF };

}  // namespace

// Inherits the operators, the clock and the module from RdmTest, whose own tests are not run again
// under this name.
class ResumoFechamentosTest : public RdmTest {
protected:
    // The default caller is bia, who may open the screen but not conclude: the overview needs no
    // more than that.
    TPacketTable Resumo(const TOperator& caller = bia) { return Packet(Call(caller, "getResumoFechamentos")); }

    // A note of company and IE issued at issued, with status and value.
    TReceivedNote NoteAt(const std::string& company, const std::string& ie, int n, TDateTime issued, char status = '0',
                         std::optional<double> value = 10.0) {
        // Starts from the fixture's note and replaces what the overview counts with: the issue
        // moment for the limit, the status for whether it still runs, and the value for the sum.
        // An empty value means a note without one.
        TReceivedNote note = Note(company, ie, n);
        note.IssuedAt = issued;
        note.ManifestationStatus = status;
        note.Value = value;
        return note;
    }
};
// To gtest a derived fixture is a suite of its own, so RdmTest's instantiation does not cover it.
INSTANTIATE_TEST_SUITE_P(Engines, ResumoFechamentosTest, kEngines, EngineName);

TEST_P(ResumoFechamentosTest, SumsTheAwaitingNotesOfEachDueClosingAndCountsTheLimitFromTheOldestOpenIssue) {
    // Today is 2026-01-10. 01/100: three awaiting notes, one without value;
    // the oldest (Dec 1) has a conclusive manifestation, so the limit runs
    // from Dec 20, the oldest without one.
    AddPair("01", "100", Date(2026, 1, 10));
    // Status '1' is conclusive and '4' is not, so note 1 sets the oldest issue shown while note 2
    // sets the limit.
    Import({NoteAt("01", "100", 1, At(2025, 12, 1, 8, 0), '1', 1.5),
            NoteAt("01", "100", 2, At(2025, 12, 20, 23, 59), '4', 2.25),
            NoteAt("01", "100", 3, At(2026, 1, 5, 0, 0), '0', std::nullopt)});
    const TPacketTable resumo = Resumo();

    EXPECT_EQ(Shape(resumo), kOverviewColumns);
    ASSERT_EQ(resumo.RowCount(), 1u);
    EXPECT_EQ(resumo.String(CDEMPRESA, 0), "01");
    EXPECT_EQ(resumo.String(NMEMPRESA, 0), "Empresa 01");
    EXPECT_EQ(resumo.String(CDINSCESTA, 0), "100");
    EXPECT_EQ(resumo.DateTime(DTFECHMANIF, 0), Date(2026, 1, 10));
    // The note without a value is counted here but adds nothing to the sum: 1.5 + 2.25 = 3.75.
    EXPECT_EQ(resumo.Integer(QTNOTAS, 0), 3);
    EXPECT_DOUBLE_EQ(resumo.Float(VRNOTAS, 0), 3.75);
    // The oldest of all the awaiting notes, including the one whose manifestation is conclusive;
    // this is not the date that the limit counts from.
    EXPECT_EQ(resumo.DateTime(DTEMISSAO, 0), At(2025, 12, 1, 8, 0));
    EXPECT_EQ(resumo.Integer(NRDIASPRAZO, 0), 90) << "the default";
    // 11 days to the end of December, 31 of January and 28 of February make 70, and 20 more reach
    // March 20. The 23:59 of the issue is dropped, so the limit is a whole day.
    EXPECT_EQ(resumo.DateTime(DTPRAZO, 0), Date(2026, 3, 20)) << "Dec 20 + 90 days";
    // From the reference day, January 10, to March 20: 21 + 28 + 20 days.
    EXPECT_EQ(resumo.Integer(DIAS, 0), 69);
    EXPECT_EQ(resumo.DateTime(DTREF, 0), Date(2026, 1, 10));
}

TEST_P(ResumoFechamentosTest, ListsOnlyDueOpenClosingsWithNotesTheMostUrgentFirst) {
    AddPair("01", "100", Date(2026, 1, 10));
    AddPair("02", "200", Date(2026, 1, 5));
    AddPair("02", "300", Date(2026, 1, 10));
    AddPair("03", "400", Date(2026, 1, 10));
    AddPair("04", "500", Date(2026, 1, 20));  // not come
    AddPair("05", "600", Date(2026, 1, 10));  // no notes
    AddPair("06", "700", Date(2026, 1, 10));  // concluded below
    // Company 02 gets a limit of 30 days in place of the default 90, so the order cannot follow
    // from the issue dates alone.
    store->ChangeCompany("02", {{}, 30});
    Import({NoteAt("01", "100", 1, At(2025, 11, 1, 9, 0)),       // 90 days: Jan 30, 20 left
            NoteAt("02", "200", 2, At(2025, 12, 15, 9, 0)),      // 30 days: Jan 14, 4 left
            NoteAt("02", "300", 3, At(2025, 12, 1, 9, 0)),       // 30 days: Dec 31, 10 past
            NoteAt("03", "400", 4, At(2025, 10, 1, 9, 0), '2'),  // every note concluded
            NoteAt("04", "500", 5, At(2025, 10, 1, 9, 0)), NoteAt("06", "700", 6, At(2025, 10, 1, 9, 0))});
    // Needed because a closing leaves the overview once concluded; its old note would otherwise
    // put 06/700 among the most urgent.
    Conclude(ana, "06", "700", Date(2026, 1, 10));

    const TPacketTable resumo = Resumo();
    ASSERT_EQ(resumo.RowCount(), 4u);
    // The fewest days left come first, and a limit already past counts as negative. 03/400 has no
    // note for which a limit still runs, so it has no days and goes last, but it stays listed
    // because its note still awaits the conclusion. Note that 02/200 comes before 01/100 although
    // its note is the newer one: 4 days left against 20.
    const std::tuple<std::string, std::string, std::optional<std::int64_t>> order[] = {
        {"02", "300", -10}, {"02", "200", 4}, {"01", "100", 20}, {"03", "400", std::nullopt}};
    for (std::size_t r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(resumo.String(CDEMPRESA, r), std::get<0>(order[r]));
        EXPECT_EQ(resumo.String(CDINSCESTA, r), std::get<1>(order[r]));
        const auto days = std::get<2>(order[r]);
        // The days and the date of the limit are both null or both present, never a zero in place
        // of an unknown.
        EXPECT_EQ(resumo.IsNull(DIAS, r), !days);
        EXPECT_EQ(resumo.IsNull(DTPRAZO, r), !days);
        if (days) {
            EXPECT_EQ(resumo.Integer(DIAS, r), *days);
        }
    }
    // The limit in days is the company's own, here the 30 set above.
    EXPECT_EQ(resumo.Integer(NRDIASPRAZO, 0), 30);
}

TEST_P(ResumoFechamentosTest, NothingDueIsAnEmptyPacketWithTheColumns) {
    // Checked once with nothing registered and then with a closing of tomorrow that already has a
    // note: the date alone keeps it out.
    EXPECT_EQ(Shape(Resumo()), kOverviewColumns);
    EXPECT_EQ(Resumo().RowCount(), 0u);
    AddPair("01", "100", Date(2026, 1, 11));
    Import({Note("01", "100", 1)});
    EXPECT_EQ(Resumo().RowCount(), 0u) << "tomorrow's closing";
}

TEST_P(ResumoFechamentosTest, NeedsTheRightToOpenTheScreenAndNoArguments) {
    EXPECT_EQ(Refusal(cid, "getResumoFechamentos"),
              "301 O operador 'cid' não tem permissão para abrir esta tela. Peça a permissão ao administrador "
              "do sistema.");
    // The method takes no arguments, so a company code is refused for the count. The code is
    // enough here; the texts are compared in full in RdmTest.
    EXPECT_EQ(Refusal(bia, "getResumoFechamentos", {"01"}).substr(0, 4), "201 ");
    // Sets the third member only; the 302 that follows shows that it is the flag that disables the
    // operator.
    store->ChangeOperator("bia", {{}, {}, false, {}});
    EXPECT_EQ(Refusal(bia, "getResumoFechamentos").substr(0, 4), "302 ") << "a disabled operator";
}

// The database's faults reach the desktop as their codes, with texts that
// name the call and not the database; the log keeps the engine's reason.
TEST_P(RdmTest, DatabaseFaultsAnswerWithTheirCodesAndTextsWithoutInternals) {
    if (!OnPostgres()) GTEST_SKIP() << "SQLite's faults keep their texts (its writer waits under its own lock)";
    AddPair("01", "100", Date(2026, 1, 10));
    Import({Note("01", "100", 1)});
    // A second store on the same database that waits 200 ms for a lock, so the busy case ends
    // quickly. The module is rebuilt on it for the rest of the test.
    TStore impatient({.Db = Db(), .BusyTimeoutMs = 200});
    rdm = std::make_unique<TRdmPendencias>(impatient, clock);
    // The lock is held by the raw connection until its ROLLBACK. It stops the conclusion, which
    // writes, and not plain reads.
    Raw().Execute("BEGIN; LOCK TABLE received_notes IN SHARE ROW EXCLUSIVE MODE");
    const std::string busy = Refusal(ana, "SetConclusao", {"01", "100", Date(2026, 1, 10), "ana"});
    // Released before the checks, so the next call finds the table free whatever they say.
    Raw().Execute("ROLLBACK");
    // rfind with position 0 looks at the start of the text and nowhere else, so this is a test of
    // the prefix.
    EXPECT_EQ(busy.rfind("503 O banco de dados está ocupado e \"SetConclusao\" não pôde ser feito agora", 0), 0u)
        << busy;
    EXPECT_TRUE(AbreTela(ana)) << "nothing was changed, and the next call is served";

    // With the table renamed the query names one that does not exist, a fault that waiting cannot
    // cure. It is answered with 505, not with the 503 of a busy database.
    Raw().Execute("ALTER TABLE received_notes RENAME TO received_notes_old");
    const std::string damaged = Refusal(ana, "getPendencias", {"01", "100"});
    // The name is restored before the checks, so the fixture ends with the schema it started with.
    Raw().Execute("ALTER TABLE received_notes_old RENAME TO received_notes");
    EXPECT_EQ(damaged.rfind("505 O banco de dados deste servidor de aplicação está danificado", 0), 0u) << damaged;
    // The engine's own message would name the table; the client's text must not.
    EXPECT_EQ(damaged.find("received_notes"), std::string::npos) << damaged;
}
