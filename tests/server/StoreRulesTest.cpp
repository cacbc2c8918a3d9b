#include <gtest/gtest.h>

#include "ServerFixture.h"
#include "contract/EServerError.h"
#include "store/AccessKey.h"
#include "store/ClosingRule.h"
#include "store/Cnpj.h"
#include "store/DateText.h"
#include "store/FieldRules.h"
#include "store/TSystemClock.h"

#include <chrono>
#include <cmath>
#include <limits>

using namespace server;
using namespace servertest;

// The check digits below were computed apart from the code under test; the
// alphanumeric issuer is the published example CNPJ 12.ABC.345/01DE-35.
TEST(AccessKey, ValidatesLengthCharactersByPositionAndCheckDigit) {
    const std::string numeric = "35260112345678000199550010000001231000000012";
    const std::string alphanumeric = "35260112ABC34501DE35550010000001231000000015";
    const std::string remainderOne = "35260112345678000199550010000001231000000020";  // check digit 0
    const auto withDigit = [](std::string key, char digit) {
        key.back() = digit;
        return key;
    };
    const auto withAt = [](std::string key, std::size_t position, char c) {
        key[position - 1] = c;
        return key;
    };
    const struct {
        std::string key;
        const char* problem;  // nullptr: valid
    } cases[] = {
        {numeric, nullptr},
        {alphanumeric, nullptr},
        {remainderOne, nullptr},
        {withDigit(numeric, '3'), "dígito verificador 3 errado (o certo é 2)"},
        {withDigit(alphanumeric, '4'), "dígito verificador 4 errado (o certo é 5)"},
        {withDigit(remainderOne, '1'), "dígito verificador 1 errado (o certo é 0)"},
        {withAt(numeric, 3, 'A'), "na posição 3, onde só se admitem dígitos"},
        {withAt(numeric, 6, 'A'), "na posição 6, onde só se admitem dígitos"},
        {withAt(alphanumeric, 19, 'A'), "na posição 19, onde só se admitem dígitos"},
        {withAt(numeric, 41, 'A'), "na posição 41, onde só se admitem dígitos"},
        {withAt(numeric, 44, 'A'), "na posição 44, onde só se admitem dígitos"},
        {withAt(numeric, 7, 'a'), "na posição 7, onde só se admitem dígitos e letras A-Z"},
        {withAt(numeric, 18, '-'), "na posição 18, onde só se admitem dígitos e letras A-Z"},
        {withAt(numeric, 9, '\n'), "tem '\\x0A' na posição 9, onde só se admitem dígitos e letras A-Z"},
        {numeric.substr(0, 43), "deve ter 44 caracteres, tem 43"},
        {numeric + "1", "deve ter 44 caracteres, tem 45"},
        {"", "deve ter 44 caracteres, tem 0"},
        {numeric.substr(0, 42) + "é", "não são dígitos nem letras"},
    };
    for (const auto& c : cases) {
        const auto problem = AccessKeyProblem(c.key);
        if (!c.problem) {
            EXPECT_FALSE(problem) << c.key << ": " << *problem;
        } else {
            ASSERT_TRUE(problem) << c.key << " accepted";
            EXPECT_NE(problem->find(c.problem), std::string::npos) << c.key << ": " << *problem;
        }
    }
}

// Normalising only rewrites and does not judge: the 20-character key below comes back without
// complaint. In the first key "abc" stands at positions 9 to 11, inside the CNPJ base, and is
// capitalised; the "a" at position 23 is not.
TEST(AccessKey, DropsTheBlanksAndDotsOfPrintedKeysAndCapitalisesTheCnpjBase) {
    EXPECT_EQ(NormalizedAccessKey("3526 0112 abc3 4501 DE35 5500 1000 0001 2310 0000 0015"),
              "35260112ABC34501DE35550010000001231000000015");
    EXPECT_EQ(NormalizedAccessKey("35.2601.12345678000195"), "35260112345678000195");
    EXPECT_EQ(NormalizedAccessKey("3526011234567800019555a"), "3526011234567800019555a")
        << "a letter outside the CNPJ base stays, for the form check to name";
}

