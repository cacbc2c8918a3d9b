/*
 * Follows a CSV of received notes from its bytes to the stored rows: splitting into records,
 * reading decimals and dates, whole imports on each database engine, and last the command in a
 * process of its own. The helpers build rows that are good by default, so a case states just what
 * it breaks. An import either returns its summary or throws EImportError, which carries the
 * summary and the problems by line. The cases of one import test share a store and run in order,
 * so later ones meet the rows that earlier ones wrote.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "ServerArguments.h"
#include "ServerFixture.h"
#include "TChildProcess.h"
#include "admin/NoteImport.h"
#include "admin/SpreadsheetValues.h"
#include "admin/TCsvReader.h"
#include "contract/EServerError.h"

using namespace server;
using namespace servertest;

namespace {

struct TRead {
    std::size_t line;
    std::vector<std::string> fields;  // empty: the record has a problem
    bool operator==(const TRead&) const = default;
};

// Reads a text to its end and keeps, for each record, the line it begins on. The fields of a
// record with a problem are dropped, which leaves an empty list to compare with. An expectedFields
// of 0 asks for no particular count, as the first test shows with records of one, two and three
// fields.
std::vector<TRead> Records(const std::string& text, std::size_t expectedFields = 0) {
    std::istringstream in(text);
    TCsvReader reader(in, ';');
    reader.ExpectFields(expectedFields);
    std::vector<TRead> records;
    while (auto record = reader.Next())
        records.push_back({record->Line, record->Problem ? std::vector<std::string>{} : record->Fields});
    return records;
}

// An access key of these parts, with its check digit; the defaults make a
// NF-e of January 2026 from São Paulo by the issuer 12.345.678/0001-95.
std::string KeyOf(int number, const std::string& yearMonth = "2601", const std::string& cnpj = "12345678000195",
                  const std::string& model = "55", const std::string& state = "35") {
    std::string serial = std::to_string(100000000 + number);
    // State 2, year and month 4, CNPJ 14, model 2, series 3, serial 9, then 1 and 8 more make 43
    // characters, and the check digit makes 44. Adding the number to 100000000 keeps the serial at
    // nine digits: 1 gives 100000001. The positions that the messages quote, such as 21-22 for the
    // model, follow from these widths.
    std::string body = state + yearMonth + cnpj + model + "001" + serial + "1" + "12345678";
    return body + Mod11CheckDigit(body);
}

}  // namespace

TEST(CsvReader, SplitsQuotesAndSkipsBlankLines) {
    const auto records = Records(
        "a;b\r\n"
        "\n"
        " x ; \"y;z\" ;\r\n"
        "\"say \"\"hi\"\"\";\"two\nlines\"\n"
        "last");
    const std::vector<TRead> expected = {
        {1, {"a", "b"}}, {3, {"x", "y;z", ""}}, {4, {"say \"hi\"", "two\nlines"}}, {6, {"last"}}};
    EXPECT_EQ(records, expected);
}

// A quote left open is reported at its line, and reading goes on at the
// next one: an open quote hides no later line.
TEST(CsvReader, AQuoteLeftOpenIsReportedAtItsLineAndHidesNoLaterLine) {
    const struct {
        const char* what;
        std::string text;
        std::vector<TRead> expected;
    } cases[] = {
        {"open to the end", "a;b\nc;\"open\nx;y\nz;w\n", {{1, {"a", "b"}}, {2, {}}, {3, {"x", "y"}}, {4, {"z", "w"}}}},
        {"closed by a later quote",
         "a;b\nc;\"open\nx;\"y\"\nz;w\n",
         {{1, {"a", "b"}}, {2, {}}, {3, {"x", "y"}}, {4, {"z", "w"}}}},
        {"a later record of another field count",
         "c;\"open\nx;y\";z\nu;v\n",
         {{1, {}}, {2, {"x", "y\"", "z"}}, {3, {"u", "v"}}}},
        {"text after a closing quote", "a;\"x\"y;b\nc;d\n", {{1, {}}, {2, {"c", "d"}}}},
        {"a field over lines that fits stays one record",
         "a;\"one\ntwo\"\nc;d\n",
         {{1, {"a", "one\ntwo"}}, {3, {"c", "d"}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Records(c.text, 2), c.expected) << c.what;
}

TEST(SpreadsheetValues, ReadsBrazilianAndPlainDecimalsAndRefusesAmbiguousOnes) {
    // A single point with three digits after it can be read both ways, so "1.234" is refused.
    // "1234.567" and "0.125" pass as decimals, since neither 1234 nor 0 can lead a group of
    // thousands, and two points, as in "1.234.567", can mean thousands alone. A comma is the
    // decimal mark, so points may come before it but not after.
    const struct {
        const char* text;
        std::optional<double> value;
        const char* problem;  // when refused
    } cases[] = {
        {"1.234.567,89", 1234567.89, nullptr},
        {"1234567.89", 1234567.89, nullptr},
        {"1234,56", 1234.56, nullptr},
        {"-2,5", -2.5, nullptr},
        {"1.234.567", 1234567, nullptr},
        {"1234.567", 1234.567, nullptr},
        {"0.125", 0.125, nullptr},
        {"1.234", std::nullopt, "é ambíguo: com ponto de milhar seria 1234, com ponto decimal 1,234"},
        {"123.456", std::nullopt, "é ambíguo"},
        {"1.23,45", std::nullopt, "pontos de milhar fora do lugar"},
        {"12.34.567", std::nullopt, "pontos de milhar fora do lugar"},
        {"1,234.56", std::nullopt, "pontos de milhar fora do lugar"},
        {"1,2,3", std::nullopt, "não é um número"},
        {"1234,", std::nullopt, "não é um número"},
        {"R$ 10", std::nullopt, "não é um número"},
        {"1e5", std::nullopt, "não é um número"},
        {"-", std::nullopt, "não é um número"},
    };
    for (const auto& c : cases) {
        // Starts empty for each text, so a message left by the case before cannot satisfy this
        // one.
        std::string problem;
        EXPECT_EQ(ParseDecimal(c.text, problem), c.value) << c.text;
        if (c.problem) {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << ": " << problem;
        }
    }
    // The day comes first: 03/12/2026 is 3 December. A day that the month lacks, a year of two
    // digits, an hour without minutes, a space at the end and a day of three digits give no moment
    // rather than a guess.
    const std::pair<const char*, std::optional<TDateTime>> moments[] = {
        {"03/12/2026", Date(2026, 12, 3)},
        {"3/2/2026 14:05", At(2026, 2, 3, 14, 5)},
        {"03/12/2026 14:05:09", At(2026, 12, 3, 14, 5, 9)},
        {"2026-12-03T14:05", At(2026, 12, 3, 14, 5)},
        {"31/02/2026", std::nullopt},
        {"03/12/26", std::nullopt},
        {"03/12/2026 14", std::nullopt},
        {"03/12/2026 14:05 ", std::nullopt},
        {"003/12/2026", std::nullopt},
    };
    for (const auto& [text, moment] : moments) EXPECT_EQ(ParseMoment(text), moment) << text;
}

class NoteImportTest : public StoreTest {
protected:
    // Company 01 has its IE registered without punctuation; the notes of day
    // one are keys 1 and 2 awaiting conclusion and key 3 concluded.
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped()) return;
        AddPair("01", "110042490114", Date(2026, 1, 31));
        AddPair("02", "200", Date(2026, 1, 31));
        AddOperator("ana", true, true);
        // Note 3 is imported and concluded before notes 1 and 2 exist, because the conclusion
        // takes the notes then awaiting. Importing all three first would conclude them all and
        // leave nothing for the status changes tested below.
        Import({DayOne(3)});
        ASSERT_EQ(store->Conclude({"01", "110042490114", Date(2026, 1, 31), "ana"}, At(2026, 2, 1, 9, 0)).Outcome,
                  TConclusionOutcome::Recorded);
        Import({DayOne(1), DayOne(2)});
    }

    // The value follows from the number, so key 1 is recorded with 101.00. The cases rely on that:
    // a row with 101,00 is identical, and one with another value is refused with the recorded one
    // quoted.
    static TReceivedNote DayOne(int n) {
        return {"01", "110042490114", KeyOf(n), "Emitente " + std::to_string(n), At(2026, 1, 5, 10, 30), 100.0 + n, '0',
                '0'};
    }

    // The column name becomes part of the SQL, as a bound parameter can stand for a value but not
    // for a name, while the key is bound. The cast lets texts and numbers be compared alike, and
    // "(none)" tells a missing note from one with an empty column.
    std::string Stored(const std::string& column, const std::string& key) {
        auto query = Raw().Query("SELECT CAST(" + column + " AS TEXT) FROM received_notes WHERE access_key = ?1", key);
        return query.Step() ? std::string(query.Text(0)) : "(none)";
    }

    // The imports run in this process take this as the present, so the checks for dates in the
    // future give the same answer whenever the tests run.
    const TDateTime now = At(2026, 3, 1, 12, 0);
};

INSTANTIATE_TEST_SUITE_P(Engines, NoteImportTest, kEngines, EngineName);

// The text need only occur within the message, so a case can quote the part that matters to it.
struct TExpectedProblem {
    std::size_t line;
    std::string text;
};

std::string Csv(const std::vector<std::string>& lines) {
    std::string text = "CDEMPRESA;CDINSCESTA;NRACESSONFE;NMRAZSOCEMIT;DTEMISSAO;VRNOTAFISC;IDSTATUSMANIF;IDSITUACAO\n";
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::string Crlf(const std::string& text) {
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
}

// The key as a DANFE prints it, in groups of four.
std::string Printed(const std::string& key) {
    // The 44 characters become eleven groups with a space between them and none at the ends.
    std::string printed;
    for (std::size_t i = 0; i < key.size(); i += 4) printed += (i ? " " : "") + key.substr(i, 4);
    return printed;
}

// Changes the letters A to Z alone. A key has letters when its CNPJ does, as in 12ABC34501DE35,
// and the import has to store it as the same key.
std::string Lowered(std::string key) {
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

// By itself this makes a row that is imported: the defaults name a registered company and IE, and
// a date that agrees with the 2601 in the key. Since rest begins at the issuer's name, it can also
// leave out columns or open a quote.
std::string Row(const std::string& key, const std::string& rest = "Emitente;05/01/2026;1,00;0;0",
                const std::string& pair = "01;110042490114") {
    return pair + ";" + key + ";" + rest;
}

// Each file as an office sends it, in the order a company's days bring them:
// what it does, or every problem it has, and then nothing written.
TEST_P(NoteImportTest, EachFileImportsAllOrReportsEveryProblemOfEveryLine) {
    // The four rows give 1 new, 1 updated and 2 unchanged. The concluded note 3 is one of the
    // unchanged and is counted a second time under Concluded, so the summary's numbers add up to
    // more than the rows. The second row writes the IE with points and must still find the pair
    // registered without them.
    const std::string overlap = Csv({
        Row(KeyOf(1), "Emitente 1;05/01/2026 10:30;101,00;0;0"),                     // identical
        Row(KeyOf(2), "Emitente 2;05/01/2026 10:30;102;1;0", "01;110.042.490.114"),  // status moves on
        Row(KeyOf(3), "Emitente 3;05/01/2026 10:30;103;0;2"),                        // concluded: stays
        Row(KeyOf(4)),                                                               // new
    });
    const std::string latin1Name = "Com\xE9rcio S\xE3o Jo\xE3o";
    std::string wrongCheckDigit = KeyOf(60);
    // Any other digit makes the key wrong, and 9 goes round to 0 so that the last character stays
    // a digit.
    wrongCheckDigit.back() = wrongCheckDigit.back() == '9' ? '0' : static_cast<char>(wrongCheckDigit.back() + 1);
    std::vector<std::string> manyBadLines;
    std::vector<TExpectedProblem> manyProblems;
    for (int i = 0; i < 150; ++i) {
        manyBadLines.push_back(Row(KeyOf(200 + i), "Emitente;05/01/2026;1,00;9;0"));
        manyProblems.push_back({static_cast<std::size_t>(i + 2), "status de manifestação '9' não é um de 0 a 5"});
    }
    const struct {
        const char* what;
        std::string file;
        std::string encoding;
        bool dryRun;
        TImportSummary summary;                  // New, Updated, Unchanged, Concluded, Refused
        std::vector<TExpectedProblem> problems;  // none: the file is imported
    } cases[] = {
        {"a dry run of the overlapping day", overlap, "UTF-8", true, {1, 1, 2, 1, 0}, {}},
        {"the overlapping day", overlap, "UTF-8", false, {1, 1, 2, 1, 0}, {}},
        {"the same day again", overlap, "utf-8", false, {0, 0, 4, 1, 0}, {}},
        {"Brazilian formats, a byte order mark, CRLF, keys as printed and typed",
         "\xEF\xBB\xBF" + Crlf(Csv({
                              Row(KeyOf(10), "Emitente;05/01/2026;1.234.567,89;0;0"),
                              Row(KeyOf(11), "Emitente;5/1/2026 14:05;1234567.89;0;0"),
                              Row(KeyOf(12), "Emitente;05/01/2026 14:05:30;-2,5;0;0"),
                              Row(KeyOf(13), "Emitente;2026-01-05T08:00;;0;0"),
                              Row(Printed(KeyOf(14)), "Emitente;05/01/2026;0,5;0;0"),
                              Row(Lowered(KeyOf(15, "2601", "12ABC34501DE35"))),
                          })),
         "UTF-8",
         false,
         {6, 0, 0, 0, 0},
         {}},
        {"Windows-1252",
         Csv({Row(KeyOf(20), latin1Name + ";05/01/2026;1,00;0;0", "02;200")}),
         "WINDOWS-1252",
         false,
         {1, 0, 0, 0, 0},
         {}},
        {"ISO-8859-1",
         Csv({Row(KeyOf(21), latin1Name + ";05/01/2026;1,00;0;0", "02;200")}),
         "ISO-8859-1",
         false,
         {1, 0, 0, 0, 0},
         {}},
        {"Windows-1252 read as UTF-8",
         Csv({Row(KeyOf(22), latin1Name + ";05/01/2026;1,00;0;0", "02;200")}),
         "UTF-8",
         false,
         {0, 0, 0, 0, 1},
         {{2,
           "o byte 0xE9 na coluna 56 não é texto válido em UTF-8 (se o arquivo veio de uma planilha, tente "
           "--encoding WINDOWS-1252)"}}},
        {"a byte order mark in a Windows-1252 file",
         "\xEF\xBB\xBF" + Csv({Row(KeyOf(23))}),
         "WINDOWS-1252",
         false,
         {1, 0, 0, 0, 1},
         {{1, "começa pela marca de UTF-8 (BOM), mas a codificação pedida é WINDOWS-1252"}}},
        {"comma-separated",
         "CDEMPRESA,CDINSCESTA,NRACESSONFE,NMRAZSOCEMIT,DTEMISSAO,VRNOTAFISC,IDSTATUSMANIF,IDSITUACAO\n"
         "01,110042490114," +
             KeyOf(30) + ",Emitente,05/01/2026,\"1,00\",0,0\n",
         "UTF-8",
         false,
         {0, 0, 0, 0, 1},
         {{1, "o arquivo é separado por ',', mas ';' é o esperado"}}},
        {"tab-separated",
         "CDEMPRESA\tCDINSCESTA\tNRACESSONFE\tNMRAZSOCEMIT\tDTEMISSAO\tVRNOTAFISC\tIDSTATUSMANIF\tIDSITUACAO\n",
         "UTF-8",
         false,
         {0, 0, 0, 0, 1},
         {{1, "o arquivo é separado por tabulação, mas ';' é o esperado"}}},
        {"every problem of every line",
         Csv({
             Row(KeyOf(40)),                                                  // 2: good
             Row(KeyOf(41), "Emitente;31/02/2026;1.234;6;x"),                 // 3: four problems
             Row(KeyOf(42), "\"Emitente sem fim;05/01/2026;1,00;0;0"),        // 4: quote left open
             Row(KeyOf(43), "Emitente;05/01/2026;1,00;0;7"),                  // 5
             Row(KeyOf(44), "Emitente;05/01/2026;1,00;0;0", "01;999"),        // 6: no such IE
             Row(KeyOf(40)),                                                  // 7: repeats 2
             Row(KeyOf(45), "Emitente;05/01/2026"),                           // 8: too few fields
             Row(KeyOf(46), "\"   \";05/01/2026;1,00;0;0"),                   // 9: blank issuer
             Row(KeyOf(47), "Emitente;05/01/26;1.23,45;0;0"),                 // 10
             Row(KeyOf(1), "Emitente 1;05/01/2026 10:30;999;0;0"),            // 11: recorded with another value
             Row(KeyOf(48), "Emitente;05/01/2026;1,00;0;0", "07;1"),          // 12: no such company
             Row(KeyOf(49), std::string(251, 'x') + ";05/01/2026;1,00;0;0"),  // 13
             Row(KeyOf(70), "Emitente;05/01/2026;1,00;8;0", "01;998"),        // 14: its own and the store's
         }),
         "UTF-8",
         false,
         {1, 0, 0, 0, 12},
         {{3, "data de emissão '31/02/2026' não é uma data válida como 31/01/2026"},
          {3, "valor '1.234' é ambíguo"},
          {3, "status de manifestação '6' não é um de 0 a 5"},
          {3, "situação 'x' não é um de 0 a 6"},
          {4, "as aspas que abrem o campo 4 ('\"Emitente sem fim;05/01/2026;1,00;0;0') não se fecham nesta linha"},
          {5, "situação '7' não é um de 0 a 6"},
          {6, "a empresa '01' não tem a IE '999'"},
          {7, "a chave de acesso '" + KeyOf(40) + "' repete a da linha 2"},
          {8, "tem 5 campos, o cabeçalho 8"},
          {9, "O campo razão social do emitente deve ser informado."},
          {10, "data de emissão '05/01/26' tem o ano com 2 dígitos; o ano precisa ter 4 dígitos"},
          {10, "valor '1.23,45' tem pontos de milhar fora do lugar"},
          {11,
           "já está gravada para a empresa '01' IE '110042490114' com outros dados: valor 101,00 (no arquivo 999,00)"},
          {12, "a empresa '07' não está cadastrada"},
          {13, "tem 251 caracteres, mais que os 250 permitidos"},
          {14, "status de manifestação '8' não é um de 0 a 5"},
          {14, "a empresa '01' não tem a IE '998'"}}},
        {"more problems than any screenful", Csv(manyBadLines), "UTF-8", false, {0, 0, 0, 0, 150}, manyProblems},
        {"each check of the key",
         Csv({
             Row(KeyOf(50, "2601", "12345678000195", "65")),             // 2
             Row(KeyOf(51, "2601", "12345678000195", "01")),             // 3
             Row(KeyOf(52, "2601", "12345678000195", "55", "99")),       // 4
             Row(KeyOf(53, "2613"), "Emitente;05/01/2026;1;0;0"),        // 5
             Row(KeyOf(54, "2601", "12345678000199")),                   // 6
             Row(KeyOf(55, "2601", "12ABC34501DE53")),                   // 7
             Row(std::string(44, '0')),                                  // 8
             Row(KeyOf(56), "Emitente;05/02/2026;1;0;0"),                // 9
             Row(KeyOf(57, "3001"), "Emitente;05/01/2030;1;0;0"),        // 10
             Row(KeyOf(58, "9912"), "Emitente;05/12/1899;1;0;0"),        // 11
             Row(wrongCheckDigit),                                       // 12
             Row(KeyOf(61).substr(0, 43)),                               // 13
             Row(KeyOf(62, "2601", "12345678000195", "65", "99")),       // 14: two problems
             Row(KeyOf(63, "2603"), "Emitente;01/03/2026 14:59;1;0;0"),  // 15: within the lead, good
             Row(KeyOf(64, "2603"), "Emitente;01/03/2026 15:01;1;0;0"),  // 16: past it
         }),
         "UTF-8",
         false,
         {1, 0, 0, 0, 14},
         {{2, "chave de acesso '" + KeyOf(50, "2601", "12345678000195", "65") +
                  "' tem modelo 65 (NFC-e), sem manifestação do destinatário"},
          {3, "tem modelo '01' (posições 21-22); só a NF-e, modelo 55, tem manifestação do destinatário"},
          {4, "tem o código de UF '99' (posições 1-2), que não é de nenhum estado"},
          {5, "tem o mês '13' (posições 5-6), fora de 01 a 12"},
          {6,
           "tem o CNPJ do emitente '12345678000199' (posições 7-20) com dígitos verificadores errados (os certos "
           "são 95)"},
          {7,
           "tem o CNPJ do emitente '12ABC34501DE53' (posições 7-20) com dígitos verificadores errados (os certos "
           "são 35)"},
          {8, "chave de acesso '" + std::string(44, '0') + "' é toda de zeros"},
          {9, "é de 01/2026 (posições 3-6: 2601), mas a data de emissão '05/02/2026' é de 02/2026"},
          {10, "data de emissão '05/01/2030' está no futuro: agora são 01/03/2026 12:00:00 no relógio do servidor"},
          {11, "é de 12/2099 (posições 3-6: 9912), mas a data de emissão '05/12/1899' é de 12/1899"},
          {12, "tem o dígito verificador"},
          {13, "deve ter 44 caracteres, tem 43"},
          {14, "tem o código de UF '99'"},
          {14, "tem modelo 65 (NFC-e)"},
          {16, "data de emissão '01/03/2026 15:01' está no futuro"}}},
    };
    // The fixed clock says 12:00 on 1 March 2026. In the cases about the key, an issue time of
    // 14:59 that day passes and 15:01 is refused, which puts the lead allowed to an issuer's clock
    // at three hours.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int64_t notesBefore = Count("SELECT count(*) FROM received_notes");
        std::istringstream in(c.file);
        TImportSummary summary;
        std::vector<TImportProblem> problems;
        // A refused import reports through the exception alone, so summary and problems are taken
        // from there. After an import that succeeds, problems stays empty and the count below
        // fails if the case expected some.
        try {
            summary = ImportNotesCsv(*store, in, {now, c.encoding, c.dryRun});
        } catch (const EImportError& e) {
            summary = e.Summary();
            problems = e.Problems();
        }
        EXPECT_EQ(std::tie(summary.New, summary.Updated, summary.Unchanged, summary.Concluded, summary.Refused),
                  std::tie(c.summary.New, c.summary.Updated, c.summary.Unchanged, c.summary.Concluded,
                           c.summary.Refused));
        // Stops here on a different count, because the loop below uses one index for both lists.
        ASSERT_EQ(problems.size(), c.problems.size()) << (problems.empty() ? "" : problems.front().Message);
        for (std::size_t i = 0; i < problems.size(); ++i) {
            EXPECT_EQ(problems[i].Line, c.problems[i].line) << problems[i].Message;
            EXPECT_NE(problems[i].Message.find(c.problems[i].text), std::string::npos)
                << "line " << problems[i].Line << ": " << problems[i].Message << "\nexpected: " << c.problems[i].text;
        }
        // A dry run and a refused file alike must leave the number of notes as it was, even when
        // some of their rows were good.
        if (c.dryRun || !problems.empty()) {
            EXPECT_EQ(Count("SELECT count(*) FROM received_notes"), notesBefore) << "written all the same";
        }
    }
    // What the overlapping day left: the status moved on, the concluded note
    // kept its conclusion and its situation, under the IE as registered.
    EXPECT_EQ(Stored("manifestation_status", KeyOf(2)), "1");
    EXPECT_EQ(Stored("ie", KeyOf(2)), "110042490114");
    // The file gave situation 2 for the concluded note, and the 0 it was concluded with stays.
    EXPECT_EQ(Stored("situation", KeyOf(3)), "0");
    EXPECT_EQ(Count("SELECT count(*) FROM received_notes WHERE conclusion IS NOT NULL"), 1);
    // Notes 1, 2 and 4 of the overlapping day and keys 10 to 15 of the Brazilian formats. Keys 20
    // and 21 went to company 02, and note 3 is concluded.
    EXPECT_EQ(Awaiting("01", "110042490114"), 3u + 6u);
    // The formats read as their values.
    EXPECT_EQ(Stored("value", KeyOf(10)), "1234567.89");
    // Key 10 was written 1.234.567,89 and key 11 as 1234567.89.
    EXPECT_EQ(Stored("value", KeyOf(11)), Stored("value", KeyOf(10)));
    // Key 13, whose value field was empty: an absent value is stored as NULL and not as zero.
    EXPECT_EQ(Count("SELECT count(*) FROM received_notes WHERE value IS NULL"), 1);
    // Key 11, written 5/1/2026 14:05. Key 12 is thirty seconds later and must not match, so the
    // seconds have to be kept.
    EXPECT_EQ(Count("SELECT count(*) FROM received_notes WHERE issued_at = ?1", StoredIssueDate(At(2026, 1, 5, 14, 5))),
              1);
    // Stored without the spaces it was printed with.
    EXPECT_EQ(Stored("access_key", KeyOf(14)), KeyOf(14));
    EXPECT_EQ(Stored("issuer_name", KeyOf(20)), "Comércio São João");
    EXPECT_EQ(Stored("issuer_name", KeyOf(21)), "Comércio São João");
}

// What an office's spreadsheet does to a file: its encoding under any of
// its names, the bytes Windows writes for quotes and dashes, control
// characters, codes and dates it reformats; each problem names its line and
// quotes the file's own text.
TEST_P(NoteImportTest, ASpreadsheetsFileIsReadAsItMeantOrRefusedWithTheFix) {
    // “Aço” – Ltda €, as Windows-1252 writes it.
    const std::string windowsName =
        "\x93"
        "A\xE7o\x94 \x96 Ltda \x80";
    // The bytes 0x93, 0x94, 0x96 and 0x80 are quotes, a dash and the euro sign in Windows-1252 but
    // control characters in ISO-8859-1, so this name comes out right just when a file called
    // ISO-8859-1 is read as Windows-1252. The literal above is split after \x93 because a hex
    // escape goes on through every hex digit, and the A would become part of it.
    const std::string storedName = "“Aço” – Ltda €";
    // A message about undecodable bytes counts columns in the line, while one about a control
    // character counts positions in its field. For byte 0x81, the pair and its separators take 16
    // columns, the key and its separator 45 and "Emit" four, which puts the byte at column 66.
    const struct {
        const char* what;
        std::string line;  // after the header
        std::string encoding;
        std::optional<std::string> problem;  // none: imported
    } cases[] = {
        {"ISO-8859-1 read as Windows-1252", Row(KeyOf(100), windowsName + ";05/01/2026;1,00;0;0"), "ISO-8859-1", {}},
        {"latin1", Row(KeyOf(101), windowsName + ";05/01/2026;1,00;0;0"), "latin1", {}},
        {"cp1252", Row(KeyOf(102), windowsName + ";05/01/2026;1,00;0;0"), "CP1252", {}},
        {"a byte Windows-1252 leaves undefined",
         Row(KeyOf(103),
             "Emit\x81"
             "ente;05/01/2026;1,00;0;0"),
         "ISO-8859-1",
         "o byte 0x81 na coluna 66 não é texto válido em ISO-8859-1 (lido como WINDOWS-1252, que não define esse "
         "byte)"},
        {"BEL in a name",
         Row(KeyOf(104),
             "Emit\x07"
             "ente;05/01/2026;1,00;0;0"),
         "UTF-8", "O campo NMRAZSOCEMIT ('Emit\\x07ente') tem o caractere de controle U+0007 na posição 5"},
        {"ESC in a name", Row(KeyOf(105), "\x1B[2JEmitente;05/01/2026;1,00;0;0"), "UTF-8",
         "O campo NMRAZSOCEMIT ('\\x1B[2JEmitente') tem o caractere de controle U+001B na posição 1"},
        {"a tab inside quotes", Row(KeyOf(106), "\"Emi\ttente\";05/01/2026;1,00;0;0"), "UTF-8", "U+0009 na posição 4"},
        {"a line break inside quotes", Row(KeyOf(107), "\"Emi\ntente\";05/01/2026;1,00;0;0"), "UTF-8",
         "O campo NMRAZSOCEMIT ('Emi\\x0Atente') tem o caractere de controle U+000A"},
        {"a C1 control written as UTF-8", Row(KeyOf(108), "Emi\xC2\x85tente;05/01/2026;1,00;0;0"), "UTF-8",
         "U+0085 na posição 4"},
        {"DEL in an IE", Row(KeyOf(109), "Emitente;05/01/2026;1,00;0;0", "01;1100\x7F"), "UTF-8", "O campo CDINSCESTA"},
        {"a key in scientific notation", Row("3,52601123456780E+43", "Emitente;05/01/2026;1,00;0;0"), "UTF-8",
         "chave de acesso '3,52601123456780E+43' está em notação científica: a planilha tomou a coluna por número e "
         "perdeu dígitos; formate a coluna como Texto"},
        {"Calc's default date", Row(KeyOf(110), "Emitente;05/12/25 10:30;1,00;0;0"), "UTF-8",
         "data de emissão '05/12/25 10:30' tem o ano com 2 dígitos; o ano precisa ter 4 dígitos"},
        {"the value as the file wrote it", Row(KeyOf(1), "Emitente 1;05/01/2026 10:30;7.600,50;0;0"), "UTF-8",
         "valor 101,00 (no arquivo 7.600,50)"},
        {"the date as the file wrote it", Row(KeyOf(1), "Emitente 1;11/01/2026 08:05;101,00;0;0"), "UTF-8",
         "data de emissão 05/01/2026 10:30:00 (no arquivo 11/01/2026 08:05:00)"},
        {"a company code a spreadsheet left without its zero",
         Row(KeyOf(111), "Emitente;05/01/2026;1,00;0;0", "1;110042490114"),
         "UTF-8",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(Csv({c.line}));
        try {
            ImportNotesCsv(*store, in, {now, c.encoding, false});
            // Reached when the import did not throw, so a case that names a problem fails here.
            EXPECT_FALSE(c.problem) << "imported";
        } catch (const EImportError& e) {
            ASSERT_TRUE(c.problem) << e.what();
            ASSERT_EQ(e.Problems().size(), 1u) << e.what();
            EXPECT_EQ(e.Problems()[0].Line, 2u);
            EXPECT_NE(e.Problems()[0].Message.find(*c.problem), std::string::npos) << e.Problems()[0].Message;
        }
    }
    for (int key : {100, 101, 102}) EXPECT_EQ(Stored("issuer_name", KeyOf(key)), storedName);
    // The file's "1" was matched to the registered company "01", and the note is stored under the
    // registered code.
    EXPECT_EQ(Stored("company", KeyOf(111)), "01");
    for (int key = 103; key <= 110; ++key) EXPECT_EQ(Stored("issuer_name", KeyOf(key)), "(none)") << key;
}

TEST_P(NoteImportTest, HeaderProblemsAreNamedAndAnUnknownEncodingRefused) {
    // The problems are compared by position, so their order counts too. The third case takes the
    // line break off a good header to add two columns; the lower-case cdempresa is taken for
    // CDEMPRESA, so column names are matched without regard to case.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {"o arquivo está vazio"}},
        {"CDEMPRESA;CDINSCESTA;NRACESSONFE;NMRAZSOCEMIT;DTEMISSAO;VRNOTAFISC\n",
         {"falta a coluna IDSTATUSMANIF", "falta a coluna IDSITUACAO"}},
        {Csv({}).substr(0, Csv({}).size() - 1) + ";EXTRA;cdempresa\n",
         {"coluna desconhecida 'EXTRA'", "a coluna CDEMPRESA aparece duas vezes"}},
        {"a;\"b\n", {"cabeçalho: as aspas que abrem o campo 2 ('\"b') não se fecham nesta linha"}},
    };
    for (const auto& [text, messages] : cases) {
        std::istringstream in(text);
        try {
            // Names no encoding, so the default is used, and a return without an exception is a
            // failure in all of these cases.
            ImportNotesCsv(*store, in, {At(2026, 3, 1, 12, 0)});
            ADD_FAILURE() << text;
        } catch (const EImportError& e) {
            ASSERT_EQ(e.Problems().size(), messages.size()) << e.what();
            for (std::size_t i = 0; i < messages.size(); ++i) {
                EXPECT_EQ(e.Problems()[i].Line, 1u);
                EXPECT_NE(e.Problems()[i].Message.find(messages[i]), std::string::npos) << e.Problems()[i].Message;
            }
        }
    }
    // The header is a good one, which leaves the encoding's name as the reason for the refusal.
    std::istringstream in(Csv({}));
    EXPECT_THROW(ImportNotesCsv(*store, in, {At(2026, 3, 1, 12, 0), "UTF-16"}), EServerError);
}

// The command as an office runs it: every problem printed, however many, the
// summary, a dry run that writes nothing, its messages in Portuguese.
TEST_P(NoteImportTest, TheCommandPrintsEveryProblemAndTheSummary) {
    // Writes the CSV, runs the program on it and gives back its exit code, output and errors. The
    // same file is replaced at each run, and the stream closes with its statement, so the program
    // finds all the bytes. A run that does not end within a minute gives -1, which the checks for
    // success reject too.
    const auto run = [&](const std::string& csv, const std::vector<std::string>& extra) {
        std::ofstream(dir.Path() / "notes.csv", std::ios::binary) << csv;
        std::vector<std::string> args = {"import-notes", "--db", Db(), "--csv", (dir.Path() / "notes.csv").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        TChildProcess command(PM_SERVER_BIN, ServerArguments(args));
        const auto code = command.Wait(std::chrono::seconds(60));
        EXPECT_TRUE(code) << "import-notes did not finish";
        return std::make_tuple(code.value_or(-1), command.Out(), command.Err());
    };
    std::vector<std::string> bad;
    for (int i = 0; i < 150; ++i) bad.push_back(Row(KeyOf(300 + i), "Emitente;05/01/2026;1,00;0;9"));
    const auto [refused, refusedOut, refusedErr] = run(Csv(bad), {});
    EXPECT_NE(refused, 0);
    // One line for each of the 150 problems and one for the summary, so neither a cut-off list nor
    // a stray message passes.
    EXPECT_EQ(std::count(refusedErr.begin(), refusedErr.end(), '\n'), 151) << refusedErr;
    EXPECT_NE(refusedErr.find("notes.csv:151: situação '9' não é um de 0 a 6"), std::string::npos) << refusedErr;
    EXPECT_NE(refusedErr.find("recusado com 150 problemas: 0 novas, 0 atualizadas, 0 inalteradas, 150 linhas "
                              "recusadas; nada foi gravado"),
              std::string::npos)
        << refusedErr;

    // Key 1 repeats what SetUp stored and key 5 is new, hence one new and one unchanged note in
    // the summary.
    const std::string good = Csv({Row(KeyOf(1), "Emitente 1;05/01/2026 10:30;101,00;0;0"), Row(KeyOf(5))});
    const std::int64_t before = Count("SELECT count(*) FROM received_notes");
    const auto [dry, dryOut, dryErr] = run(good, {"--dry-run", "--time-zone", "UTC"});
    EXPECT_EQ(dry, 0) << dryErr;
    EXPECT_NE(dryOut.find("1 nova, 0 atualizadas, 1 inalterada, 0 linhas recusadas; simulação (--dry-run): nada "
                          "foi gravado"),
              std::string::npos)
        << dryOut;
    // Compared before the real run, which must then add exactly one note; a dry run that wrote
    // would show here, and would leave nothing for that run to add.
    EXPECT_EQ(Count("SELECT count(*) FROM received_notes"), before);
    const auto [wet, wetOut, wetErr] = run(good, {"--encoding", "windows-1252"});
    EXPECT_EQ(wet, 0) << wetErr;
    EXPECT_NE(wetOut.find("; importação gravada"), std::string::npos) << wetOut;
    EXPECT_EQ(Count("SELECT count(*) FROM received_notes"), before + 1);

    const auto [unknown, unknownOut, unknownErr] = run(good, {"--encoding", "EBCDIC"});
    EXPECT_NE(unknown, 0);
    EXPECT_NE(unknownErr.find("codificação 'EBCDIC' desconhecida"), std::string::npos) << unknownErr;
    // Asking for help among complete arguments still prints the help, here found by its words on
    // the dry run.
    const auto [help, helpOut, helpErr] = run(good, {"--help"});
    EXPECT_NE(helpOut.find("sem gravar nada"), std::string::npos) << helpOut;
}
