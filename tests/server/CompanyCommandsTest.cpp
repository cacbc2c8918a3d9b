// The company and IE commands through the real binary: listed, shown,
// changed and removed, and what the record of conclusions keeps in place.
#include <gtest/gtest.h>

#include "AdminCommands.h"

using namespace server;
using namespace servertest;

namespace {

using TRows = std::vector<std::vector<std::string>>;

// Every test starts from the same small store, runs commands against it and checks what they print
// and, in several tests, what the tables then hold. SetUp leaves its notes unconcluded, so a test
// that needs a conclusion on record calls ConcludeTheClosing itself, and the others have none
// standing in the way of a removal or a corrected IE number.
class CompanyCommandsTest : public AdminCommandsTest {
protected:
    // Company 01 with IE 100 (closing day 10, in force 2026-01-10) and two
    // notes awaiting conclusion.
    void SetUp() override {
        Init();
        // The company is added before its IE, and both before the notes, since each step names
        // what the one before it registered.
        Ok({"add-company", "--code", "01", "--name", "Empresa Um"});
        Ok({"add-ie", "--company", "01", "--ie", "100", "--closing-day", "10", "--closing-date", "2026-01-10"});
        // The notes go straight into the store, which fixes their dates and values here; the
        // second has no value. Problems must be empty, or the two notes that later tests count
        // would not be there.
        WithStore([](TStore& store) {
            ASSERT_TRUE(store
                            .ImportNotes({{"01", "100", Key(1), "Emitente", At(2026, 1, 5, 10, 0), 1.5, '0', '0'},
                                          {"01", "100", Key(2), "Emitente", At(2026, 1, 6, 10, 0), {}, '0', '0'}})
                            .Problems.empty());
        });
    }

    // Puts operator ana and one conclusion of the 2026-01-10 closing straight into the store. It
    // takes in both notes of SetUp: the refusal to remove IE 100 afterwards speaks of 1 conclusion
    // with 2 notes. It must stay out of SetUp, because one test expects an empty operators table
    // and others remove or renumber IE 100.
    void ConcludeTheClosing() {
        WithStore([](TStore& store) {
            store.AddOperator({"ana", HashPassword("x", kTestIterations), true, true});
            store.Conclude({"01", "100", Date(2026, 1, 10), "ana"}, At(2026, 1, 10, 9, 0));
        });
    }
};

}  // namespace

TEST_F(CompanyCommandsTest, CompaniesAreListedShownRenamedAndGivenTheirLimit) {
    Ok({"add-company", "--code", "02", "--name", "Empresa Dois", "--manifestation-days", "180"});
    // Company 01 was added without --manifestation-days, so its 90 days are the default, while 02
    // shows the 180 it was given. The last two columns count what belongs to each company: 1 IE
    // and 2 notes from SetUp against none.
    EXPECT_EQ(Table(Ok({"list-companies"}).Out), (TRows{{"Empresa", "Nome", "Prazo de manifestação", "IEs", "Notas"},
                                                        {"01", "Empresa Um", "90 dias", "1", "2"},
                                                        {"02", "Empresa Dois", "180 dias", "0", "0"}}));
    // A change reports the old and the new value on standard output, and its audit line goes to
    // standard error. The non-ASCII name also checks that the text passes through the command line
    // and the store unharmed.
    const TCommandResult renamed = Ok({"change-company", "--code", "01", "--name", "Empresa Ümlaut Ltda"});
    EXPECT_NE(renamed.Out.find("alterada; nome \"Empresa Um\" -> \"Empresa Ümlaut Ltda\""), std::string::npos)
        << renamed.Out;
    EXPECT_NE(renamed.Err.find("auditoria: usuário "), std::string::npos) << renamed.Err;
    const TCommandResult limited = Ok({"change-company", "--code", "01", "--manifestation-days", "45"});
    EXPECT_NE(limited.Out.find("empresa 01 alterada; prazo de manifestação 90 -> 45 dias"), std::string::npos)
        << limited.Out;
    const TCommandResult automatic = Ok({"change-company", "--code", "01", "--auto-ciencia"});
    EXPECT_NE(automatic.Out.find("empresa 01 alterada; Ciência automática não -> sim"), std::string::npos)
        << automatic.Out;
    // Reads the three changes back together, so a later change that reset an earlier one would
    // fail here. Row 6 is IE 100 with its closing day, its closing in force and the two notes of
    // SetUp.
    const TRows shown = Table(Ok({"show-company", "--code", "01"}).Out);
    EXPECT_EQ(shown.at(1), (std::vector<std::string>{"nome:", "Empresa Ümlaut Ltda"}));
    EXPECT_EQ(shown.at(2), (std::vector<std::string>{"prazo de manifestação: 45 dias"}));
    EXPECT_EQ(shown.at(3), (std::vector<std::string>{"Ciência automática:", "sim"}));
    EXPECT_EQ(shown.at(6), (std::vector<std::string>{"100", "10", "2026-01-10", "2", "0"}));
    EXPECT_NE(Refused({"change-company", "--code", "01", "--auto-ciencia", "--no-auto-ciencia"})
                  .find("não podem ser usados juntos"),
              std::string::npos);
}

