#include <gtest/gtest.h>

#include <sstream>

#include "ServerFixture.h"
#include "admin/NoteImport.h"
#include "admin/TCsvReader.h"

using namespace server;
using namespace servertest;

namespace {

std::vector<std::vector<std::string>> Records(const std::string& text, std::vector<std::size_t>* lines = nullptr) {
    std::istringstream in(text);
    TCsvReader reader(in, ';');
    std::vector<std::vector<std::string>> records;
    while (auto record = reader.Next()) {
        records.push_back(record->Fields);
        if (lines) lines->push_back(record->Line);
    }
    return records;
}

}  // namespace

TEST(CsvReader, SplitsQuotesAndSkipsBlankLines) {
    std::vector<std::size_t> lines;
    const auto records = Records(
        "\xEF\xBB\xBF"
        "a;b\r\n"
        "\n"
        " x ; \"y;z\" ;\r\n"
        "\"say \"\"hi\"\"\";\"two\nlines\"\n"
        "last",
        &lines);
    const std::vector<std::vector<std::string>> expected = {
        {"a", "b"}, {"x", "y;z", ""}, {"say \"hi\"", "two\nlines"}, {"last"}};
    EXPECT_EQ(records, expected);
    EXPECT_EQ(lines, (std::vector<std::size_t>{1, 3, 4, 6}));
}

TEST(CsvReader, RefusesAnOpenQuoteAndTextAfterAClosingOne) {
    for (const auto& [text, line] : {std::pair{"a;b\nc;\"open\nstill open", 2u}, {"a;\"x\"y;b", 1u}}) {
        try {
            Records(text);
            ADD_FAILURE() << text;
        } catch (const ECsvError& e) {
            EXPECT_EQ(e.Line(), line) << e.what();
        }
    }
}

class NoteImportTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        AddPair("01", "100", Date(2026, 1, 10));
        AddPair("02", "200", Date(2026, 1, 10));
    }

    std::size_t ImportText(const std::string& text) {
        std::istringstream in(text);
        return ImportNotesCsv(*store, in);
    }

    std::vector<TImportProblem> Problems(const std::string& text) {
        try {
            ImportText(text);
        } catch (const EImportError& e) {
            return e.Problems();
        }
        ADD_FAILURE() << "imported:\n" << text;
        return {};
    }

    static std::string Row(const std::string& company, const std::string& ie, const std::string& key,
                           const std::string& rest = "Emitente;2026-01-05 10:30:00;150.25;0;1") {
        return company + ";" + ie + ";" + key + ";" + rest + "\n";
    }

    const std::string header =
        "CDEMPRESA;CDINSCESTA;NRACESSONFE;NMRAZSOCEMIT;DTEMISSAO;VRNOTAFISC;IDSTATUSMANIF;IDSITUACAO\n";
};