// 11.222.333/0001-81 and 12.ABC.345/01DE-35 are the published examples.
TEST(Cnpj, ChecksBothDigitsOfNumericAndAlphanumericCnpjs) {
    // First digit: weights 5,4,3,2,9,8,7,6,5,4,3,2 give 102, which leaves 3 modulo 11, so 8. The
    // second, with that 8 included, sums to 120, leaves 10, so 1.
    EXPECT_EQ(CnpjCheckDigits("112223330001"), "81");
    EXPECT_EQ(CnpjCheckDigits("12ABC34501DE"), "35");
    for (const char* valid : {"11222333000181", "12ABC34501DE35"}) EXPECT_TRUE(HasValidCnpjCheckDigits(valid)) << valid;
    // In order: second digit wrong, first digit wrong, both digits swapped, one character short.
    for (const char* invalid : {"11222333000180", "11222333000191", "12ABC34501DE53", "1122233300018"})
        EXPECT_FALSE(HasValidCnpjCheckDigits(invalid)) << invalid;
}

TEST(ClosingRule, FindsTheNextClosingDayAndClampsItToShortMonths) {
    // The two results differ only when from is itself a closing day. Clamping is done afresh for
    // each month: day 30 closes on 28 February, yet the next closing is 30 March, not the 28th.
    const struct {
        int day;
        TDateTime from, onOrAfter, after;
    } cases[] = {
        {10, Date(2026, 1, 9), Date(2026, 1, 10), Date(2026, 1, 10)},
        {10, Date(2026, 1, 10), Date(2026, 1, 10), Date(2026, 2, 10)},
        {10, At(2026, 1, 10, 18, 30), Date(2026, 1, 10), Date(2026, 2, 10)},  // the time of day does not count
        {10, Date(2026, 12, 11), Date(2027, 1, 10), Date(2027, 1, 10)},       // over the year's end
        {31, Date(2026, 1, 31), Date(2026, 1, 31), Date(2026, 2, 28)},        // February is short
        {31, Date(2028, 2, 1), Date(2028, 2, 29), Date(2028, 2, 29)},         // leap year
        {30, Date(2026, 2, 28), Date(2026, 2, 28), Date(2026, 3, 30)},
        {31, Date(2026, 4, 30), Date(2026, 4, 30), Date(2026, 5, 31)},
        {1, Date(2026, 3, 2), Date(2026, 4, 1), Date(2026, 4, 1)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDate(FirstClosingOnOrAfter(c.day, c.from)), FormatDate(c.onOrAfter))
            << "day " << c.day << " from " << FormatDateTime(c.from);
        EXPECT_EQ(FormatDate(FirstClosingAfter(c.day, c.from)), FormatDate(c.after))
            << "day " << c.day << " after " << FormatDateTime(c.from);
    }
}

TEST(DateText, ReadsTheDocumentedFormsAndNothingElse) {
    EXPECT_EQ(ParseDateTime("2026-01-31"), Date(2026, 1, 31));
    EXPECT_EQ(ParseDateTime("2026-01-31 14:05"), At(2026, 1, 31, 14, 5));
    EXPECT_EQ(ParseDateTime("2026-01-31T14:05:09"), At(2026, 1, 31, 14, 5, 9));
    EXPECT_EQ(ParseDate("2028-02-29"), Date(2028, 2, 29));
    // Impossible dates and times are refused rather than rolled over, and so are missing zeros and
    // trailing characters.
    for (const char* bad :
         {"2026-02-29", "2026-13-01", "2026-1-31", "31/01/2026", "2026-01-31 24:00", "2026-01-31 14:5",
          "2026-01-31 14:05:60", "2026-01-31x14:05", "2026-01-31 14:05:09Z", "", "2026-01-3a"})
        EXPECT_FALSE(ParseDateTime(bad)) << bad;
    EXPECT_FALSE(ParseDate("2026-01-31 00:00")) << "a date took a time";
    EXPECT_EQ(FormatDateTime(At(2026, 1, 2, 3, 4, 5)), "2026-01-02 03:04:05");
    EXPECT_EQ(FormatDate(At(2026, 1, 2, 3, 4, 5)), "2026-01-02");
}