TEST_F(CompanyCommandsTest, AnIeIsCorrectedGivenANewRuleAndClosingAndListed) {
    // One command changes the number, the day and the closing, and the message must list them in
    // that order, joined by semicolons.
    const TCommandResult changed = Ok({"change-ie", "--company", "01", "--ie", "100", "--new-ie", "200",
                                       "--closing-day", "15", "--closing-date", "2026-01-15"});
    EXPECT_NE(changed.Out.find("IE \"100\" -> \"200\"; dia de fechamento 10 -> 15; fechamento em vigor 2026-01-10 -> "
                               "2026-01-15"),
              std::string::npos)
        << changed.Out;
    EXPECT_EQ(Table(Ok({"list-ies", "--company", "01"}).Out),
              (TRows{{"Empresa", "IE", "Dia de fechamento", "Fechamento em vigor", "Situação", "Aguardando",
                      "Conclusões", "CNPJ"},
                     {"01", "200", "15", "2026-01-15", "aberto", "2", "0", "-"}}))
        << "the notes follow the corrected IE";
    // The number was corrected in place and no second IE was made, so the old one is no longer
    // found.
    EXPECT_NE(Refused({"show-ie", "--company", "01", "--ie", "100"}).find("a empresa '01' não tem a IE '100'"),
              std::string::npos);
}

TEST_F(CompanyCommandsTest, AnIeNamesItsEstablishmentsCnpjAsPeopleWriteIt) {
    // The CNPJ is reduced to its bare characters before it is kept: 11.222.333/0001-81 becomes
    // 11222333000181.
    EXPECT_NE(Ok({"change-ie", "--company", "01", "--ie", "100", "--cnpj", "11.222.333/0001-81"})
                  .Out.find("CNPJ \"nenhum\" -> \"11222333000181\""),
              std::string::npos);
    // A CNPJ may hold letters, which are kept in upper case: 12.abc.345/01de-35 becomes
    // 12ABC34501DE35.
    Ok({"add-ie", "--company", "01", "--ie", "300", "--closing-day", "5", "--cnpj", "12.abc.345/01de-35"});
    // Row 0 is the header and row 1 is IE 100, so row 2 is the new IE 300; the CNPJ is the last
    // column.
    EXPECT_EQ(Table(Ok({"list-ies"}).Out).at(2).back(), "12ABC34501DE35");
    EXPECT_EQ(Table(Ok({"show-ie", "--company", "01", "--ie", "100"}).Out).back(),
              (std::vector<std::string>{"CNPJ do estabelecimento:", "11222333000181"}));
    // One CNPJ can belong to one IE only. It is typed bare here and was typed with punctuation for
    // IE 100, so the clash is found on the reduced form.
    EXPECT_NE(Refused({"add-ie", "--company", "01", "--ie", "400", "--closing-day", "5", "--cnpj", "11222333000181"})
                  .find("O CNPJ '11222333000181' já é o estabelecimento da IE '100' da empresa '01'"),
              std::string::npos);
    // The refusal must come before anything is kept: IE 400 may not be left behind without its
    // CNPJ.
    EXPECT_EQ(Count("SELECT count(*) FROM state_registrations WHERE ie = '400'"), 0);
    Ok({"change-ie", "--company", "01", "--ie", "100", "--cnpj", ""});
    EXPECT_EQ(Table(Ok({"show-ie", "--company", "01", "--ie", "100"}).Out).back(),
              (std::vector<std::string>{"CNPJ do estabelecimento:", "nenhum"}));
}