TEST_F(NoteImportTest, AGoodFileImportsEveryNoteWithItsValues) {
    const std::string text =
        "nracessonfe;CDEMPRESA;CDINSCESTA;NMRAZSOCEMIT;DTEMISSAO;VRNOTAFISC;IDSTATUSMANIF;IDSITUACAO\r\n" + Key(1) +
        ";01;100;\"Comércio; Indústria \"\"Boa Fé\"\" Ltda\";2026-01-05 10:30:00;1234,56;0;6\r\n" + Key(2) +
        ";01;100;Sem Valor Ltda;2026-01-06;;5;0\r\n" + Key(3) + ";02;200;Zero S.A.;2026-01-07T08:00;0;2;3\r\n";
    EXPECT_EQ(ImportText(text), 3u);
    std::vector<std::tuple<std::string, std::string, std::optional<double>, std::string, std::string>> seen;
    store->ForEachAwaitingNote("01", "100", [&](const TAwaitingNote& n) {
        seen.emplace_back(std::string(n.AccessKey), std::string(n.IssuerName), n.Value,
                          std::string(n.ManifestationStatus), std::string(n.Situation));
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_tuple(Key(1), std::string("Comércio; Indústria \"Boa Fé\" Ltda"),
                                       std::optional<double>(1234.56), std::string("0"), std::string("6")));
    EXPECT_EQ(std::get<2>(seen[1]), std::nullopt) << "an empty value must stay absent, not zero";
    // Kept as the wall clock's reading: no zone offset between text and integer.
    EXPECT_EQ(Count("SELECT count(*) FROM received_notes WHERE value = 0 "
                    "AND issued_at = unixepoch('2026-01-07 08:00:00') * 1000"),
              1);
}

TEST_F(NoteImportTest, ABadFileNamesEveryBadLineAndImportsNothing) {
    std::string badDigit = Key(5);
    badDigit.back() = badDigit.back() == '9' ? '0' : static_cast<char>(badDigit.back() + 1);
    const std::string text = header + Row("01", "100", Key(1)) +                                      // 2: good
                             Row("01", "100", badDigit) +                                             // 3
                             Row("01", "100", Key(6), "E;2026-02-30;1;0;0") +                         // 4
                             Row("01", "100", Key(7), "E;2026-01-05;1.234,56;0;0") +                  // 5
                             Row("01", "100", Key(8), "E;2026-01-05;1;6;0") +                         // 6
                             Row("01", "100", Key(9), "E;2026-01-05;1;0;7") +                         // 7
                             Row("01", "100", Key(10), ";2026-01-05;1;0;0") +                         // 8
                             Row("01", "999", Key(11)) +                                              // 9
                             Row("01", "100", Key(1)) +                                               // 10: repeats 2
                             "01;100;" + Key(12) + ";too few\n" +                                     // 11
                             Row("01", "100", Key(13), std::string(251, 'x') + ";2026-01-05;1;0;0");  // 12
    const auto problems = Problems(text);
    const std::pair<std::size_t, std::string> expected[] = {
        {3, "wrong check digit"},
        {4, "issue date '2026-02-30' is not a date"},
        {5, "value '1.234,56' is not a number"},
        {6, "manifestation status '6' is not one of 0-5"},
        {7, "situation '7' is not one of 0-6"},
        {8, "O campo issuer name deve ser informado."},
        {9, "company '01' has no IE '999'"},
        {10, "repeats line 2"},
        {11, "has 4 fields, the header 8"},
        {12, "251 caracteres, mais que os 250"},
    };
    ASSERT_EQ(problems.size(), std::size(expected));
    for (std::size_t i = 0; i < problems.size(); ++i) {
        EXPECT_EQ(problems[i].Line, expected[i].first) << problems[i].Message;
        EXPECT_NE(problems[i].Message.find(expected[i].second), std::string::npos)
            << "line " << problems[i].Line << ": " << problems[i].Message;
    }
    EXPECT_EQ(Count("SELECT count(*) FROM received_notes"), 0);
}

TEST_F(NoteImportTest, AKeyAlreadyRecordedRefusesTheWholeFile) {
    ASSERT_EQ(ImportText(header + Row("01", "100", Key(1))), 1u);
    const auto problems = Problems(header + Row("01", "100", Key(2)) + Row("01", "100", Key(1)));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].Line, 3u);
    EXPECT_NE(problems[0].Message.find("already recorded"), std::string::npos) << problems[0].Message;
    EXPECT_EQ(Count("SELECT count(*) FROM received_notes"), 1) << "the good line of the refused file was kept";
}

TEST_F(NoteImportTest, HeaderProblemsAreNamed) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "the file is empty"},
        {"CDEMPRESA;CDINSCESTA;NRACESSONFE;NMRAZSOCEMIT;DTEMISSAO;VRNOTAFISC;IDSTATUSMANIF\n",
         "column IDSITUACAO is missing"},
        {header.substr(0, header.size() - 1) + ";EXTRA\n", "unknown column 'EXTRA'"},
        {"CDEMPRESA;cdempresa\n", "column CDEMPRESA appears twice"},
        {"a;\"b\n", "a quoted field is never closed"},
    };
    for (const auto& [text, message] : cases) {
        const auto problems = Problems(text);
        ASSERT_EQ(problems.size(), 1u) << text;
        EXPECT_EQ(problems[0].Line, 1u);
        EXPECT_NE(problems[0].Message.find(message), std::string::npos) << problems[0].Message;
    }
}

TEST_F(NoteImportTest, InvalidUtf8IsRefusedWithItsLine) {
    const auto problems = Problems(header + Row("01", "100", Key(1), "Emitente \xC3;2026-01-05;1;0;0"));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].Line, 2u);
    EXPECT_NE(problems[0].Message.find("UTF-8"), std::string::npos) << problems[0].Message;
}