// The rules of a note's values, which the store and the import share:
// each problem names the field and the value as it came.
TEST(NoteRules, EachProblemNamesTheFieldAndTheValue) {
    const std::string longName(kIssuerNameMax + 1, 'x');
    const struct {
        std::optional<std::string> problem, expected;
    } cases[] = {
        {IssuerNameProblem("Emitente Ltda"), std::nullopt},
        {IssuerNameProblem(" \t"), "O campo razão social do emitente deve ser informado."},
        {IssuerNameProblem("Emitente\xC3"),
         "O campo razão social do emitente não é UTF-8 válido (byte 8). Corrija a "
         "codificação do texto."},
        {IssuerNameProblem("Emi\ttente\x1B"),
         "O campo razão social do emitente ('Emi\\x09tente\\x1B') tem o caractere de controle U+0009 na posição 4, "
         "que nenhum texto cadastrado pode ter. Apague-o do texto."},
        {IssuerNameProblem("Emitente\xC2\x80"),
         "O campo razão social do emitente ('Emitente\\x80') tem o caractere de controle U+0080 na posição 9, que "
         "nenhum texto cadastrado pode ter. Apague-o do texto."},
        {IssuerNameProblem(longName), "O campo razão social do emitente ('" + std::string(80, 'x') +
                                          "...') tem 251 caracteres, mais que os 250 permitidos. Informe no máximo "
                                          "250 caracteres."},
        {ManifestationStatusProblem("0"), std::nullopt},
        {ManifestationStatusProblem("5"), std::nullopt},
        {ManifestationStatusProblem("6"), "status de manifestação '6' não é um de 0 a 5"},
        {ManifestationStatusProblem(""), "status de manifestação '' não é um de 0 a 5"},
        {ManifestationStatusProblem("01"), "status de manifestação '01' não é um de 0 a 5"},
        {SituationProblem("6"), std::nullopt},
        {SituationProblem("7"), "situação '7' não é um de 0 a 6"},
        {SituationProblem("\n"), "situação '\\x0A' não é um de 0 a 6"},
        {NoteValueProblem(std::nullopt), std::nullopt},
        {NoteValueProblem(-2.5), std::nullopt},
        {NoteValueProblem(std::numeric_limits<double>::infinity()), "o valor não é um número finito"},
        {NoteValueProblem(std::nan("")), "o valor não é um número finito"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.problem, c.expected) << c.expected.value_or("(none)");
}

// One zone per process: these tests choose America/Sao_Paulo, as the server does by default.
TEST(TSystemClock, ReadsTheWallClockOfAKnownZoneAndRefusesAnyOtherName) {
    const TSystemClock clock("America/Sao_Paulo");
    const auto utcMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Now() carries the local wall time counted as if it were UTC, so the difference is the zone's
    // offset: -10,800,000 ms / 3,600,000 = -3.0.
    const auto offsetHours = (clock.Now().UnixMilliseconds() - utcMs) / 3'600'000.0;
    EXPECT_NEAR(offsetHours, -3.0, 1.01) << "São Paulo is 3 hours behind UTC (2 in old summers)";
    for (const char* bad : {"Mars/Base", "", "../../etc/passwd", "/etc/localtime", "America/../Europe/Lisbon",
                            "America/Sao Paulo", "zone.tab"})
        EXPECT_THROW(TSystemClock{bad}, EServerError) << bad;
    // Lisbon is a real zone; it is refused because the clock above already bound the process to
    // São Paulo. Asking for the same zone again is allowed.
    EXPECT_THROW(TSystemClock{"Europe/Lisbon"}, EServerError) << "a second zone in the same process";
    EXPECT_NO_THROW(TSystemClock{"America/Sao_Paulo"});
}