TEST_F(CompanyCommandsTest, RemovalsNeedLeaveForWhatDependsOnThem) {
    // Each refusal names the next option needed: first --with-ies for the IE, then --with-notes
    // for the notes under it. Giving the first does not imply the second.
    EXPECT_NE(Refused({"remove-company", "--code", "01"})
                  .find("a empresa '01' tem 1 IE(s) e 2 nota(s); para remover "
                        "as IEs junto, use --with-ies"),
              std::string::npos);
    EXPECT_NE(Refused({"remove-company", "--code", "01", "--with-ies"})
                  .find("a IE '100' da empresa '01' tem 2 nota(s) aguardando conclusão; para removê-las junto, use "
                        "--with-notes"),
              std::string::npos);
    EXPECT_NE(Refused({"remove-ie", "--company", "01", "--ie", "100"}).find("use --with-notes"), std::string::npos);
    EXPECT_EQ(Count("SELECT count(*) FROM received_notes"), 2) << "a refused removal took notes";
    // An IE without notes needs no extra option, and its removal reports 0 notes.
    Ok({"add-ie", "--company", "01", "--ie", "300", "--closing-day", "5"});
    EXPECT_NE(Ok({"remove-ie", "--company", "01", "--ie", "300"}).Out.find("removida, com 0 nota(s)"),
              std::string::npos);
    // With both options the removal goes through. It counts 1 IE, not 2, because IE 300 is already
    // gone.
    EXPECT_NE(Ok({"remove-company", "--code", "01", "--with-ies", "--with-notes"})
                  .Out.find("empresa 01 removida, com 1 IE(s) e 2 nota(s) aguardando conclusão"),
              std::string::npos);
    // An empty list prints a sentence in place of a table with only a header, so the whole output
    // is compared.
    EXPECT_EQ(Ok({"list-companies"}).Out, "nenhuma empresa cadastrada\n");
    EXPECT_EQ(Ok({"list-ies"}).Out, "nenhuma IE cadastrada\n");
}

TEST_F(CompanyCommandsTest, WhatTheRecordOfConclusionsNamesStays) {
    ConcludeTheClosing();
    // Each case pairs a command with a part of the message it must give, enough to tell which rule
    // refused it. The first four are stopped by the conclusion on record, even with every removal
    // option given. The others are bad or missing values, taken at the edges: days 0, -1 and 32,
    // limits 0 and 366 around the allowed 1 to 365, and 2026-02-30, which has the form of a date
    // but is none.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"remove-ie", "--company", "01", "--ie", "100", "--with-notes"},
         "a IE '100' da empresa '01' tem 1 conclusão(ões) no histórico, com 2 nota(s) concluída(s); o histórico nunca "
         "se apaga"},
        {{"remove-company", "--code", "01", "--with-ies", "--with-notes"}, "1 conclusão(ões) no histórico"},
        {{"change-ie", "--company", "01", "--ie", "100", "--new-ie", "999"}, "cadastre a IE '999' com add-ie"},
        {{"change-ie", "--company", "01", "--ie", "100", "--closing-date", "2026-01-10"},
         "não pode ir para 2026-01-10: o fechamento de 2026-01-10 já foi concluído"},
        {{"change-ie", "--company", "01", "--ie", "100", "--closing-day", "32"}, "o dia de fechamento 32 não é um dia"},
        {{"add-ie", "--company", "01", "--ie", "500", "--closing-day", "0"},
         "o dia de fechamento 0 não é um dia do mês"},
        {{"add-ie", "--company", "01", "--ie", "500", "--closing-day", "-1"}, "o dia de fechamento -1 não é um dia"},
        {{"change-ie", "--company", "01", "--ie", "100", "--closing-date", "2026-02-30"},
         "o fechamento em vigor '2026-02-30' não é uma data"},
        {{"change-ie", "--company", "01", "--ie", "100"}, "nada a alterar"},
        {{"change-company", "--code", "01", "--name", ""}, "deve ser informado"},
        {{"change-company", "--code", "01"}, "nada a alterar"},
        {{"change-company", "--code", "01", "--manifestation-days", "0"}, "O prazo de manifestação de 0 dias não está"},
        {{"add-company", "--code", "02", "--name", "X", "--manifestation-days", "366"}, "não está entre 1 e 365"},
        {{"show-company", "--code", "09"}, "a empresa '09' não está cadastrada"},
        {{"list-ies", "--company", "09"}, "a empresa '09' não está cadastrada"},
    };
    // The Refused call after the << runs only when the expectation fails, so a passing case runs
    // its command once.
    for (const auto& c : cases)
        EXPECT_NE(Refused(c.args).find(c.error), std::string::npos) << c.args[0] << ": " << Refused(c.args);
    // After all the refusals the IE still has its old number and closing, now marked as concluded.
    const std::string shown = Ok({"show-ie", "--company", "01", "--ie", "100"}).Out;
    EXPECT_EQ(Table(shown).at(3), (std::vector<std::string>{"fechamento em vigor:", "2026-01-10 (concluído)"}))
        << shown;
    EXPECT_NE(shown.find("último fechamento concluído: 2026-01-10\n"), std::string::npos) << shown;
    // A date after the concluded closing is accepted, so the IE can move on to its next one. The
    // notes and the conclusion are still there, untouched by the refused removals.
    Ok({"change-ie", "--company", "01", "--ie", "100", "--closing-date", "2026-02-10"});
    EXPECT_EQ(Count("SELECT count(*) FROM received_notes"), 2);
    EXPECT_EQ(Count("SELECT count(*) FROM conclusions"), 1);
}

// A control character in an admin text would break a line of every list
// that shows it, or steer the terminal: each command refuses it, naming the
// field, and a value stored before (by an older version, by hand) is shown
// escaped, so it can forge no line.
TEST_F(CompanyCommandsTest, ControlCharactersAreRefusedAndStoredOnesShownEscaped) {
    // Positions count characters from 1: the line break follows the 7 letters of Empresa, so it is
    // at 8. The last case is one character of two UTF-8 bytes, C2 9B, reported as U+009B at
    // position 4, so a check of single bytes below 0x20 would miss it. The messages quote the
    // value escaped, so an error cannot be split into two lines either.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"add-company", "--code", "02", "--name", "Empresa\nDois"},
         "O campo nome da empresa ('Empresa\\x0ADois') tem o caractere de controle U+000A na posição 8"},
        {{"change-company", "--code", "01", "--name", "Um\x1B[2J"}, "U+001B na posição 3"},
        {{"change-company", "--code", "01", "--name", "Um\tLtda"}, "U+0009 na posição 3"},
        {{"add-ie", "--company", "01", "--ie", "200\x07", "--closing-day", "10"},
         "O campo IE ('200\\x07') tem o caractere de controle U+0007"},
        {{"change-ie", "--company", "01", "--ie", "100", "--new-ie", "1\x7F"}, "U+007F na posição 2"},
        {{"add-operator", "--login", "bia\n2027-01-04 auditoria: forjada"}, "O campo login ('bia\\x0A2027"},
        {{"add-operator", "--login", "bia\xC2\x9B"}, "U+009B na posição 4"},
    };
    for (const auto& c : cases) {
        const std::string error = Refused(c.args, "senha\n");
        EXPECT_NE(error.find(c.error), std::string::npos) << c.args[0] << ": " << error;
    }
    // No refused command left a row or changed the count: only the company and the IE of SetUp
    // exist.
    EXPECT_EQ(Count("SELECT count(*) FROM companies"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM state_registrations"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM operators"), 0);

    // This valid operator gives the second UPDATE below a row to change.
    Ok({"add-operator", "--login", "bia"}, "senha\n");
    {
        // Writes to the database directly, past the checks of the commands, which would refuse
        // these values. The block closes the connection before the next command opens the store.
        TSqliteConnection db(Db(), TSqliteConnection::TMode::OpenExisting, 1000);
        db.Run("UPDATE companies SET name = 'Um' || char(10) || 'forjada' || char(27) || '[2J'");
        db.Run("UPDATE operators SET login = 'bia' || char(10) || 'forjado'");
    }
    for (const auto& args : std::vector<std::vector<std::string>>{{"list-companies"},
                                                                  {"show-company", "--code", "01"},
                                                                  {"show-ie", "--company", "01", "--ie", "100"},
                                                                  {"list-operators"}}) {
        const std::string out = Ok(args).Out;
        // The escape \x0A is 4 characters long, so the first "forjad" must start exactly 4 after
        // it; an earlier one would be unescaped. If the output holds neither, npos + 4 wraps round
        // to 3, which differs from npos, so the check fails instead of passing by accident.
        EXPECT_EQ(out.find("forjad"), out.find("\\x0Aforjad") + 4) << args[0] << ": " << out;
        EXPECT_EQ(out.find('\x1B'), std::string::npos) << args[0] << ": " << out;
    }
}

// An IE is one with or without its punctuation, and a company's code one
// with or without its leading zero, in every command that names them.
TEST_F(CompanyCommandsTest, IesAndCompanyCodesAreFoundAsPeopleWriteThem) {
    Ok({"add-company", "--code", "2", "--name", "Empresa Dois"});
    // The IE is stored as typed, with its dots, which the SQL query below relies on; only the
    // comparison ignores punctuation.
    Ok({"add-ie", "--company", "2", "--ie", "110.042.490.114", "--closing-day", "10", "--closing-date", "2026-01-10"});
    EXPECT_NE(Ok({"show-company", "--code", "02"}).Out.find("110.042.490.114"), std::string::npos);
    EXPECT_NE(Ok({"show-ie", "--company", "2", "--ie", "110042490114"}).Out.find("IE:"), std::string::npos);
    Ok({"change-ie", "--company", "02", "--ie", "110042490114", "--closing-day", "15"});
    // Count returns the number the query selects, here the closing day itself and not a number of
    // rows.
    EXPECT_EQ(Count("SELECT closing_day FROM state_registrations WHERE ie = '110.042.490.114'"), 15);
    ConcludeTheClosing();
    // Two rows are the header and the one conclusion, so each spelling, such as 1.0.0 for 100,
    // must find it.
    for (const auto& args : std::vector<std::vector<std::string>>{{"conclusions", "--company", "1"},
                                                                  {"conclusions", "--ie", "1.0.0"},
                                                                  {"conclusions", "--company", "01", "--ie", "100"}})
        EXPECT_EQ(Table(Ok(args).Out).size(), 2u) << args[1] << " " << args[2];
    // This IE has no conclusion; a single row means that the filter did not let the one of IE 100
    // through.
    EXPECT_EQ(Table(Ok({"conclusions", "--ie", "110042490114"}).Out).size(), 1u);
    // The message gives the code in its stored form, 02, though 2 was typed.
    EXPECT_NE(Refused({"show-ie", "--company", "2", "--ie", "999"}).find("a empresa '02' não tem a IE '999'"),
              std::string::npos);
    // Slashes and a hyphen are ignored just as dots are.
    Ok({"remove-ie", "--company", "2", "--ie", "110/042/490-114"});
    EXPECT_EQ(Count("SELECT count(*) FROM state_registrations WHERE company = '02'"), 0);
}
